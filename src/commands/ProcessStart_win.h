// The system call that starts every program the commands launch. A test replaces it to choose an
// answer the test machine cannot give, such as a program that needs elevation.
#pragma once

#include <windows.h>

using QxCreateProcessFn = BOOL(WINAPI*)(LPCWSTR, LPWSTR, LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES, BOOL, DWORD,
                                        LPVOID, LPCWSTR, LPSTARTUPINFOW, LPPROCESS_INFORMATION);
extern QxCreateProcessFn g_pfnQxCreateProcess;
