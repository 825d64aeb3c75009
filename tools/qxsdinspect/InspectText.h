// Text conversions of the setup-data inspector: UTF-8 at its edges (arguments, output), wide strings of
// UTF-16 code units inside, and JSON string literals. Portable.
#pragma once

#include <string>
#include <string_view>

// UTF-8 of a text of UTF-16 code units; a lone surrogate becomes U+FFFD.
std::string QxiToUtf8(std::wstring_view text);
// QxiToUtf8 appended to out.
void QxiAppendUtf8(std::string& out, std::wstring_view text);
// UTF-16 code units of a UTF-8 text; a malformed sequence becomes U+FFFD.
std::wstring QxiFromUtf8(std::string_view text);
// The text as a JSON string literal (quotes included), in UTF-8.
std::string QxiJsonString(std::wstring_view text);
// QxiJsonString appended to out.
void QxiAppendJsonString(std::string& out, std::wstring_view text);
// ASCII letters upper-cased; every other code unit unchanged.
std::wstring QxiUpperAscii(std::wstring_view text);
// True when the texts are equal with ASCII letters compared without regard to case.
bool QxiEqualNoCase(std::wstring_view a, std::wstring_view b);
// True when text begins with prefix, ASCII letters compared without regard to case.
bool QxiStartsWithNoCase(std::wstring_view text, std::wstring_view prefix);
