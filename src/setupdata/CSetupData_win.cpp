// Finding a driver's setup-data file through the print spooler and the driver's data file.
#include "setupdata/CSetupData.h"

#include "common/CPrinterHandle_win.h"
#include "common/QxFile_win.h"
#include "common/QxSpoolerCalls_win.h"
#include "setupdata/SetupDataPaths.h"
#include "setupdata/SetupDataRules.h"

#include <winspool.h>

#include <new>
#include <vector>

namespace {

// The setup-data name is read into a buffer of this many characters; longer names are cut.
constexpr DWORD kSetupDataNameChars = 64;
const wchar_t kNtSection[] = L"User Mode Printer Driver Information";
const wchar_t kNtKey[] = L"SADatI";
const wchar_t k9xKey[] = L"52";

enum class EDriverMember { DriverPath, DataFile, Name };

std::wstring TextOf(const wchar_t* text)
{
    return text != nullptr ? std::wstring(text) : std::wstring();
}

// The size probe hands over room for one whole record: the spooler of Wine writes the fixed part of the
// record whatever size it is told, so a smaller probe buffer would be overrun. The buffers are heap blocks,
// aligned for the record.
constexpr DWORD kProbeBytes = sizeof(DRIVER_INFO_3W);

// The printer's level-3 driver record in buffer. False when any step fails.
bool QueryPrinterDriverRecord(HANDLE hPrinter, std::vector<BYTE>& buffer)
{
    buffer.assign(kProbeBytes, 0);
    DWORD needed = 0;
    if (::GetPrinterDriverW(hPrinter, nullptr, 3, buffer.data(), kProbeBytes, &needed))
        return true;
    if (needed == 0)
        return false;
    buffer.assign(needed, 0);
    return ::GetPrinterDriverW(hPrinter, nullptr, 3, buffer.data(), needed, &needed) != FALSE;
}

// One member of the printer's level-3 driver record; empty when any step fails.
std::wstring QueryPrinterDriver(const std::wstring& printerName, EDriverMember member)
{
    CPrinterHandle printer;
    if (!printer.Open(printerName))
        return std::wstring();
    std::vector<BYTE> buffer;
    if (!QueryPrinterDriverRecord(printer.Get(), buffer))
        return std::wstring();
    const auto* info = reinterpret_cast<const DRIVER_INFO_3W*>(buffer.data());
    switch (member) {
    case EDriverMember::DriverPath:
        return TextOf(info->pDriverPath);
    case EDriverMember::DataFile:
        return TextOf(info->pDataFile);
    case EDriverMember::Name:
        return TextOf(info->pName);
    }
    return std::wstring();
}

// Every installed driver's level-3 record for this environment, in the spooler's order. False when the
// list cannot be read; an empty list is read.
bool EnumDriverRecords(std::vector<BYTE>& buffer, DWORD& count)
{
    buffer.assign(kProbeBytes, 0);
    DWORD needed = 0;
    count = 0;
    if (g_pfnQxEnumPrinterDrivers(nullptr, nullptr, 3, buffer.data(), kProbeBytes, &needed, &count))
        return true;
    count = 0;
    if (needed == 0)
        return false;
    buffer.assign(needed, 0);
    if (!g_pfnQxEnumPrinterDrivers(nullptr, nullptr, 3, buffer.data(), needed, &needed, &count)) {
        count = 0;
        return false;
    }
    return true;
}

// The installed driver's data file and directory: 1 found, 0 the list was read and holds no such driver,
// -1 the list cannot be read. May throw std::bad_alloc.
int FindDriverFiles(const std::wstring& driverName, std::wstring& dataFilePath, std::wstring& driverDir)
{
    std::vector<BYTE> buffer;
    DWORD count = 0;
    if (!EnumDriverRecords(buffer, count))
        return -1;
    const auto* records = reinterpret_cast<const DRIVER_INFO_3W*>(buffer.data());
    for (DWORD i = 0; i < count; ++i) {
        if (records[i].pName == nullptr || driverName != records[i].pName)
            continue;
        const std::wstring driverPath = TextOf(records[i].pDriverPath);
        driverDir = driverPath.empty() ? std::wstring() : DriverDirFromDriverPath(driverPath);
        dataFilePath = DataFilePathIn(driverDir, TextOf(records[i].pDataFile));
        return 1;
    }
    return 0;
}

void SetUnreadable(bool* pfUnreadable, bool fUnreadable)
{
    if (pfUnreadable != nullptr)
        *pfUnreadable = fUnreadable;
}

// The printer's driver directory, data file path and driver name from one level-3 query; false when the
// query fails.
bool QueryPrinterDriverFiles(const std::wstring& printerName, std::wstring& driverDir, std::wstring& dataFile,
                             std::wstring& driverName)
{
    CPrinterHandle printer;
    if (!printer.Open(printerName))
        return false;
    std::vector<BYTE> buffer;
    if (!QueryPrinterDriverRecord(printer.Get(), buffer))
        return false;
    const auto* info = reinterpret_cast<const DRIVER_INFO_3W*>(buffer.data());
    const std::wstring driverPath = TextOf(info->pDriverPath);
    driverDir = driverPath.empty() ? std::wstring() : DriverDirFromDriverPath(driverPath);
    const std::wstring bareOrFull = TextOf(info->pDataFile);
    dataFile = bareOrFull.empty() ? std::wstring() : DataFilePathIn(driverDir, bareOrFull);
    driverName = TextOf(info->pName);
    return true;
}

bool SetResult(std::wstring& out, std::wstring value)
{
    out = std::move(value);
    return !out.empty();
}

}   // namespace

std::wstring ReadSetupDataName(const std::wstring& dataFile, uint32_t platformId, const std::wstring& driverName)
{
    wchar_t name[kSetupDataNameChars + 1] = {};   // the last one stays the terminator whatever the call does
    if (platformId == VER_PLATFORM_WIN32_NT) {
        ::GetPrivateProfileStringW(kNtSection, kNtKey, L"", name, kSetupDataNameChars, dataFile.c_str());
        return std::wstring(name);
    }
    if (driverName.empty())
        return std::wstring();
    ::GetPrivateProfileStringW(driverName.c_str(), k9xKey, L"", name, kSetupDataNameChars, dataFile.c_str());
    return CutAtFirstComma(name);
}

bool CSetupData::GetDriverDir(const std::wstring& printerName, std::wstring& directory)
{
    directory.clear();
    try {
        const std::wstring driverPath = QueryPrinterDriver(printerName, EDriverMember::DriverPath);
        return SetResult(directory, driverPath.empty() ? std::wstring() : DriverDirFromDriverPath(driverPath));
    } catch (const std::bad_alloc&) {
        directory.clear();
        return false;
    }
}

bool CSetupData::GetDataFilePath(const std::wstring& printerName, std::wstring& path)
{
    path.clear();
    try {
        const std::wstring dataFile = QueryPrinterDriver(printerName, EDriverMember::DataFile);
        if (dataFile.empty() || dataFile.find(L'\\') != std::wstring::npos)
            return SetResult(path, dataFile);
        std::wstring driverDir;
        GetDriverDir(printerName, driverDir);
        return SetResult(path, DataFilePathIn(driverDir, dataFile));
    } catch (const std::bad_alloc&) {
        path.clear();
        return false;
    }
}

bool CSetupData::GetDriverName(const std::wstring& printerName, std::wstring& name)
{
    name.clear();
    try {
        return SetResult(name, QueryPrinterDriver(printerName, EDriverMember::Name));
    } catch (const std::bad_alloc&) {
        name.clear();
        return false;
    }
}

bool CSetupData::GetDriverFiles(const std::wstring& driverName, std::wstring& dataFilePath, std::wstring& driverDir)
{
    dataFilePath.clear();
    driverDir.clear();
    if (driverName.empty())
        return false;
    try {
        if (FindDriverFiles(driverName, dataFilePath, driverDir) != 1)
            return false;
    } catch (const std::bad_alloc&) {
        dataFilePath.clear();
        driverDir.clear();
        return false;
    }
    return !dataFilePath.empty() || !driverDir.empty();
}

bool CSetupData::GetSetupDataPath(const std::wstring& printerName, std::wstring& path)
{
    std::wstring driverDir;
    return GetSetupDataLocation(printerName, path, driverDir);
}

bool CSetupData::GetSetupDataPathByDriver(const std::wstring& driverName, std::wstring& path)
{
    std::wstring driverDir;
    return GetSetupDataLocationByDriver(driverName, path, driverDir);
}

bool CSetupData::GetSetupDataLocation(const std::wstring& printerName, std::wstring& path, std::wstring& driverDir,
                                      bool* pfUnreadable)
{
    path.clear();
    driverDir.clear();
    SetUnreadable(pfUnreadable, false);
    if (printerName.empty())
        return false;
    try {
        std::wstring dataFile;
        std::wstring driverName;
        // The printer was named: a spooler that cannot tell its driver gave no answer.
        if (!QueryPrinterDriverFiles(printerName, driverDir, dataFile, driverName)) {
            SetUnreadable(pfUnreadable, true);
            return false;
        }
        if (dataFile.empty())
            return false;
        const DWORD platformId = QueryPlatformFacts().m_nPlatformId;
        const std::wstring name =
            ReadSetupDataName(dataFile, platformId, platformId != VER_PLATFORM_WIN32_NT ? driverName : std::wstring());
        if (name.empty()) {
            SetUnreadable(pfUnreadable, !QxCanOpenForReading(dataFile.c_str()));
            return false;
        }
        return SetResult(path, SetupDataPathIn(driverDir, name));
    } catch (const std::bad_alloc&) {
        path.clear();
        driverDir.clear();
        SetUnreadable(pfUnreadable, true);
        return false;
    }
}

bool CSetupData::GetSetupDataLocationByDriver(const std::wstring& driverName, std::wstring& path,
                                              std::wstring& driverDir, bool* pfUnreadable)
{
    path.clear();
    driverDir.clear();
    SetUnreadable(pfUnreadable, false);
    if (driverName.empty())
        return false;
    try {
        std::wstring dataFile;
        const int found = FindDriverFiles(driverName, dataFile, driverDir);
        if (found != 1) {
            driverDir.clear();
            SetUnreadable(pfUnreadable, found == -1);
            return false;
        }
        if (dataFile.empty())
            return false;
        const std::wstring name = ReadSetupDataName(dataFile, QueryPlatformFacts().m_nPlatformId, driverName);
        if (name.empty()) {
            SetUnreadable(pfUnreadable, !QxCanOpenForReading(dataFile.c_str()));
            return false;
        }
        return SetResult(path, SetupDataPathIn(driverDir, name));
    } catch (const std::bad_alloc&) {
        path.clear();
        driverDir.clear();
        SetUnreadable(pfUnreadable, true);
        return false;
    }
}
