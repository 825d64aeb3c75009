/*
 * Keeps parsed setup data in a per-thread cache: the outermost batch publishes itself through a
 * thread-local pointer, and Lookup searches its loads before making a new one. Destroying a batch
 * frees its loads, so batches must end on the thread that began them, inner ones first.
 */
#include "setupdata/CSetupDataBatch.h"

#include "setupdata/CSetupData.h"
#include "setupdata/CSetupDataReg.h"

namespace {

thread_local CSetupDataBatch* t_pActive = nullptr;

}   // namespace

// One printer's (driver's) setup data as a separate lookup would load it; only loads that succeeded are kept.
struct CSetupDataBatch::CLoad {
    bool m_fByDriver = false;
    std::wstring m_name;
    CSetupDataReg m_reg;
};

CSetupDataBatch::CSetupDataBatch() : m_pOuter(t_pActive)
{
    if (m_pOuter == nullptr)
        t_pActive = this;
}

CSetupDataBatch::~CSetupDataBatch()
{
    if (m_pOuter == nullptr)
        t_pActive = nullptr;
}

CSetupDataBatch* CSetupDataBatch::Active()
{
    return t_pActive;
}

const CSetupDataBatch::CLoad* CSetupDataBatch::Find(bool fByDriver, const std::wstring& name) const
{
    for (const std::unique_ptr<CLoad>& load : m_loads) {
        // The name must match exactly, case included: "Abc" and "abc" get separate loads.
        if (load->m_fByDriver == fByDriver && load->m_name == name)
            return load.get();
    }
    return nullptr;
}

void CSetupDataBatch::Drop(bool fByDriver, const std::wstring& name)
{
    for (auto it = m_loads.begin(); it != m_loads.end(); ++it) {
        if ((*it)->m_fByDriver == fByDriver && (*it)->m_name == name) {
            // Erasing invalidates the iterator, so the walk stops here; Lookup adds a load only
            // after Find fails, so no duplicate remains.
            m_loads.erase(it);
            return;
        }
    }
}

std::wstring CSetupDataBatch::Lookup(bool fByDriver, const std::wstring& name, const std::wstring& keyPath,
                                     const std::wstring& valueName)
{
    if (const CLoad* kept = Find(fByDriver, name))
        return kept->m_reg.LookupValue(keyPath, valueName);
    std::unique_ptr<CLoad> load(new CLoad());
    load->m_fByDriver = fByDriver;
    load->m_name = name;
    if (!(fByDriver ? load->m_reg.LoadByDriver(name) : load->m_reg.Load(name))) {
        // Data that was read but names no setup data is not counted.
        if (load->m_reg.IsUnreadable())
            QxNoteUnread();
        return std::wstring();
    }
    m_loads.push_back(std::move(load));
    // The push moved load away and left it null, so the answer comes through m_loads.
    return m_loads.back()->m_reg.LookupValue(keyPath, valueName);
}
