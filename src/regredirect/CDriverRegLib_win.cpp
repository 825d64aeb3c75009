/*
 * Loads the driver's helper library on request and forwards registry create, open and close calls
 * to it. The load functions pass their kind of name to LoadRegLib, which fills the shared
 * g_pDriverRegLib. The routed calls look up their function there at call time, so before a
 * successful load they return ERROR_INVALID_ACCESS.
 */
#include "regredirect/CDriverRegLib_win.h"

#include "regredirect/CRegLibLocator.h"
#include "regredirect/RegRedirect_win.h"

#include <memory>
#include <new>
#include <string>

CDriverRegLib* g_pDriverRegLib = nullptr;

namespace {

constexpr DWORD NT5_MAJOR_VERSION = 5;

// A failed version query counts as too old. NT 5.1 passes and 4.0 does not.
bool IsNt5OrLater()
{
    OSVERSIONINFOA info = {};
    info.dwOSVersionInfoSize = sizeof info;
    if (!GetVersionExA(&info))
        return false;
    return info.dwPlatformId == VER_PLATFORM_WIN32_NT && info.dwMajorVersion >= NT5_MAJOR_VERSION;
}

int LoadRegLib(int nType, const wchar_t* pszName)
{
    // The object stays after a failed load and is reused by the next call, so a non-null pointer
    // does not mean a library is loaded.
    if (g_pDriverRegLib == nullptr) {
        g_pDriverRegLib = new (std::nothrow) CDriverRegLib;
        if (g_pDriverRegLib == nullptr)
            return 0;
    }
    if (!IsNt5OrLater() || pszName == nullptr || pszName[0] == L'\0')
        return 0;
    try {
        CRegLibLocator locator(nType, pszName);
        // The wide loader goes first, as it sets the module handle that m_loaderA.Bind reads. Once
        // a module is loaded, another name does not replace it; the tables are just bound again.
        if (g_pDriverRegLib->m_loaderW.Load(locator) != 1)
            return 0;
    } catch (const std::bad_alloc&) {
        return 0;
    }
    return g_pDriverRegLib->m_loaderA.Bind();
}

// A copy of the subkey that lives for one routed call; null for an empty subkey.
class CSubKeyCopy {
public:
    explicit CSubKeyCopy(const wchar_t* pszSubKey)
    {
        if (pszSubKey != nullptr && pszSubKey[0] != L'\0') {
            const size_t cch = wcslen(pszSubKey) + 1;
            m_psz.reset(new (std::nothrow) wchar_t[cch]);
            if (m_psz)
                wmemcpy(m_psz.get(), pszSubKey, cch);
            else
                m_fFailed = true;
        }
    }
    const wchar_t* Get() const { return m_psz.get(); }
    // Get returns null both for an empty subkey and for a failed copy; this tells them apart, so a
    // failed copy never reaches the library as an empty subkey.
    bool Failed() const { return m_fFailed; }

private:
    std::unique_ptr<wchar_t[]> m_psz;
    bool m_fFailed = false;
};

}   // namespace

CDriverRegLib::~CDriverRegLib()
{
    // The 8-bit table points into the module that m_loaderW releases, so it is cleared first.
    m_loaderA.Unload();
    m_loaderW.Unload();
}

int LoadRegLibByPrinter(const wchar_t* pszPrinterName)
{
    return LoadRegLib(REGREDIRECT_PRINTER, pszPrinterName);
}
int LoadRegLibByDriver(const wchar_t* pszDriverName)
{
    return LoadRegLib(REGREDIRECT_DRIVER, pszDriverName);
}
int LoadRegLibByDataFile(const wchar_t* pszDataFilePath)
{
    return LoadRegLib(REGREDIRECT_DATAFILE, pszDataFilePath);
}
int LoadRegLibByPath(const wchar_t* pszLibraryPath)
{
    return LoadRegLib(REGREDIRECT_LIBPATH, pszLibraryPath);
}

LONG RedirectRegCreateKeyExW(HKEY hParent, const wchar_t* pszSubKey, DWORD dwReserved, wchar_t* pszClass,
                             DWORD dwOptions, REGSAM samAccess, SECURITY_ATTRIBUTES* pSecurity, HKEY* phKey,
                             DWORD* pdwDisposition)
{
    const PFN_REGLIBCREATEKEYEXW pfn = g_pDriverRegLib ? g_pDriverRegLib->m_loaderW.GetFuncs().GetCreateKey() : nullptr;
    if (pfn == nullptr)
        return ERROR_INVALID_ACCESS;
    CSubKeyCopy subKey(pszSubKey);
    if (subKey.Failed())
        return ERROR_NOT_ENOUGH_MEMORY;
    return pfn(hParent, subKey.Get(), dwReserved, pszClass, dwOptions, samAccess, pSecurity, phKey, pdwDisposition);
}

LONG RedirectRegOpenKeyExW(HKEY hParent, const wchar_t* pszSubKey, DWORD dwOptions, REGSAM samAccess, HKEY* phKey)
{
    const PFN_REGLIBOPENKEYEXW pfn = g_pDriverRegLib ? g_pDriverRegLib->m_loaderW.GetFuncs().GetOpenKey() : nullptr;
    if (pfn == nullptr)
        return ERROR_INVALID_ACCESS;
    CSubKeyCopy subKey(pszSubKey);
    if (subKey.Failed())
        return ERROR_NOT_ENOUGH_MEMORY;
    return pfn(hParent, subKey.Get(), dwOptions, samAccess, phKey);
}

LONG RedirectRegCloseKey(HKEY hKey)
{
    // Close takes no string, so its function is in the table of 8-bit and neutral functions.
    const PFN_REGLIBCLOSEKEY pfn = g_pDriverRegLib ? g_pDriverRegLib->m_loaderA.GetFuncs().GetCloseKey() : nullptr;
    if (pfn == nullptr)
        return ERROR_INVALID_ACCESS;
    return pfn(hKey);
}
