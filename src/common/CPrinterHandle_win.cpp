/*
 * Keeps one spooler handle per object and closes it before another takes its place. Moving hands
 * the handle over and leaves the source empty, so two objects do not close the same one.
 */
#include "common/CPrinterHandle_win.h"

#include <winspool.h>

#include "common/QxSpoolerCalls_win.h"

#include <utility>

CPrinterHandle::~CPrinterHandle()
{
    Close();
}

CPrinterHandle::CPrinterHandle(CPrinterHandle&& other) noexcept : m_hPrinter(std::exchange(other.m_hPrinter, nullptr))
{}

CPrinterHandle& CPrinterHandle::operator=(CPrinterHandle&& other) noexcept
{
    if (this != &other) {
        Close();
        m_hPrinter = std::exchange(other.m_hPrinter, nullptr);
    }
    return *this;
}

bool CPrinterHandle::Open(const std::wstring& printerName, HANDLE* phPrinter, DWORD access)
{
    Close();
    if (phPrinter != nullptr)
        *phPrinter = nullptr;
    // The spooler reads the name up to the first null, so an embedded one would open a printer by
    // a shortened name.
    if (printerName.empty() || printerName.find(L'\0') != std::wstring::npos)
        return false;
    PRINTER_DEFAULTSW defaults = {nullptr, nullptr, access};
    HANDLE h = nullptr;
    if (!g_pfnQxOpenPrinter(const_cast<wchar_t*>(printerName.c_str()), &h, &defaults) || h == nullptr)
        return false;
    m_hPrinter = h;
    if (phPrinter != nullptr)
        *phPrinter = h;
    return true;
}

void CPrinterHandle::Close()
{
    if (m_hPrinter != nullptr) {
        ::ClosePrinter(m_hPrinter);
        m_hPrinter = nullptr;
    }
}

void CPrinterHandle::Attach(HANDLE hPrinter)
{
    // Closing first here would leave the object holding a handle that is already closed.
    if (hPrinter == m_hPrinter)
        return;
    Close();
    m_hPrinter = hPrinter;
}
