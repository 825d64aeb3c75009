// The yardstick for the program's start-up and idle memory: a Win32 program that only creates a
// hidden window and adds one notification icon, then waits for WM_CLOSE.
//
//   bench_minimal_tray.exe                 the bare yardstick (bench_frame_startup.cpp)
//   bench_minimal_tray.exe --logon <name>  the logon yardstick (bench_logon.cpp): first the start delays
//                                          Q_S40IC.EXE must keep (100 ms, and 1500 ms more when another
//                                          instance's window exists), then, when an instance for <name>
//                                          runs already, it ends at once; else it shows its icon
#include <windows.h>
#include <shellapi.h>

#include <string>

namespace {

constexpr const wchar_t* kClass = L"QxMinimalTray";
constexpr DWORD kDelayMs = 100;
constexpr DWORD kDelayOtherInstanceMs = 1500;

LRESULT CALLBACK WndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_DESTROY)
        ::PostQuitMessage(0);
    return ::DefWindowProcW(hWnd, message, wParam, lParam);
}

// The name after --logon, or empty for the bare yardstick.
std::wstring LogonName()
{
    int argc = 0;
    wchar_t** argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
    std::wstring name;
    if (argv != nullptr && argc == 3 && lstrcmpW(argv[1], L"--logon") == 0)
        name = argv[2];
    ::LocalFree(argv);
    return name;
}

}   // namespace

int WINAPI wWinMain(HINSTANCE hInstance, HINSTANCE, PWSTR, int)
{
    const std::wstring logonName = LogonName();
    HANDLE hOnePerName = nullptr;
    if (!logonName.empty()) {
        ::Sleep(kDelayMs);
        if (::FindWindowW(kClass, nullptr) != nullptr)
            ::Sleep(kDelayOtherInstanceMs);
        hOnePerName = ::CreateMutexW(nullptr, FALSE, (L"QxMinimalTray " + logonName).c_str());
        if (hOnePerName == nullptr || ::GetLastError() == ERROR_ALREADY_EXISTS)
            return 0;
    }
    WNDCLASSW wc = {};
    wc.lpfnWndProc = WndProc;
    wc.hInstance = hInstance;
    wc.lpszClassName = kClass;
    ::RegisterClassW(&wc);
    HWND hWnd = ::CreateWindowExW(0, wc.lpszClassName, L"minimal", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                                  CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, hInstance, nullptr);
    NOTIFYICONDATAW nid = {};
    nid.cbSize = NOTIFYICONDATAW_V2_SIZE;
    nid.hWnd = hWnd;
    nid.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    nid.uCallbackMessage = WM_USER + 100;
    nid.hIcon = ::LoadIconW(nullptr, IDI_APPLICATION);
    lstrcpynW(nid.szTip, L"minimal", 128);
    if (!::Shell_NotifyIconW(NIM_ADD, &nid))
        return 1;
    MSG msg;
    while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
    ::Shell_NotifyIconW(NIM_DELETE, &nid);
    if (hOnePerName != nullptr)
        ::CloseHandle(hOnePerName);
    return 0;
}
