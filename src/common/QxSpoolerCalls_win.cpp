/*
 * Sets the replaceable spooler calls to the system's own functions.
 */
#include "common/QxSpoolerCalls_win.h"

QxOpenPrinterFn g_pfnQxOpenPrinter = ::OpenPrinterW;
QxEnumPrintersFn g_pfnQxEnumPrinters = ::EnumPrintersW;
QxEnumPrinterDriversFn g_pfnQxEnumPrinterDrivers = ::EnumPrinterDriversW;
