// The driver's helper library, loaded once per process, and the registry calls routed through it.
#pragma once

#include "regredirect/CRegLibLoader_win.h"

#include <windows.h>

class CDriverRegLib {
public:
    CDriverRegLib() = default;
    // Unloads the 8-bit loader, then the wide one (which releases the library).
    virtual ~CDriverRegLib();
    CDriverRegLib(const CDriverRegLib&) = delete;
    CDriverRegLib& operator=(const CDriverRegLib&) = delete;

    CRegLibLoaderA m_loaderA;
    CRegLibLoaderW m_loaderW;
};

// The library object; created by the first load, destroyed by TermRegRedirect.
extern CDriverRegLib* g_pDriverRegLib;

// Each: 1 when the library is loaded and the 8-bit table has been bound from it (the tables may still be
// all null when an ordinal is missing); 0 when nothing is loaded, on a system before Windows NT 5.0,
// or without a name.
int LoadRegLibByPrinter(const wchar_t* pszPrinterName);
int LoadRegLibByDriver(const wchar_t* pszDriverName);
int LoadRegLibByDataFile(const wchar_t* pszDataFilePath);
int LoadRegLibByPath(const wchar_t* pszLibraryPath);

// Registry calls through the helper library, with the argument lists of RegCreateKeyExW, RegOpenKeyExW
// and RegCloseKey. Windows error codes; ERROR_INVALID_ACCESS (12) when the library or the function is
// not there. The subkey goes to the library as a private copy; an empty one as a null pointer.
LONG RedirectRegCreateKeyExW(HKEY hParent, const wchar_t* pszSubKey, DWORD dwReserved, wchar_t* pszClass,
                             DWORD dwOptions, REGSAM samAccess, SECURITY_ATTRIBUTES* pSecurity, HKEY* phKey,
                             DWORD* pdwDisposition);
LONG RedirectRegOpenKeyExW(HKEY hParent, const wchar_t* pszSubKey, DWORD dwOptions, REGSAM samAccess, HKEY* phKey);
LONG RedirectRegCloseKey(HKEY hKey);
