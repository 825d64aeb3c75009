// Commands 900 and 901: the monitor program, started with a parameter file in the length form; and the
// one process start that every launch of the program goes through.
#include "frame/CMainFrame_win.h"

#include <new>
#include <string>
#include <vector>

#include "launch/CTempParamFile_win.h"
#include "common/DebugLog.h"
#include "commands/PortRefresh_win.h"
#include "commands/CommandCore.h"
#include "commands/ProcessStart_win.h"
#include "common/QxHandles_win.h"
#include "settings/DriverSettings.h"

#include <shellapi.h>

QxCreateProcessFn g_pfnQxCreateProcess = ::CreateProcessW;

namespace {

// The system's answer for a program that must run elevated (ERROR_ELEVATION_REQUIRED, which this
// compiler's headers lack).
constexpr DWORD kErrorElevationRequired = 740;

// A program whose manifest asks for administrator rights, or that the system takes for an installer,
// cannot be created from this process: the shell starts it instead, after the user's consent, with the
// same arguments. The consent window belongs to the owner.
bool StartThroughShell(HWND hOwner, const wchar_t* pszCmdLine, const wchar_t* pszProgram)
{
    std::wstring program = pszProgram != nullptr ? pszProgram : L"";
    const std::wstring arguments = QxArgumentsOfCommandLine(pszCmdLine, program);
    LogWriteStr(L"CMainFrame::StartExe : elevation required, started through the shell", program.c_str());
    SHELLEXECUTEINFOW sei = {};
    sei.cbSize = sizeof(sei);
    // Errors are logged here and answered by the command as any failed start; the shell shows none.
    sei.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
    sei.hwnd = hOwner;
    sei.lpVerb = nullptr;
    sei.lpFile = program.c_str();
    sei.lpParameters = arguments.empty() ? nullptr : arguments.c_str();
    sei.nShow = SW_SHOWNORMAL;
    if (::ShellExecuteExW(&sei))
        return true;
    LogWriteInt(L"CMainFrame::StartExe : the shell did not start it, error", static_cast<long long>(::GetLastError()));
    return false;
}

// Starts the monitor program for the status window or the preferences; on any failure shows the
// command's message box, owned by the main window.
void OpenMonitorWindow(CMainFrame& frame, BOOL fPref, const wchar_t* pszErrText)
{
    wchar_t szExePath[QX_MAX_PATH] = {};
    const int found =
        GetKVZExePath(szExePath, QX_MAX_PATH, frame.m_szDriverName, frame.m_szModelID, frame.m_szPrinterName);
    if (found && szExePath[0] != L'\0' && frame.StartKVZExe(szExePath, fPref))
        return;
    ::MessageBoxW(frame.m_hWnd, pszErrText, frame.m_szCaption, MB_OK);
}

}   // namespace

void CMainFrame::OnPrinterStatus()
{
    LogWrite(L"CMainFrame::OnPrinterStatus");
    OpenMonitorWindow(*this, FALSE, m_szErrStatus);
}

void CMainFrame::OnMonitoringPreferences()
{
    LogWrite(L"CMainFrame::OnMonitoringPreferences");
    OpenMonitorWindow(*this, TRUE, m_szErrPref);
}

BOOL CMainFrame::StartKVZExe(const wchar_t* pszExePath, BOOL fPref)
{
    LogWrite(L"CMainFrame::StartKVZExe");
    if (pszExePath == nullptr || pszExePath[0] == L'\0')
        return FALSE;
    try {
        if (!QxRefreshPortName(*this))
            return FALSE;
        LogWriteStr(L"CMainFrame::StartKVZExe : printer name", m_szPrinterName);
        LogWriteStr(L"CMainFrame::StartKVZExe : port name", m_szPortName);
        LogWriteStr(L"CMainFrame::StartKVZExe : model id", m_szModelID);

        const std::wstring params = QxFormatMonitorParams(m_szPrinterName, m_szPortName, m_szModelID, fPref != FALSE);
        LogWriteStr(L"CMainFrame::StartKVZExe : command line", params.c_str());

        CTempParamFile file;
        DWORD cbWritten = 0;
        if (!file.Write(params.c_str(), static_cast<DWORD>((params.size() + 1) * sizeof(wchar_t)), &cbWritten))
            return FALSE;

        const std::wstring cmdLine = QxFormatFuCommandLine(pszExePath, file.GetPath());
        std::vector<wchar_t> writable(cmdLine.begin(), cmdLine.end());
        writable.push_back(L'\0');
        if (!StartExe(writable.data(), pszExePath)) {
            file.Remove();
            return FALSE;
        }
        return TRUE;   // the file stays for the monitor program
    } catch (const std::bad_alloc&) {
        LogWrite(L"CMainFrame::StartKVZExe : out of memory");
        return FALSE;
    }
}

BOOL CMainFrame::StartExe(wchar_t* pszCmdLine, const wchar_t* pszProgram)
{
    LogWriteStr(L"CMainFrame::StartExe : lpszCmdLine", pszCmdLine);
    if (pszCmdLine == nullptr)
        return FALSE;
    STARTUPINFOW si = {};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi = {};
    const BOOL created =
        g_pfnQxCreateProcess(pszProgram, pszCmdLine, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi);
    const DWORD dwError = created ? ERROR_SUCCESS : ::GetLastError();
    // Nothing waits for the started program: both handles close at once.
    CKernelHandle thread(pi.hThread);
    CKernelHandle process(pi.hProcess);
    if (created)
        return TRUE;
    if (dwError != kErrorElevationRequired)
        return FALSE;
    try {
        return StartThroughShell(m_hWnd, pszCmdLine, pszProgram) ? TRUE : FALSE;
    } catch (const std::bad_alloc&) {
        return FALSE;
    }
}
