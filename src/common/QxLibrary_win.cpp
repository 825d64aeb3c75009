#include "common/QxLibrary_win.h"

#include "common/DebugLog.h"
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

// A failed load is logged with its path and the system's error code, which the caller still finds
// afterwards.
HMODULE LoggedLoad(const wchar_t* pszPath, DWORD dwFlags, const wchar_t* pszPathLabel, const wchar_t* pszErrorLabel)
{
    const HMODULE hModule = ::LoadLibraryExW(pszPath, nullptr, dwFlags);
    if (hModule == nullptr) {
        const DWORD dwError = ::GetLastError();
        LogWriteStr(pszPathLabel, pszPath);
        LogWriteInt(pszErrorLabel, dwError);
        ::SetLastError(dwError);
    }
    return hModule;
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
    const DWORD dwFlags = HasSearchFlags() ? LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS
                                           : LOAD_WITH_ALTERED_SEARCH_PATH;
    return LoggedLoad(pszPath, dwFlags, L"QxLoadDriverLibrary : failed", L"QxLoadDriverLibrary : LastError");
}

HMODULE QxLoadResourceLibrary(const wchar_t* pszPath)
{
    if (!IsFullPath(pszPath))
        return nullptr;
    const DWORD dwFlags =
        HasSearchFlags() ? LOAD_LIBRARY_AS_IMAGE_RESOURCE | LOAD_LIBRARY_AS_DATAFILE : LOAD_LIBRARY_AS_DATAFILE;
    return LoggedLoad(pszPath, dwFlags, L"QxLoadResourceLibrary : failed", L"QxLoadResourceLibrary : LastError");
}
