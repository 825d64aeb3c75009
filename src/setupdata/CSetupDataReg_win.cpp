// The Windows side of the interpreter: the setup-data file and the driver directory come from the spooler,
// the platform facts from the running system.
#include "setupdata/CSetupDataReg.h"

#include "setupdata/CSetupData.h"
#include "setupdata/CSetupDataBatch.h"
#include "setupdata/CSetupDataFile.h"

#include <new>

bool CSetupDataReg::Load(const std::wstring& printerName)
{
    Clear();
    if (printerName.empty())
        return false;
    try {
        // The file's path and the driver directory from one spooler query: each query costs milliseconds.
        CSetupData setup;
        std::wstring path;
        std::wstring driverDir;
        if (!setup.GetSetupDataLocation(printerName, path, driverDir)) {
            Note(ESetupDataNote::NoSetupDataPath, 0, {});
            return false;
        }
        CSetupDataFile file;
        if (!file.Open(path)) {
            Note(ESetupDataNote::FileNotRead, 0, {}, path);
            return false;
        }
        return LoadFile(file, driverDir, QueryPlatformFacts());
    } catch (const std::bad_alloc&) {
        Clear();
        return false;
    }
}

bool CSetupDataReg::LoadByDriver(const std::wstring& driverName)
{
    Clear();
    if (driverName.empty())
        return false;
    try {
        CSetupData setup;
        std::wstring path;
        std::wstring driverDir;
        if (!setup.GetSetupDataLocationByDriver(driverName, path, driverDir)) {
            Note(ESetupDataNote::NoSetupDataPath, 0, {});
            return false;
        }
        CSetupDataFile file;
        if (!file.Open(path)) {
            Note(ESetupDataNote::FileNotRead, 0, {}, path);
            return false;
        }
        return LoadFile(file, driverDir, QueryPlatformFacts());
    } catch (const std::bad_alloc&) {
        Clear();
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

std::wstring CSetupData::GetRegValue(const std::wstring& printerName, const std::wstring& keyPath,
                                     const std::wstring& valueName)
{
    if (printerName.empty() || keyPath.empty() || valueName.empty())
        return std::wstring();
    try {
        if (CSetupDataBatch* batch = CSetupDataBatch::Active())
            return batch->Lookup(false, printerName, keyPath, valueName);
        CSetupDataReg reg;
        if (reg.Load(printerName))
            return reg.LookupValue(keyPath, valueName);
    } catch (const std::bad_alloc&) {
        // Out of memory: the lookup fails with its failure answer, an empty string.
    }
    return std::wstring();
}

std::wstring CSetupData::GetRegValueByDriver(const std::wstring& driverName, const std::wstring& keyPath,
                                             const std::wstring& valueName)
{
    if (driverName.empty() || keyPath.empty() || valueName.empty())
        return std::wstring();
    try {
        if (CSetupDataBatch* batch = CSetupDataBatch::Active())
            return batch->Lookup(true, driverName, keyPath, valueName);
        CSetupDataReg reg;
        if (reg.LoadByDriver(driverName))
            return reg.LookupValue(keyPath, valueName);
    } catch (const std::bad_alloc&) {
        // Out of memory: the lookup fails with its failure answer, an empty string.
    }
    return std::wstring();
}
