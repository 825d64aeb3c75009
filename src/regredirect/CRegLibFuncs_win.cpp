/*
 * Fills two function tables from a module's export ordinals and hands out typed pointers to single
 * entries. The getters rely on positions in the ordinal arrays, so array order and getter index
 * must change together. The pointers are usable while the module stays loaded; the tables do not
 * hold it.
 */
#include "regredirect/CRegLibFuncs_win.h"

namespace {

constexpr WORD WIDE_ORDINALS[CRegLibFuncsW::ENTRY_COUNT] = {2, 4, 6, 9, 11, 13, 15, 17, 19};
constexpr WORD NARROW_ORDINALS[CRegLibFuncsA::ENTRY_COUNT] = {1, 3, 5, 8, 10, 12, 14, 16, 18, 7, 20};

// Looks the ordinals up in order; the first one missing clears the whole table.
int BindOrdinals(HMODULE hModule, const WORD* pOrdinals, FARPROC* pTable, int nCount)
{
    // Cleared before the module test, so that binding to a null module leaves no old pointers.
    for (int i = 0; i < nCount; ++i)
        pTable[i] = nullptr;
    if (hModule == nullptr)
        return 0;
    for (int i = 0; i < nCount; ++i) {
        pTable[i] = GetProcAddress(hModule, MAKEINTRESOURCEA(pOrdinals[i]));
        if (pTable[i] == nullptr) {
            // If the last narrow ordinal, 20, is missing, the ten entries already found are
            // dropped too.
            for (int j = 0; j < nCount; ++j)
                pTable[j] = nullptr;
            return 0;
        }
    }
    return 1;
}

// The cast is unchecked: Pfn must match the function at that ordinal.
template <class Pfn>
Pfn As(FARPROC pfn)
{
    return reinterpret_cast<Pfn>(reinterpret_cast<void*>(pfn));
}

}   // namespace

CRegLibFuncsW::~CRegLibFuncsW()
{
    Clear();
}

int CRegLibFuncsW::Bind(HMODULE hModule)
{
    return BindOrdinals(hModule, WIDE_ORDINALS, m_pfn, ENTRY_COUNT);
}

void CRegLibFuncsW::Clear()
{
    for (FARPROC& pfn : m_pfn)
        pfn = nullptr;
}

FARPROC CRegLibFuncsW::GetEntry(int nEntry) const
{
    return (nEntry >= 1 && nEntry <= ENTRY_COUNT) ? m_pfn[nEntry - 1] : nullptr;
}

PFN_REGLIBCREATEKEYEXW CRegLibFuncsW::GetCreateKey() const
{
    return As<PFN_REGLIBCREATEKEYEXW>(m_pfn[0]);
}

PFN_REGLIBOPENKEYEXW CRegLibFuncsW::GetOpenKey() const
{
    return As<PFN_REGLIBOPENKEYEXW>(m_pfn[1]);
}

CRegLibFuncsA::~CRegLibFuncsA()
{
    Clear();
}

int CRegLibFuncsA::Bind(HMODULE hModule)
{
    return BindOrdinals(hModule, NARROW_ORDINALS, m_pfn, ENTRY_COUNT);
}

void CRegLibFuncsA::Clear()
{
    for (FARPROC& pfn : m_pfn)
        pfn = nullptr;
}

// Entries count from 1: 10 reads m_pfn[9], ordinal 7, while 0 and 12 give null.
FARPROC CRegLibFuncsA::GetEntry(int nEntry) const
{
    return (nEntry >= 1 && nEntry <= ENTRY_COUNT) ? m_pfn[nEntry - 1] : nullptr;
}

PFN_REGLIBCLOSEKEY CRegLibFuncsA::GetCloseKey() const
{
    return As<PFN_REGLIBCLOSEKEY>(m_pfn[9]);
}
