/*
 * The "Language" table of a model profile.
 *
 * Accepted text (as the profile functions return a section):
 *   table  := { line NUL } NUL          an empty line ends the table; so does the end of the buffer
 *   line   := section [ "=" primary [ "," sub [ "," ignored ] ] ]
 *   section, primary, sub := any text without the separator that ends them
 * A line without "=" is a section name with both numbers 0. A number part is read as hexadecimal:
 * 0-9, A-F and a-f count as digits and every other character is skipped, so "0x0A" reads as 0A;
 * the value wraps in 16 bits. A missing part reads as 0.
 */
#include "settings/LanguageTable.h"

namespace {

constexpr uint16_t LANG_PRIMARY_MASK = 0x3FF;
constexpr unsigned LANG_SUB_SHIFT = 10;
constexpr uint16_t LANG_PRIMARY_ENGLISH = 0x09;

int HexDigit(wchar_t c)
{
    if (c >= L'0' && c <= L'9')
        return c - L'0';
    if (c >= L'A' && c <= L'F')
        return c - L'A' + 10;
    if (c >= L'a' && c <= L'f')
        return c - L'a' + 10;
    return -1;
}

}   // namespace

uint16_t QxParseLanguageHex(const std::wstring& text)
{
    uint16_t value = 0;
    for (wchar_t c : text) {
        const int digit = HexDigit(c);
        if (digit >= 0)
            value = static_cast<uint16_t>((value << 4) | digit);
    }
    return value;
}

CLanguageEntry QxParseLanguageLine(const std::wstring& line)
{
    CLanguageEntry entry;
    const size_t equals = line.find(L'=');
    entry.m_szSection = line.substr(0, equals);
    if (equals != std::wstring::npos) {
        const std::wstring rest = line.substr(equals + 1);
        const size_t comma = rest.find(L',');
        entry.m_szPrimary = rest.substr(0, comma);
        if (comma != std::wstring::npos) {
            const std::wstring tail = rest.substr(comma + 1);
            entry.m_szSub = tail.substr(0, tail.find(L','));
        }
    }
    entry.m_nPrimary = QxParseLanguageHex(entry.m_szPrimary);
    entry.m_nSub = QxParseLanguageHex(entry.m_szSub);
    return entry;
}

std::vector<CLanguageEntry> QxParseLanguageTable(const wchar_t* pText, size_t cch)
{
    std::vector<CLanguageEntry> table;
    if (pText == nullptr)
        return table;
    size_t pos = 0;
    while (pos < cch && pText[pos] != L'\0') {
        const size_t begin = pos;
        while (pos < cch && pText[pos] != L'\0')
            ++pos;
        table.push_back(QxParseLanguageLine(std::wstring(pText + begin, pos - begin)));
        ++pos;   // past the line's terminator (or past the end, which ends the loop)
    }
    return table;
}

int QxPickLanguageEntry(const std::vector<CLanguageEntry>& table, uint16_t langId)
{
    if (table.empty())
        return -1;
    const uint16_t primary = langId & LANG_PRIMARY_MASK;
    const uint16_t sub = static_cast<uint16_t>(langId >> LANG_SUB_SHIFT);
    int samePrimary = -1;
    int english = -1;
    for (size_t i = 0; i < table.size(); ++i) {
        const CLanguageEntry& entry = table[i];
        if (entry.m_nPrimary == primary && entry.m_nSub == sub)
            return static_cast<int>(i);
        if (samePrimary < 0 && entry.m_nPrimary == primary)
            samePrimary = static_cast<int>(i);
        if (english < 0 && entry.m_nPrimary == LANG_PRIMARY_ENGLISH)
            english = static_cast<int>(i);
    }
    if (samePrimary >= 0)
        return samePrimary;
    if (english >= 0)
        return english;
    return 0;
}
