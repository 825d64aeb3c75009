// The second yardstick for the program's start-up and idle memory: the minimal tray program
// (bench_minimal_tray.cpp) that also loads what the program must load, and does nothing else with it:
// the common controls 6 (through the program's own manifest) initialised as the program does, the spooler
// client, the shell, GDI and the registry functions, the driver's helper library (kept, as the program
// keeps it), and the resource and bitmap libraries (freed again, as the program frees them after start-up).
//
//   bench_samelibs_tray.exe <helper library> <resource library> <bitmap library>
#include "BenchTray.h"

#include <commctrl.h>
#include <winspool.h>

namespace {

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

    NOTIFYICONDATAW nid;
    if (!QxBenchAddTray(hInstance, L"QxSameLibsTray", L"same libraries", nid))
        return 1;
    ::FreeLibrary(hBmp);
    ::FreeLibrary(hRes);
    return QxBenchRunTray(nid);
}
