#include "setupdata/CSetupDataBatch.h"

#include "setupdata/CSetupDataReg.h"

namespace {

thread_local CSetupDataBatch* t_pActive = nullptr;

}   // namespace

// One printer's (driver's) setup data as a separate lookup would load it; a failed load answers empty.
struct CSetupDataBatch::CLoad {
    bool m_fByDriver = false;
    std::wstring m_name;
    CSetupDataReg m_reg;
    bool m_fLoaded = false;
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

const CSetupDataBatch::CLoad& CSetupDataBatch::LoadFor(bool fByDriver, const std::wstring& name)
{
    for (const std::unique_ptr<CLoad>& load : m_loads) {
        if (load->m_fByDriver == fByDriver && load->m_name == name)
            return *load;
    }
    std::unique_ptr<CLoad> load(new CLoad());
    load->m_fByDriver = fByDriver;
    load->m_name = name;
    load->m_fLoaded = fByDriver ? load->m_reg.LoadByDriver(name) : load->m_reg.Load(name);
    m_loads.push_back(std::move(load));
    return *m_loads.back();
}

std::wstring CSetupDataBatch::Lookup(bool fByDriver, const std::wstring& name, const std::wstring& keyPath,
                                     const std::wstring& valueName)
{
    const CLoad& load = LoadFor(fByDriver, name);
    return load.m_fLoaded ? load.m_reg.LookupValue(keyPath, valueName) : std::wstring();
}
