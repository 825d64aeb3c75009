/*
 * Loads the helper library into the shared g_hRegLibModule and binds the function tables from it.
 * The wide loader must load before the 8-bit loader binds, and the 8-bit table must be cleared
 * before the wide loader releases the module.
 */
#include "regredirect/CRegLibLoader_win.h"

#include "common/QxHandles_win.h"
#include "common/QxLibrary_win.h"
#include "regredirect/CRegLibLocator.h"

HMODULE g_hRegLibModule = nullptr;

CRegLibLoaderW::~CRegLibLoaderW()
{
    Unload();
}

int CRegLibLoaderW::Load(CRegLibLocator& locator)
{
    // With a module already loaded, the locator is not asked and its name has no effect.
    if (g_hRegLibModule == nullptr) {
        const std::wstring& path = locator.GetLibraryPath();
        if (!path.empty() && QxPathExists(path.c_str())) {
            // What the helper loads later by bare name lies in the driver's folder, as its own
            // dependencies do.
            const std::wstring& driverDir = locator.GetDriverDir();
            if (!driverDir.empty())
                QxAddLibraryFolder(driverDir.c_str());
            m_szLibPath = path.size() >= 2 ? path : std::wstring();
            m_module.Reset(QxLoadDriverLibrary(path.c_str()));
            if (m_module) {
                g_hRegLibModule = m_module.Get();
                m_fLoaded = TRUE;
            }
        }
    }
    if (g_hRegLibModule == nullptr) {
        m_funcs.Clear();
        return 0;
    }
    // The result is not passed on: with an ordinal missing, Load still returns 1 and the getters
    // return null.
    m_funcs.Bind(g_hRegLibModule);
    return 1;
}

void CRegLibLoaderW::Unload()
{
    m_funcs.Clear();
    m_szLibPath.clear();
    // A loader that found the module already loaded leaves it alone.
    if (m_fLoaded) {
        g_hRegLibModule = nullptr;
        m_module.Reset();
        m_fLoaded = FALSE;
    }
}

CRegLibLoaderA::~CRegLibLoaderA()
{
    Unload();
}

int CRegLibLoaderA::Bind()
{
    if (g_hRegLibModule == nullptr) {
        m_funcs.Clear();
        return 0;
    }
    m_funcs.Bind(g_hRegLibModule);
    return 1;
}

void CRegLibLoaderA::Unload()
{
    m_funcs.Clear();
    m_szLibPath.clear();
}
