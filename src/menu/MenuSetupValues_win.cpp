/*
 * Answers setup-data reads from the thread's innermost batch when its printer name matches
 * exactly, otherwise through a new CSetupData. Each batch links to the one before it and its
 * destructor restores that one, so batches must end in reverse order on the thread that created
 * them.
 */
#include "menu/MenuSetupValues_win.h"

#include "setupdata/CSetupData.h"
#include "setupdata/CSetupDataReg.h"

namespace {

thread_local CMenuSetupBatch* t_pBatch = nullptr;

}  // namespace

struct CMenuSetupBatch::CLoaded {
    CSetupDataReg reg;
};

CMenuSetupBatch::CMenuSetupBatch(const wchar_t* pszPrinterName)
    : m_printerName(pszPrinterName != nullptr ? pszPrinterName : L""), m_pPrevious(t_pBatch)
{
    // An empty printer name finds no setup data; nothing is read then, as with the single lookups.
    if (!m_printerName.empty()) {
        std::unique_ptr<CLoaded> loaded(new CLoaded());
        if (loaded->reg.Load(m_printerName))
            m_pLoaded = std::move(loaded);
    }
    // Set last, so that an exception thrown while loading leaves no pointer to a half-built batch.
    t_pBatch = this;
}

CMenuSetupBatch::~CMenuSetupBatch()
{
    t_pBatch = m_pPrevious;
}

std::wstring CMenuSetupBatch::Lookup(const std::wstring& keyPath, const std::wstring& valueName) const
{
    if (m_printerName.empty() || keyPath.empty() || valueName.empty() || !m_pLoaded)
        return std::wstring();
    return m_pLoaded->reg.LookupValue(keyPath, valueName);
}

std::wstring QxMenuSetupValue(const wchar_t* pszPrinterName, const wchar_t* pszKeyPath, const wchar_t* pszValueName)
{
    const std::wstring printer = pszPrinterName != nullptr ? pszPrinterName : L"";
    const std::wstring keyPath = pszKeyPath != nullptr ? pszKeyPath : L"";
    const std::wstring valueName = pszValueName != nullptr ? pszValueName : L"";
    // A matching batch that could not load answers empty; the read is not tried again through
    // CSetupData.
    if (t_pBatch != nullptr && t_pBatch->PrinterName() == printer)
        return t_pBatch->Lookup(keyPath, valueName);
    CSetupData setupData;
    return setupData.GetRegValue(printer, keyPath, valueName);
}
