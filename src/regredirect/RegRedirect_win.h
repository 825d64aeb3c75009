// Registry access that may go through the printer driver's helper library (Windows NT 5.0 and later).
#pragma once

#include <windows.h>

#include <string>

extern int g_fRegRedirect;

// Types of the name given to InitRegRedirect.
enum { REGREDIRECT_PRINTER = 1, REGREDIRECT_DRIVER = 2, REGREDIRECT_DATAFILE = 3, REGREDIRECT_LIBPATH = 4 };

// 1 redirection on (also when already on), 0 not applicable on this system, -1 required but failed.
int InitRegRedirect(int nType, const wchar_t* pszName);
// Unloads the helper library and clears the flag when redirection is on.
void TermRegRedirect();

// Plain registry key wrapper: always the system registry.
class CRegKeyHandle {
public:
    CRegKeyHandle() = default;
    // With fCreate: Create(parent, subKey, no class, access); otherwise RegOpenKeyExW.
    CRegKeyHandle(HKEY hParent, const wchar_t* pszSubKey, BOOL fCreate, REGSAM samAccess);
    virtual ~CRegKeyHandle();
    CRegKeyHandle(const CRegKeyHandle&) = delete;
    CRegKeyHandle& operator=(const CRegKeyHandle&) = delete;

    // 1 on success, else 0. Access 0 means KEY_READ.
    int Open(HKEY hParent, const wchar_t* pszSubKey, REGSAM samAccess);
    // 1 only when newly created; 0 when it existed (the key is then open all the same) or on failure.
    // Access 0 means KEY_ALL_ACCESS.
    int Create(HKEY hParent, const wchar_t* pszSubKey, const wchar_t* pszClass, REGSAM samAccess);
    void Close();
    std::wstring QueryString(const wchar_t* pszValueName, const wchar_t* pszDefault, DWORD cbSize);
    // The data of value number index as text (empty for a value that is not text), its name in
    // valueName. *plResult, when given, receives ERROR_SUCCESS, ERROR_NO_MORE_ITEMS past the last
    // value, ERROR_MORE_DATA for a value that kept growing while it was read, or another error.
    std::wstring EnumValue(DWORD dwIndex, std::wstring& valueName, LONG* plResult = nullptr);
    int DeleteValue(const wchar_t* pszValueName);

    HKEY GetKey() const { return m_hKey; }
    BOOL IsOpen() const { return m_fOpen; }

protected:
    HKEY m_hKey = nullptr;
    BOOL m_fOpen = FALSE;
    REGSAM m_samAccess = 0;
};

// Open, create and close go through the helper library while g_fRegRedirect is 1.
class CRedirectRegKey : public CRegKeyHandle {
public:
    CRedirectRegKey() = default;
    CRedirectRegKey(HKEY hParent, const wchar_t* pszSubKey, BOOL fCreate, REGSAM samAccess);
    ~CRedirectRegKey() override;

    // Open is not replaced: only the constructor's open and create, Create and Close are routed.
    int Create(HKEY hParent, const wchar_t* pszSubKey, const wchar_t* pszClass, REGSAM samAccess);
    void Close();
};
