// Setup-data lookups of one piece of work answered from one load.
//
// Each CSetupData::GetRegValue (GetRegValueByDriver) call on its own locates, reads and interprets the whole
// setup-data file. While a CSetupDataBatch lives on a thread, those calls of that thread load the setup
// data of each printer (driver) once, on the first lookup, and answer every later lookup for it from that
// load: the answers of separate lookups, as long as the file and the spooler's answers do not change in
// between. So a batch covers a short piece of work (the program's start-up, one menu build); a lookup made
// later (when a command is chosen) reads the file afresh.
//
// A load that fails is never kept: one failure (a spooler that dropped out, a file replaced by a driver
// update) answers only the lookup that met it, and the next lookup loads again.
//
// Batches nest: while one is active on the thread, a further one leaves the answers to it.
#pragma once

#include <memory>
#include <string>
#include <vector>

class CSetupDataReg;

class CSetupDataBatch {
public:
    CSetupDataBatch();
    ~CSetupDataBatch();
    CSetupDataBatch(const CSetupDataBatch&) = delete;
    CSetupDataBatch& operator=(const CSetupDataBatch&) = delete;

    // The batch that answers this thread's lookups, or null.
    static CSetupDataBatch* Active();

    // GetRegValue (fByDriver false: name is a printer name) or GetRegValueByDriver (true: a driver name)
    // answered from this batch's load for name, loading it first when no load for it is kept. A load that
    // could not read anything counts as unread (CSetupData.h). The arguments are not empty (the callers
    // answer empty arguments themselves). Throws std::bad_alloc.
    std::wstring Lookup(bool fByDriver, const std::wstring& name, const std::wstring& keyPath,
                        const std::wstring& valueName);
    // Forgets the kept load for name, if any: the next lookup for it loads again.
    void Drop(bool fByDriver, const std::wstring& name);
    // Number of loads this batch keeps (one per printer or driver whose setup data loaded).
    size_t GetLoadCount() const { return m_loads.size(); }

private:
    struct CLoad;
    // The kept load for name, or null.
    const CLoad* Find(bool fByDriver, const std::wstring& name) const;

    std::vector<std::unique_ptr<CLoad>> m_loads;
    CSetupDataBatch* m_pOuter;   // the batch active before this one; it keeps answering when not null
};
