// Process entry of Q_S40IC.EXE: the debug log around start-up, the message loop and clean-up.
#include <windows.h>

#include "app/CTrayIconApp_win.h"
#include "common/DebugLog.h"
#include "common/QxLibrary_win.h"
#include "common/QxString.h"
#include "common/RegLayout.h"
#include "frame/CMainFrame_win.h"

namespace {

const wchar_t kRootLogPath[] = L"C:\\Q_S40IC.LOG";

// The log file of every instance of the user: "Q_S40IC.LOG" in the temporary directory, or at the
// root of drive C: when the directory cannot be had or the whole path does not fit. LogInit also
// takes the root when the temporary directory cannot be written, and leaves the log off when
// neither can.
void BuildLogPath(wchar_t (&szPath)[QX_MAX_PATH])
{
    const DWORD cchDir = ::GetTempPathW(QX_MAX_PATH, szPath);
    if (cchDir == 0 || cchDir >= QX_MAX_PATH || !QxAppend(szPath, QX_MAX_PATH, L"Q_S40IC.LOG"))
        QxCopy(szPath, QX_MAX_PATH, kRootLogPath);
}

// A quit message posted from outside, or a failed retrieval, ends the loop while the main window
// still exists: no WM_DESTROY has waited for a utility call or removed the tray icon and the map
// slot. Destroying the window now runs that same tear-down before the frame is deleted.
void TearDownWindowLeftOpen()
{
    if (g_pMainFrame == nullptr || g_pMainFrame->m_hWnd == nullptr || !::IsWindow(g_pMainFrame->m_hWnd))
        return;
    LogWrite(L"message loop ended without WM_DESTROY");
    ::DestroyWindow(g_pMainFrame->m_hWnd);
}

}   // namespace

int WINAPI wWinMain(HINSTANCE hInstance, HINSTANCE, PWSTR pszCmdLine, int)
{
    // Before anything can load a library: never from the current directory or PATH.
    QxRestrictLibrarySearch();
    wchar_t szLogPath[QX_MAX_PATH] = {};
    BuildLogPath(szLogPath);
    LogInit(szLogPath, QX_REG_LOG_SWITCH, kRootLogPath);
    LogWrite(L"***** LOG START ******");

    CTrayIconApp app;
    MSG msg = {};
    if (app.InitInstance(pszCmdLine, hInstance)) {
        for (;;) {
            const BOOL fGot = ::GetMessageW(&msg, nullptr, 0, 0);
            if (fGot == 0 || fGot == -1)
                break;
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
        TearDownWindowLeftOpen();
    }
    app.ExitCleanup();

    LogWrite(L"***** LOG END ******");
    LogClose();
    // Every end of an instance is an orderly one, a quit message posted from outside with any code
    // included: the tear-down has run.
    return 0;
}
