/*
 * Asks Windows for the facts that the portable rules take as input. QueryPlatformFacts gathers
 * version and system directory; the one-argument IsPlatformMatch asks for the version alone. A
 * failed query leaves the defaults standing and raises no error.
 */
#include "setupdata/SetupDataRules.h"

#include <windows.h>

#include <new>

namespace {

static_assert(sizeof(OSVERSIONINFOW) == 276, "the version query expects the plain version record");

void QueryVersionFacts(CPlatformFacts& facts)
{
    OSVERSIONINFOW info = {};
    info.dwOSVersionInfoSize = sizeof(info);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    const BOOL ok = ::GetVersionExW(&info);
#pragma GCC diagnostic pop
    if (!ok)
        return;
    facts.m_nPlatformId = info.dwPlatformId;
    facts.m_nMajorVersion = info.dwMajorVersion;
    facts.m_nMinorVersion = info.dwMinorVersion;
}

// The system directory of any length; empty when the query fails.
std::wstring QuerySystemDir()
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        const UINT needed = ::GetSystemDirectoryW(nullptr, 0);
        if (needed == 0)
            return std::wstring();
        std::wstring dir(needed, L'\0');
        const UINT got = ::GetSystemDirectoryW(&dir[0], needed);
        if (got == 0)
            return std::wstring();
        // Success gives the length without the terminator, so less than needed; otherwise the
        // directory grew between the two calls and is measured again.
        if (got < needed) {
            dir.resize(got);
            return dir;
        }
    }
    return std::wstring();
}

}   // namespace

CPlatformFacts QueryPlatformFacts()
{
    CPlatformFacts facts;
    QueryVersionFacts(facts);
    try {
        facts.m_szSystemDir = QuerySystemDir();
    } catch (const std::bad_alloc&) {
        facts.m_szSystemDir.clear();
    }
    return facts;
}

bool IsPlatformMatch(const std::wstring& word)
{
    CPlatformFacts facts;
    // Default facts already settle "ALL" and the build words without a version query.
    if (!word.empty() && !IsPlatformMatch(word, facts))
        QueryVersionFacts(facts);
    return IsPlatformMatch(word, facts);
}
