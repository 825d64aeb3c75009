/* A library that the dependent test libraries import: it lies only in their own folder, so they load
   only when their folder is searched for their dependencies. */
#include <windows.h>

__declspec(dllexport) int QxTestDepValue(void)
{
    return 42;
}
