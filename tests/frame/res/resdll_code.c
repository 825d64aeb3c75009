/* Entry of a test resource library that leaves a mark in the process that runs it. */
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE hInstance, DWORD dwReason, LPVOID pReserved)
{
    (void)hInstance;
    (void)pReserved;
    if (dwReason == DLL_PROCESS_ATTACH)
        SetEnvironmentVariableW(L"QX_TESTRES_CODE_RAN", L"1");
    return TRUE;
}
