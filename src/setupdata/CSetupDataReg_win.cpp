// The Windows side of the interpreter: the setup-data file and the driver directory come from the spooler,
// the platform facts from the running system.
#include "setupdata/CSetupDataReg.h"

#include "setupdata/CSetupData.h"
#include "setupdata/CSetupDataBatch.h"
#include "setupdata/CSetupDataFile.h"

#include <new>

bool CSetupDataReg::Load(const std::wstring& printerName)
{
    return LoadLocated(printerName, false);
}

bool CSetupDataReg::LoadByDriver(const std::wstring& driverName)
{
    return LoadLocated(driverName, true);
}

bool CSetupDataReg::LoadLocated(const std::wstring& name, bool fByDriver)
{
    Clear();
    m_fUnreadable = false;
    if (name.empty())
        return false;
    try {
        // The file's path and the driver directory from one spooler query: each query costs milliseconds.
        CSetupData setup;
        std::wstring path;
        std::wstring driverDir;
        bool fUnreadable = false;
        const bool fLocated = fByDriver ? setup.GetSetupDataLocationByDriver(name, path, driverDir, &fUnreadable)
                                        : setup.GetSetupDataLocation(name, path, driverDir, &fUnreadable);
        if (!fLocated) {
            m_fUnreadable = fUnreadable;
            Note(ESetupDataNote::NoSetupDataPath, 0, {});
            return false;
        }
        CSetupDataFile file;
        // A file that is named but cannot be opened or read may be in the middle of a driver update.
        if (!file.Open(path)) {
            m_fUnreadable = true;
            Note(ESetupDataNote::FileNotRead, 0, {}, path);
            return false;
        }
        return LoadFile(file, driverDir, QueryPlatformFacts());
    } catch (const std::bad_alloc&) {
        Clear();
        m_fUnreadable = true;
        return false;
    }
}

std::wstring CSetupDataReg::ExpandPath(const std::wstring& datum, const std::wstring& driverDir)
{
    try {
        return ExpandPath(std::wstring_view(datum), std::wstring_view(driverDir), QueryPlatformFacts().m_szSystemDir);
    } catch (const std::bad_alloc&) {
        return std::wstring();
    }
}

bool (*g_pfnQxSetupDataUnreadable)(const std::wstring& keyPath, const std::wstring& valueName) = nullptr;

namespace {

thread_local size_t t_nUnread = 0;

// One value by printer or by driver: answered by the active batch, or by a load of its own.
std::wstring LookUpOnce(bool fByDriver, const std::wstring& name, const std::wstring& keyPath,
                        const std::wstring& valueName)
{
    if (name.empty() || keyPath.empty() || valueName.empty())
        return std::wstring();
    CSetupDataBatch* batch = CSetupDataBatch::Active();
    try {
        if (g_pfnQxSetupDataUnreadable != nullptr && g_pfnQxSetupDataUnreadable(keyPath, valueName)) {
            if (batch != nullptr)
                batch->Drop(fByDriver, name);
            QxNoteUnread();
            return std::wstring();
        }
        if (batch != nullptr)
            return batch->Lookup(fByDriver, name, keyPath, valueName);
        CSetupDataReg reg;
        if (fByDriver ? reg.LoadByDriver(name) : reg.Load(name))
            return reg.LookupValue(keyPath, valueName);
        if (reg.IsUnreadable())
            QxNoteUnread();
    } catch (const std::bad_alloc&) {
        // Out of memory: the lookup fails with its failure answer, an empty string; nothing was read.
        QxNoteUnread();
    }
    return std::wstring();
}

}   // namespace

size_t QxUnreadCount()
{
    return t_nUnread;
}

void QxNoteUnread()
{
    ++t_nUnread;
}

std::wstring CSetupData::GetRegValue(const std::wstring& printerName, const std::wstring& keyPath,
                                     const std::wstring& valueName)
{
    return LookUpOnce(false, printerName, keyPath, valueName);
}

std::wstring CSetupData::GetRegValueByDriver(const std::wstring& driverName, const std::wstring& keyPath,
                                             const std::wstring& valueName)
{
    return LookUpOnce(true, driverName, keyPath, valueName);
}
