// The "Language" table of a model profile, and the rule that picks one of its sections for a user
// language. Portable: the Windows side reads the section text and hands it in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// One line of the table, in file order.
struct CLanguageEntry {
    std::wstring m_szSection;   // text before the first "="
    std::wstring m_szPrimary;   // first comma-separated part after "="
    std::wstring m_szSub;       // second part
    uint16_t m_nPrimary = 0;    // m_szPrimary read as hexadecimal
    uint16_t m_nSub = 0;        // m_szSub read as hexadecimal
};

// Reads the hexadecimal digits of text (every other character is skipped), kept in 16 bits; 0 when
// there is no digit.
uint16_t QxParseLanguageHex(const std::wstring& text);

// Splits one "section=primary,sub[,ignored]" line into an entry.
CLanguageEntry QxParseLanguageLine(const std::wstring& line);

// Parses a section as the profile functions return it: lines each ended by a NUL, the list ended by an
// empty line. Reads at most cch characters, so a list without its final terminator is read up to cch.
std::vector<CLanguageEntry> QxParseLanguageTable(const wchar_t* pText, size_t cch);

// Index of the entry picked for a user language (LANGID: primary language in the low 10 bits,
// sub-language in the high 6): exact match, else the first same primary, else the first English
// (primary 9), else the first entry. -1 for an empty table.
int QxPickLanguageEntry(const std::vector<CLanguageEntry>& table, uint16_t langId);
