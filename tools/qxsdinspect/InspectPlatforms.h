// The systems the inspector can interpret a setup-data file for, with their usual folders. Portable.
#pragma once

#include "setupdata/SetupDataRules.h"

#include <string>
#include <vector>

struct CInspectPlatform {
    std::wstring m_szName;    // option spelling: "9x", "nt4", "nt5.0", "nt5.1", "nt6", "nt10", "ntX.Y"
    std::wstring m_szLabel;   // for people: "Windows NT 5.1"
    uint32_t m_nPlatformId = 0;
    uint32_t m_nMajorVersion = 0;
    uint32_t m_nMinorVersion = 0;
    std::wstring m_szSystemDir;     // usual system folder
    std::wstring m_szDriverDir32;   // usual printer-driver folder seen by a 32-bit program
    std::wstring m_szDriverDir64;   // ... and by a 64-bit program
};

// The named platforms, oldest first: 9x, nt4, nt5.0, nt5.1, nt6, nt10.
const std::vector<CInspectPlatform>& QxiNamedPlatforms();
// The platform for an option value: a named one (ASCII case ignored; "nt5" is "nt5.0") or "ntX.Y" with
// decimal numbers. False for anything else.
bool QxiFindPlatform(const std::wstring& name, CInspectPlatform& platform);
// Facts for the platform and build width (32 or 64) with the given system folder.
CPlatformFacts QxiMakeFacts(const CInspectPlatform& platform, int nBuildBits, const std::wstring& systemDir);
// True when the condition word holds on at least one named platform in either build width.
bool QxiIsKnownCondition(std::wstring_view word);
