/* QXDEMODRV.DLL, the demo driver's driver file. The demo printer never prints: the spooler only
   needs a file to register, and the tray program only needs the folder it lies in. */
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE hInstance, DWORD reason, LPVOID reserved)
{
    (void)hInstance;
    (void)reason;
    (void)reserved;
    return TRUE;
}
