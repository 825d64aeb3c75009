/*
 * Turns parameter text into byte pairs and back, one byte at a time, so neither the buffer's
 * alignment nor the machine's byte order matters.
 */
#include "launch/ParamFileText.h"

std::wstring QxDecodeParamFileText(const unsigned char* pBytes, size_t cbBytes)
{
    std::wstring text;
    if (pBytes == nullptr)
        return text;
    const size_t units = cbBytes / 2;
    size_t end = 0;
    while (end < units && (pBytes[2 * end] != 0 || pBytes[2 * end + 1] != 0))
        ++end;
    text.resize(end);
    for (size_t i = 0; i < end; ++i)
        text[i] = static_cast<wchar_t>(pBytes[2 * i] | (pBytes[2 * i + 1] << 8));
    return text;
}

std::string QxEncodeParamFileText(const std::wstring& text)
{
    std::string bytes;
    bytes.reserve(2 * (text.size() + 1));
    for (wchar_t c : text) {
        // Where wchar_t is wider than 16 bits the upper bits are dropped: 0x1F600 is written as
        // 0xF600.
        const unsigned code = static_cast<unsigned>(c) & 0xFFFFu;
        bytes += static_cast<char>(code & 0xFFu);
        bytes += static_cast<char>(code >> 8);
    }
    bytes.append(2, '\0');
    return bytes;
}
