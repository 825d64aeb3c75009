// A second process that uses the shared map as an instance of the program would:
//   frame_mappeer <map name> <record name> <selector> <value>
// runs the check-and-claim on the map, prints "result=<r> window=<hex>" and exits with the result.
#include <windows.h>

#include <cstdio>
#include <cwchar>

#include "frame/PrinterMap_win.h"

int wmain(int argc, wchar_t** argv)
{
    if (argc != 5)
        return 100;
    HANDLE hMap = CreatePrinterMap(argv[1]);
    if (hMap == nullptr)
        return 101;
    HWND hFound = nullptr;
    const LONG value = static_cast<LONG>(std::wcstoul(argv[4], nullptr, 0));
    const int result = CheckMapPrinter(hMap, argv[2], _wtoi(argv[3]), value, &hFound);
    std::printf("result=%d window=%08lX\n", result,
                static_cast<unsigned long>(reinterpret_cast<ULONG_PTR>(hFound) & 0xFFFFFFFFu));
    CloseHandle(hMap);
    return result;
}
