// The yardstick for the program's start-up and idle memory: a Win32 program that only creates a
// hidden window and adds one notification icon, then waits for WM_CLOSE.
//
//   bench_minimal_tray.exe                 the bare yardstick (bench_frame_startup.cpp)
//   bench_minimal_tray.exe --logon <name>  the logon yardstick (bench_logon.cpp): first the start delays
//                                          Q_S40IC.EXE must keep (100 ms, and 1500 ms more when another
//                                          instance's window exists), then, when an instance for <name>
//                                          runs already, it ends at once; else it shows its icon
#include "BenchTray.h"

#include <string>

namespace {

constexpr const wchar_t* kClass = L"QxMinimalTray";
constexpr DWORD kDelayMs = 100;
constexpr DWORD kDelayOtherInstanceMs = 1500;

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
    NOTIFYICONDATAW nid;
    if (!QxBenchAddTray(hInstance, kClass, L"minimal", nid))
        return 1;
    const int result = QxBenchRunTray(nid);
    if (hOnePerName != nullptr)
        ::CloseHandle(hOnePerName);
    return result;
}
