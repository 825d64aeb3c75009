// Owner of one registry key, opened and closed within one operation, with the value helpers the
// settings code wants. The redirecting owner (regredirect/RegRedirect_win.h) derives from it.
#pragma once

#include <windows.h>

#include <string>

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
    // Closes the held key the way it was opened and forgets it; nothing when none is held.
    void Close();
    // The value as text at its real size, at most cbSize bytes (0: no limit), by QxReadRegString
    // (common/QxRegistry_win.h); pszDefault (empty when null) when that reads none.
    std::wstring QueryString(const wchar_t* pszValueName, const wchar_t* pszDefault, DWORD cbSize);
    // The data of value number index as text (empty for a value that is not text), its name in
    // valueName. *plResult, when given, receives ERROR_SUCCESS, ERROR_NO_MORE_ITEMS past the last
    // value, ERROR_MORE_DATA for a value that kept growing while it was read, or another error.
    std::wstring EnumValue(DWORD dwIndex, std::wstring& valueName, LONG* plResult = nullptr);
    int DeleteValue(const wchar_t* pszValueName);

    HKEY GetKey() const { return m_hKey; }
    BOOL IsOpen() const { return m_fOpen; }

protected:
    // How a held key is closed, chosen when it was opened: RegCloseKey unless a derived owner opened it
    // through another route (CRedirectRegKey: the driver's helper library).
    using CloseFn = LONG (*)(HKEY hKey);
    static LONG CloseWithSystem(HKEY hKey);
    // The access used when the caller gives none: KEY_READ to open, KEY_ALL_ACCESS to create.
    static REGSAM OpenAccess(REGSAM samAccess) { return samAccess ? samAccess : KEY_READ; }
    static REGSAM CreateAccess(REGSAM samAccess) { return samAccess ? samAccess : KEY_ALL_ACCESS; }

    HKEY m_hKey = nullptr;
    BOOL m_fOpen = FALSE;
    REGSAM m_samAccess = 0;
    CloseFn m_pfnClose = &CloseWithSystem;
};
