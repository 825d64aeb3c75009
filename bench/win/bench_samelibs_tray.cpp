// The second yardstick for the program's start-up and idle memory: the minimal tray program
// (bench_minimal_tray.cpp) that also loads what the program must load, and does nothing else with it:
// the common controls 6 (through the program's own manifest) initialised as the program does, the spooler
// client, the shell, GDI and the registry functions, the driver's helper library (kept, as the program
// keeps it), and the resource and bitmap libraries (freed again, as the program frees them after start-up).
//
//   bench_samelibs_tray.exe <helper library> <resource library> <bitmap library>
//   bench_samelibs_tray.exe --logon <printer> <helper library> <resource library> <bitmap library>
//                                          the same-libraries side of the logon benchmark (bench_logon.cpp):
//                                          the start delays and one instance per printer as
//                                          bench_minimal_tray.exe --logon, and the one question every
//                                          instance must ask the spooler: it opens its printer once
#include "BenchTray.h"

#include <commctrl.h>
#include <winspool.h>

namespace {

constexpr const wchar_t* kClass = L"QxSameLibsTray";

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
    const bool fLogon = argv != nullptr && argc == 6 && lstrcmpW(argv[1], L"--logon") == 0;
    if (argv == nullptr || (argc != 4 && !fLogon))
        return 2;
    wchar_t** libraries = fLogon ? argv + 3 : argv + 1;
    HANDLE hOnePerName = nullptr;
    if (fLogon) {
        HANDLE hPrinter = nullptr;
        if (::OpenPrinterW(argv[2], &hPrinter, nullptr))
            ::ClosePrinter(hPrinter);
    }
    // The helper library before the start delay, the resource libraries after it, as the program has them.
    if (::LoadLibraryW(libraries[0]) == nullptr)
        return 3;
    if (fLogon && !QxBenchLogonStart(kClass, argv[2], hOnePerName))
        return 0;
    HMODULE hRes = ::LoadLibraryW(libraries[1]);
    HMODULE hBmp = ::LoadLibraryW(libraries[2]);
    if (hRes == nullptr || hBmp == nullptr)
        return 4;
    ::LocalFree(argv);

    NOTIFYICONDATAW nid;
    if (!QxBenchAddTray(hInstance, kClass, L"same libraries", nid))
        return 1;
    ::FreeLibrary(hBmp);
    ::FreeLibrary(hRes);
    const int result = QxBenchRunTray(nid);
    if (hOnePerName != nullptr)
        ::CloseHandle(hOnePerName);
    return result;
}
