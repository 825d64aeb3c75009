// Runs the program's own setup-data interpreter on a file's bytes with an observer attached and keeps
// what it heard: the verdict on every REGPATH and REGENTER line, the tables the program would hold, the
// pitfalls worth a warning, and explained lookups. Portable. Answers come only from CSetupDataReg.
#pragma once

#include "setupdata/CSetupDataObserver.h"
#include "setupdata/CSetupDataReg.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

enum class EInspectVerdict {
    Accepted,   // the line is a record of its table
    Dropped,    // the interpreter dropped it (see the note)
    Replaced,   // accepted, then removed because the next accepted line defines the same value
    NotRead,    // it looks like a REGPATH or REGENTER line, but the interpreter never read it
};

// A piece of the inspected file's bytes: offset and length.
struct CInspectSpan {
    size_t m_nStart = 0;
    size_t m_nLength = 0;
};

// One line that starts with REGPATH or REGENTER. Its texts stay with the inspector that made it (valid while
// it lives and until its next Inspect): the line and its value as spans of the file's bytes, which the
// inspector widens on request (LineText, LineValue), and the reason in a store of the inspector's own.
struct CInspectLine {
    unsigned m_nLine = 0;
    bool m_fRegEnter = false;
    EInspectVerdict m_nVerdict = EInspectVerdict::NotRead;
    ESetupDataNote m_nNote = ESetupDataNote::TablesCleared;   // meaningful unless NotRead
    unsigned m_nOtherLine = 0;                                // Replaced: the line that replaced it
    std::wstring_view m_szReason;                             // the verdict in plain words
    CInspectSpan m_raw;                                       // the physical line without its line end
    // The value as the reader gave it (text after "=", comment removed; empty when NotRead): a span of the
    // line's bytes, or, should the reader ever give something else, its characters in m_szKeptValue.
    CInspectSpan m_value;
    bool m_fValueKept = false;
    std::wstring_view m_szKeptValue;
};

// A text of a line as the inspector holds it: the file's bytes, which the interpreter reads one character per
// byte (CSetupDataFile::ByteToChar), or characters the inspector kept.
struct CInspectText {
    std::string_view m_bytes;
    std::wstring_view m_chars;
    bool m_fChars = false;

    std::wstring Widen() const;
    // out emptied and given the characters.
    void WidenInto(std::wstring& out) const;
};

// Texts kept for the lines, in blocks that never move: a view of a kept text stays valid until Clear.
class CInspectTextStore {
public:
    std::wstring_view Keep(std::wstring_view text);
    void Clear();

private:
    std::vector<std::unique_ptr<wchar_t[]>> m_blocks;
    size_t m_nUsed = 0;   // of the last block
    size_t m_nSize = 0;   // of the last block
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
std::vector<std::wstring> QxiSplitFields(std::wstring_view value);
// The same into fields, whose strings are reused, as is scratch (a pass over many lines allocates only for
// longer fields).
void QxiSplitFieldsInto(std::wstring_view value, std::vector<std::wstring>& fields, std::wstring& scratch);
// Field index of fields, trimmed (a view into fields); empty when there is no such field.
std::wstring_view QxiTrimmedField(const std::vector<std::wstring>& fields, size_t index);

class CSetupDataInspector : public CSetupDataObserver {
public:
    CSetupDataInspector() = default;
    CSetupDataInspector(const CSetupDataInspector&) = delete;
    CSetupDataInspector& operator=(const CSetupDataInspector&) = delete;

    // Interprets the bytes as the program would for the given driver folder and system facts, and keeps them
    // (the lines refer to them: give them over when they are not needed after). Returns whether the program
    // would load the file (both tables hold a record).
    bool Inspect(std::string bytes, const std::wstring& driverDir, const CPlatformFacts& facts);

    // The interpreter with the tables the program would hold (both empty when it would load nothing).
    const CSetupDataReg& GetReg() const { return m_reg; }
    bool IsLoaded() const { return m_fLoaded; }
    // Whole-file notes in the order heard (no path, not read, no section, no driver folder, cleared).
    const std::vector<ESetupDataNote>& GetFileNotes() const { return m_fileNotes; }
    // REGPATH and REGENTER lines in file order.
    const std::vector<CInspectLine>& GetLines() const { return m_lines; }
    // A line's physical text and its value (see CInspectLine), as held and widened.
    CInspectText LineText(const CInspectLine& line) const;
    CInspectText LineValue(const CInspectLine& line) const;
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
    static std::wstring_view NoteText(ESetupDataNote kind);

    void OnNote(const CSetupDataNote& note) override;

private:
    void SplitRawLines();
    void FindSectionBounds();
    void AddUnreadLines();
    void PutLinesInFileOrder();
    bool HasFileNote(ESetupDataNote kind) const;
    std::wstring NotReadReason(unsigned line, std::wstring_view text, bool fRegEnter) const;
    // The reason of a line the interpreter heard of, from its note; kept in m_texts unless it is NoteText.
    std::wstring_view DescribeLine(const CSetupDataNote& note);
    // The span of the reader's value in a line's bytes, when it is that (it always should be).
    bool FindValueSpan(const CInspectSpan& raw, std::wstring_view value, CInspectSpan& span) const;
    CInspectLine* FindLine(unsigned line);
    const CInspectLine* FindDroppedDefinition(const std::wstring& pathName, const std::wstring& valueName) const;

    // Pitfall checks (InspectWarnings.cpp).
    void CheckLines();
    // The index of the first field that a "//" or a split quote broke; fields.size() when none is.
    size_t CheckLineText(const CInspectLine& line, std::wstring_view value, const std::vector<std::wstring>& fields);
    void CheckRegPath(const CInspectLine& line, const std::vector<std::wstring>& fields);
    void CheckDatum(const CInspectLine& line, std::wstring_view datum);
    void CheckNumber(const CInspectLine& line, std::wstring_view datum);
    void CheckConditions(const CInspectLine& line, const std::vector<std::wstring>& fields);
    void CheckPathTable();
    void CheckEntryTable();

    CSetupDataReg m_reg;
    bool m_fLoaded = false;
    // The file's bytes, which the lines' spans refer to, and its physical lines (index 0 is line 1), which
    // are widened only where a line is needed: a large file has tens of thousands.
    std::string m_file;
    std::vector<CInspectSpan> m_rawLines;
    std::wstring RawLine(size_t index) const;
    void RawLineInto(size_t index, std::wstring& out) const;
    CInspectTextStore m_texts;                  // reasons and kept values of the lines
    const CPlatformFacts* m_pFacts = nullptr;   // during Inspect
    std::wstring m_szReasonScratch;             // a reason being made
    std::wstring m_szFieldScratch;              // a field un-doubled
    std::wstring m_szValueScratch;              // the value of the line being checked
    std::vector<std::wstring> m_fields;         // the fields of the line being checked
    std::vector<ESetupDataNote> m_fileNotes;
    std::vector<CInspectLine> m_lines;
    std::vector<CInspectWarning> m_warnings;
    unsigned m_nSectionLine = 0;
    unsigned m_nSectionEndLine = 0;
};
