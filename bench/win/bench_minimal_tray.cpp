// The yardstick for the program's start-up and idle memory: a Win32 program that only creates a
// hidden window and adds one notification icon, then waits for WM_CLOSE.
#include "BenchTray.h"

int WINAPI wWinMain(HINSTANCE hInstance, HINSTANCE, PWSTR, int)
{
    NOTIFYICONDATAW nid;
    if (!QxBenchAddTray(hInstance, L"QxMinimalTray", L"minimal", nid))
        return 1;
    return QxBenchRunTray(nid);
}
