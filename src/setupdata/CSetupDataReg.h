// The setup-data interpreter: builds the path table ("REGPATH" lines) and the entry table ("REGENTER"
// lines) of a setup-data file's "Install" section and answers registry-style lookups from them.
//
// Load once, ask many times: one Load (or LoadByDriver) followed by any number of LookupValue calls gives
// exactly the answers that as many CSetupData::GetRegValue (GetRegValueByDriver) calls would give.
//
// Portable except Load, LoadByDriver and the two-argument ExpandPath, which ask the spooler and the
// system (CSetupDataReg_win.cpp).
#pragma once

#include "setupdata/CItemList.h"
#include "setupdata/CSetupDataFile.h"
#include "setupdata/CSetupDataObserver.h"
#include "setupdata/SetupDataRules.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Texts of a table's records as the file's bytes, kept in large blocks that never move, so that a table
// of thousands of records costs a handful of allocations. Emptied all at once.
class CRecordTexts {
public:
    CRecordTexts() = default;
    CRecordTexts(const CRecordTexts&) = delete;
    CRecordTexts& operator=(const CRecordTexts&) = delete;

    // Room for count bytes that stays in place until Clear. Throws std::bad_alloc.
    char* Allocate(size_t count);
    // Releases every text.
    void Clear();

private:
    static constexpr size_t kBlockBytes = 65536;
    std::vector<std::unique_ptr<char[]>> m_blocks;
    char* m_pFree = nullptr;   // the unused end of the newest shared block
    size_t m_nFree = 0;
};

// One accepted "REGPATH" line. Its texts are kept as the file's bytes (one character per byte, see
// CSetupDataFile.h) and widened when asked for. They are either its own (a record made on its own, or a
// copy) or, in a table that CSetupDataReg built, in that table's store: such a record, like a pointer to
// it, is valid until the table is cleared.
class CRegPathItem {
public:
    CRegPathItem() = default;
    // Throws std::bad_alloc when memory runs out.
    CRegPathItem(std::string_view name, std::string_view path, unsigned line);
    virtual ~CRegPathItem() = default;
    // A copy owns its texts. Throws std::bad_alloc when memory runs out.
    CRegPathItem(const CRegPathItem& other);
    CRegPathItem& operator=(const CRegPathItem& other);
    CRegPathItem(CRegPathItem&&) noexcept = default;
    CRegPathItem& operator=(CRegPathItem&&) noexcept = default;

    // Field 0, trimmed, as written.
    std::wstring GetName() const;
    std::string_view GetNameBytes() const { return Texts().substr(0, m_nNameLength); }
    // The key path after "HKEY_LOCAL_MACHINE\".
    std::wstring GetPath() const;
    std::string_view GetPathBytes() const { return Texts().substr(m_nNameLength); }
    // Line in the file.
    unsigned GetLine() const { return m_nLine; }

private:
    friend class CSetupDataReg;
    std::string_view Texts() const { return std::string_view(m_pText, m_nTextLength); }

    std::unique_ptr<char[]> m_pOwned;   // name, then path, when the record owns them
    const char* m_pText = nullptr;      // name, then path: m_pOwned's or in the table's store
    uint32_t m_nTextLength = 0;
    uint32_t m_nNameLength = 0;
    unsigned m_nLine = 0;
};

// One accepted "REGENTER" line. Its texts live like those of CRegPathItem; a string datum that names a
// directory keeps a reference to it (the table's copy of the directory, or the record's own when a copy).
class CRegEnterItem {
public:
    CRegEnterItem() = default;
    virtual ~CRegEnterItem() = default;
    // A copy owns its texts. Throws std::bad_alloc when memory runs out.
    CRegEnterItem(const CRegEnterItem& other);
    CRegEnterItem& operator=(const CRegEnterItem& other);
    CRegEnterItem(CRegEnterItem&&) noexcept = default;
    CRegEnterItem& operator=(CRegEnterItem&&) noexcept = default;

    // Field 0, trimmed, as written: the name of a CRegPathItem.
    std::wstring GetName() const;
    std::string_view GetNameBytes() const { return Texts().substr(0, m_nNameLength); }
    // Field 1, trimmed and unquoted.
    std::wstring GetValueName() const;
    std::string_view GetValueNameBytes() const { return Texts().substr(m_nNameLength, m_nValueNameLength); }
    // The evaluated string datum; empty for a number.
    std::wstring GetString() const;
    // The same, appended to out; the number of characters appended. Throws std::bad_alloc.
    size_t AppendString(std::wstring& out) const;
    // QX_REG_SZ or QX_REG_DWORD.
    uint32_t GetType() const { return m_nType; }
    // The number datum; 0 for a string.
    int32_t GetNumber() const { return m_nNumber; }
    // Line in the file.
    unsigned GetLine() const { return m_nLine; }

private:
    friend class CSetupDataReg;
    std::string_view Texts() const { return std::string_view(m_pText, m_nTextLength); }
    // The string datum's part after its directory, as the file's bytes.
    std::string_view GetTailBytes() const { return Texts().substr(m_nNameLength + m_nValueNameLength); }

    // A copy's texts: its directory and its bytes.
    struct COwned {
        std::wstring m_szDirectory;
        std::string m_szBytes;
    };
    std::unique_ptr<COwned> m_pOwned;
    const char* m_pText = nullptr;                // name, value name, then the string's tail
    const std::wstring* m_pDirectory = nullptr;   // the string's directory; null when it has none
    uint32_t m_nTextLength = 0;
    uint32_t m_nNameLength = 0;
    uint32_t m_nValueNameLength = 0;
    uint32_t m_nType = QX_REG_SZ;
    int32_t m_nNumber = 0;
    unsigned m_nLine = 0;
};

class CSetupDataReg {
public:
    CSetupDataReg() = default;
    virtual ~CSetupDataReg();
    CSetupDataReg(const CSetupDataReg&) = delete;
    CSetupDataReg& operator=(const CSetupDataReg&) = delete;

    // Windows only. Builds both tables from the setup data of the printer's driver, found through the
    // spooler. True when both tables hold a record; otherwise both are empty.
    bool Load(const std::wstring& printerName);
    // Windows only. The same for an installed driver given by name.
    bool LoadByDriver(const std::wstring& driverName);
    // After a failed Load or LoadByDriver: true when nothing could be read (CSetupData::GetSetupDataLocation,
    // or the file could not be opened or read), false when the setup data was read and gave no table.
    bool IsUnreadable() const { return m_fUnreadable; }

    // Builds both tables from an opened file: the path table, then, only when it holds a record, the entry
    // table. True when both hold a record; otherwise both are empty.
    bool LoadFile(CSetupDataFile& file, const std::wstring& driverDir, const CPlatformFacts& facts);
    // The same from the file's bytes (the portable entry point). False also for no bytes.
    bool LoadBytes(const char* data, size_t size, const std::wstring& driverDir, const CPlatformFacts& facts);

    // Builds the path table from the file's "Install" section; true when it holds a record.
    bool ReadRegPath(CSetupDataFile& file);
    // Builds the entry table from the file's "Install" section, evaluating data and conditions with
    // driverDir and facts; true when it holds a record. False at once, table empty, for an empty driverDir.
    bool ReadRegEnter(CSetupDataFile& file, const std::wstring& driverDir, const CPlatformFacts& facts);

    // The string valueName holds under HKEY_LOCAL_MACHINE\keyPath by the built tables: the first path whose
    // key path equals keyPath and the first entry under its name with that value name (ASCII case ignored
    // in all three compares). Empty when nothing matches, the entry is a number, or an argument is empty.
    std::wstring LookupValue(const std::wstring& keyPath, const std::wstring& valueName) const;
    // The records LookupValue goes by: path is the first path record for keyPath, entry the first entry
    // under its name with valueName (either may be a number). Null where nothing matches or an argument
    // is empty; entry is null whenever path is.
    void FindLookupRecords(const std::wstring& keyPath, const std::wstring& valueName, const CRegPathItem*& path,
                           const CRegEnterItem*& entry) const;

    // Empties both tables.
    void Clear();

    // The value of a string datum: "DRIVERDIR" / "SYSTEMDIR" alone (any case) give the directory itself;
    // otherwise the first upper-case "DRIVERDIR" (else "SYSTEMDIR") must be followed directly by "+" and a
    // quoted suffix, giving the directory followed by the trimmed suffix; without a macro word the datum
    // unquoted. Empty when the datum or driverDir is empty, when the datum is malformed, and when the macro's
    // directory is empty.
    static std::wstring ExpandPath(std::wstring_view datum, std::wstring_view driverDir, std::wstring_view systemDir);
    // The same, appended to out; the number of characters appended (0 for an empty value). Throws
    // std::bad_alloc when memory runs out.
    static size_t AppendExpandedPath(std::wstring& out, std::wstring_view datum, std::wstring_view driverDir,
                                     std::wstring_view systemDir);
    // The same for a datum still in the file's bytes.
    static size_t AppendExpandedPath(std::wstring& out, std::string_view datum, std::wstring_view driverDir,
                                     std::wstring_view systemDir);
    // Windows only: the same with the system directory asked now.
    static std::wstring ExpandPath(const std::wstring& datum, const std::wstring& driverDir);

    // Notes about every line go to observer from now on; null stops them. The observer must outlive the loads.
    void SetObserver(CSetupDataObserver* observer) { m_pObserver = observer; }

    const CItemList<CRegPathItem>& GetPathTable() const { return m_pathTable; }
    const CItemList<CRegEnterItem>& GetEntryTable() const { return m_entryTable; }

private:
    // A table's lock, held for its whole build.
    using CPathBuild = CItemList<CRegPathItem>::CBuild;
    using CEntryBuild = CItemList<CRegEnterItem>::CBuild;

    // Buffers reused from line to line, so that a dropped line allocates nothing.
    struct CLineScratch {
        std::string m_fields[4];   // fields whose doubled quotes had to be reduced
    };

    // A REGENTER line's fields on their way to a record: views into the file's bytes or the line scratch.
    struct CEnterLine {
        std::string_view m_name;
        std::string_view m_valueName;
        std::string_view m_datum;
        uint32_t m_nType = QX_REG_SZ;
        int32_t m_nNumber = 0;
        const std::wstring* m_pDirectory = nullptr;   // a string datum's value: this directory (the
        std::string_view m_tail;                      // table's copy), if any, then m_tail
    };

    // Load (fByDriver false) or LoadByDriver (true).
    bool LoadLocated(const std::wstring& name, bool fByDriver);
    // Empties one table and its texts.
    void ClearPathTable();
    void ClearEntryTable();
    // Both tables kept when both hold a record; otherwise both cleared. The result.
    bool KeepOnlyComplete();
    // Turns one REGPATH (REGENTER) value, in the file's bytes, into a record or drops it. False only when
    // a record could not be stored. May throw std::bad_alloc.
    bool TakeRegPathLine(std::string_view value, unsigned line, CLineScratch& scratch, CPathBuild& paths);
    bool TakeRegEnterLine(std::string_view value, unsigned line, const CPlatformFacts& facts, CLineScratch& scratch,
                          CEntryBuild& entries);
    // Keeps the directories that the entry table's strings are evaluated with and refer to. Throws
    // std::bad_alloc when memory runs out.
    void KeepDirectories(const std::wstring& driverDir, const CPlatformFacts& facts);
    // The steps of TakeRegEnterLine. Each of the first three is false, with a note, when the line is dropped.
    // Name, value name (unquoted) and datum.
    bool CutEnterFields(CByteFieldCursor& fields, std::string_view value, unsigned line, CLineScratch& scratch,
                        CEnterLine& entry) const;
    // Type, and the number or the string's parts (with the kept directories).
    bool EvaluateDatum(std::string_view value, unsigned line, CEnterLine& entry) const;
    // No condition field, or one that holds on the platform.
    bool ConditionsHold(CByteFieldCursor& fields, std::string_view value, unsigned line, const CPlatformFacts& facts,
                        CLineScratch& scratch) const;
    // Appends the record, or puts it in place of the last one when that is the same value. False only when
    // the record could not be stored.
    bool StoreEntry(const CEnterLine& entry, std::string_view value, unsigned line, CEntryBuild& entries);
    void Note(ESetupDataNote kind, unsigned line, std::wstring_view value, std::wstring_view detail = {},
              unsigned otherLine = 0) const;
    // Note about a line whose value is still in the file's bytes; widened only when somebody listens.
    void NoteLine(ESetupDataNote kind, unsigned line, std::string_view value, std::wstring_view detail = {}) const;
    // The note of an accepted line, with the record's text widened for it.
    void NoteAccepted(ESetupDataNote kind, unsigned line, std::string_view value, const std::wstring* directory,
                      std::string_view bytes) const;

    CItemList<CRegPathItem> m_pathTable;
    CItemList<CRegEnterItem> m_entryTable;
    CRecordTexts m_pathTexts;     // texts of the path table's records
    CRecordTexts m_entryTexts;    // texts of the entry table's records (replaced records' included)
    std::wstring m_szDriverDir;   // the directories the entry table's strings refer to
    std::wstring m_szSystemDir;
    CSetupDataObserver* m_pObserver = nullptr;
    bool m_fUnreadable = false;            // the last Load or LoadByDriver read nothing
    mutable std::wstring m_szNoteText;     // NoteLine's widened line, reused from note to note
    mutable std::wstring m_szNoteDetail;   // an accepted record's widened text for its note
};
