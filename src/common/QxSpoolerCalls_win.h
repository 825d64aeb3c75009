// Kept below every user (the printer owner, the setup-data location, the printer checks), so that all
// of them reach the same calls.
#pragma once

#include <windows.h>
#include <winspool.h>

// The spooler calls the program asks without a printer handle: OpenPrinterW, EnumPrintersW and
// EnumPrinterDriversW, unless a test puts functions of its own here to give answers that the spooler of a
// test machine cannot give. Every printer open of the program (QX_OpenPrinter, CPrinterHandle::Open)
// goes through the first one and every list of installed drivers through the third, so a chosen answer
// reaches every spooler call of a start: the calls on a printer handle follow an open that went through.
using QxOpenPrinterFn = BOOL(WINAPI*)(LPWSTR pPrinterName, LPHANDLE phPrinter, LPPRINTER_DEFAULTSW pDefault);
using QxEnumPrintersFn = BOOL(WINAPI*)(DWORD Flags, LPWSTR Name, DWORD Level, LPBYTE pPrinterEnum, DWORD cbBuf,
                                       LPDWORD pcbNeeded, LPDWORD pcReturned);
using QxEnumPrinterDriversFn = BOOL(WINAPI*)(LPWSTR pName, LPWSTR pEnvironment, DWORD Level, LPBYTE pDriverInfo,
                                             DWORD cbBuf, LPDWORD pcbNeeded, LPDWORD pcReturned);
extern QxOpenPrinterFn g_pfnQxOpenPrinter;
extern QxEnumPrintersFn g_pfnQxEnumPrinters;
extern QxEnumPrinterDriversFn g_pfnQxEnumPrinterDrivers;
