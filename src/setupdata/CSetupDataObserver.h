// An optional listener that hears why the setup-data interpreter accepted or dropped each line.
//
// The program itself never listens: the interpreter only tests a null pointer when nobody does. A tool for
// driver authors attaches an observer (CSetupDataReg::SetObserver) to explain a setup-data file line by
// line. Portable; no Windows header.
//
// Order of notes during one load: the whole-file notes that stop a load early (no path, file not read, no
// "Install" section, no driver directory), then one note per "REGPATH" line in file order, then one note
// per "REGENTER" line in file order, then, when a table ended up empty, TablesCleared. A REGENTER line
// that replaces the record before it first gives EntryReplaced (about the earlier line), then its own
// EntryAccepted.
#pragma once

#include <string_view>

enum class ESetupDataNote {
    // Whole-file notes (line 0).
    NoSetupDataPath,     // the spooler named no setup-data file for the printer or driver
    FileNotRead,         // the file could not be read, or it is empty; detail: its path
    NoInstallSection,    // no "[Install]" header; the table being built stays empty
    NoDriverDirectory,   // the driver directory is unknown: no "REGENTER" line can be evaluated
    TablesCleared,       // the load failed: a table was empty after building, so both were cleared

    // "REGPATH" lines.
    PathAccepted,       // detail: the key path below HKEY_LOCAL_MACHINE
    PathNoName,         // field 0 (the path name) is empty
    PathKeyNotQuoted,   // field 1 (the registry key) is not enclosed in double quotes
    PathKeyEmpty,       // field 1 is an empty quoted text
    PathOtherHive,      // field 1 lacks "HKEY_LOCAL_MACHINE\" (exact case): another hive, or misspelt
    PathNoKeyPath,      // nothing follows "HKEY_LOCAL_MACHINE\"

    // "REGENTER" lines.
    EntryAccepted,             // detail: the evaluated string; empty for a number (see CRegEnterItem)
    EntryNoName,               // field 0 (the path name) is empty
    EntryValueNameNotQuoted,   // field 1 (the value name) is not enclosed in double quotes
    EntryValueNameEmpty,       // field 1 is an empty quoted text
    EntryNoDatum,              // field 2 (the datum) is empty
    EntryEmptyString,          // the string datum evaluated to empty: no quotes, a malformed macro suffix,
                               // an empty quoted text, or an empty system directory
    EntryConditionsFalse,      // condition fields exist and none holds on this system
    EntryReplaced,             // this accepted line (m_nLine) was removed because the next accepted line
                               // (m_nOtherLine) defines the same value under the same name
};

// One note. The views are valid only during the call.
struct CSetupDataNote {
    ESetupDataNote m_nKind;
    unsigned m_nLine = 0;           // 1-based line in the file; 0 for whole-file notes
    unsigned m_nOtherLine = 0;      // EntryReplaced: the line that replaces; otherwise 0
    std::wstring_view m_szValue;    // the key line's value as read (text after "="); empty for whole-file notes
    std::wstring_view m_szDetail;   // what the kind above says, otherwise empty
};

class CSetupDataObserver {
public:
    virtual ~CSetupDataObserver() = default;
    // Called once per note, on the thread that loads, while the table being built is locked: it must not
    // call into the interpreter's tables. Must not throw.
    virtual void OnNote(const CSetupDataNote& note) = 0;
};
