// Start-up time and idle memory of Q_S40IC.EXE against two yardsticks, side by side.
//
//   bench_frame_startup.exe [runs [--keep-log]]   (default 15; run under Wine with a display)
//
// Installs a printer of the demo kit with its start-up value, then runs in turn (A B C A B C ...) the
// minimal tray program (bench_minimal_tray.cpp), the one that also loads the libraries the program must
// load (bench_samelibs_tray.cpp) and the program: each is started, the time until its icon is in the
// notification area is taken (from outside: its window appears and the shell accepts a change of its
// icon), its private memory is read after it has idled for a second, and it is closed with WM_CLOSE. The
// program's start-up time is given less the 100 ms it must sleep before it starts (no other instance
// runs). Medians, the spread and both ratios are printed, with the load average.
#include <windows.h>
#include <psapi.h>
#include <shellapi.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "BenchPaths.h"
#include "InterleavedRuns.h"
#include "KitInstall.h"

namespace {

constexpr const wchar_t* kPrinter = L"QX Bench Printer";
constexpr double kProgramStartDelayMs = 100.0;

struct Sample {
    double startMs = -1;
    double privateKb = -1;
};

struct FindArgs {
    DWORD pid;
    const wchar_t* cls;
    HWND hWnd;
};

BOOL CALLBACK FindWindowOf(HWND hWnd, LPARAM lParam)
{
    auto* args = reinterpret_cast<FindArgs*>(lParam);
    DWORD pid = 0;
    ::GetWindowThreadProcessId(hWnd, &pid);
    wchar_t cls[64] = {};
    ::GetClassNameW(hWnd, cls, 64);
    if (pid == args->pid && lstrcmpW(cls, args->cls) == 0) {
        args->hWnd = hWnd;
        return FALSE;
    }
    return TRUE;
}

bool IconShown(HWND hWnd)
{
    NOTIFYICONDATAW nid = {};
    nid.cbSize = NOTIFYICONDATAW_V2_SIZE;
    nid.hWnd = hWnd;
    return ::Shell_NotifyIconW(NIM_MODIFY, &nid) != FALSE;
}

double Now()
{
    LARGE_INTEGER f, c;
    ::QueryPerformanceFrequency(&f);
    ::QueryPerformanceCounter(&c);
    return 1000.0 * static_cast<double>(c.QuadPart) / static_cast<double>(f.QuadPart);
}

Sample Measure(const std::wstring& commandLine, const wchar_t* cls)
{
    Sample s;
    std::wstring line = commandLine;
    STARTUPINFOW si = {};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi = {};
    const double t0 = Now();
    if (!::CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return s;
    FindArgs args = {pi.dwProcessId, cls, nullptr};
    while (Now() - t0 < 20000) {
        if (args.hWnd == nullptr)
            ::EnumWindows(FindWindowOf, reinterpret_cast<LPARAM>(&args));
        if (args.hWnd != nullptr && IconShown(args.hWnd)) {
            s.startMs = Now() - t0;
            break;
        }
        ::Sleep(1);
    }
    ::Sleep(1000);
    PROCESS_MEMORY_COUNTERS_EX pmc = {};
    pmc.cb = sizeof(pmc);
    if (::GetProcessMemoryInfo(pi.hProcess, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&pmc), sizeof(pmc)))
        // Wine leaves PrivateUsage 0 for other processes; PagefileUsage is the same commit charge.
        s.privateKb = static_cast<double>(pmc.PrivateUsage != 0 ? pmc.PrivateUsage : pmc.PagefileUsage) / 1024.0;

    if (args.hWnd != nullptr)
        ::PostMessageW(args.hWnd, WM_CLOSE, 0, 0);
    if (::WaitForSingleObject(pi.hProcess, 15000) != WAIT_OBJECT_0)
        ::TerminateProcess(pi.hProcess, 1);
    ::CloseHandle(pi.hThread);
    ::CloseHandle(pi.hProcess);
    return s;
}

double Median(const std::vector<double>& v)
{
    return BenchMedian(v);
}

bool Install(std::wstring& command)
{
    const std::wstring kitDir = QxBenchExeDir() + L"\\..\\kit";
    std::vector<std::wstring> warnings;
    std::wstring error, valueName, paramFile;
    if (!KitInstallDriver(kitDir, warnings, error) || !KitInstallAppFiles(kitDir, kKitAppDir, warnings, error) ||
        !KitAddPrinter(kPrinter, L"USB001", error) ||
        !KitWriteStartup(kPrinter, L"USB001", false, kKitAppDir, valueName, paramFile, error)) {
        std::fwprintf(stderr, L"install failed: %ls\n", error.c_str());
        return false;
    }
    return KitReadStartup(valueName, command);
}

// The libraries the same-libraries yardstick loads, quoted for its command line.
std::wstring SameLibrariesArguments()
{
    std::wstring driverDir;
    KitGetInstalledDriverFolder(kKitDriverName, driverDir);
    const std::wstring appDir = kKitAppDir;
    return L" \"" + driverDir + L"\\Q_DAUDF1.DLL\" \"" + appDir + L"\\QXRESENU.DLL\" \"" + appDir + L"\\QXBMP.DLL\"";
}

struct CSideSamples {
    const char* name;
    std::wstring command;
    const wchar_t* cls;
    double delayMs;
    std::vector<double> startMs, privateKb;
};

void PrintSide(const CSideSamples& side, const CSideSamples& minimal, const CSideSamples& same)
{
    const auto range = [](const std::vector<double>& v) { return std::minmax_element(v.begin(), v.end()); };
    const auto t = range(side.startMs);
    const auto m = range(side.privateKb);
    std::printf("%-16s start %7.1f ms (%6.1f .. %6.1f)  %5.2fx minimal  %5.2fx same-libraries   "
                "memory %6.0f KB (%5.0f .. %5.0f)  %5.2fx minimal  %5.2fx same-libraries\n",
                side.name, Median(side.startMs), *t.first, *t.second, Median(side.startMs) / Median(minimal.startMs),
                Median(side.startMs) / Median(same.startMs), Median(side.privateKb), *m.first, *m.second,
                Median(side.privateKb) / Median(minimal.privateKb), Median(side.privateKb) / Median(same.privateKb));
}

}   // namespace

int wmain(int argc, wchar_t** argv)
{
    const int runs = argc > 1 ? _wtoi(argv[1]) : 15;
    // The debug log stays off, as it is for users (unless asked for, to see where time goes).
    const bool keepLog = argc > 2 && lstrcmpW(argv[2], L"--keep-log") == 0;
    HKEY hKey = nullptr;
    if (!keepLog &&
        ::RegOpenKeyExW(HKEY_CURRENT_USER, L"SOFTWARE\\ORVEX\\KVZ3", 0, KEY_ALL_ACCESS, &hKey) == ERROR_SUCCESS) {
        ::RegDeleteValueW(hKey, L"Q_SIC");
        ::RegCloseKey(hKey);
    }
    std::wstring program;
    if (!Install(program))
        return 1;
    CSideSamples sides[] = {
        {"minimal", L"\"" + QxBenchExeDir() + L"\\bench_minimal_tray.exe\"", L"QxMinimalTray", 0, {}, {}},
        {"same libraries",
         L"\"" + QxBenchExeDir() + L"\\bench_samelibs_tray.exe\"" + SameLibrariesArguments(),
         L"QxSameLibsTray",
         0,
         {},
         {}},
        {"program", program, L"TrayIconWClass", kProgramStartDelayMs, {}, {}},
    };
    const std::string loadBefore = BenchLoadAverage();

    // Warm-up: the shell's tray, the program's entry and the system's file cache.
    for (const CSideSamples& side : sides)
        Measure(side.command, side.cls);

    for (int i = 0; i < runs; ++i) {
        std::printf("run %2d", i);
        for (CSideSamples& side : sides) {
            const Sample s = Measure(side.command, side.cls);
            if (s.startMs < 0) {
                std::printf("\n%s: the icon did not appear\n", side.name);
                return 1;
            }
            side.startMs.push_back(s.startMs - side.delayMs);
            side.privateKb.push_back(s.privateKb);
            std::printf("  %s %7.1f ms %6.0f KB", side.name, s.startMs - side.delayMs, s.privateKb);
        }
        std::printf("\n");
    }
    std::printf("medians of %d runs, load average before %s, after %s (program less its %g ms start delay)\n", runs,
                loadBefore.c_str(), BenchLoadAverage().c_str(), kProgramStartDelayMs);
    for (const CSideSamples& side : sides)
        PrintSide(side, sides[0], sides[1]);

    std::wstring error;
    KitRemoveStartup(kPrinter, error);
    KitDeletePrinter(kPrinter, error);
    return 0;
}
