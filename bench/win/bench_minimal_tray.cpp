// The yardstick for the program's start-up and idle memory: a Win32 program that only creates a
// hidden window and adds one notification icon, then waits for WM_CLOSE.
//
//   bench_minimal_tray.exe                 the bare yardstick (bench_frame_startup.cpp)
//   bench_minimal_tray.exe --logon <name>  the logon yardstick (bench_logon.cpp): first the start delays
//                                          Q_S40IC.EXE must keep (100 ms, and 1500 ms more when another
//                                          instance's window exists), then, when an instance for <name>
//                                          runs already, it ends at once; else it shows its icon
#include "BenchTray.h"

namespace {

constexpr const wchar_t* kClass = L"QxMinimalTray";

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
    if (logonName[0] != L'\0' && !QxBenchLogonStart(kClass, logonName, hOnePerName))
        return 0;
    NOTIFYICONDATAW nid;
    if (!QxBenchAddTray(hInstance, kClass, L"minimal", nid))
        return 1;
    const int result = QxBenchRunTray(nid);
    if (hOnePerName != nullptr)
        ::CloseHandle(hOnePerName);
    return result;
}
