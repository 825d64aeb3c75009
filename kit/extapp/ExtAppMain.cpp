// QXEXTAPP.EXE, the demo model's extension program. The tray menu starts it either with a command
// line of its own (no parameter file), or as
//     QXEXTAPP.EXE /FU "<parameter file>"
// where the file (UTF-16LE, plain form) holds the menu value's arguments on its first line, then
// /P, /M, /D and /O with the printer's identity. It records what it got in the kit log (QX_KIT_LOG),
// deletes the file, and shows it in a window (QX_KIT_EXIT_MS: 0 no window, else closed after that
// many ms).
#include "KitInfoWindow.h"
#include "KitLog.h"
#include "KitParamFile.h"

#include "launch/CTrayCmdInfo.h"

#include <windows.h>

namespace {

// Stores every option of text in info, through the program's own tokenizer and option table (a /FU
// option is not one of them).
void ParseOptions(CTrayCmdInfo& info, const std::wstring& text)
{
    info.m_strCmdLine = text;
    info.ParseOptions(0);
}

std::wstring ModulePath()
{
    wchar_t path[MAX_PATH + 1] = {};
    DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH + 1);
    return n > 0 && n <= MAX_PATH ? std::wstring(path, n) : std::wstring();
}

}   // namespace

int WINAPI wWinMain(HINSTANCE hInstance, HINSTANCE, PWSTR pszCmdLine, int)
{
    const std::wstring cmdLine = pszCmdLine != nullptr ? pszCmdLine : L"";
    const std::wstring fu = KitFindFuValue(cmdLine);
    const std::wstring path = KitResolveParamPath(fu);
    std::wstring text;
    const bool fRead = !path.empty() && KitReadParamFile(path, text);
    const bool fDeleted = fRead && DeleteFileW(path.c_str()) != FALSE;

    CTrayCmdInfo info;
    if (fRead)
        ParseOptions(info, text);
    const std::wstring args = text.substr(0, text.find(L'\n'));

    KitLogEvent(L"QXEXTAPP.EXE", L"start",
                {{"exe", ModulePath()},
                 {"cmdline", cmdLine},
                 {"file", path},
                 {"read", fRead ? L"1" : L"0"},
                 {"deleted", fDeleted ? L"1" : L"0"},
                 {"text", text},
                 {"args", args},
                 {"printer", info.m_szPrinterName},
                 {"model", info.m_szModelID},
                 {"driver", info.m_szDriverName},
                 {"port", info.m_szPortName}});

    std::vector<std::wstring> lines = {L"Command line: " + cmdLine};
    if (!fu.empty()) {
        lines.push_back(L"Arguments: " + args);
        lines.push_back(L"Printer: " + info.m_szPrinterName);
        lines.push_back(L"Model: " + info.m_szModelID);
        lines.push_back(L"Driver: " + info.m_szDriverName);
        lines.push_back(L"Port: " + info.m_szPortName);
    }
    KitShowInfoWindow(hInstance, L"Demo Extension Program", lines);
    return 0;
}
