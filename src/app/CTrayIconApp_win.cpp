// The application object: parses the command line, settles registry redirection, waits so that
// instances started together do not collide, checks the printer, and starts the main frame.
#include "app/CTrayIconApp_win.h"

#include <commctrl.h>

#include <new>
#include <string>

#include "launch/CTrayCmdInfo.h"
#include "common/DebugLog.h"
#include "launch/ComOnDemand_win.h"
#include "common/QxHandles_win.h"
#include "common/QxIds.h"
#include "common/QxString.h"
#include "frame/CMainFrame_win.h"
#include "frame/RunEntry.h"
#include "regredirect/RegRedirect_win.h"
#include "settings/PrinterPresence_win.h"
#include "common/RegLayout.h"
#include "setupdata/CSetupData.h"
#include "setupdata/CSetupDataBatch.h"

void(WINAPI* g_pfnStartWait)(DWORD dwMilliseconds) = ::Sleep;

namespace {

constexpr const wchar_t* kWindowClass = QX_MAIN_WINDOW_CLASS;
constexpr const wchar_t* kWindowTitle = QX_MAIN_WINDOW_TITLE;
constexpr DWORD kDelayMachineEntryMs = 2000;
constexpr DWORD kDelayMs = 100;
constexpr DWORD kDelayOtherInstanceMs = 1500;
// At logon the spooler may not answer yet: it is asked again every second for about half a minute.
constexpr DWORD kSpoolerRetryMs = 1000;
constexpr DWORD kSpoolerPatienceMs = 30000;
// A start whose setup data or profile could not be read is tried again this often, after this wait.
constexpr int kUnreadRetries = 3;
constexpr DWORD kUnreadRetryMs = 2000;

void LogStartFields(const CTrayCmdInfo& cmdInfo)
{
    LogWriteStr(L"cmdInfo.m_szPrinterName", cmdInfo.m_szPrinterName.c_str());
    LogWriteStr(L"cmdInfo.m_szDriverName", cmdInfo.m_szDriverName.c_str());
    LogWriteStr(L"cmdInfo.m_szPortName", cmdInfo.m_szPortName.c_str());
    LogWriteStr(L"cmdInfo.m_szModelID", cmdInfo.m_szModelID.c_str());
    LogWriteInt(L"cmdInfo.m_IconFrom", cmdInfo.m_IconFrom);
    LogWriteInt(L"cmdInfo.m_fRemove", cmdInfo.m_fRemove);
    LogWriteInt(L"cmdInfo.m_fIconInstall", cmdInfo.m_fIconInstall);
}

// The printer is named and known to the spooler, or at least a port names it.
bool IsPrinterIdentified(CTrayCmdInfo& cmdInfo)
{
    if (!cmdInfo.m_szPrinterName.empty())
        return cmdInfo.CompleteDriverAndPort() != 0;
    return !cmdInfo.m_szPortName.empty();
}

// True once the spooler gives a certain answer about the printer (it opens, or it is proven gone);
// false when it still gives none after waits of kSpoolerPatienceMs. The names the command line left
// out are completed again after a wait, when the spooler can give them.
bool WaitForSpoolerAnswer(CTrayCmdInfo& cmdInfo)
{
    if (cmdInfo.m_szPrinterName.empty())
        return true;
    const DWORD dwStart = ::GetTickCount();
    DWORD dwWaited = 0;
    for (;;) {
        DWORD dwError = ERROR_SUCCESS;
        if (QxProbePrinter(cmdInfo.m_szPrinterName.c_str(), nullptr, &dwError) != QX_PRINTER_UNKNOWN)
            break;
        LogWriteInt(L"CTrayIconApp::InitInstance : no certain answer from the spooler", static_cast<int>(dwError));
        // Waits that a test shortens count as much as the clock, so the patience ends either way.
        if (dwWaited >= kSpoolerPatienceMs || ::GetTickCount() - dwStart >= kSpoolerPatienceMs)
            return false;
        g_pfnStartWait(kSpoolerRetryMs);
        dwWaited += kSpoolerRetryMs;
    }
    if (dwWaited > 0)
        cmdInfo.CompleteDriverAndPort();
    return true;
}

bool CopyNamesToFrame(CMainFrame& frame, const CTrayCmdInfo& cmdInfo)
{
    return QxCopy(frame.m_szModelID, QX_MAX_PATH, cmdInfo.m_szModelID) &&
           QxCopy(frame.m_szPrinterName, QX_MAX_PATH, cmdInfo.m_szPrinterName) &&
           QxCopy(frame.m_szPortName, QX_MAX_PATH, cmdInfo.m_szPortName) &&
           QxCopy(frame.m_szDriverName, QX_MAX_PATH, cmdInfo.m_szDriverName);
}

}   // namespace

int CTrayIconApp::InitInstance(const wchar_t* pszCmdLine, HINSTANCE hInstance)
{
    LogWrite(L"CTrayIconApp::InitInstance");
    LogWriteStr(L"CmdLine", pszCmdLine != nullptr ? pszCmdLine : L"");
    try {
        INITCOMMONCONTROLSEX icc = {sizeof(icc), ICC_WIN95_CLASSES};
        ::InitCommonControlsEx(&icc);

        CTrayCmdInfo cmdInfo(pszCmdLine != nullptr ? pszCmdLine : L"");
        // A removal request (/R) only asks the running instance, found through the shared map, to close: it
        // needs no spooler answer, no registry redirection and no model ID, and the peer that sent it gets
        // its answer at once.
        const bool fRemoval = cmdInfo.m_fRemove != 0;
        // At logon the spooler may not be up yet; without its answer nothing is decided or removed.
        if (!fRemoval && !WaitForSpoolerAnswer(cmdInfo)) {
            LogWrite(L"CTrayIconApp::InitInstance : the spooler did not answer, nothing removed");
            return 0;
        }
        // Every setup-data lookup of the start-up is answered from one load of the driver's setup data; the
        // lookups of commands chosen later read it afresh. It begins once the spooler answers: a load that
        // fails is not kept, but the lookups before the wait would only have met a spooler not yet up.
        CSetupDataBatch setupData;
        if (!fRemoval) {
            if (InitRegRedirect(REGREDIRECT_DRIVER, cmdInfo.m_szDriverName.c_str()) == -1)
                return 0;
            cmdInfo.CompleteModelID();
            if (cmdInfo.m_szModelID.empty())
                return 0;
        }
        LogStartFields(cmdInfo);
        StartDelay(cmdInfo);
        if (fRemoval ? cmdInfo.m_szPrinterName.empty() && cmdInfo.m_szPortName.empty() : !IsPrinterIdentified(cmdInfo))
            return 0;

        g_pMainFrame = new (std::nothrow) CMainFrame;
        if (g_pMainFrame == nullptr)
            return 0;
        CMainFrame& frame = *g_pMainFrame;
        // Without its window the instance could neither show an icon nor be found by later instances.
        if (!frame.Create(kWindowClass, kWindowTitle, WS_MINIMIZE | WS_OVERLAPPEDWINDOW, hInstance, nullptr)) {
            LogWrite(L"CMainFrame::Create failed");
            return 0;
        }
        if (!CopyNamesToFrame(frame, cmdInfo))
            return 0;
        frame.m_fRemove = cmdInfo.m_fRemove;
        frame.m_fIconInstall = cmdInfo.m_fIconInstall;

        size_t nUnread = QxUnreadCount();
        int result = frame.StartUp();
        // The setup data or the profile could not be read (a driver update replacing them, a spooler that
        // dropped out for a moment): the start is tried again after a wait, a few times, before it ends.
        for (int retry = 0; result == 0 && !fRemoval && QxUnreadCount() != nUnread && retry < kUnreadRetries; ++retry) {
            LogWrite(L"CTrayIconApp::InitInstance : a read failed, start-up tried again");
            frame.DestroyWindow();
            g_pfnStartWait(kUnreadRetryMs);
            nUnread = QxUnreadCount();
            result = frame.StartUp();
        }
        LogWriteInt(L"MainFrame.StartUp() : Result", result);
        if (result == -1) {
            DeleteStartupReg(cmdInfo.m_szPrinterName.c_str(), cmdInfo.m_szParamFile.c_str());
            // A file that could not be read, or held no option, may be anyone's: it stays.
            if (cmdInfo.m_fParamFileRead)
                cmdInfo.DeleteParamFile(cmdInfo.m_szParamFile);
            frame.DisableIconReg();
            frame.DestroyWindow();
            return 0;
        }
        if (result == 0) {
            frame.DestroyWindow();
            return 0;
        }
        ::ShowWindow(frame.m_hWnd, SW_HIDE);
        ::UpdateWindow(frame.m_hWnd);
        return 1;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

void CTrayIconApp::StartDelay(const CTrayCmdInfo& cmdInfo)
{
    if (cmdInfo.m_IconFrom == QX_ICONFROM_HKLM) {
        g_pfnStartWait(kDelayMachineEntryMs);
        return;
    }
    g_pfnStartWait(kDelayMs);
    if (!cmdInfo.m_fRemove && ::FindWindowW(kWindowClass, kWindowTitle) != nullptr)
        g_pfnStartWait(kDelayOtherInstanceMs);
}

void CTrayIconApp::DeleteStartupReg(const wchar_t* pszValueName, const wchar_t* pszParamFile)
{
    LogWrite(L"CTrayIconApp::DeleteStartupReg");
    try {
        CRegKeyHandle key(HKEY_CURRENT_USER, QX_REG_RUN, FALSE, KEY_ALL_ACCESS);
        if (!key.IsOpen())
            return;
        // A value of the user's Run key named after a printer, or naming the same file, may be another
        // program's: only a value that starts this program goes.
        if (pszValueName != nullptr && pszValueName[0] != L'\0') {
            const std::wstring command = key.QueryString(pszValueName, L"", 0);
            if (QxIsOwnRunCommand(command))
                key.DeleteValue(pszValueName);
            else if (!command.empty())
                LogWriteStr(L"Run value of another program kept", command.c_str());
            return;
        }
        if (pszParamFile == nullptr || pszParamFile[0] == L'\0')
            return;
        std::wstring valueName;
        if (CTrayCmdInfo::FindValueNamingParamFile(key, pszParamFile, valueName, QxIsOwnRunCommand))
            key.DeleteValue(valueName.c_str());
    } catch (const std::bad_alloc&) {
        // the entry stays; it is tried again at the next failed start
    }
}

void CTrayIconApp::ExitCleanup()
{
    if (g_pMainFrame != nullptr) {
        delete g_pMainFrame;
        g_pMainFrame = nullptr;
    }
    TermRegRedirect();
    QxReleaseCom();
}

void CTrayIconApp::DelOldIconRegFile(HKEY hRootKey, const wchar_t* pszSubKey, const wchar_t* pszEntry)
{
    ::DelOldIconRegFile(hRootKey, pszSubKey, pszEntry);
}
