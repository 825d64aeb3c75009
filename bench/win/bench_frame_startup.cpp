// Start-up time and idle memory of Q_S40IC.EXE against a minimal tray program, side by side.
//
//   bench_frame_startup.exe [runs [--keep-log]]   (default 10; run under Wine with a display)
//
// Installs a printer of the demo kit with its start-up value, then alternates the two programs:
// each is started, the time until its icon is in the notification area is taken (from outside: its
// window appears and the shell accepts a change of its icon), its private memory is read after it
// has idled for a second, and it is closed with WM_CLOSE. The program's start-up time is given
// less the 100 ms it must sleep before it starts (no other instance runs). Medians are printed.
#include <windows.h>
#include <psapi.h>
#include <shellapi.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "KitInstall.h"

namespace {

constexpr const wchar_t* kPrinter = L"QX Bench Printer";
constexpr double kProgramStartDelayMs = 100.0;

struct Sample {
    double startMs = -1;
    double privateKb = -1;
};

std::wstring ExeDir()
{
    wchar_t path[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring dir = path;
    return dir.substr(0, dir.find_last_of(L'\\'));
}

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

double Median(std::vector<double> v)
{
    if (v.empty())
        return -1;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

bool Install(std::wstring& command)
{
    const std::wstring kitDir = ExeDir() + L"\\..\\kit";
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

}   // namespace

int wmain(int argc, wchar_t** argv)
{
    const int runs = argc > 1 ? _wtoi(argv[1]) : 10;
    // The debug log stays off, as it is for users (unless asked for, to see where time goes).
    const bool keepLog = argc > 2 && lstrcmpW(argv[2], L"--keep-log") == 0;
    HKEY hKey = nullptr;
    if (!keepLog && ::RegOpenKeyExW(HKEY_CURRENT_USER, L"SOFTWARE\\ORVEX\\KVZ3", 0, KEY_ALL_ACCESS, &hKey) == ERROR_SUCCESS) {
        ::RegDeleteValueW(hKey, L"Q_SIC");
        ::RegCloseKey(hKey);
    }
    std::wstring program;
    if (!Install(program))
        return 1;
    const std::wstring minimal = L"\"" + ExeDir() + L"\\bench_minimal_tray.exe\"";

    // Warm-up: the shell's tray, the program's entry and the system's file cache.
    Measure(minimal, L"QxMinimalTray");
    Measure(program, L"TrayIconWClass");

    std::vector<double> minStart, minMem, prgStart, prgMem;
    for (int i = 0; i < runs; ++i) {
        const Sample m = Measure(minimal, L"QxMinimalTray");
        const Sample p = Measure(program, L"TrayIconWClass");
        if (m.startMs < 0 || p.startMs < 0) {
            std::fprintf(stderr, "run %d: an icon did not appear\n", i);
            return 1;
        }
        minStart.push_back(m.startMs);
        minMem.push_back(m.privateKb);
        prgStart.push_back(p.startMs - kProgramStartDelayMs);
        prgMem.push_back(p.privateKb);
        std::printf("run %2d  minimal %7.1f ms %8.0f KB   program %7.1f ms (+100 ms delay) %8.0f KB\n", i,
                    m.startMs, m.privateKb, p.startMs - kProgramStartDelayMs, p.privateKb);
    }
    const double ms = Median(minStart), ps = Median(prgStart), mm = Median(minMem), pm = Median(prgMem);
    std::printf("median start-up to icon: minimal %.1f ms, program %.1f ms (less its 100 ms delay): %.2fx\n", ms, ps,
                ps / ms);
    std::printf("median private memory when idle: minimal %.0f KB, program %.0f KB: %.2fx\n", mm, pm, pm / mm);

    std::wstring error;
    KitRemoveStartup(kPrinter, error);
    KitDeletePrinter(kPrinter, error);
    return 0;
}
