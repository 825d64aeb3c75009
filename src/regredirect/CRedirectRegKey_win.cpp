// The redirecting key owner: while redirection is on, its open and create go through the driver's
// helper library, and a key opened that way is closed through the library as well.
#include "regredirect/CDriverRegLib_win.h"
#include "regredirect/RegRedirect_win.h"

CRedirectRegKey::CRedirectRegKey(HKEY hParent, const wchar_t* pszSubKey, BOOL fCreate, REGSAM samAccess)
{
    if (fCreate) {
        Create(hParent, pszSubKey, nullptr, samAccess);
    } else if (g_fRegRedirect == 1) {
        m_samAccess = OpenAccess(samAccess);
        m_fOpen = RedirectRegOpenKeyExW(hParent, pszSubKey, 0, m_samAccess, &m_hKey) == ERROR_SUCCESS;
        if (m_fOpen)
            m_pfnClose = &RedirectRegCloseKey;
        else
            m_hKey = nullptr;
    } else {
        Open(hParent, pszSubKey, samAccess);
    }
}

CRedirectRegKey::~CRedirectRegKey()
{
    Close();
}

int CRedirectRegKey::Create(HKEY hParent, const wchar_t* pszSubKey, const wchar_t* pszClass, REGSAM samAccess)
{
    Close();
    if (g_fRegRedirect != 1)
        return CRegKeyHandle::Create(hParent, pszSubKey, pszClass, samAccess);
    m_samAccess = CreateAccess(samAccess);
    DWORD dwDisposition = 0;
    m_fOpen = RedirectRegCreateKeyExW(hParent, pszSubKey, 0, const_cast<wchar_t*>(pszClass), REG_OPTION_NON_VOLATILE,
                                      m_samAccess, nullptr, &m_hKey, &dwDisposition) == ERROR_SUCCESS;
    if (m_fOpen)
        m_pfnClose = &RedirectRegCloseKey;
    else
        m_hKey = nullptr;
    return (m_fOpen && dwDisposition == REG_CREATED_NEW_KEY) ? 1 : 0;
}

void CRedirectRegKey::Close()
{
    CRegKeyHandle::Close();
}
