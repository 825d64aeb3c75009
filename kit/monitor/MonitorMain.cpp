// Q_S20RN1.EXE, the demo model's monitor program. Started as
//     Q_S20RN1.EXE /FU "<parameter file>"
// it reads the parameter file (UTF-16LE; options /P /O /M in the length form, "/E" for the
// monitoring preferences), deletes it, and shows a window titled with the printer name that lists
// what it was given. Every start is recorded in the kit log (QX_KIT_LOG); QX_KIT_EXIT_MS closes the
// window by itself (0: no window).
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

}   // namespace

int WINAPI wWinMain(HINSTANCE hInstance, HINSTANCE, PWSTR pszCmdLine, int)
{
    const std::wstring cmdLine = pszCmdLine != nullptr ? pszCmdLine : L"";
    CTrayCmdInfo info;
    ParseOptions(info, cmdLine);

    const std::wstring path = KitResolveParamPath(KitFindFuValue(cmdLine));
    std::wstring text;
    const bool fRead = !path.empty() && KitReadParamFile(path, text);
    // The monitor program owns the file once it has been started with it.
    const bool fDeleted = fRead && DeleteFileW(path.c_str()) != FALSE;
    if (fRead)
        ParseOptions(info, text);

    KitLogEvent(L"Q_S20RN1.EXE", L"start",
                {{"cmdline", cmdLine},
                 {"file", path},
                 {"read", fRead ? L"1" : L"0"},
                 {"deleted", fDeleted ? L"1" : L"0"},
                 {"printer", info.m_szPrinterName},
                 {"port", info.m_szPortName},
                 {"model", info.m_szModelID},
                 {"pref", info.m_fPref ? L"1" : L"0"}});

    const std::wstring title = !info.m_szPrinterName.empty() ? info.m_szPrinterName : info.m_szPortName;
    std::vector<std::wstring> lines = {
        info.m_fPref ? L"Monitoring Preferences" : L"Printer Status",
        L"Printer: " + info.m_szPrinterName,
        L"Port: " + info.m_szPortName,
        L"Model: " + info.m_szModelID,
    };
    if (!fRead)
        lines.push_back(L"No parameter file could be read: " + path);
    int shown = KitShowInfoWindow(hInstance, title, lines);
    KitLogEvent(L"Q_S20RN1.EXE", L"exit", {{"window", std::to_wstring(shown)}});
    return fRead ? 0 : 1;
}
