// The extension menu that a setup-data file describes for one driver: the entries 920 to 998 with their
// values and what choosing each would do, and where the separators go. Built from the inspector's lookups
// and the program's own text rules of the menu and its commands. Portable.
#pragma once

#include "CSetupDataInspector.h"

#include <string>
#include <vector>

enum class EMenuEntryKind { Utility, DriverUpdate, Program };

struct CMenuEntryInfo {
    unsigned m_nID = 0;
    std::wstring m_szValue;
    unsigned m_nLine = 0;   // the REGENTER line that defines the value
    bool m_fShown = true;   // shown when the resource library has a name for the id
    int m_nPosition = 0;    // number among the shown entries (from 1); 0 when hidden
    bool m_fSeparatorBefore = false;
    bool m_fInkOrder = false;   // the ink-order entry
    bool m_fShield = false;     // drawn with the shield (when it has a picture)
    EMenuEntryKind m_nKind = EMenuEntryKind::Program;
    bool m_fKindCertain = true;   // false: the profile's UTILITY text was not given
    // Utility call.
    bool m_fUtilityMarker = false;   // the value has " /U"
    std::wstring m_szLibrary;
    int m_nUtilityNumber = 0;
    std::wstring m_szExport;   // empty when the number has no export
    bool m_fUtilityCalled = false;
    // Driver update.
    std::wstring m_szCommand;
    std::wstring m_szProgram;      // also the program of a program entry
    std::wstring m_szParameters;   // driver update: shell parameters; program: arguments
    bool m_fParamFile = false;     // a program entry started with a parameter file (/FU)
    std::vector<std::wstring> m_notes;
};

struct CMenuInfo {
    bool m_fAvailable = false;
    std::wstring m_szUnavailable;   // why there is no menu description
    std::wstring m_szDriver;
    bool m_fDriverInferred = false;
    std::wstring m_szDriverKey;
    std::wstring m_szMenuKey;
    std::wstring m_szModelID;   // "ModelID" under the driver key
    std::wstring m_szProfile;   // "Profile" under the driver key
    bool m_fUtilityGiven = false;
    std::wstring m_szUtility;
    std::wstring m_szDepExe;
    std::wstring m_szDepExeName;   // upper-cased file name; empty when none
    unsigned m_nInkOrderID = 0;    // 0: no ink-order entry
    bool m_fInkOrderEnabled = true;
    std::wstring m_szDriverUpdateName;
    std::wstring m_szDriverUpdateFile;   // upper-cased file name and extension; empty when none
    std::wstring m_szDriverUpdateFolder;
    std::wstring m_szSeparators;
    bool m_fSeparatorsRead = true;               // false: longer than 259 characters, the program stops the menu
    std::vector<int32_t> m_separatorPositions;   // the pieces as read, in list order
    size_t m_nSeparatorsPlaced = 0;
    std::vector<CMenuEntryInfo> m_entries;
};

struct CMenuRequest {
    std::wstring m_szDriver;   // empty: inferred from the path table
    bool m_fUtilityGiven = false;
    std::wstring m_szUtility;
    bool m_fInkOrderEnabled = true;
};

// Driver names whose driver or menu key the path table names, in table order without repeats.
std::vector<std::wstring> QxiDriverNames(const CSetupDataReg& reg);
// Describes the menu; adds the menu's pitfalls to the inspector's warnings.
CMenuInfo QxiDescribeMenu(CSetupDataInspector& inspector, const CMenuRequest& request);
