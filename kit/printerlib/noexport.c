/* A printer library without PrSetRegDefaultValue (test variant of the reference driver kit). */
#include <windows.h>

__declspec(dllexport) int __cdecl PrGetLibraryVersion(void)
{
    return 1;
}
