// Finds the driver's helper library for one load: from a printer, an installed driver, the driver's
// data file, or the library path itself. Each result is worked out at most once and kept for the load.
#pragma once

#include <string>

class CRegLibLocator {
public:
    // nType: REGREDIRECT_PRINTER, _DRIVER, _DATAFILE or _LIBPATH (RegRedirect_win.h).
    CRegLibLocator(int nType, const wchar_t* pszName);
    virtual ~CRegLibLocator() = default;
    CRegLibLocator(const CRegLibLocator&) = delete;
    CRegLibLocator& operator=(const CRegLibLocator&) = delete;

    // Full path of the library (only ever in the driver directory), or empty when there is none.
    const std::wstring& GetLibraryPath();
    // The driver directory without a trailing backslash, or empty.
    const std::wstring& GetDriverDir();
    // Full path of the driver's data file, or empty.
    const std::wstring& GetDataFile();

private:
    void LocateDriver();
    void QueryPrinterDriver();
    void QueryInstalledDriver();

    int m_nType;
    std::wstring m_szName;
    std::wstring m_szDriverDir;
    std::wstring m_szLibPath;
    std::wstring m_szDataFile;
    bool m_fDriverLocated = false;
    bool m_fLibPathLocated = false;
};
