// Finding a driver's setup-data file through the print spooler and the driver's data file.
#include "setupdata/CSetupData.h"

#include "setupdata/CPrinterHandle.h"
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

// One member of the printer's level-3 driver record; empty when any step fails.
std::wstring QueryPrinterDriver(const std::wstring& printerName, EDriverMember member)
{
    CPrinterHandle printer;
    if (!printer.Open(printerName))
        return std::wstring();
    BYTE probe[1] = {};
    DWORD needed = 0;
    ::GetPrinterDriverW(printer.Get(), nullptr, 3, probe, sizeof(probe), &needed);
    if (needed == 0)
        return std::wstring();
    std::vector<BYTE> buffer(needed, 0);
    if (!::GetPrinterDriverW(printer.Get(), nullptr, 3, buffer.data(), needed, &needed))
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

// The setup-data name written in the data file: "SADatI" of the driver information section on the NT
// family, otherwise key "52" of the driver's own section up to its first comma.
std::wstring ReadSetupDataName(const std::wstring& dataFile, DWORD platformId, const std::wstring& driverName)
{
    wchar_t name[kSetupDataNameChars] = {};
    if (platformId == VER_PLATFORM_WIN32_NT) {
        ::GetPrivateProfileStringW(kNtSection, kNtKey, L"", name, kSetupDataNameChars, dataFile.c_str());
        return std::wstring(name);
    }
    if (driverName.empty())
        return std::wstring();
    ::GetPrivateProfileStringW(driverName.c_str(), k9xKey, L"", name, kSetupDataNameChars, dataFile.c_str());
    return CutAtFirstComma(name);
}

bool SetResult(std::wstring& out, std::wstring value)
{
    out = std::move(value);
    return !out.empty();
}

}  // namespace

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
        BYTE probe[1] = {};
        DWORD needed = 0;
        DWORD count = 0;
        ::EnumPrinterDriversW(nullptr, nullptr, 3, probe, sizeof(probe), &needed, &count);
        if (needed == 0)
            return false;
        std::vector<BYTE> buffer(needed, 0);
        if (!::EnumPrinterDriversW(nullptr, nullptr, 3, buffer.data(), needed, &needed, &count))
            return false;
        const auto* records = reinterpret_cast<const DRIVER_INFO_3W*>(buffer.data());
        for (DWORD i = 0; i < count; ++i) {
            if (records[i].pName == nullptr || driverName != records[i].pName)
                continue;
            const std::wstring driverPath = TextOf(records[i].pDriverPath);
            driverDir = driverPath.empty() ? std::wstring() : DriverDirFromDriverPath(driverPath);
            dataFilePath = DataFilePathIn(driverDir, TextOf(records[i].pDataFile));
            break;
        }
    } catch (const std::bad_alloc&) {
        dataFilePath.clear();
        driverDir.clear();
        return false;
    }
    return !dataFilePath.empty() || !driverDir.empty();
}

bool CSetupData::GetSetupDataPath(const std::wstring& printerName, std::wstring& path)
{
    path.clear();
    try {
        std::wstring dataFile;
        if (!GetDataFilePath(printerName, dataFile))
            return false;
        const DWORD platformId = QueryPlatformFacts().m_nPlatformId;
        std::wstring driverName;
        if (platformId != VER_PLATFORM_WIN32_NT)
            GetDriverName(printerName, driverName);
        const std::wstring name = ReadSetupDataName(dataFile, platformId, driverName);
        if (name.empty())
            return false;
        std::wstring driverDir;
        GetDriverDir(printerName, driverDir);
        return SetResult(path, SetupDataPathIn(driverDir, name));
    } catch (const std::bad_alloc&) {
        path.clear();
        return false;
    }
}

bool CSetupData::GetSetupDataPathByDriver(const std::wstring& driverName, std::wstring& path)
{
    path.clear();
    try {
        std::wstring dataFile;
        std::wstring driverDir;
        GetDriverFiles(driverName, dataFile, driverDir);
        if (dataFile.empty())
            return false;
        const DWORD platformId = QueryPlatformFacts().m_nPlatformId;
        const std::wstring name = ReadSetupDataName(dataFile, platformId, driverName);
        if (name.empty())
            return false;
        return SetResult(path, SetupDataPathIn(driverDir, name));
    } catch (const std::bad_alloc&) {
        path.clear();
        return false;
    }
}
