// Option syntax of command lines and parameter files, and the option table.
//
// Grammar (positions are UTF-16 code units of the text):
//   option  = "/" name [prefix] [quoted]          an option starts only at a "/" outside quotes
//   name    = up to 79 characters, ended by a decimal digit, space, tab, CR, LF, '"', "/" or the end
//   prefix  = everything up to the next '"', "/" or LF; its digits, wherever they stand, form the
//             declared length (so "/P1 2" declares 12); other characters are skipped
//   quoted  = length form (declared length n > 0): exactly n characters after the first '"' at or
//             after the end of the prefix, quotes and slashes included;
//             plain form (n = 0): the characters after the first '"' up to the next '"' or LF
//   Text outside options is skipped. A flag option simply has an empty value.
// Quirks that callers rely on:
//   - the character after a name that stopped at "/" is skipped, so "/R/P" is the option R alone;
//   - a declared length running past the end gives an empty value and hides every later option;
//   - after a length-form value, double quotes no longer toggle "inside quotes" until the next option;
//   - an unclosed plain quote right after the name gives an empty value, while one after a blank
//     runs to the end of the text;
//   - a name or value that does not fit its buffer ends the walk (GetToken returns -1).
// Limits: a name of 80 or more characters keeps its first 79 (no table name is longer than 4, so a
// cut name never matches); a declared length too large to hold is taken as the largest one, which
// runs past any text.
#include "launch/CTrayCmdInfo.h"

#include "common/DebugLog.h"
#include "common/QxString.h"

#include <climits>
#include <new>

namespace {

constexpr size_t kMaxNameChars = CTrayCmdTokenizer::kNameBufferChars - 1;
constexpr uint64_t kMaxDeclaredLength = 0x7FFFFFFF;
constexpr int kValueBufferChars = QX_MAX_PATH;

bool IsDigit(wchar_t c)
{
    return c >= L'0' && c <= L'9';
}

bool EndsName(wchar_t c)
{
    return IsDigit(c) || c == L' ' || c == L'\t' || c == L'\r' || c == L'\n' || c == L'"' || c == L'/';
}

// Bounds-checked view of the text: every read past the end gives a zero character.
struct CText {
    const wchar_t* p;
    size_t count;
    wchar_t At(size_t i) const { return i < count ? p[i] : L'\0'; }
};

// Where one option stands in the text.
struct COptionPos {
    size_t nNameStart;
    size_t nNameEnd;
    size_t k;           // last character of the prefix (the one before the opening quote), or the
                        // character that ended the name when there is no prefix
    uint64_t nLength;   // declared length, 0 for the plain form
};

// Digits between the name and the next '"', "/" or LF, with k moved to the last character scanned.
uint64_t ReadLengthPrefix(const CText& text, size_t pos, size_t& k)
{
    uint64_t number = 0;
    size_t j = pos;
    for (; j < text.count; ++j) {
        const wchar_t c = text.p[j];
        if (c == L'"' || c == L'/' || c == L'\n')
            break;
        if (IsDigit(c)) {
            number = number * 10 + static_cast<uint64_t>(c - L'0');
            if (number > kMaxDeclaredLength)
                number = kMaxDeclaredLength;
        }
    }
    if (j > pos)
        k = j - 1;
    return number;
}

// Finds the next option from the cursor and moves the cursor past it as the walk over the text does.
bool FindNextOption(const CText& text, size_t& pos, int& fOutside, uint64_t& nLength, COptionPos& option)
{
    while (pos < text.count) {
        const wchar_t c = text.p[pos];
        if (fOutside && c == L'/') {
            option.nNameStart = pos + 1;
            size_t end = option.nNameStart;
            while (end < text.count && !EndsName(text.p[end]))
                ++end;
            option.nNameEnd = end;
            option.k = end;
            option.nLength = ReadLengthPrefix(text, end, option.k);
            nLength = option.nLength;
            uint64_t next;
            if (option.nLength > 0) {
                next = static_cast<uint64_t>(option.k) + option.nLength + 1;   // skips the value
            } else {
                if (text.At(option.k) == L'"')
                    fOutside = !fOutside;
                next = option.k;
            }
            ++next;
            pos = next > text.count ? text.count : static_cast<size_t>(next);
            return true;
        }
        if (nLength == 0 && c == L'"')
            fOutside = !fOutside;
        ++pos;
    }
    return false;
}

// Start and length of an option's value; false when a length-form value has no opening quote.
bool LocateValue(const CText& text, const COptionPos& option, size_t& start, size_t& length)
{
    start = 0;
    length = 0;
    const size_t k = option.k;
    if (option.nLength > 0) {
        if (static_cast<uint64_t>(k) + option.nLength + 1 >= text.count)
            return true;
        size_t quote = k;
        while (quote < text.count && text.p[quote] != L'"')
            ++quote;
        if (quote >= text.count)
            return false;
        start = quote + 1;
        const size_t available = text.count - start;
        length = option.nLength < available ? static_cast<size_t>(option.nLength) : available;
        return true;
    }
    size_t j = k;
    while (j < text.count && text.p[j] != L'"') {
        if (text.p[j] == L'/' || text.p[j] == L'\n')
            return true;
        ++j;
    }
    if (j >= text.count)
        return true;
    const size_t first = j + 1;
    size_t m = 0;
    while (first + m < text.count && text.p[first + m] != L'"' && text.p[first + m] != L'\n')
        ++m;
    if (m == 0 || static_cast<uint64_t>(m) + k + 1 >= text.count)
        return true;
    start = first;
    length = m;
    return true;
}

void ClearOutput(wchar_t* psz, int cch)
{
    if (psz != nullptr && cch > 0)
        psz[0] = L'\0';
}

int CopyRange(const CText& text, size_t start, size_t length, wchar_t* pszOut)
{
    for (size_t i = 0; i < length; ++i)
        pszOut[i] = text.p[start + i];
    pszOut[length] = L'\0';
    return static_cast<int>(length);
}

}   // namespace

int CTrayCmdTokenizer::NextToken(CCursor& cursor, wchar_t* pszName, int cchName, wchar_t* pszValue, int cchValue) const
{
    ClearOutput(pszName, cchName);
    ClearOutput(pszValue, cchValue);
    if (pszName == nullptr || pszValue == nullptr || cchName <= 0 || cchValue <= 0)
        return -1;
    const CText text{m_strCmdLine.c_str(), m_strCmdLine.size()};
    COptionPos option{};
    if (!FindNextOption(text, cursor.nPos, cursor.fOutside, cursor.nLength, option))
        return -1;
    size_t start = 0;
    size_t length = 0;
    if (!LocateValue(text, option, start, length))
        return -1;
    size_t nameLength = option.nNameEnd - option.nNameStart;
    if (nameLength > kMaxNameChars)
        nameLength = kMaxNameChars;
    if (length >= static_cast<size_t>(cchValue) || nameLength >= static_cast<size_t>(cchName))
        return -1;
    CopyRange(text, option.nNameStart, nameLength, pszName);
    return CopyRange(text, start, length, pszValue);
}

int CTrayCmdTokenizer::GetToken(int index, wchar_t* pszName, int cchName, wchar_t* pszValue, int cchValue) const
{
    ClearOutput(pszName, cchName);
    ClearOutput(pszValue, cchValue);
    if (index < 0 || m_strCmdLine.empty())
        return -1;
    CCursor cursor;
    const CText text{m_strCmdLine.c_str(), m_strCmdLine.size()};
    COptionPos option{};
    for (int token = 0; token < index; ++token) {
        if (!FindNextOption(text, cursor.nPos, cursor.fOutside, cursor.nLength, option))
            return -1;
    }
    return NextToken(cursor, pszName, cchName, pszValue, cchValue);
}

namespace {

enum class EKind { Text, Flag, IconFrom, Hwnd };

struct COptionRule {
    const wchar_t* pszName;
    EKind kind;
    std::wstring CTrayCmdInfo::*pText;
    int CTrayCmdInfo::*pFlag;
    const wchar_t* pszLogLine;   // written when the option is met, or null
};

// Matched without regard to letter case, in this order; the first match applies.
const COptionRule kOptionRules[] = {
    {L"P", EKind::Text, &CTrayCmdInfo::m_szPrinterName, nullptr, nullptr},
    {L"D", EKind::Text, &CTrayCmdInfo::m_szDriverName, nullptr, nullptr},
    {L"O", EKind::Text, &CTrayCmdInfo::m_szPortName, nullptr, nullptr},
    {L"M", EKind::Text, &CTrayCmdInfo::m_szModelID, nullptr, nullptr},
    {L"R", EKind::Flag, nullptr, &CTrayCmdInfo::m_fRemove, nullptr},
    {L"S", EKind::Flag, nullptr, &CTrayCmdInfo::m_fS, nullptr},
    {L"U", EKind::Flag, nullptr, &CTrayCmdInfo::m_fU, nullptr},
    {L"C", EKind::Flag, nullptr, &CTrayCmdInfo::m_fC, nullptr},
    {L"E", EKind::Flag, nullptr, &CTrayCmdInfo::m_fPref, nullptr},
    {L"J", EKind::Text, &CTrayCmdInfo::m_szJ, nullptr, nullptr},
    {L"QXM", EKind::Text, &CTrayCmdInfo::m_szQXM, nullptr, nullptr},
    {L"I", EKind::Flag, nullptr, &CTrayCmdInfo::m_fIconInstall, nullptr},
    {L"EF", EKind::IconFrom, nullptr, &CTrayCmdInfo::m_IconFrom, nullptr},
    {L"HWND", EKind::Hwnd, nullptr, &CTrayCmdInfo::m_nHWND, L"/HWND"},
    {L"SPL", EKind::Flag, nullptr, &CTrayCmdInfo::m_fSPL, L"/SPL"},
    {L"DP", EKind::Flag, nullptr, &CTrayCmdInfo::m_fDP, nullptr},
    {L"A", EKind::Flag, nullptr, &CTrayCmdInfo::m_fA, nullptr},
    {L"T", EKind::Text, &CTrayCmdInfo::m_szT, nullptr, nullptr},
    {L"L", EKind::Text, &CTrayCmdInfo::m_szL, nullptr, nullptr},
    {L"N", EKind::Text, &CTrayCmdInfo::m_szN, nullptr, nullptr},
    {L"IC", EKind::Text, &CTrayCmdInfo::m_szIC, nullptr, nullptr},
    {L"PPOP", EKind::Flag, nullptr, &CTrayCmdInfo::m_fPPOP, nullptr},
    {L"X", EKind::Text, &CTrayCmdInfo::m_szX, nullptr, nullptr},
    {L"PS", EKind::Text, &CTrayCmdInfo::m_szPS, nullptr, nullptr},
    {L"BSR", EKind::Flag, nullptr, &CTrayCmdInfo::m_fBSR, nullptr},
    {L"RP", EKind::Text, &CTrayCmdInfo::m_szRP, nullptr, nullptr},
    {L"TD", EKind::Flag, nullptr, &CTrayCmdInfo::m_fTD, nullptr},
};

// Letter case is ignored for A-Z only; no allocation, so storing an option is the only step that can
// run out of memory.
bool EqualNoCase(const wchar_t* a, const wchar_t* b)
{
    for (; *a != L'\0' && *b != L'\0'; ++a, ++b) {
        if (QxToUpperAscii(*a) != QxToUpperAscii(*b))
            return false;
    }
    return *a == *b;
}

bool IsTableOption(const wchar_t* pszName)
{
    for (const COptionRule& rule : kOptionRules) {
        if (EqualNoCase(pszName, rule.pszName))
            return true;
    }
    return false;
}

// Signed decimal: leading blanks, an optional sign, digits up to the first other character; 0 without
// digits. A number beyond the 32-bit range is held at its nearest end.
int ReadSignedDecimal(const wchar_t* psz)
{
    while (QxIsBlank(*psz))
        ++psz;
    bool fNegative = false;
    if (*psz == L'+' || *psz == L'-')
        fNegative = *psz++ == L'-';
    const long long limit = fNegative ? -static_cast<long long>(INT_MIN) : INT_MAX;
    long long value = 0;
    for (; IsDigit(*psz); ++psz) {
        value = value * 10 + (*psz - L'0');
        if (value > limit)
            value = limit;
    }
    return static_cast<int>(fNegative ? -value : value);
}

}   // namespace

CTrayCmdInfo::CTrayCmdInfo() = default;

void CTrayCmdInfo::Reset()
{
    std::wstring text = std::move(m_strCmdLine);
    *this = CTrayCmdInfo();
    m_strCmdLine = std::move(text);
}

void CTrayCmdInfo::ParseParam(const wchar_t* pszName, const wchar_t* pszValue)
{
    if (pszName == nullptr)
        return;
    const wchar_t* value = pszValue != nullptr ? pszValue : L"";
    for (const COptionRule& rule : kOptionRules) {
        if (!EqualNoCase(pszName, rule.pszName))
            continue;
        if (rule.pszLogLine != nullptr)
            LogWrite(rule.pszLogLine);
        switch (rule.kind) {
        case EKind::Text:
            try {
                this->*rule.pText = value;
            } catch (const std::bad_alloc&) {
                // The option is lost; parsing goes on with the next one.
            }
            break;
        case EKind::Flag:
            this->*rule.pFlag = 1;
            break;
        case EKind::IconFrom:
            if (EqualNoCase(value, L"HKCU"))
                m_IconFrom = QX_ICONFROM_HKCU;
            else if (EqualNoCase(value, L"HKLM"))
                m_IconFrom = QX_ICONFROM_HKLM;
            break;
        case EKind::Hwnd:
            this->*rule.pFlag = ReadSignedDecimal(value);
            break;
        }
        return;
    }
}

int CTrayCmdInfo::ParseOptions(int fTakeParamFile, int* pnTableOptions)
{
    int fParamFile = 0;
    int nTableOptions = 0;
    CCursor cursor;
    wchar_t name[kNameBufferChars];
    wchar_t value[kValueBufferChars];
    while (NextToken(cursor, name, kNameBufferChars, value, kValueBufferChars) >= 0) {
        ParseParam(name, value);
        if (IsTableOption(name))
            ++nTableOptions;
        if (fTakeParamFile && EqualNoCase(name, L"FU")) {
            try {
                m_szParamFile = value;
                fParamFile = 1;
            } catch (const std::bad_alloc&) {
                // Without its name the file cannot be followed; the other options still count.
            }
        }
    }
    if (pnTableOptions != nullptr)
        *pnTableOptions = nTableOptions;
    return fParamFile;
}
