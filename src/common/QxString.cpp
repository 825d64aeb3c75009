/*
 * Copies, appends, compares and trims text without any locale. The buffer functions take the
 * capacity cch in characters, terminator included, and refuse text that does not fit instead of
 * cutting it. Both view types share one template each for comparing and for trimming.
 */
#include "common/QxString.h"

#include <cwchar>

// Stops at cch, so a result equal to cch means that no terminator was found in that range.
size_t QxLength(const wchar_t* text, size_t cch)
{
    size_t n = 0;
    while (n < cch && text[n] != L'\0')
        ++n;
    return n;
}

bool QxCopy(wchar_t* dst, size_t cch, const wchar_t* src)
{
    if (dst == nullptr || cch == 0)
        return false;
    if (src == nullptr) {
        dst[0] = L'\0';
        return false;
    }
    const size_t n = QxLength(src, cch);
    // With cch 4, "abc" fits and its terminator goes to dst[3]; "abcd" gives n = 4 and leaves dst
    // empty.
    if (n >= cch) {
        dst[0] = L'\0';
        return false;
    }
    for (size_t i = 0; i < n; ++i)
        dst[i] = src[i];
    dst[n] = L'\0';
    return true;
}

bool QxCopy(wchar_t* dst, size_t cch, const std::wstring& src)
{
    if (dst == nullptr || cch == 0)
        return false;
    // An embedded NUL would make the stored text shorter than the string; treat it as not fitting.
    if (src.size() >= cch || src.find(L'\0') != std::wstring::npos) {
        dst[0] = L'\0';
        return false;
    }
    for (size_t i = 0; i < src.size(); ++i)
        dst[i] = src[i];
    dst[src.size()] = L'\0';
    return true;
}

// Unlike QxCopy, a refused append leaves dst as it was. With cch 8 and 5 characters used, 2 more
// fit; 3 would leave no room for the terminator.
bool QxAppend(wchar_t* dst, size_t cch, const wchar_t* src)
{
    if (dst == nullptr || cch == 0 || src == nullptr)
        return false;
    const size_t used = QxLength(dst, cch);
    // No terminator within cch: there is no end to append to.
    if (used >= cch)
        return false;
    const size_t add = QxLength(src, cch);
    if (used + add >= cch)
        return false;
    for (size_t i = 0; i < add; ++i)
        dst[used + i] = src[i];
    dst[used + add] = L'\0';
    return true;
}

wchar_t QxToLowerAscii(wchar_t c)
{
    return (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c - L'A' + L'a') : c;
}

std::wstring QxUpperAscii(const std::wstring& text)
{
    std::wstring out(text);
    for (wchar_t& c : out)
        c = QxToUpperAscii(c);
    return out;
}

// Works in place and needs a terminated, non-null text.
void QxMakeUpperAscii(wchar_t* pszText)
{
    for (; *pszText != L'\0'; ++pszText)
        *pszText = QxToUpperAscii(*pszText);
}

namespace {

// Views carry their length, so zero characters are compared like any others and no terminator is
// needed.
template <class TView>
bool EqualNoCaseAscii(TView a, TView b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (QxToUpperAscii(a[i]) != QxToUpperAscii(b[i]))
            return false;
    }
    return true;
}

}   // namespace

bool QxEqualNoCaseAscii(std::wstring_view a, std::wstring_view b)
{
    return EqualNoCaseAscii(a, b);
}

bool QxEqualNoCaseAscii(std::string_view a, std::string_view b)
{
    return EqualNoCaseAscii(a, b);
}

namespace {

// The result points into the caller's text and lives no longer than it. For "  a b " begin is 2
// and end 5, giving "a b"; for blanks alone the two meet and the view is empty.
template <class TChar>
std::basic_string_view<TChar> TrimBlanks(std::basic_string_view<TChar> text)
{
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && QxIsBlank(text[begin]))
        ++begin;
    while (end > begin && QxIsBlank(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

}   // namespace

std::wstring_view QxTrimView(std::wstring_view text)
{
    return TrimBlanks(text);
}

std::string_view QxTrimView(std::string_view bytes)
{
    return TrimBlanks(bytes);
}

// Returns a copy, which may outlive text.
std::wstring QxTrim(const std::wstring& text)
{
    return std::wstring(QxTrimView(text));
}
