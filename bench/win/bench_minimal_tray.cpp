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

// The name after --logon into name (empty for the bare yardstick). Plain buffers: the yardstick links no
// C++ library, so that its image stays as small as a minimal program's.
void LogonName(wchar_t (&name)[MAX_PATH])
{
    name[0] = L'\0';
    int argc = 0;
    wchar_t** argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
    if (argv != nullptr && argc == 3 && lstrcmpW(argv[1], L"--logon") == 0)
        lstrcpynW(name, argv[2], MAX_PATH);
    ::LocalFree(argv);
}

}   // namespace

int WINAPI wWinMain(HINSTANCE hInstance, HINSTANCE, PWSTR, int)
{
    wchar_t logonName[MAX_PATH];
    LogonName(logonName);
    HANDLE hOnePerName = nullptr;
    if (logonName[0] != L'\0') {
        ::Sleep(kDelayMs);
        if (::FindWindowW(kClass, nullptr) != nullptr)
            ::Sleep(kDelayOtherInstanceMs);
        wchar_t mutexName[MAX_PATH + 16] = L"QxMinimalTray ";
        lstrcatW(mutexName, logonName);
        hOnePerName = ::CreateMutexW(nullptr, FALSE, mutexName);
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
