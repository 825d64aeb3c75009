// Portable string helpers shared by every subsystem. No Windows header: built natively too.
// Strings hold one wchar_t per UTF-16 code unit on every platform.
#pragma once

#include <cstddef>
#include <string>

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

// ASCII-only case mapping (letters a-z / A-Z); every other code unit passes unchanged.
wchar_t QxToUpperAscii(wchar_t c);
wchar_t QxToLowerAscii(wchar_t c);
std::wstring QxUpperAscii(const std::wstring& text);
bool QxEqualNoCaseAscii(const std::wstring& a, const std::wstring& b);

// Trims space, tab, carriage return, line feed, vertical tab and form feed from both ends.
std::wstring QxTrim(const std::wstring& text);
bool QxIsBlank(wchar_t c);
