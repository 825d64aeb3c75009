// Setup-data answers for the extension menu. Outside a batch every read is one complete
// CSetupData::GetRegValue cycle. While a CMenuSetupBatch lives on the thread (one menu build), the
// printer's setup data is loaded once and every read for that printer is answered from it, with the
// answers that the separate lookups would give.
#pragma once

#include <memory>
#include <string>

// The REG_SZ value valueName under keyPath for the printer, or empty (also when an argument is empty).
std::wstring QxMenuSetupValue(const wchar_t* pszPrinterName, const wchar_t* pszKeyPath, const wchar_t* pszValueName);

class CMenuSetupBatch {
public:
    // Loads the printer's setup data once and makes it the answer source of this thread.
    explicit CMenuSetupBatch(const wchar_t* pszPrinterName);
    ~CMenuSetupBatch();
    CMenuSetupBatch(const CMenuSetupBatch&) = delete;
    CMenuSetupBatch& operator=(const CMenuSetupBatch&) = delete;

    // The value for this batch's printer, as QxMenuSetupValue would answer it.
    std::wstring Lookup(const std::wstring& keyPath, const std::wstring& valueName) const;
    const std::wstring& PrinterName() const { return m_printerName; }

private:
    struct CLoaded;
    std::wstring m_printerName;
    std::unique_ptr<CLoaded> m_pLoaded;   // null when nothing could be loaded
    CMenuSetupBatch* m_pPrevious;
};
