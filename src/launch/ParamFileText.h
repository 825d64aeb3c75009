// Text of parameter files: UTF-16 little-endian code units, written with one terminating zero
// character. Portable: the Windows side reads and writes the bytes.
#pragma once

#include <cstddef>
#include <string>

// The text of a file's bytes: code units up to the first zero character, or to the end of the bytes
// when there is none. A last odd byte is not a whole code unit and is dropped (it is never combined
// with bytes beyond the end). A leading byte-order mark stays in the text as the character U+FEFF;
// the option syntax skips it like any text outside an option.
std::wstring QxDecodeParamFileText(const unsigned char* pBytes, size_t cbBytes);

// The bytes a writer puts in a parameter file: the text as UTF-16LE followed by one zero character,
// so 2 * (characters + 1) bytes.
std::string QxEncodeParamFileText(const std::wstring& text);
