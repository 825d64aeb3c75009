#include "common/QxLibrary_win.h"

#include "common/DebugLog.h"
#include "common/QxPathName.h"

#include <mutex>
#include <new>
#include <string>
#include <vector>

namespace {

using SetDefaultDllDirectoriesFn = BOOL(WINAPI*)(DWORD);
using AddDllDirectoryFn = DLL_DIRECTORY_COOKIE(WINAPI*)(PCWSTR);

// The system's loader takes only backslashes in a full path (LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR refuses
// a path with "/").
std::wstring WithBackslashes(const wchar_t* pszPath)
{
    std::wstring path = pszPath;
    QxUseBackslashes(&path[0]);
    return path;
}

// The folders added so far: each is added once, whichever thread loads a library.
std::mutex g_folderLock;
std::vector<std::wstring> g_addedFolders;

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

int QxAddLibraryFolder(const wchar_t* pszFolder)
{
    if (!IsFullPath(pszFolder))
        return 0;
    const auto pfnAdd = reinterpret_cast<AddDllDirectoryFn>(reinterpret_cast<void*>(KernelExport("AddDllDirectory")));
    if (pfnAdd == nullptr)
        return 0;
    try {
        std::wstring folder = WithBackslashes(pszFolder);
        // "C:\\" keeps its backslash; any other folder is compared without one.
        while (folder.size() > 3 && folder.back() == L'\\')
            folder.pop_back();
        std::lock_guard<std::mutex> guard(g_folderLock);
        for (const std::wstring& added : g_addedFolders) {
            if (::CompareStringOrdinal(added.c_str(), static_cast<int>(added.size()), folder.c_str(),
                                       static_cast<int>(folder.size()), TRUE) == CSTR_EQUAL)
                return 1;
        }
        if (pfnAdd(folder.c_str()) == nullptr) {
            LogWriteStr(L"QxAddLibraryFolder : failed", folder.c_str());
            LogWriteInt(L"QxAddLibraryFolder : LastError", ::GetLastError());
            return 0;
        }
        g_addedFolders.push_back(folder);
        return 1;
    } catch (const std::exception&) {
        return 0;   // out of memory, or the lock could not be had: the search stays as it is
    }
}

HMODULE QxLoadDriverLibrary(const wchar_t* pszPath)
{
    if (!IsFullPath(pszPath))
        return nullptr;
    try {
        const std::wstring path = WithBackslashes(pszPath);
        const size_t slash = path.rfind(L'\\');
        if (slash != std::wstring::npos)
            QxAddLibraryFolder(path.substr(0, slash + 1).c_str());
        const DWORD dwFlags = HasSearchFlags() ? LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS
                                               : LOAD_WITH_ALTERED_SEARCH_PATH;
        return LoggedLoad(path.c_str(), dwFlags, L"QxLoadDriverLibrary : failed", L"QxLoadDriverLibrary : LastError");
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

HMODULE QxLoadResourceLibrary(const wchar_t* pszPath)
{
    if (!IsFullPath(pszPath))
        return nullptr;
    try {
        const std::wstring path = WithBackslashes(pszPath);
        const DWORD dwFlags =
            HasSearchFlags() ? LOAD_LIBRARY_AS_IMAGE_RESOURCE | LOAD_LIBRARY_AS_DATAFILE : LOAD_LIBRARY_AS_DATAFILE;
        return LoggedLoad(path.c_str(), dwFlags, L"QxLoadResourceLibrary : failed",
                          L"QxLoadResourceLibrary : LastError");
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
