// The rules work on characters or, for the interpreter's fast path, on the file's bytes: every word and
// syntax character they look at is ASCII, and no byte of the file becomes an ASCII character of another
// value, so both give the same answers.
#include "setupdata/SetupDataRules.h"

namespace {

// The code of a character or of a byte, bytes taken as unsigned.
inline uint32_t CodeOf(char c)
{
    return static_cast<unsigned char>(c);
}
inline uint32_t CodeOf(wchar_t c)
{
    return static_cast<uint32_t>(c);
}

template <class TChar>
inline bool IsBlankChar(TChar c)
{
    const uint32_t code = CodeOf(c);
    return code == ' ' || (code >= '\t' && code <= '\r');
}

inline uint32_t UpperAscii(uint32_t code)
{
    return (code >= 'a' && code <= 'z') ? code - ('a' - 'A') : code;
}

// text equals upperWord (ASCII capitals) with ASCII letters compared without regard to case.
template <class TChar>
bool EqualsUpperAscii(std::basic_string_view<TChar> text, std::string_view upperWord)
{
    if (text.size() != upperWord.size())
        return false;
    for (size_t i = 0; i < text.size(); ++i) {
        if (UpperAscii(CodeOf(text[i])) != static_cast<unsigned char>(upperWord[i]))
            return false;
    }
    return true;
}

// True when text holds "DRIVERDIR" or "SYSTEMDIR" in any letter case.
template <class TChar>
bool MentionsMacroWord(std::basic_string_view<TChar> text)
{
    constexpr size_t kWordLength = 9;
    for (size_t start = 0; start + kWordLength <= text.size(); ++start) {
        const uint32_t first = UpperAscii(CodeOf(text[start]));
        if (first == 'D') {
            if (EqualsUpperAscii(text.substr(start, kWordLength), "DRIVERDIR"))
                return true;
        } else if (first == 'S') {
            if (EqualsUpperAscii(text.substr(start, kWordLength), "SYSTEMDIR"))
                return true;
        }
    }
    return false;
}

bool IsNt(const CPlatformFacts& facts)
{
    return facts.m_nPlatformId == 2;
}

int DigitValue(uint32_t code, int base)
{
    int digit = 99;
    if (code >= '0' && code <= '9')
        digit = static_cast<int>(code - '0');
    else if (code >= 'a' && code <= 'f')
        digit = static_cast<int>(code - 'a' + 10);
    else if (code >= 'A' && code <= 'F')
        digit = static_cast<int>(code - 'A' + 10);
    return digit < base ? digit : -1;
}

template <class TChar>
bool PlatformMatch(std::basic_string_view<TChar> word, const CPlatformFacts& facts)
{
    if (word.empty() || EqualsUpperAscii(word, "ALL"))
        return true;
    const uint32_t major = facts.m_nMajorVersion;
    const uint32_t minor = facts.m_nMinorVersion;
    if (EqualsUpperAscii(word, "WIN9X"))
        return facts.m_nPlatformId == 1;
    if (EqualsUpperAscii(word, "WINNT"))
        return IsNt(facts);
    if (EqualsUpperAscii(word, "WINNT40"))
        return IsNt(facts) && major == 4;
    if (EqualsUpperAscii(word, "WIN2000"))
        return IsNt(facts) && major >= 5;
    if (EqualsUpperAscii(word, "WIN2KLATER"))
        return IsNt(facts) && ((major == 5 && minor >= 1) || major >= 6);
    if (EqualsUpperAscii(word, "BUILD32"))
        return !facts.m_fBuild64;
    if (EqualsUpperAscii(word, "BUILD64"))
        return facts.m_fBuild64;
    return false;
}

template <class TChar>
uint32_t DataType(std::basic_string_view<TChar> datum)
{
    size_t begin = 0;
    size_t end = datum.size();
    while (begin < end && IsBlankChar(datum[begin]))
        ++begin;
    while (end > begin && IsBlankChar(datum[end - 1]))
        --end;
    const std::basic_string_view<TChar> text = datum.substr(begin, end - begin);
    if (text.empty())
        return QX_REG_DWORD;
    // Either test makes a string: the cheap quote test first, the scan of the whole datum only without quotes.
    if (CodeOf(text.front()) == '"' && CodeOf(text.back()) == '"')
        return QX_REG_SZ;
    if (MentionsMacroWord(text))
        return QX_REG_SZ;
    return QX_REG_DWORD;
}

template <class TChar>
int32_t Number(std::basic_string_view<TChar> datum)
{
    int base = 10;
    std::basic_string_view<TChar> text = datum;
    if (text.size() >= 2 && CodeOf(text[0]) == '0' && (CodeOf(text[1]) == 'x' || CodeOf(text[1]) == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    size_t i = 0;
    // Blanks as the C library's number reading skips them.
    while (i < text.size() && IsBlankChar(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (CodeOf(text[i]) == '+' || CodeOf(text[i]) == '-')) {
        negative = CodeOf(text[i]) == '-';
        ++i;
    }
    // Magnitude, held just beyond the largest that can matter (2^31) so that it cannot overflow.
    const int64_t cap = int64_t(1) << 31;
    int64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        const int digit = DigitValue(CodeOf(text[i]), base);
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

}   // namespace

bool IsPlatformMatch(std::wstring_view word, const CPlatformFacts& facts)
{
    return PlatformMatch(word, facts);
}

bool IsPlatformMatch(std::string_view word, const CPlatformFacts& facts)
{
    return PlatformMatch(word, facts);
}

uint32_t GetDataType(std::wstring_view datum)
{
    return DataType(datum);
}

uint32_t GetDataType(std::string_view datum)
{
    return DataType(datum);
}

int32_t ParseNumber(std::wstring_view datum)
{
    return Number(datum);
}

int32_t ParseNumber(std::string_view datum)
{
    return Number(datum);
}
