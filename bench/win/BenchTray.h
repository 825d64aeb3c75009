// The tray program that the start-up and idle-memory benchmarks measure against: a hidden window with
// one notification icon, running until WM_CLOSE. Shared by bench_minimal_tray.cpp and
// bench_samelibs_tray.cpp, which differ only in what they load around it.
#pragma once

#include <windows.h>
#include <shellapi.h>

inline LRESULT CALLBACK QxBenchTrayWndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_DESTROY)
        ::PostQuitMessage(0);
    return ::DefWindowProcW(hWnd, message, wParam, lParam);
}

// Creates the hidden window (class and tip named pszClass and pszTip) and adds its icon, described by
// nid; false when the shell refuses the icon.
inline bool QxBenchAddTray(HINSTANCE hInstance, const wchar_t* pszClass, const wchar_t* pszTip, NOTIFYICONDATAW& nid)
{
    WNDCLASSW wc = {};
    wc.lpfnWndProc = QxBenchTrayWndProc;
    wc.hInstance = hInstance;
    wc.lpszClassName = pszClass;
    ::RegisterClassW(&wc);
    HWND hWnd = ::CreateWindowExW(0, wc.lpszClassName, pszTip, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                                  CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, hInstance, nullptr);
    nid = {};
    nid.cbSize = NOTIFYICONDATAW_V2_SIZE;
    nid.hWnd = hWnd;
    nid.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    nid.uCallbackMessage = WM_USER + 100;
    nid.hIcon = ::LoadIconW(nullptr, IDI_APPLICATION);
    lstrcpynW(nid.szTip, pszTip, 128);
    return ::Shell_NotifyIconW(NIM_ADD, &nid) != FALSE;
}

// The start of an instance at a logon, as the program must start: 100 ms, and 1500 ms more when a window
// of the class already exists; then one instance per name (a named mutex, owned by the caller until it
// ends). False when another instance has the name: the caller ends at once.
inline bool QxBenchLogonStart(const wchar_t* pszClass, const wchar_t* pszName, HANDLE& hOnePerName)
{
    ::Sleep(100);
    if (::FindWindowW(pszClass, nullptr) != nullptr)
        ::Sleep(1500);
    wchar_t mutexName[MAX_PATH + 64];
    lstrcpynW(mutexName, pszClass, 64);
    lstrcatW(mutexName, L" ");
    lstrcpynW(mutexName + lstrlenW(mutexName), pszName, MAX_PATH);
    hOnePerName = ::CreateMutexW(nullptr, FALSE, mutexName);
    return hOnePerName != nullptr && ::GetLastError() != ERROR_ALREADY_EXISTS;
}

// Runs the window until it is closed, then takes the icon away; the program's exit code (0).
inline int QxBenchRunTray(NOTIFYICONDATAW& nid)
{
    MSG msg;
    while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
    ::Shell_NotifyIconW(NIM_DELETE, &nid);
    return 0;
}
