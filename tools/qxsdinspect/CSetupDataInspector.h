// Runs the program's own setup-data interpreter on a file's bytes with an observer attached and keeps
// what it heard: the verdict on every REGPATH and REGENTER line, the tables the program would hold, the
// pitfalls worth a warning, and explained lookups. Portable. Answers come only from CSetupDataReg.
#pragma once

#include "setupdata/CSetupDataObserver.h"
#include "setupdata/CSetupDataReg.h"

#include <string>
#include <string_view>
#include <vector>

enum class EInspectVerdict {
    Accepted,   // the line is a record of its table
    Dropped,    // the interpreter dropped it (see the note)
    Replaced,   // accepted, then removed because the next accepted line defines the same value
    NotRead,    // it looks like a REGPATH or REGENTER line, but the interpreter never read it
};

// One line that starts with REGPATH or REGENTER.
struct CInspectLine {
    unsigned m_nLine = 0;
    bool m_fRegEnter = false;
    EInspectVerdict m_nVerdict = EInspectVerdict::NotRead;
    ESetupDataNote m_nNote = ESetupDataNote::TablesCleared;   // meaningful unless NotRead
    std::wstring m_szValue;      // the value as the reader gave it (text after "=", comment removed)
    std::wstring m_szDetail;     // accepted: the key path or the evaluated string
    std::wstring m_szRaw;        // the physical line without its line end
    unsigned m_nOtherLine = 0;   // Replaced: the line that replaced it
    std::wstring m_szReason;     // the verdict in plain words
};

struct CInspectWarning {
    unsigned m_nLine = 0;   // 0 for the whole file
    std::string m_szCode;   // stable name for scripts, e.g. "comment-in-quotes"
    std::wstring m_szMessage;
};

// A lookup with the records that decided it.
struct CInspectLookup {
    std::wstring m_szKeyPath;
    std::wstring m_szValueName;
    std::wstring m_szAnswer;    // what CSetupDataReg::LookupValue answers
    unsigned m_nPathLine = 0;   // 0 when no path record matched
    std::wstring m_szPathName;
    unsigned m_nEntryLine = 0;   // 0 when no entry record matched
    std::wstring m_szExplanation;
};

// The fields of a value as the interpreter cuts them (doubled quotes reduced, blanks kept).
std::vector<std::wstring> QxiSplitFields(const std::wstring& value);
// Field index of fields, trimmed; empty when there is no such field.
std::wstring QxiTrimmedField(const std::vector<std::wstring>& fields, size_t index);

class CSetupDataInspector : public CSetupDataObserver {
public:
    CSetupDataInspector() = default;
    CSetupDataInspector(const CSetupDataInspector&) = delete;
    CSetupDataInspector& operator=(const CSetupDataInspector&) = delete;

    // Interprets the bytes as the program would for the given driver folder and system facts. Returns
    // whether the program would load the file (both tables hold a record).
    bool Inspect(const std::string& bytes, const std::wstring& driverDir, const CPlatformFacts& facts);

    // The interpreter with the tables the program would hold (both empty when it would load nothing).
    const CSetupDataReg& GetReg() const { return m_reg; }
    bool IsLoaded() const { return m_fLoaded; }
    // Whole-file notes in the order heard (no path, not read, no section, no driver folder, cleared).
    const std::vector<ESetupDataNote>& GetFileNotes() const { return m_fileNotes; }
    // REGPATH and REGENTER lines in file order.
    const std::vector<CInspectLine>& GetLines() const { return m_lines; }
    const std::vector<CInspectWarning>& GetWarnings() const { return m_warnings; }
    // Lines of the [Install] section: header line, and the line that ends it (0: it runs to the end).
    unsigned GetSectionLine() const { return m_nSectionLine; }
    unsigned GetSectionEndLine() const { return m_nSectionEndLine; }

    // The answer to (keyPath, valueName) as CSetupDataReg::LookupValue gives it, with the reason.
    CInspectLookup Lookup(const std::wstring& keyPath, const std::wstring& valueName) const;
    // Adds a warning (used by the menu description too).
    void AddWarning(unsigned line, const char* code, std::wstring message);
    // Puts the warnings in line order (whole-file ones first), keeping the order within a line.
    void SortWarnings();

    // The plain-words reason of a note.
    static std::wstring DescribeNote(ESetupDataNote kind);

    void OnNote(const CSetupDataNote& note) override;

private:
    void SplitRawLines(const std::string& bytes);
    void FindSectionBounds(const std::string& bytes);
    void AddUnreadLines();
    bool HasFileNote(ESetupDataNote kind) const;
    std::wstring NotReadReason(unsigned line, std::wstring_view text, bool fRegEnter) const;
    std::wstring DescribeLine(const CInspectLine& line, const CPlatformFacts& facts) const;
    CInspectLine* FindLine(unsigned line);
    const CInspectLine* FindDroppedDefinition(const std::wstring& pathName, const std::wstring& valueName) const;

    // Pitfall checks (InspectWarnings.cpp).
    void CheckLines();
    // The index of the first field that a "//" or a split quote broke; fields.size() when none is.
    size_t CheckLineText(const CInspectLine& line, const std::vector<std::wstring>& fields);
    void CheckRegPath(const CInspectLine& line, const std::vector<std::wstring>& fields);
    void CheckDatum(const CInspectLine& line, const std::wstring& datum);
    void CheckNumber(const CInspectLine& line, const std::wstring& datum);
    void CheckConditions(const CInspectLine& line, const std::vector<std::wstring>& fields);
    void CheckPathTable();
    void CheckEntryTable();

    CSetupDataReg m_reg;
    bool m_fLoaded = false;
    // Physical lines as spans of the bytes being inspected (index 0 is line 1), widened only when a line is
    // needed: a large file has tens of thousands. Valid during Inspect only.
    struct CRawLine {
        size_t m_nStart = 0;
        size_t m_nLength = 0;   // without the line end
    };
    std::wstring RawLine(size_t index) const;
    void RawLineInto(size_t index, std::wstring& out) const;
    std::string_view m_bytes;
    std::vector<CRawLine> m_rawLines;
    std::vector<ESetupDataNote> m_fileNotes;
    std::vector<CInspectLine> m_lines;
    std::vector<CInspectWarning> m_warnings;
    unsigned m_nSectionLine = 0;
    unsigned m_nSectionEndLine = 0;
};
