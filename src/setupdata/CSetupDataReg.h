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

// One accepted "REGPATH" line.
class CRegPathItem {
public:
    virtual ~CRegPathItem() = default;
    std::wstring m_szName;  // field 0, trimmed, as written
    std::wstring m_szPath;  // the key path after "HKEY_LOCAL_MACHINE\"
    unsigned m_nLine = 0;   // line in the file
};

// One accepted "REGENTER" line.
class CRegEnterItem {
public:
    virtual ~CRegEnterItem() = default;
    std::wstring m_szName;       // field 0, trimmed, as written: the name of a CRegPathItem
    std::wstring m_szValueName;  // field 1, trimmed and unquoted
    uint32_t m_nType = QX_REG_SZ;  // QX_REG_SZ or QX_REG_DWORD
    std::wstring m_szString;     // the evaluated string datum; empty for a number
    int32_t m_nNumber = 0;       // the number datum; 0 for a string
    unsigned m_nLine = 0;        // line in the file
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

    // Empties both tables.
    void Clear();

    // The value of a string datum: "DRIVERDIR" / "SYSTEMDIR" alone (any case) give the directory itself;
    // otherwise the first upper-case "DRIVERDIR" (else "SYSTEMDIR") must be followed directly by "+" and a
    // quoted suffix, giving the directory followed by the trimmed suffix; without a macro word the datum
    // unquoted. Empty when the datum or driverDir is empty, when the datum is malformed, and when the macro's
    // directory is empty.
    static std::wstring ExpandPath(std::wstring_view datum, std::wstring_view driverDir,
                                   std::wstring_view systemDir);
    // Windows only: the same with the system directory asked now.
    static std::wstring ExpandPath(const std::wstring& datum, const std::wstring& driverDir);

    // Notes about every line go to observer from now on; null stops them. The observer must outlive the loads.
    void SetObserver(CSetupDataObserver* observer) { m_pObserver = observer; }

    const CItemList<CRegPathItem>& GetPathTable() const { return m_pathTable; }
    const CItemList<CRegEnterItem>& GetEntryTable() const { return m_entryTable; }

private:
    // Both tables kept when both hold a record; otherwise both cleared. The result.
    bool KeepOnlyComplete();
    void Note(ESetupDataNote kind, unsigned line, std::wstring_view value, std::wstring_view detail = {},
              unsigned otherLine = 0) const;

    CItemList<CRegPathItem> m_pathTable;
    CItemList<CRegEnterItem> m_entryTable;
    CSetupDataObserver* m_pObserver = nullptr;
};
