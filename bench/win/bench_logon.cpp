// A logon with many printers against a yardstick of minimal tray programs that keep the same start delays.
//
//   bench_logon.exe [printers [second starts [rounds [--keep-log] [--against <other Q_S40IC.EXE>]]]]
//   (default 20 5 11; under Wine, with a display)
//
// Installs that many printers of the demo kit, each with its start-up value, then runs in turn (A B A B ...):
//   - the yardstick: bench_minimal_tray.exe --logon <printer> for every printer, and a second time for the
//     first <second starts> among them, all started one right after the other; each sleeps 100 ms, 1500 ms
//     more when another one's window exists, and a second start ends then (bench_minimal_tray.cpp);
//   - the same-libraries yardstick: bench_samelibs_tray.exe --logon <printer> <libraries> the same way: the same
//     start delays, and what the program must load and ask (the spooler about its printer) and nothing else;
//   - the logon: the start-up command of every printer, and the first ones a second time, in the same order.
// Each side's time runs from the first CreateProcessW until one window per printer exists and the shell
// accepts a change of its icon (NIM_MODIFY on the window and id 0), polled every 20 ms from outside. Then
// the second starts must have ended and exactly one process per printer must run, or the round counts as
// wrong; all are closed with WM_CLOSE. Before every logon the monitored-printer entries are deleted (a first
// logon) and the debug log is off (--keep-log leaves its switch as it is, to see where the time goes). With
// --against, a fourth side runs the same logon with another build of the program installed in its place
// (copied over the installed one before that side, this build's copied back before the logon side), so
// two builds are compared in the same run. Prints every round, the medians, the spread, the ratios and the
// load average.
#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "BenchPaths.h"
#include "InterleavedRuns.h"
#include "KitInstall.h"

namespace {

constexpr DWORD kUpMs = 600000;   // an upper bound for a loaded machine
constexpr const wchar_t* kProgramClass = L"TrayIconWClass";
constexpr const wchar_t* kYardstickClass = L"QxMinimalTray";
constexpr const wchar_t* kSameLibsClass = L"QxSameLibsTray";

double Now()
{
    LARGE_INTEGER f, c;
    ::QueryPerformanceFrequency(&f);
    ::QueryPerformanceCounter(&c);
    return 1000.0 * static_cast<double>(c.QuadPart) / static_cast<double>(f.QuadPart);
}

struct CWindowsOfClass {
    const wchar_t* m_pszClass;
    std::vector<HWND> m_windows;
};

BOOL CALLBACK CollectWindow(HWND hWnd, LPARAM lParam)
{
    auto* found = reinterpret_cast<CWindowsOfClass*>(lParam);
    wchar_t cls[64] = {};
    ::GetClassNameW(hWnd, cls, 64);
    if (lstrcmpW(cls, found->m_pszClass) == 0)
        found->m_windows.push_back(hWnd);
    return TRUE;
}

std::vector<HWND> WindowsOf(const wchar_t* pszClass)
{
    CWindowsOfClass found = {pszClass, {}};
    ::EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&found));
    return found.m_windows;
}

int ShownIcons(const wchar_t* pszClass)
{
    int shown = 0;
    for (HWND hWnd : WindowsOf(pszClass)) {
        NOTIFYICONDATAW nid = {};
        nid.cbSize = NOTIFYICONDATAW_V2_SIZE;
        nid.hWnd = hWnd;
        shown += ::Shell_NotifyIconW(NIM_MODIFY, &nid) ? 1 : 0;
    }
    return shown;
}

struct CLogonSide {
    const char* m_pszName;
    const wchar_t* m_pszClass;
    std::vector<std::wstring> m_commands;   // in start order, second starts included
    std::vector<double> m_ms;
    bool m_fAllRight = true;
    std::wstring m_program;   // a build of the program installed before this side's logon, or empty
};

int Running(const std::vector<HANDLE>& processes)
{
    int running = 0;
    for (HANDLE hProcess : processes)
        running += ::WaitForSingleObject(hProcess, 0) == WAIT_TIMEOUT ? 1 : 0;
    return running;
}

void CloseAll(const wchar_t* pszClass, std::vector<HANDLE>& processes)
{
    for (HWND hWnd : WindowsOf(pszClass))
        ::PostMessageW(hWnd, WM_CLOSE, 0, 0);
    for (HANDLE hProcess : processes) {
        if (::WaitForSingleObject(hProcess, 60000) != WAIT_OBJECT_0)
            ::TerminateProcess(hProcess, 1);
        ::CloseHandle(hProcess);
    }
    processes.clear();
}

// One logon of a side: the time until every printer's icon is up, or -1. fAllRight is false when not
// exactly one process per printer stays.
double RunLogon(const CLogonSide& side, int printers, bool& fAllRight)
{
    std::vector<HANDLE> processes;
    const double t0 = Now();
    for (const std::wstring& command : side.m_commands) {
        std::wstring line = command;
        STARTUPINFOW si = {};
        si.cb = sizeof(si);
        PROCESS_INFORMATION pi = {};
        if (!::CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
            fAllRight = false;
            continue;
        }
        ::CloseHandle(pi.hThread);
        processes.push_back(pi.hProcess);
    }
    double ms = -1;
    while (Now() - t0 < kUpMs) {
        if (ShownIcons(side.m_pszClass) >= printers) {
            ms = Now() - t0;
            break;
        }
        ::Sleep(20);
    }
    // The second starts end by themselves; give a late one time to come up or to end.
    const double settle = Now();
    while (Running(processes) > printers && Now() - settle < 60000)
        ::Sleep(100);
    ::Sleep(2000);
    const int running = Running(processes);
    const int windows = static_cast<int>(WindowsOf(side.m_pszClass).size());
    const int shown = ShownIcons(side.m_pszClass);
    if (ms < 0 || running != printers || windows != printers || shown != printers) {
        std::printf("\n%s: %d processes, %d windows, %d icons for %d printers\n", side.m_pszName, running, windows,
                    shown, printers);
        fAllRight = false;
    }
    CloseAll(side.m_pszClass, processes);
    return ms;
}

void SetDebugLogOff()
{
    HKEY hKey = nullptr;
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, L"SOFTWARE\\ORVEX\\KVZ3", 0, KEY_ALL_ACCESS, &hKey) == ERROR_SUCCESS) {
        ::RegDeleteValueW(hKey, L"Q_SIC");
        ::RegCloseKey(hKey);
    }
}

void DeleteMonitoredPrinterEntries()
{
    ::RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\ORVEX\\KVZ3\\KVZData");
}

std::wstring PrinterName(int i)
{
    wchar_t name[64];
    swprintf(name, 64, L"QX Bench Logon %03d", i + 1);
    return name;
}

bool Install(int printers, std::vector<std::wstring>& commands)
{
    const std::wstring kitDir = QxBenchExeDir() + L"\\..\\kit";
    std::vector<std::wstring> warnings;
    std::wstring error;
    if (!KitInstallDriver(kitDir, warnings, error) || !KitInstallAppFiles(kitDir, kKitAppDir, warnings, error)) {
        std::fwprintf(stderr, L"install failed: %ls\n", error.c_str());
        return false;
    }
    for (int i = 0; i < printers; ++i) {
        std::wstring valueName, paramFile, command;
        if (!KitAddPrinter(PrinterName(i), L"USB001", error) ||
            !KitWriteStartup(PrinterName(i), L"USB001", false, kKitAppDir, valueName, paramFile, error) ||
            !KitReadStartup(valueName, command)) {
            std::fwprintf(stderr, L"install of %ls failed: %ls\n", PrinterName(i).c_str(), error.c_str());
            return false;
        }
        commands.push_back(command);
    }
    return true;
}

// The libraries the same-libraries yardstick loads, quoted for its command line.
std::wstring SameLibrariesArguments()
{
    std::wstring driverDir;
    KitGetInstalledDriverFolder(kKitDriverName, driverDir);
    const std::wstring appDir = kKitAppDir;
    return L" \"" + driverDir + L"\\Q_DAUDF1.DLL\" \"" + appDir + L"\\QXRESENU.DLL\" \"" + appDir + L"\\QXBMP.DLL\"";
}

std::wstring InstalledProgram()
{
    return std::wstring(kKitAppDir) + L"\\" + kKitProgramName;
}

// Puts the side's build of the program in place of the installed one; false when it cannot.
bool InstallSideProgram(const CLogonSide& side)
{
    if (side.m_program.empty())
        return true;
    if (::CopyFileW(side.m_program.c_str(), InstalledProgram().c_str(), FALSE))
        return true;
    std::fwprintf(stderr, L"cannot install %ls: error %lu\n", side.m_program.c_str(), ::GetLastError());
    return false;
}

void Uninstall(int printers)
{
    std::wstring error;
    for (int i = 0; i < printers; ++i) {
        KitRemoveStartup(PrinterName(i), error);
        KitDeletePrinter(PrinterName(i), error);
    }
    DeleteMonitoredPrinterEntries();
}

}   // namespace

int wmain(int argc, wchar_t** argv)
{
    const int printers = argc > 1 ? _wtoi(argv[1]) : 20;
    const int secondStarts = std::min(printers, argc > 2 ? _wtoi(argv[2]) : 5);
    const int rounds = argc > 3 ? _wtoi(argv[3]) : 11;
    if (printers < 1 || secondStarts < 0 || rounds < 1) {
        std::fprintf(stderr,
                     "usage: bench_logon.exe [printers [second starts [rounds [--keep-log] [--against <exe>]]]]\n");
        return 2;
    }
    bool fKeepLog = false;
    std::wstring against;
    for (int i = 4; i < argc; ++i) {
        if (lstrcmpW(argv[i], L"--keep-log") == 0)
            fKeepLog = true;
        else if (lstrcmpW(argv[i], L"--against") == 0 && i + 1 < argc)
            against = argv[++i];
        else {
            std::fwprintf(stderr, L"unknown argument %ls\n", argv[i]);
            return 2;
        }
    }
    if (!fKeepLog)
        SetDebugLogOff();
    std::vector<std::wstring> commands;
    if (!Install(printers, commands)) {
        Uninstall(printers);
        return 1;
    }
    std::vector<CLogonSide> sides = {{"yardstick", kYardstickClass, {}, {}, true, {}},
                                     {"same libs", kSameLibsClass, {}, {}, true, {}},
                                     {"logon", kProgramClass, {}, {}, true, {}}};
    if (!against.empty()) {
        sides[2].m_program = InstalledProgram() + L".bench";
        if (!::CopyFileW(InstalledProgram().c_str(), sides[2].m_program.c_str(), FALSE)) {
            std::fprintf(stderr, "cannot keep a copy of this build's program\n");
            Uninstall(printers);
            return 1;
        }
        sides.push_back({"against", kProgramClass, {}, {}, true, against});
    }
    const std::wstring yardstick = L"\"" + QxBenchExeDir() + L"\\bench_minimal_tray.exe\" --logon \"";
    const std::wstring sameLibs = L"\"" + QxBenchExeDir() + L"\\bench_samelibs_tray.exe\" --logon \"";
    for (int i = 0; i < printers; ++i) {
        for (int copy = 0; copy < (i < secondStarts ? 2 : 1); ++copy) {
            sides[0].m_commands.push_back(yardstick + PrinterName(i) + L"\"");
            sides[1].m_commands.push_back(sameLibs + PrinterName(i) + L"\"" + SameLibrariesArguments());
            for (size_t side = 2; side < sides.size(); ++side)
                sides[side].m_commands.push_back(commands[i]);
        }
    }
    const std::string loadBefore = BenchLoadAverage();
    std::printf("%d printers, %d second starts, %d rounds, load average %s\n", printers, secondStarts, rounds,
                loadBefore.c_str());
    for (int round = 0; round < rounds; ++round) {
        std::printf("round %2d", round);
        for (CLogonSide& side : sides) {
            if (side.m_pszClass == kProgramClass)
                DeleteMonitoredPrinterEntries();
            if (!InstallSideProgram(side)) {
                Uninstall(printers);
                return 1;
            }
            const double ms = RunLogon(side, printers, side.m_fAllRight);
            side.m_ms.push_back(ms);
            std::printf("  %s %8.0f ms", side.m_pszName, ms);
            std::fflush(stdout);
        }
        std::printf("  (load %s)\n", BenchLoadAverage().c_str());
    }
    std::printf("all %d icons up: medians of %d rounds, load average before %s, after %s\n", printers, rounds,
                loadBefore.c_str(), BenchLoadAverage().c_str());
    const double base = BenchMedian(sides[0].m_ms);
    for (const CLogonSide& side : sides) {
        const auto range = std::minmax_element(side.m_ms.begin(), side.m_ms.end());
        std::printf("  %-10s median %8.0f ms  (%8.0f .. %8.0f)  %5.2fx%s\n", side.m_pszName, BenchMedian(side.m_ms),
                    *range.first, *range.second, BenchMedian(side.m_ms) / base,
                    side.m_fAllRight ? "" : "  WRONG: not one instance per printer");
    }
    std::printf("  logon / same libraries %5.2fx\n", BenchMedian(sides[2].m_ms) / BenchMedian(sides[1].m_ms));
    if (sides.size() > 3) {
        std::printf("  against / same libraries %5.2fx\n", BenchMedian(sides[3].m_ms) / BenchMedian(sides[1].m_ms));
        std::printf("  logon / against %5.2fx\n", BenchMedian(sides[2].m_ms) / BenchMedian(sides[3].m_ms));
        InstallSideProgram(sides[2]);
    }
    Uninstall(printers);
    bool fAllRight = true;
    for (const CLogonSide& side : sides)
        fAllRight = fAllRight && side.m_fAllRight;
    return fAllRight ? 0 : 1;
}
