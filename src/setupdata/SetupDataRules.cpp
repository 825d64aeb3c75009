#include "setupdata/SetupDataRules.h"

using namespace std::string_view_literals;

namespace {

inline bool IsBlankChar(wchar_t c)
{
    return c == L' ' || (c >= L'\t' && c <= L'\r');
}

inline wchar_t UpperAscii(wchar_t c)
{
    return (c >= L'a' && c <= L'z') ? static_cast<wchar_t>(c - (L'a' - L'A')) : c;
}

bool EqualsUpperAscii(std::wstring_view text, std::wstring_view upperWord)
{
    if (text.size() != upperWord.size())
        return false;
    for (size_t i = 0; i < text.size(); ++i) {
        if (UpperAscii(text[i]) != upperWord[i])
            return false;
    }
    return true;
}

// True when text holds "DRIVERDIR" or "SYSTEMDIR" in any letter case.
bool MentionsMacroWord(std::wstring_view text)
{
    constexpr size_t kWordLength = 9;
    for (size_t start = 0; start + kWordLength <= text.size(); ++start) {
        const wchar_t first = UpperAscii(text[start]);
        if (first == L'D') {
            if (EqualsUpperAscii(text.substr(start, kWordLength), L"DRIVERDIR"sv))
                return true;
        } else if (first == L'S') {
            if (EqualsUpperAscii(text.substr(start, kWordLength), L"SYSTEMDIR"sv))
                return true;
        }
    }
    return false;
}

bool IsNt(const CPlatformFacts& facts)
{
    return facts.m_nPlatformId == 2;
}

// Blanks as the C library's number reading skips them.
bool IsNumberBlank(wchar_t c)
{
    return c == L' ' || (c >= L'\t' && c <= L'\r');
}

int DigitValue(wchar_t c, int base)
{
    int digit = 99;
    if (c >= L'0' && c <= L'9')
        digit = c - L'0';
    else if (c >= L'a' && c <= L'f')
        digit = c - L'a' + 10;
    else if (c >= L'A' && c <= L'F')
        digit = c - L'A' + 10;
    return digit < base ? digit : -1;
}

}  // namespace

bool IsPlatformMatch(std::wstring_view word, const CPlatformFacts& facts)
{
    if (word.empty() || EqualsUpperAscii(word, L"ALL"sv))
        return true;
    const uint32_t major = facts.m_nMajorVersion;
    const uint32_t minor = facts.m_nMinorVersion;
    if (EqualsUpperAscii(word, L"WIN9X"sv))
        return facts.m_nPlatformId == 1;
    if (EqualsUpperAscii(word, L"WINNT"sv))
        return IsNt(facts);
    if (EqualsUpperAscii(word, L"WINNT40"sv))
        return IsNt(facts) && major == 4;
    if (EqualsUpperAscii(word, L"WIN2000"sv))
        return IsNt(facts) && major >= 5;
    if (EqualsUpperAscii(word, L"WIN2KLATER"sv))
        return IsNt(facts) && ((major == 5 && minor >= 1) || major >= 6);
    if (EqualsUpperAscii(word, L"BUILD32"sv))
        return !facts.m_fBuild64;
    if (EqualsUpperAscii(word, L"BUILD64"sv))
        return facts.m_fBuild64;
    return false;
}

uint32_t GetDataType(std::wstring_view datum)
{
    size_t begin = 0;
    size_t end = datum.size();
    while (begin < end && IsBlankChar(datum[begin]))
        ++begin;
    while (end > begin && IsBlankChar(datum[end - 1]))
        --end;
    const std::wstring_view text = datum.substr(begin, end - begin);
    if (text.empty())
        return QX_REG_DWORD;
    if (MentionsMacroWord(text))
        return QX_REG_SZ;
    if (text.front() == L'"' && text.back() == L'"')
        return QX_REG_SZ;
    return QX_REG_DWORD;
}

int32_t ParseNumber(std::wstring_view datum)
{
    int base = 10;
    std::wstring_view text = datum;
    if (text.size() >= 2 && text[0] == L'0' && (text[1] == L'x' || text[1] == L'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    size_t i = 0;
    while (i < text.size() && IsNumberBlank(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) {
        negative = text[i] == L'-';
        ++i;
    }
    // Magnitude, held just beyond the largest that can matter (2^31) so that it cannot overflow.
    const int64_t cap = int64_t(1) << 31;
    int64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        const int digit = DigitValue(text[i], base);
        if (digit < 0)
            break;
        magnitude = magnitude * base + digit;
        if (magnitude > cap)
            magnitude = cap + 1;
    }
    if (negative)
        return magnitude >= cap ? INT32_MIN : static_cast<int32_t>(-magnitude);
    return magnitude > INT32_MAX ? INT32_MAX : static_cast<int32_t>(magnitude);
}
