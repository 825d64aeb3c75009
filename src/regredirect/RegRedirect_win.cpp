// The process-wide decision whether registry keys go through the driver's helper library.
#include "regredirect/RegRedirect_win.h"

#include "regredirect/CDriverRegLib_win.h"

// Set to 1 after a successful load and back to 0 when TermRegRedirect has deleted the library
// object.
int g_fRegRedirect = 0;

namespace {

constexpr DWORD NT5_MAJOR_VERSION = 5;

}   // namespace

int InitRegRedirect(int nType, const wchar_t* pszName)
{
    if (g_fRegRedirect == 1)
        return 1;
    OSVERSIONINFOW info = {};
    // GetVersionExW fails unless the structure's size is filled in first.
    info.dwOSVersionInfoSize = sizeof info;
    if (!GetVersionExW(&info) || info.dwPlatformId != VER_PLATFORM_WIN32_NT || info.dwMajorVersion < NT5_MAJOR_VERSION)
        return 0;
    int nLoaded = 0;
    switch (nType) {
    case REGREDIRECT_PRINTER:
        nLoaded = LoadRegLibByPrinter(pszName);
        break;
    case REGREDIRECT_DRIVER:
        nLoaded = LoadRegLibByDriver(pszName);
        break;
    case REGREDIRECT_DATAFILE:
        nLoaded = LoadRegLibByDataFile(pszName);
        break;
    case REGREDIRECT_LIBPATH:
        nLoaded = LoadRegLibByPath(pszName);
        break;
    // An unknown type leaves nLoaded at 0 and so ends in -1, like a failed load. The flag then
    // stays 0, and a later call tries again.
    default:
        break;
    }
    if (nLoaded != 1)
        return -1;
    g_fRegRedirect = 1;
    return 1;
}

void TermRegRedirect()
{
    if (g_fRegRedirect != 1)
        return;
    delete g_pDriverRegLib;
    g_pDriverRegLib = nullptr;
    g_fRegRedirect = 0;
}
