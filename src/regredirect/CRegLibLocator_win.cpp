/*
 * Turns a printer name, an installed driver's name, a data file path or a library path into the
 * full path of the helper library. The getters search on first use and keep what they found, so a
 * failed search is not repeated and its texts stay empty. For the first three types LocateDriver
 * fills the driver directory and the data file, from the spooler or from the name itself.
 * GetLibraryPath then reads the library's name from the data file and joins it to that directory.
 * A library path given as the name is returned without this search.
 */
#include "regredirect/CRegLibLocator.h"

#include "common/DebugLog.h"
#include "common/QxPathName.h"
#include "common/QxString.h"
#include "regredirect/RegRedirect_win.h"
#include "common/CPrinterHandle_win.h"
#include "common/RegLayout.h"
#include "settings/PrinterPresence_win.h"

#include <windows.h>
#include <winspool.h>

#include <new>
#include <vector>

namespace {

constexpr DWORD kHelperNameChars = 64;

// A copy of a spooler or caller text; texts of fewer than two characters give none.
std::wstring HeapCopy(const wchar_t* psz)
{
    if (psz == nullptr)
        return std::wstring();
    std::wstring copy(psz);
    return copy.size() < 2 ? std::wstring() : copy;
}

// The text up to its last backslash (the backslash dropped); empty when it has none.
std::wstring UpToLastBackslash(const std::wstring& path)
{
    const size_t slash = path.rfind(L'\\');
    // For "C:\drv\a.dll" the backslash is found at 6 and the result is "C:\drv". For "\a.dll"
    // nothing stands before it, and the result is as empty as for a bare name.
    return slash == std::wstring::npos ? std::wstring() : HeapCopy(path.substr(0, slash).c_str());
}

// "%s\%s", within the 259 characters of a path; empty when either part is missing or it does not fit.
std::wstring JoinPath(const std::wstring& directory, const std::wstring& name)
{
    if (directory.empty() || name.empty())
        return std::wstring();
    std::wstring joined = directory + L"\\" + name;
    // size() leaves out the terminator, so the strict comparison keeps one character free for it.
    return joined.size() < static_cast<size_t>(QX_MAX_PATH) ? joined : std::wstring();
}

// A data file name without a directory lies in the driver directory.
std::wstring DataFileIn(const std::wstring& directory, const wchar_t* pszDataFile)
{
    const std::wstring dataFile = HeapCopy(pszDataFile);
    if (dataFile.find(L'\\') != std::wstring::npos)
        return dataFile;
    return JoinPath(directory, dataFile);
}

}   // namespace

CRegLibLocator::CRegLibLocator(int nType, const wchar_t* pszName) : m_nType(nType), m_szName(HeapCopy(pszName))
{}

const std::wstring& CRegLibLocator::GetDriverDir()
{
    LocateDriver();
    return m_szDriverDir;
}

const std::wstring& CRegLibLocator::GetDataFile()
{
    LocateDriver();
    return m_szDataFile;
}

const std::wstring& CRegLibLocator::GetLibraryPath()
{
    if (m_fLibPathLocated)
        return m_szLibPath;
    m_fLibPathLocated = true;
    if (m_nType == REGREDIRECT_LIBPATH) {
        m_szLibPath = m_szName;
        return m_szLibPath;
    }
    // Both are references to members. The second call finds the driver already located and changes
    // nothing, so directory stays as it was read.
    const std::wstring& directory = GetDriverDir();
    const std::wstring& dataFile = GetDataFile();
    wchar_t szName[kHelperNameChars] = {};
    if (!dataFile.empty())
        GetPrivateProfileStringW(QX_DATAFILE_SECTION, QX_DATAFILE_HELPERLIB_KEY, L"", szName, kHelperNameChars,
                                 dataFile.c_str());
    // A name that leads out of the driver directory is taken for a library that is not there; a
    // sub-folder of it is the driver's own.
    if (szName[0] != L'\0' && !QxIsNameBelowFolder(szName)) {
        LogWriteStr(L"CRegLibLocator::GetLibraryPath : refused QXAUDF01", szName);
        return m_szLibPath;
    }
    QxUseBackslashes(szName);
    // Without a data file, or without an entry in it, szName is still empty and the default name
    // is used. An unknown directory makes the joined path empty, so a bare name is not handed out.
    m_szLibPath = JoinPath(directory, szName[0] != L'\0' ? szName : QX_DEFAULT_HELPER_LIB);
    return m_szLibPath;
}

void CRegLibLocator::LocateDriver()
{
    if (m_fDriverLocated)
        return;
    m_fDriverLocated = true;
    switch (m_nType) {
    case REGREDIRECT_PRINTER:
        QueryPrinterDriver();
        break;
    case REGREDIRECT_DRIVER:
        QueryInstalledDriver();
        break;
    case REGREDIRECT_DATAFILE:
        m_szDriverDir = UpToLastBackslash(m_szName);
        m_szDataFile = m_szName;
        break;
    default:
        break;
    }
}

void CRegLibLocator::QueryPrinterDriver()
{
    if (m_szName.empty())
        return;
    CPrinterHandle printer;
    if (!printer.Open(m_szName))
        return;
    DWORD cbNeeded = 0;
    // Called without a buffer just to learn the size; its failure is expected, and a size of 0
    // means there is nothing to read.
    GetPrinterDriverW(printer.Get(), nullptr, 3, nullptr, 0, &cbNeeded);
    if (cbNeeded > 0) {
        std::vector<BYTE> info(cbNeeded, 0);
        if (GetPrinterDriverW(printer.Get(), nullptr, 3, info.data(), cbNeeded, &cbNeeded)) {
            const DRIVER_INFO_3W* pInfo = reinterpret_cast<const DRIVER_INFO_3W*>(info.data());
            // The texts lie inside info and must be copied before it goes. The directory comes
            // first because DataFileIn needs it for a data file without a folder.
            m_szDriverDir = UpToLastBackslash(HeapCopy(pInfo->pDriverPath));
            m_szDataFile = DataFileIn(m_szDriverDir, pInfo->pDataFile);
        }
    }
}

void CRegLibLocator::QueryInstalledDriver()
{
    if (m_szName.empty())
        return;
    DWORD cbNeeded = 0;
    DWORD nReturned = 0;
    // Null server and environment mean the drivers of this machine for its current environment;
    // the call reports the size needed for the whole list.
    g_pfnQxEnumPrinterDrivers(nullptr, nullptr, 2, nullptr, 0, &cbNeeded, &nReturned);
    if (cbNeeded == 0)
        return;
    std::vector<BYTE> info(cbNeeded, 0);
    if (!g_pfnQxEnumPrinterDrivers(nullptr, nullptr, 2, info.data(), cbNeeded, &cbNeeded, &nReturned))
        return;
    const DRIVER_INFO_2W* pDrivers = reinterpret_cast<const DRIVER_INFO_2W*>(info.data());
    for (DWORD i = 0; i < nReturned; ++i) {
        // The comparison ignores case, and the first driver that matches ends the search.
        if (pDrivers[i].pName != nullptr && lstrcmpiW(pDrivers[i].pName, m_szName.c_str()) == 0) {
            m_szDriverDir = UpToLastBackslash(HeapCopy(pDrivers[i].pDriverPath));
            m_szDataFile = DataFileIn(m_szDriverDir, pDrivers[i].pDataFile);
            return;
        }
    }
}
