// QXPOKE.EXE, a console tool that talks to the tray program's hidden windows (class
// "TrayIconWClass") the way the shell and the monitoring programs do.
//
//   QXPOKE list                         one line "hwnd<TAB>pid" per instance window
//   QXPOKE wait [--pid N] [--timeout MS] wait until a window (of process N) exists (default 30000);
//                                       fails at once when process N has ended
//   QXPOKE notify [--pid N] MESSAGE     post WM_TRAYNOTIFY (1124) with the mouse message in lParam:
//                                       rbuttondown (516), lbuttondblclk (515), or a number
//   QXPOKE command [--pid N] ID         post WM_COMMAND with the command id
//   QXPOKE cancel [--pid N]             post WM_CANCELMODE (closes an open popup)
//   QXPOKE close [--pid N] [--timeout MS] post WM_CLOSE and wait until those processes have ended
//
// Without --pid a message goes to every instance (notify, command and cancel: to the first one).
// Exit code 0 on success, 1 when no window was found or a wait timed out, 2 on a usage error.
#include "KitLog.h"

#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

namespace {

constexpr UINT kTrayNotify = 1124;

struct CInstance {
    HWND hWnd;
    DWORD pid;
};

BOOL CALLBACK CollectWindow(HWND hWnd, LPARAM lParam)
{
    wchar_t cls[64] = {};
    if (GetClassNameW(hWnd, cls, 64) > 0 && wcscmp(cls, L"TrayIconWClass") == 0) {
        DWORD pid = 0;
        GetWindowThreadProcessId(hWnd, &pid);
        reinterpret_cast<std::vector<CInstance>*>(lParam)->push_back({hWnd, pid});
    }
    return TRUE;
}

std::vector<CInstance> FindInstances(DWORD pid)
{
    std::vector<CInstance> all, selected;
    EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&all));
    for (const auto& i : all)
        if (pid == 0 || i.pid == pid)
            selected.push_back(i);
    return selected;
}

UINT ParseMouseMessage(const std::wstring& text)
{
    if (text == L"rbuttondown")
        return WM_RBUTTONDOWN;
    if (text == L"lbuttondblclk")
        return WM_LBUTTONDBLCLK;
    return static_cast<UINT>(std::wcstoul(text.c_str(), nullptr, 0));
}

int Usage()
{
    std::fputs("usage: QXPOKE list | wait [--pid N] [--timeout MS] | notify [--pid N] MESSAGE |\n"
               "       command [--pid N] ID | cancel [--pid N] | close [--pid N] [--timeout MS]\n",
               stderr);
    return 2;
}

// Waits for a window; with a process id, gives up as soon as that process has ended.
int WaitForWindow(DWORD pid, DWORD timeoutMs)
{
    HANDLE process = pid != 0 ? OpenProcess(SYNCHRONIZE, FALSE, pid) : nullptr;
    ULONGLONG end = GetTickCount64() + timeoutMs;
    int result = 0;
    while (FindInstances(pid).empty()) {
        bool ended = pid != 0 && (process == nullptr || WaitForSingleObject(process, 0) == WAIT_OBJECT_0);
        if (ended || GetTickCount64() >= end) {
            result = 1;
            break;
        }
        Sleep(100);
    }
    if (process != nullptr)
        CloseHandle(process);
    return result;
}

int CloseAll(DWORD pid, DWORD timeoutMs)
{
    std::vector<CInstance> instances = FindInstances(pid);
    if (instances.empty())
        return 1;
    std::vector<HANDLE> processes;
    for (const auto& i : instances) {
        HANDLE h = OpenProcess(SYNCHRONIZE, FALSE, i.pid);
        if (h != nullptr)
            processes.push_back(h);
        PostMessageW(i.hWnd, WM_CLOSE, 0, 0);
    }
    int result = 0;
    for (HANDLE h : processes) {
        if (WaitForSingleObject(h, timeoutMs) != WAIT_OBJECT_0)
            result = 1;
        CloseHandle(h);
    }
    return result;
}

}   // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 2)
        return Usage();
    const std::wstring command = argv[1];
    DWORD pid = 0;
    DWORD timeoutMs = 30000;
    std::vector<std::wstring> rest;
    for (int i = 2; i < argc; ++i) {
        std::wstring a = argv[i];
        if (a == L"--pid" && i + 1 < argc)
            pid = std::wcstoul(argv[++i], nullptr, 10);
        else if (a == L"--timeout" && i + 1 < argc)
            timeoutMs = std::wcstoul(argv[++i], nullptr, 10);
        else
            rest.push_back(a);
    }

    if (command == L"list" && rest.empty()) {
        for (const auto& i : FindInstances(0))
            std::printf("%p\t%lu\n", static_cast<void*>(i.hWnd), static_cast<unsigned long>(i.pid));
        return 0;
    }
    if (command == L"wait" && rest.empty())
        return WaitForWindow(pid, timeoutMs);
    if (command == L"close" && rest.empty())
        return CloseAll(pid, timeoutMs);

    std::vector<CInstance> instances = FindInstances(pid);
    UINT msg = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    if (command == L"notify" && rest.size() == 1) {
        msg = kTrayNotify;
        wParam = 1;
        lParam = ParseMouseMessage(rest[0]);
    } else if (command == L"command" && rest.size() == 1) {
        msg = WM_COMMAND;
        wParam = std::wcstoul(rest[0].c_str(), nullptr, 10);
    } else if (command == L"cancel" && rest.empty()) {
        msg = WM_CANCELMODE;
    } else {
        return Usage();
    }
    if (instances.empty()) {
        std::fputs("QXPOKE: no tray instance window found\n", stderr);
        return 1;
    }
    return PostMessageW(instances.front().hWnd, msg, wParam, lParam) ? 0 : 1;
}
