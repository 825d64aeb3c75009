// Loaders of the driver's helper library. The wide loader finds and loads the library and binds the
// wide table; the 8-bit loader only binds its table from the module the wide loader loaded.
#pragma once

#include "common/QxHandles_win.h"
#include "regredirect/CRegLibFuncs_win.h"

#include <windows.h>

#include <string>

class CRegLibLocator;

// The helper library's module, shared by both loaders; null until loaded and again after release. The
// wide loader that loaded it holds it.
extern HMODULE g_hRegLibModule;

class CRegLibLoader {
public:
    CRegLibLoader() = default;
    virtual ~CRegLibLoader() = default;
    CRegLibLoader(const CRegLibLoader&) = delete;
    CRegLibLoader& operator=(const CRegLibLoader&) = delete;

    virtual void Unload() {}

    const std::wstring& GetLibraryPath() const { return m_szLibPath; }
    BOOL IsLoaded() const { return m_fLoaded; }

protected:
    std::wstring m_szLibPath;   // copy of the path this loader loaded; empty when none
    BOOL m_fLoaded = FALSE;     // this loader loaded the module
};

class CRegLibLoaderW : public CRegLibLoader {
public:
    ~CRegLibLoaderW() override;

    // 1 when the module is loaded (loaded now, or already before); the wide table is then bound, or all
    // null when an ordinal is missing. 0 when nothing is loaded.
    int Load(CRegLibLocator& locator);
    // Clears the table and, when this loader loaded the module, releases it.
    void Unload() override;

    const CRegLibFuncsW& GetFuncs() const { return m_funcs; }

private:
    CRegLibFuncsW m_funcs;
    CModuleHandle m_module;   // the module this loader loaded (published in g_hRegLibModule)
};

class CRegLibLoaderA : public CRegLibLoader {
public:
    ~CRegLibLoaderA() override;

    // Binds the 8-bit table from the loaded module: 1 when the module exists (table bound, or all null
    // when an ordinal is missing), else 0.
    int Bind();
    void Unload() override;

    const CRegLibFuncsA& GetFuncs() const { return m_funcs; }

private:
    CRegLibFuncsA m_funcs;
};
