/*
 * Decides whether a printer exists by trying to open it and, only if the name is rejected as
 * invalid, by searching the spooler's own list. Failures along the way, including lack of memory,
 * end as "unknown" and not as "gone", because callers may delete settings on the strength of
 * "gone".
 */
#include "settings/PrinterPresence_win.h"

#include <new>
#include <utility>
#include <vector>

#include "common/CPrinterHandle_win.h"

namespace {

constexpr DWORD kListFlags = PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS;
constexpr DWORD kListLevel = 4;   // names only: no call to the printers themselves
// A printer added between the size query and the read makes the buffer too small again.
constexpr int kListReads = 4;

// The list of local printers and connections at level 4; false when it cannot be read in full.
bool ReadPrinterList(std::vector<BYTE>& buffer, DWORD& count)
{
    DWORD cbNeeded = 0;
    count = 0;
    // The first pass offers no buffer. If 600 bytes are needed, it fails with cbNeeded 600, the
    // buffer grows to 600 and the second pass fills it. With no printers the first pass can
    // succeed at once, leaving the buffer empty and count 0.
    for (int read = 0; read < kListReads; ++read) {
        BYTE* pData = buffer.empty() ? nullptr : buffer.data();
        const DWORD cbBuffer = static_cast<DWORD>(buffer.size());
        ::SetLastError(ERROR_SUCCESS);
        if (g_pfnQxEnumPrinters(kListFlags, nullptr, kListLevel, pData, cbBuffer, &cbNeeded, &count))
            return true;
        // Retrying helps only when the spooler asks for more than it was given; any other failure
        // would just repeat.
        if (::GetLastError() != ERROR_INSUFFICIENT_BUFFER || cbNeeded <= cbBuffer)
            return false;
        buffer.assign(cbNeeded, 0);
    }
    return false;
}

}   // namespace

int QX_OpenPrinter(const wchar_t* pszPrinterName, HANDLE* phPrinter, PRINTER_DEFAULTSW* pDefaults)
{
    PRINTER_DEFAULTSW useOnly = {nullptr, nullptr, PRINTER_ACCESS_USE};
    return g_pfnQxOpenPrinter(const_cast<wchar_t*>(pszPrinterName), phPrinter, pDefaults ? pDefaults : &useOnly);
}

int QxIsPrinterListed(const wchar_t* pszPrinterName)
{
    if (pszPrinterName == nullptr)
        return -1;
    try {
        std::vector<BYTE> buffer;
        DWORD count = 0;
        if (!ReadPrinterList(buffer, count))
            return -1;
        if (count == 0)
            return 0;
        if (buffer.size() < static_cast<size_t>(count) * sizeof(PRINTER_INFO_4W))
            return -1;
        const PRINTER_INFO_4W* pInfo = reinterpret_cast<const PRINTER_INFO_4W*>(buffer.data());
        for (DWORD i = 0; i < count; ++i) {
            if (pInfo[i].pPrinterName != nullptr && ::lstrcmpiW(pInfo[i].pPrinterName, pszPrinterName) == 0)
                return 1;
        }
        return 0;
    } catch (const std::bad_alloc&) {
        return -1;
    }
}

int QxProbePrinter(const wchar_t* pszPrinterName, CPrinterHandle* pPrinter, DWORD* pdwError)
{
    HANDLE hPrinter = nullptr;
    ::SetLastError(ERROR_SUCCESS);
    const int opened = QX_OpenPrinter(pszPrinterName, &hPrinter, nullptr);
    // The error is saved at once, since later calls, the list query among them, can overwrite it.
    const DWORD dwError = opened ? ERROR_SUCCESS : ::GetLastError();
    CPrinterHandle printer;
    // From here the handle has an owner, so it is closed on return unless it is moved to the
    // caller.
    printer.Attach(hPrinter);
    if (pdwError != nullptr)
        *pdwError = dwError;
    if (opened) {
        if (pPrinter != nullptr)
            *pPrinter = std::move(printer);
        return QX_PRINTER_PRESENT;
    }
    if (dwError != ERROR_INVALID_PRINTER_NAME)
        return QX_PRINTER_UNKNOWN;
    // An unreadable list gives -1, which must not count as absence; only 0 confirms it.
    return QxIsPrinterListed(pszPrinterName) == 0 ? QX_PRINTER_GONE : QX_PRINTER_UNKNOWN;
}
