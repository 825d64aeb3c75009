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
#include "setupdata/CSetupDataObserver.h"
#include "setupdata/SetupDataRules.h"

#include <cstdint>
#include <string>
#include <string_view>

class CSetupDataFile;

// One accepted "REGPATH" line. The texts share one allocation.
class CRegPathItem {
public:
    CRegPathItem() = default;
    // Throws std::bad_alloc when memory runs out.
    CRegPathItem(std::wstring_view name, std::wstring_view path, unsigned line);
    virtual ~CRegPathItem() = default;
    CRegPathItem(const CRegPathItem&) = default;
    CRegPathItem& operator=(const CRegPathItem&) = default;
    CRegPathItem(CRegPathItem&&) noexcept = default;
    CRegPathItem& operator=(CRegPathItem&&) noexcept = default;

    // Field 0, trimmed, as written.
    std::wstring_view GetName() const { return std::wstring_view(m_szText).substr(0, m_nNameLength); }
    // The key path after "HKEY_LOCAL_MACHINE\".
    std::wstring_view GetPath() const { return std::wstring_view(m_szText).substr(m_nNameLength); }
    // Line in the file.
    unsigned GetLine() const { return m_nLine; }

private:
    std::wstring m_szText;  // name, then path
    size_t m_nNameLength = 0;
    unsigned m_nLine = 0;
};

// One accepted "REGENTER" line. The texts share one allocation.
class CRegEnterItem {
public:
    CRegEnterItem() = default;
    virtual ~CRegEnterItem() = default;
    CRegEnterItem(const CRegEnterItem&) = default;
    CRegEnterItem& operator=(const CRegEnterItem&) = default;
    CRegEnterItem(CRegEnterItem&&) noexcept = default;
    CRegEnterItem& operator=(CRegEnterItem&&) noexcept = default;

    // Field 0, trimmed, as written: the name of a CRegPathItem.
    std::wstring_view GetName() const { return std::wstring_view(m_szText).substr(0, m_nNameLength); }
    // Field 1, trimmed and unquoted.
    std::wstring_view GetValueName() const
    {
        return std::wstring_view(m_szText).substr(m_nNameLength, m_nValueNameLength);
    }
    // The evaluated string datum; empty for a number.
    std::wstring_view GetString() const
    {
        return std::wstring_view(m_szText).substr(m_nNameLength + m_nValueNameLength);
    }
    // QX_REG_SZ or QX_REG_DWORD.
    uint32_t GetType() const { return m_nType; }
    // The number datum; 0 for a string.
    int32_t GetNumber() const { return m_nNumber; }
    // Line in the file.
    unsigned GetLine() const { return m_nLine; }

private:
    friend class CSetupDataReg;
    std::wstring m_szText;  // name, value name, then the string
    size_t m_nNameLength = 0;
    size_t m_nValueNameLength = 0;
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
    static std::wstring ExpandPath(std::wstring_view datum, std::wstring_view driverDir,
                                   std::wstring_view systemDir);
    // The same, appended to out; the number of characters appended (0 for an empty value). Throws
    // std::bad_alloc when memory runs out.
    static size_t AppendExpandedPath(std::wstring& out, std::wstring_view datum, std::wstring_view driverDir,
                                     std::wstring_view systemDir);
    // Windows only: the same with the system directory asked now.
    static std::wstring ExpandPath(const std::wstring& datum, const std::wstring& driverDir);

    // Notes about every line go to observer from now on; null stops them. The observer must outlive the loads.
    void SetObserver(CSetupDataObserver* observer) { m_pObserver = observer; }

    const CItemList<CRegPathItem>& GetPathTable() const { return m_pathTable; }
    const CItemList<CRegEnterItem>& GetEntryTable() const { return m_entryTable; }

private:
    // Buffers reused from line to line, so that a dropped line allocates nothing.
    struct CLineScratch {
        std::wstring m_fields[4];  // fields whose doubled quotes had to be reduced
        std::wstring m_text;       // the texts of the record being built
    };

    // Both tables kept when both hold a record; otherwise both cleared. The result.
    bool KeepOnlyComplete();
    // Turns one REGPATH (REGENTER) value into a record or drops it. False only when a record could not be
    // stored. May throw std::bad_alloc.
    bool TakeRegPathLine(std::wstring_view value, unsigned line, CLineScratch& scratch);
    bool TakeRegEnterLine(std::wstring_view value, unsigned line, const std::wstring& driverDir,
                          const CPlatformFacts& facts, CLineScratch& scratch);
    void Note(ESetupDataNote kind, unsigned line, std::wstring_view value, std::wstring_view detail = {},
              unsigned otherLine = 0) const;

    CItemList<CRegPathItem> m_pathTable;
    CItemList<CRegEnterItem> m_entryTable;
    CSetupDataObserver* m_pObserver = nullptr;
};
