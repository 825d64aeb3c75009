/*
 * Keeps a table of Windows versions with their usual system and printer-driver folders, and turns
 * an option value into a platform. A name in the table is copied as it stands; another NT version
 * borrows the folders of a neighbouring row and gets its own numbers and label. QxiMakeFacts then
 * reduces a platform, a build width and a system folder to the facts that IsPlatformMatch judges
 * condition words by. The table, and the list of facts made from it, are local statics built at
 * first use and shared by later calls.
 */
#include "InspectPlatforms.h"

#include "InspectText.h"

#include <cwctype>

namespace {

CInspectPlatform Make(const wchar_t* name, const wchar_t* label, uint32_t id, uint32_t major, uint32_t minor,
                      const wchar_t* windowsDir, const wchar_t* driverDir32, const wchar_t* driverDir64)
{
    CInspectPlatform p;
    p.m_szName = name;
    p.m_szLabel = label;
    p.m_nPlatformId = id;
    p.m_nMajorVersion = major;
    p.m_nMinorVersion = minor;
    p.m_szSystemDir = windowsDir;
    p.m_szDriverDir32 = driverDir32;
    p.m_szDriverDir64 = driverDir64;
    return p;
}

// A decimal number of one to four digits at text[pos]; pos moves past it.
bool ReadSmallNumber(const std::wstring& text, size_t& pos, uint32_t& value)
{
    const size_t start = pos;
    value = 0;
    // Four digits at most keep the value at 9999 or below, so it cannot overflow. A fifth digit
    // stays at pos, and the caller then refuses the text: in "nt12345.0" it finds '5' where it
    // wants the dot.
    while (pos < text.size() && pos - start < 4 && text[pos] >= L'0' && text[pos] <= L'9')
        value = value * 10 + static_cast<uint32_t>(text[pos++] - L'0');
    return pos > start;
}

}   // namespace

const std::vector<CInspectPlatform>& QxiNamedPlatforms()
{
    // The order carries meaning: QxiFindPlatform counts on the one non-NT row being first and on
    // the NT rows rising by version after it.
    static const std::vector<CInspectPlatform> platforms = {
        Make(L"9x", L"Windows 9x (4.10)", 1, 4, 10, L"C:\\WINDOWS\\SYSTEM", L"C:\\WINDOWS\\SYSTEM",
             L"C:\\WINDOWS\\SYSTEM"),
        Make(L"nt4", L"Windows NT 4.0", 2, 4, 0, L"C:\\WINNT\\system32",
             L"C:\\WINNT\\system32\\spool\\drivers\\w32x86\\2", L"C:\\WINNT\\system32\\spool\\drivers\\w32x86\\2"),
        Make(L"nt5.0", L"Windows NT 5.0", 2, 5, 0, L"C:\\WINNT\\system32",
             L"C:\\WINNT\\system32\\spool\\drivers\\w32x86\\3", L"C:\\WINNT\\system32\\spool\\drivers\\w32x86\\3"),
        Make(L"nt5.1", L"Windows NT 5.1", 2, 5, 1, L"C:\\WINDOWS\\system32",
             L"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3", L"C:\\WINDOWS\\system32\\spool\\drivers\\x64\\3"),
        Make(L"nt6", L"Windows NT 6.1", 2, 6, 1, L"C:\\Windows\\system32",
             L"C:\\Windows\\system32\\spool\\drivers\\w32x86\\3", L"C:\\Windows\\system32\\spool\\drivers\\x64\\3"),
        Make(L"nt10", L"Windows NT 10.0", 2, 10, 0, L"C:\\Windows\\system32",
             L"C:\\Windows\\system32\\spool\\drivers\\w32x86\\3", L"C:\\Windows\\system32\\spool\\drivers\\x64\\3"),
    };
    return platforms;
}

bool QxiFindPlatform(const std::wstring& name, CInspectPlatform& platform)
{
    std::wstring lower(name);
    for (wchar_t& c : lower)
        c = static_cast<wchar_t>(std::towlower(c));
    // This has to come before the search, because no row is called "nt5" and the "ntX.Y" form
    // needs at least five characters.
    if (lower == L"nt5")
        lower = L"nt5.0";
    for (const CInspectPlatform& p : QxiNamedPlatforms()) {
        if (p.m_szName == lower) {
            platform = p;
            return true;
        }
    }
    // "ntX.Y": any NT version, with the folders of the nearest named one.
    if (lower.size() < 5 || lower.compare(0, 2, L"nt") != 0)
        return false;
    size_t pos = 2;
    uint32_t major = 0, minor = 0;
    if (!ReadSmallNumber(lower, pos, major) || pos >= lower.size() || lower[pos] != L'.')
        return false;
    ++pos;
    if (!ReadSmallNumber(lower, pos, minor) || pos != lower.size())
        return false;
    const std::vector<CInspectPlatform>& named = QxiNamedPlatforms();
    // The scan keeps the last row that is not newer than the wanted version. "nt6.0" gets the
    // folders of nt5.1, since the next row is already 6.1; "nt3.51" matches no row and stays with
    // nt4, the oldest NT row.
    const CInspectPlatform* base = &named[1];
    for (size_t i = 1; i < named.size(); ++i) {
        if (named[i].m_nMajorVersion < major ||
            (named[i].m_nMajorVersion == major && named[i].m_nMinorVersion <= minor))
            base = &named[i];
    }
    platform = *base;
    // The name keeps the typed digits while the label is made from the numbers: "nt06.1" stays the
    // name, with the label "Windows NT 6.1".
    platform.m_szName = lower;
    platform.m_szLabel = L"Windows NT " + std::to_wstring(major) + L"." + std::to_wstring(minor);
    platform.m_nMajorVersion = major;
    platform.m_nMinorVersion = minor;
    return true;
}

CPlatformFacts QxiMakeFacts(const CInspectPlatform& platform, int nBuildBits, const std::wstring& systemDir)
{
    CPlatformFacts facts;
    facts.m_nPlatformId = platform.m_nPlatformId;
    facts.m_nMajorVersion = platform.m_nMajorVersion;
    facts.m_nMinorVersion = platform.m_nMinorVersion;
    facts.m_szSystemDir = systemDir;
    // A width other than 64, 0 included, counts as a 32-bit build.
    facts.m_fBuild64 = nBuildBits == 64;
    return facts;
}

bool QxiIsKnownCondition(std::wstring_view word)
{
    // The facts of every named platform in both widths, made once: a large file asks about every word.
    static const std::vector<CPlatformFacts> kFacts = [] {
        std::vector<CPlatformFacts> facts;
        for (const CInspectPlatform& p : QxiNamedPlatforms()) {
            for (int bits : {32, 64})
                facts.push_back(QxiMakeFacts(p, bits, p.m_szSystemDir));
        }
        return facts;
    }();
    for (const CPlatformFacts& facts : kFacts) {
        // One match is enough, so a word that holds only on 9x in 32 bits is still known.
        if (IsPlatformMatch(word, facts))
            return true;
    }
    return false;
}
