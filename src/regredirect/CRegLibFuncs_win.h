// The helper library's functions, bound by ordinal into two tables: the wide functions and the 8-bit
// and character-neutral ones. A table is either wholly bound or all null.
#pragma once

#include <windows.h>

// The three functions this program calls; each returns a Windows error code, 0 for success.
using PFN_REGLIBCREATEKEYEXW = LONG(WINAPI*)(HKEY hParent, const wchar_t* pszSubKey, DWORD dwReserved,
                                             wchar_t* pszClass, DWORD dwOptions, REGSAM samAccess,
                                             SECURITY_ATTRIBUTES* pSecurity, HKEY* phKey, DWORD* pdwDisposition);
using PFN_REGLIBOPENKEYEXW = LONG(WINAPI*)(HKEY hParent, const wchar_t* pszSubKey, DWORD dwOptions, REGSAM samAccess,
                                           HKEY* phKey);
using PFN_REGLIBCLOSEKEY = LONG(WINAPI*)(HKEY hKey);

// Wide table: ordinals 2, 4, 6, 9, 11, 13, 15, 17, 19 in entry order.
class CRegLibFuncsW {
public:
    static constexpr int ENTRY_COUNT = 9;

    CRegLibFuncsW() = default;
    virtual ~CRegLibFuncsW();
    CRegLibFuncsW(const CRegLibFuncsW&) = delete;
    CRegLibFuncsW& operator=(const CRegLibFuncsW&) = delete;

    // 1 when every ordinal was found; otherwise 0 and the table is all null.
    int Bind(HMODULE hModule);
    void Clear();
    // Entry 1..ENTRY_COUNT, or null.
    FARPROC GetEntry(int nEntry) const;
    PFN_REGLIBCREATEKEYEXW GetCreateKey() const;   // entry 1, ordinal 2
    PFN_REGLIBOPENKEYEXW GetOpenKey() const;       // entry 2, ordinal 4

private:
    FARPROC m_pfn[ENTRY_COUNT] = {};
};

// 8-bit table: ordinals 1, 3, 5, 8, 10, 12, 14, 16, 18, 7, 20 in entry order.
class CRegLibFuncsA {
public:
    static constexpr int ENTRY_COUNT = 11;

    CRegLibFuncsA() = default;
    virtual ~CRegLibFuncsA();
    CRegLibFuncsA(const CRegLibFuncsA&) = delete;
    CRegLibFuncsA& operator=(const CRegLibFuncsA&) = delete;

    // 1 when every ordinal was found; otherwise 0 and the table is all null.
    int Bind(HMODULE hModule);
    void Clear();
    FARPROC GetEntry(int nEntry) const;
    PFN_REGLIBCLOSEKEY GetCloseKey() const;   // entry 10, ordinal 7

private:
    FARPROC m_pfn[ENTRY_COUNT] = {};
};
