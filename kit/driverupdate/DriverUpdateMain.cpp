// QXDRVUPD.EXE, the demo model's driver-update program. A real one would look for a newer driver;
// the demo records its command line and its own path in the kit log (QX_KIT_LOG) and shows them in
// a window (QX_KIT_EXIT_MS: 0 no window, else closed after that many ms).
#include "KitInfoWindow.h"
#include "KitLog.h"

#include <windows.h>

int WINAPI wWinMain(HINSTANCE hInstance, HINSTANCE, PWSTR pszCmdLine, int)
{
    const std::wstring cmdLine = pszCmdLine != nullptr ? pszCmdLine : L"";
    wchar_t path[MAX_PATH + 1] = {};
    DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH + 1);
    const std::wstring exe = n > 0 && n <= MAX_PATH ? std::wstring(path, n) : std::wstring();
    KitLogEvent(L"QXDRVUPD.EXE", L"start", {{"exe", exe}, {"cmdline", cmdLine}});
    KitShowInfoWindow(hInstance, L"Driver Update", {L"Driver update started", L"Parameters: " + cmdLine});
    return 0;
}
