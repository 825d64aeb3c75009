// Process entry of Q_S40IC.EXE.
#include <windows.h>

#include "app/CTrayIconApp.h"

int WINAPI wWinMain(HINSTANCE hInstance, HINSTANCE, PWSTR pszCmdLine, int)
{
    CTrayIconApp app;
    MSG msg = {};
    if (app.InitInstance(pszCmdLine, hInstance)) {
        // GetMessageW gives 0 for WM_QUIT but -1 on failure, so only a positive result continues.
        while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    // Also needed when InitInstance returns 0, since the main frame may already exist.
    app.ExitCleanup();
    return static_cast<int>(msg.wParam);
}
