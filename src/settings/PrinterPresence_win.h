// Every question to the print spooler about one printer: its open, and whether it still exists. A
// spooler that does not answer (it is restarted whenever a driver is installed or updated), refuses
// access or cannot be reached proves nothing: a printer counts as gone only when its open answers
// ERROR_INVALID_PRINTER_NAME and the spooler's list of local printers and connections, read in full,
// agrees that the name is not there.
#pragma once

#include <windows.h>
#include <winspool.h>

#include "common/QxSpoolerCalls_win.h"

class CPrinterHandle;

// Nonzero on success (the result of OpenPrinterW). Without defaults, PRINTER_ACCESS_USE is asked for.
int QX_OpenPrinter(const wchar_t* pszPrinterName, HANDLE* phPrinter, PRINTER_DEFAULTSW* pDefaults);

constexpr int QX_PRINTER_PRESENT = 1;    // the printer opens
constexpr int QX_PRINTER_GONE = 0;       // proven gone: "no such printer", and the list agrees
constexpr int QX_PRINTER_UNKNOWN = -1;   // no certain answer: keep everything and ask again later

// Opens the printer for use and says what the answer means (one of the three values above). When it
// opens and pPrinter is given, the handle goes there; otherwise it is closed. *pdwError (when given)
// receives the open's error code, ERROR_SUCCESS when it opened.
int QxProbePrinter(const wchar_t* pszPrinterName, CPrinterHandle* pPrinter, DWORD* pdwError);

// 1 the spooler's list of local printers and connections holds the name (case ignored), 0 the list
// was read in full and does not hold it, -1 the list cannot be read.
int QxIsPrinterListed(const wchar_t* pszPrinterName);
