#include "common/QxLibrary_win.h"

#include "common/QxPathName.h"

namespace {

using SetDefaultDllDirectoriesFn = BOOL(WINAPI*)(DWORD);

bool IsFullPath(const wchar_t* pszPath)
{
    return pszPath != nullptr && QxIsFullPath(pszPath);
}

FARPROC KernelExport(const char* pszName)
{
    const HMODULE hKernel = ::GetModuleHandleW(L"kernel32.dll");
    return hKernel != nullptr ? ::GetProcAddress(hKernel, pszName) : nullptr;
}

// The LOAD_LIBRARY_SEARCH_* flags came with the same system update as AddDllDirectory; a system without
// it refuses them. Looked up at run time, so that such a system still starts the program.
bool HasSearchFlags()
{
    return KernelExport("AddDllDirectory") != nullptr;
}

}   // namespace

int QxRestrictLibrarySearch()
{
    // An empty library folder also drops the current directory from the older search order.
    ::SetDllDirectoryW(L"");
    const auto pfnSetDefault =
        reinterpret_cast<SetDefaultDllDirectoriesFn>(reinterpret_cast<void*>(KernelExport("SetDefaultDllDirectories")));
    if (pfnSetDefault == nullptr)
        return 0;
    return pfnSetDefault(LOAD_LIBRARY_SEARCH_DEFAULT_DIRS) ? 1 : 0;
}

HMODULE QxLoadDriverLibrary(const wchar_t* pszPath)
{
    if (!IsFullPath(pszPath))
        return nullptr;
    if (!HasSearchFlags())
        return ::LoadLibraryExW(pszPath, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    return ::LoadLibraryExW(pszPath, nullptr, LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
}

HMODULE QxLoadResourceLibrary(const wchar_t* pszPath)
{
    if (!IsFullPath(pszPath))
        return nullptr;
    if (!HasSearchFlags())
        return ::LoadLibraryExW(pszPath, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    return ::LoadLibraryExW(pszPath, nullptr, LOAD_LIBRARY_AS_IMAGE_RESOURCE | LOAD_LIBRARY_AS_DATAFILE);
}
