// Text for people and JSON for scripts from one inspection. Portable.
#pragma once

#include "CSetupDataInspector.h"
#include "InspectMain.h"
#include "InspectMenu.h"

#include <string>
#include <vector>

struct CInspectRun {
    std::wstring m_szFile;              // the file read
    std::wstring m_szInstalledDriver;   // --installed, else empty
    std::wstring m_szPlatformName;      // "nt10", or "running" for the running system
    std::wstring m_szPlatformLabel;
    int m_nBuildBits = 64;
    std::wstring m_szDriverDir;
    std::wstring m_szSystemDir;
    const CSetupDataInspector* m_pInspector = nullptr;
    std::vector<CInspectLookup> m_lookups;
    const CMenuInfo* m_pMenu = nullptr;
    // When set, the report is written to it piece by piece as it is made, and the renderers return only its
    // end; when null they return it whole.
    CInspectOutput* m_pOutput = nullptr;
};

std::string QxiRenderText(const CInspectRun& run);
std::string QxiRenderJson(const CInspectRun& run);
// The plain name of a verdict: "accepted", "dropped", "replaced", "not read".
const char* QxiVerdictName(EInspectVerdict verdict);
// The plain name of a menu entry kind: "utility", "driver-update", "program".
const char* QxiKindName(EMenuEntryKind kind);
