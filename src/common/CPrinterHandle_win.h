// Owner of one printer handle of the print spooler: opened for use, closed exactly once.
#pragma once

#include <windows.h>
#include <winspool.h>

#include <string>

class CPrinterHandle {
public:
    CPrinterHandle() = default;
    // Closes the handle when one is held.
    virtual ~CPrinterHandle();
    CPrinterHandle(const CPrinterHandle&) = delete;
    CPrinterHandle& operator=(const CPrinterHandle&) = delete;
    CPrinterHandle(CPrinterHandle&& other) noexcept;
    CPrinterHandle& operator=(CPrinterHandle&& other) noexcept;

    // Closes any held handle, then opens the printer with no data type, no device mode and the given
    // access (PRINTER_ACCESS_USE unless told). True when it opened; the handle also goes to *phPrinter when
    // given (null on failure). An empty name fails without asking the spooler.
    bool Open(const std::wstring& printerName, HANDLE* phPrinter = nullptr, DWORD access = PRINTER_ACCESS_USE);
    // Closes the held handle (ClosePrinter) and forgets it; nothing when none is held.
    void Close();
    // Closes any held handle and takes hPrinter (a handle opened elsewhere, or null).
    void Attach(HANDLE hPrinter);
    // The held handle, or null.
    HANDLE Get() const { return m_hPrinter; }
    bool IsOpen() const { return m_hPrinter != nullptr; }

private:
    HANDLE m_hPrinter = nullptr;
};
