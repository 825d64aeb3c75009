// The level-2 information of a printer (its driver, port and print processor among others), as the
// spooler gives it. Every reader of that information goes through here.
#pragma once

#include <windows.h>
#include <winspool.h>

#include <vector>

// Reads the level-2 information of the open printer hPrinter into info and returns it, or null when it
// cannot be read in full (no handle, the spooler gives nothing, memory runs out). The texts it points
// at live in info.
const PRINTER_INFO_2W* QxReadPrinterInfo2(HANDLE hPrinter, std::vector<BYTE>& info);
