// Portable string helpers shared by every subsystem. No Windows header: built natively too.
// Strings hold one wchar_t per UTF-16 code unit on every platform.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Every name and path buffer of the program holds 259 characters plus the terminator.
constexpr int QX_MAX_PATH = 260;

// Copies src into dst[cch] with its terminator. A text that does not fit is a failure: dst is then
// left empty and false is returned; nothing is ever cut.
bool QxCopy(wchar_t* dst, size_t cch, const wchar_t* src);
bool QxCopy(wchar_t* dst, size_t cch, const std::wstring& src);

// Appends src to the text already in dst[cch]; false (dst unchanged) when the whole does not fit.
bool QxAppend(wchar_t* dst, size_t cch, const wchar_t* src);

// Length of a terminated text, scanning at most cch characters (cch when no terminator is found).
size_t QxLength(const wchar_t* text, size_t cch);

// Whether a text is given and holds at least one character; IsEmpty asks the opposite (no text is empty).
inline bool HasText(const wchar_t* psz)
{
    return psz != nullptr && psz[0] != L'\0';
}
inline bool IsEmpty(const wchar_t* pszText)
{
    return !HasText(pszText);
}

// ASCII-only case mapping (letters a-z / A-Z); every other code unit passes unchanged. The one-unit
// forms take a unit of any width: a byte of a file (as char), a UTF-16 code unit or a code point.
template <class TUnit>
constexpr TUnit QxToUpperAscii(TUnit c)
{
    return (c >= TUnit('a') && c <= TUnit('z')) ? static_cast<TUnit>(c - (TUnit('a') - TUnit('A'))) : c;
}
wchar_t QxToLowerAscii(wchar_t c);
std::wstring QxUpperAscii(const std::wstring& text);
void QxMakeUpperAscii(wchar_t* pszText);   // in place, up to the terminator
bool QxEqualNoCaseAscii(std::wstring_view a, std::wstring_view b);
// The same for a file's bytes: as their characters compare when every byte beyond ASCII becomes a
// character of its own beyond ASCII (the setup-data reader's rule, setupdata/CSetupDataFile.h).
bool QxEqualNoCaseAscii(std::string_view a, std::string_view b);

// Blanks are space, tab, line feed, vertical tab, form feed and carriage return, in any unit width (a
// byte above 0x7F is never one).
template <class TUnit>
constexpr bool QxIsBlank(TUnit c)
{
    return c == TUnit(' ') || (c >= TUnit('\t') && c <= TUnit('\r'));
}
// The text without the blanks at both ends.
std::wstring QxTrim(const std::wstring& text);
std::wstring_view QxTrimView(std::wstring_view text);
std::string_view QxTrimView(std::string_view bytes);
