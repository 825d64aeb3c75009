// A second process that uses the shared map as an instance of the program would:
//   frame_mappeer <map name> <record name> <selector> <value>
// runs the check-and-claim on the map, prints "result=<r> window=<hex>" and exits with the result.
//   frame_mappeer --window <timeout ms>
// stands for a running instance: it creates a window of the program's class and title, prints
// "window=<hex>", and waits for the first WM_CLOSE or WM_ICONSELCHANGE posted to it, which it prints
// as "message=<id> wParam=<w> lParam=<l>" before it exits with 0 (3 when none came in time).
#include <windows.h>

#include <cstdio>
#include <cwchar>

#include "common/QxIds.h"
#include "frame/PrinterMap_win.h"

namespace {

int RunInstanceWindow(DWORD timeoutMs)
{
    WNDCLASSW wc = {};
    wc.lpfnWndProc = ::DefWindowProcW;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = QX_MAIN_WINDOW_CLASS;
    ::RegisterClassW(&wc);
    HWND hWnd = ::CreateWindowExW(0, QX_MAIN_WINDOW_CLASS, L"KVZ3 TrayIcon", WS_OVERLAPPEDWINDOW, 0, 0, 10, 10, nullptr,
                                  nullptr, wc.hInstance, nullptr);
    if (hWnd == nullptr)
        return 102;
    std::printf("window=%08lX\n", static_cast<unsigned long>(reinterpret_cast<ULONG_PTR>(hWnd) & 0xFFFFFFFFu));
    std::fflush(stdout);
    ::SetTimer(hWnd, 1, timeoutMs, nullptr);
    MSG msg;
    while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (msg.message == WM_CLOSE || msg.message == WM_ICONSELCHANGE) {
            std::printf("message=%u wParam=%llu lParam=%lld\n", msg.message,
                        static_cast<unsigned long long>(msg.wParam), static_cast<long long>(msg.lParam));
            return 0;
        }
        if (msg.message == WM_TIMER && msg.hwnd == hWnd)
            return 3;
        ::DispatchMessageW(&msg);
    }
    return 4;
}

}   // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc == 3 && std::wcscmp(argv[1], L"--window") == 0)
        return RunInstanceWindow(static_cast<DWORD>(_wtoi(argv[2])));
    if (argc != 5)
        return 100;
    HANDLE hMap = CreatePrinterMap(argv[1]);
    if (hMap == nullptr)
        return 101;
    HWND hFound = nullptr;
    const LONG value = static_cast<LONG>(std::wcstoul(argv[4], nullptr, 0));
    const int result = CheckMapPrinter(hMap, argv[2], _wtoi(argv[3]), value, &hFound);
    std::printf("result=%d window=%08lX\n", result,
                static_cast<unsigned long>(reinterpret_cast<ULONG_PTR>(hFound) & 0xFFFFFFFFu));
    CloseHandle(hMap);
    return result;
}
