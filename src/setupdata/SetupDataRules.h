// Conditions, datum types and numbers of setup-data value lines. Portable: the facts about the running
// system are handed in, so the rules run anywhere.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Registry type codes of a datum.
constexpr uint32_t QX_REG_SZ = 1;
constexpr uint32_t QX_REG_DWORD = 4;

// What the rules need to know about the running system.
struct CPlatformFacts {
    uint32_t m_nPlatformId = 0;   // 1 the 9x family, 2 the NT family, 0 unknown
    uint32_t m_nMajorVersion = 0;
    uint32_t m_nMinorVersion = 0;
    std::wstring m_szSystemDir;             // without a trailing backslash; empty when unknown
    bool m_fBuild64 = sizeof(void*) == 8;   // the width this program was built for
};

// Windows only: the facts of the running system (version query and system directory). A failed query
// leaves its facts at zero or empty.
CPlatformFacts QueryPlatformFacts();

// True when the condition word holds for these facts. Words, ASCII case ignored: "" and "ALL" always;
// "WIN9X" platform 1; "WINNT" platform 2; "WINNT40" NT 4.x; "WIN2000" NT 5.0 and later; "WIN2KLATER" NT
// above 5.0; "BUILD32" a 32-bit build; "BUILD64" a 64-bit build; any other word never.
bool IsPlatformMatch(std::wstring_view word, const CPlatformFacts& facts);
// The same on a word still in the file's bytes.
bool IsPlatformMatch(std::string_view word, const CPlatformFacts& facts);
// Windows only: the same with the facts of the running system, asked anew for this call.
bool IsPlatformMatch(const std::wstring& word);

// QX_REG_SZ when the trimmed datum mentions "DRIVERDIR" or "SYSTEMDIR" (any case) or begins and ends
// with a double quote; QX_REG_DWORD otherwise, also for an empty datum.
uint32_t GetDataType(std::wstring_view datum);
uint32_t GetDataType(std::string_view datum);

// The number a datum stands for: "0x"/"0X" then base 16, otherwise base 10; leading blanks and one sign
// allowed, reading stops at the first non-digit (none gives 0); saturates at the 32-bit signed limits.
int32_t ParseNumber(std::wstring_view datum);
int32_t ParseNumber(std::string_view datum);
