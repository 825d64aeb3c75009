#include "setupdata/SetupDataRules.h"

#include "common/QxString.h"

namespace {

bool EqualsUpperAscii(std::wstring_view text, std::wstring_view upperWord)
{
    if (text.size() != upperWord.size())
        return false;
    for (size_t i = 0; i < text.size(); ++i) {
        if (QxToUpperAscii(text[i]) != upperWord[i])
            return false;
    }
    return true;
}

bool ContainsUpperAscii(std::wstring_view text, std::wstring_view upperWord)
{
    if (text.size() < upperWord.size())
        return false;
    for (size_t start = 0; start + upperWord.size() <= text.size(); ++start) {
        if (QxToUpperAscii(text[start]) == upperWord[0] &&
            EqualsUpperAscii(text.substr(start, upperWord.size()), upperWord))
            return true;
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
    if (word.empty() || EqualsUpperAscii(word, L"ALL"))
        return true;
    const uint32_t major = facts.m_nMajorVersion;
    const uint32_t minor = facts.m_nMinorVersion;
    if (EqualsUpperAscii(word, L"WIN9X"))
        return facts.m_nPlatformId == 1;
    if (EqualsUpperAscii(word, L"WINNT"))
        return IsNt(facts);
    if (EqualsUpperAscii(word, L"WINNT40"))
        return IsNt(facts) && major == 4;
    if (EqualsUpperAscii(word, L"WIN2000"))
        return IsNt(facts) && major >= 5;
    if (EqualsUpperAscii(word, L"WIN2KLATER"))
        return IsNt(facts) && ((major == 5 && minor >= 1) || major >= 6);
    if (EqualsUpperAscii(word, L"BUILD32"))
        return !facts.m_fBuild64;
    if (EqualsUpperAscii(word, L"BUILD64"))
        return facts.m_fBuild64;
    return false;
}

uint32_t GetDataType(std::wstring_view datum)
{
    size_t begin = 0;
    size_t end = datum.size();
    while (begin < end && QxIsBlank(datum[begin]))
        ++begin;
    while (end > begin && QxIsBlank(datum[end - 1]))
        --end;
    const std::wstring_view text = datum.substr(begin, end - begin);
    if (text.empty())
        return QX_REG_DWORD;
    if (ContainsUpperAscii(text, L"DRIVERDIR") || ContainsUpperAscii(text, L"SYSTEMDIR"))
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
