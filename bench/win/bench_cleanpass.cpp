// Monitored-printer entries at a first logon, one instance after the other and without contention: what
// each creation costs as the entries grow (its clean-up pass asks the spooler about every existing
// entry's printer), and one clean-up pass over all entries against one listing of all printers at
// level 2 (which holds the same driver and print-processor names).
//   bench_cleanpass.exe [printers [rounds]]   (default 100 11; under Wine; installs and removes its printers)
#include <windows.h>
#include <winspool.h>

#include <cstdio>
#include <string>
#include <vector>

#include "BenchPaths.h"
#include "InterleavedRuns.h"
#include "KitInstall.h"
#include "settings/TargetReg_win.h"

namespace {

std::wstring PrinterName(int i)
{
    wchar_t name[64];
    swprintf(name, 64, L"QX Bench Clean %03d", i + 1);
    return name;
}

void DeleteEntries()
{
    ::RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\ORVEX\\KVZ3\\KVZData");
}

double ListAtLevel2()
{
    const double t0 = BenchNowMs();
    DWORD cb = 0, count = 0;
    ::EnumPrintersW(PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS, nullptr, 2, nullptr, 0, &cb, &count);
    std::vector<BYTE> buffer(cb);
    if (!::EnumPrintersW(PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS, nullptr, 2, buffer.data(), cb, &cb, &count))
        std::printf("EnumPrintersW level 2 failed: %lu\n", ::GetLastError());
    return BenchNowMs() - t0;
}

}   // namespace

int wmain(int argc, wchar_t** argv)
{
    const int printers = argc > 1 ? _wtoi(argv[1]) : 100;
    const int rounds = argc > 2 ? _wtoi(argv[2]) : 11;
    const std::wstring kitDir = QxBenchExeDir() + L"\\..\\kit";
    std::vector<std::wstring> warnings;
    std::wstring error;
    if (!KitInstallDriver(kitDir, warnings, error) || !KitInstallAppFiles(kitDir, kKitAppDir, warnings, error)) {
        std::fwprintf(stderr, L"install failed: %ls\n", error.c_str());
        return 1;
    }
    for (int i = 0; i < printers; ++i) {
        if (!KitAddPrinter(PrinterName(i), L"USB001", error)) {
            std::fwprintf(stderr, L"printer %d: %ls\n", i, error.c_str());
            return 1;
        }
    }
    std::printf("%d printers, load %s\n", printers, BenchLoadAverage().c_str());
    DeleteEntries();
    double total = 0;
    for (int i = 0; i < printers; ++i) {
        wchar_t path[MAX_PATH] = {};
        BOOL fPort = FALSE, fCreated = FALSE;
        const double t0 = BenchNowMs();
        GetTargetReg(PrinterName(i).c_str(), L"USB001", kKitModelID, &fPort, path, MAX_PATH, &fCreated);
        const double ms = BenchNowMs() - t0;
        total += ms;
        if (i % 10 == 0 || i == printers - 1)
            std::printf("creation %3d: %7.2f ms (created %d)\n", i + 1, ms, fCreated);
    }
    std::printf("all creations one after the other: %.0f ms\n", total);
    std::vector<double> pass, list;
    for (int r = 0; r < rounds; ++r) {
        double t0 = BenchNowMs();
        CleanTargetReg();
        pass.push_back(BenchNowMs() - t0);
        list.push_back(ListAtLevel2());
    }
    std::printf("clean-up pass over %d entries: median %.2f ms; listing at level 2: median %.2f ms (load %s)\n",
                printers, BenchMedian(pass), BenchMedian(list), BenchLoadAverage().c_str());
    for (int i = 0; i < printers; ++i)
        KitDeletePrinter(PrinterName(i), error);
    DeleteEntries();
    return 0;
}
