// The second yardstick for the program's start-up and idle memory: the minimal tray program
// (bench_minimal_tray.cpp) that also loads what the program must load, and does nothing else with it:
// the common controls 6 (through the program's own manifest) initialised as the program does, the spooler
// client, the shell, GDI and the registry functions, the driver's helper library (kept, as the program
// keeps it), and the resource and bitmap libraries (freed again, as the program frees them after start-up).
//
//   bench_samelibs_tray.exe <helper library> <resource library> <bitmap library>
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>
#include <winspool.h>

namespace {

LRESULT CALLBACK WndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_DESTROY)
        ::PostQuitMessage(0);
    return ::DefWindowProcW(hWnd, message, wParam, lParam);
}

// One function of each system library the program imports, so that the linker keeps the import and the
// loader maps the library at start, as it does for the program.
void* volatile g_imports[] = {
    reinterpret_cast<void*>(&::OpenPrinterW),       // spooler client
    reinterpret_cast<void*>(&::CreateSolidBrush),   // GDI
    reinterpret_cast<void*>(&::RegOpenKeyExW),      // registry
};

}   // namespace

int WINAPI wWinMain(HINSTANCE hInstance, HINSTANCE, PWSTR, int)
{
    INITCOMMONCONTROLSEX icc = {sizeof(icc), ICC_WIN95_CLASSES};
    ::InitCommonControlsEx(&icc);
    int argc = 0;
    wchar_t** argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
    if (argv == nullptr || argc < 4)
        return 2;
    if (::LoadLibraryW(argv[1]) == nullptr)
        return 3;
    HMODULE hRes = ::LoadLibraryW(argv[2]);
    HMODULE hBmp = ::LoadLibraryW(argv[3]);
    if (hRes == nullptr || hBmp == nullptr)
        return 4;
    ::LocalFree(argv);

    WNDCLASSW wc = {};
    wc.lpfnWndProc = WndProc;
    wc.hInstance = hInstance;
    wc.lpszClassName = L"QxSameLibsTray";
    ::RegisterClassW(&wc);
    HWND hWnd = ::CreateWindowExW(0, wc.lpszClassName, L"same libraries", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                                  CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, hInstance, nullptr);
    NOTIFYICONDATAW nid = {};
    nid.cbSize = NOTIFYICONDATAW_V2_SIZE;
    nid.hWnd = hWnd;
    nid.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    nid.uCallbackMessage = WM_USER + 100;
    nid.hIcon = ::LoadIconW(nullptr, IDI_APPLICATION);
    lstrcpynW(nid.szTip, L"same libraries", 128);
    if (!::Shell_NotifyIconW(NIM_ADD, &nid))
        return 1;
    ::FreeLibrary(hBmp);
    ::FreeLibrary(hRes);
    MSG msg;
    while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
    ::Shell_NotifyIconW(NIM_DELETE, &nid);
    return 0;
}
