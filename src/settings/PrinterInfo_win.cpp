/*
 * Fetches a printer's level-2 record in two spooler calls, one for the size and one for the data,
 * and turns each failure into null.
 */
#include "settings/PrinterInfo_win.h"

#include <new>

const PRINTER_INFO_2W* QxReadPrinterInfo2(HANDLE hPrinter, std::vector<BYTE>& info)
{
    if (hPrinter == nullptr)
        return nullptr;
    try {
        // The first call only asks for the size.
        DWORD cbNeeded = 0;
        ::GetPrinterW(hPrinter, 2, nullptr, 0, &cbNeeded);
        if (cbNeeded == 0)
            return nullptr;
        info.assign(cbNeeded, 0);
        if (!::GetPrinterW(hPrinter, 2, info.data(), cbNeeded, &cbNeeded))
            return nullptr;
        // The pointer aliases info, so resizing or destroying the vector invalidates it.
        return reinterpret_cast<const PRINTER_INFO_2W*>(info.data());
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
