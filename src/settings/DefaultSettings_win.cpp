// Default settings of a new monitored-printer entry, written by the printer's own library.
#include "settings/DriverSettings.h"

#include "common/QxHandles_win.h"
#include "common/QxLibrary_win.h"
#include "common/QxString.h"

#include <windows.h>

namespace {

// The printer library's export: four texts and three zeros; the caller removes the arguments.
using PFN_PRSETREGDEFAULTVALUE = int(__cdecl*)(const wchar_t* pszPrinterName, const wchar_t* pszDriverName,
                                               const wchar_t* pszPortName, const wchar_t* pszModelID, int, int, int);
constexpr const char* kSetDefaultsExport = "PrSetRegDefaultValue";

const wchar_t* OrEmpty(const wchar_t* psz)
{
    return psz ? psz : L"";
}

}   // namespace

// The driver name comes from the spooler, the library path from the profile of that driver and
// model. If the driver name cannot be read it is passed on empty, GetPrnDllPath then refuses it,
// and the result is QX_DEFAULTS_NO_LIBRARY.
int ApplyDefaultSettings(const wchar_t* pszPrinterName, const wchar_t* pszPortName, const wchar_t* pszModelID)
{
    wchar_t szDriver[QX_MAX_PATH] = {};
    if (GetPrinterDriverName(pszPrinterName, szDriver, QX_MAX_PATH) != 1)
        szDriver[0] = L'\0';
    wchar_t szLibrary[QX_MAX_PATH] = {};
    if (GetPrnDllPath(szLibrary, QX_MAX_PATH, szDriver, pszModelID, pszPrinterName) != 1)
        szLibrary[0] = L'\0';
    if (szLibrary[0] == L'\0')
        return QX_DEFAULTS_NO_LIBRARY;
    // The library has to stay loaded until the exported function has returned, so its handle lives
    // to the end of this function.
    CModuleHandle library(QxLoadDriverLibrary(szLibrary));
    if (!library)
        return QX_DEFAULTS_NO_LIBRARY;
    const auto pfnSetDefaults = reinterpret_cast<PFN_PRSETREGDEFAULTVALUE>(
        reinterpret_cast<void*>(GetProcAddress(library.Get(), kSetDefaultsExport)));
    if (pfnSetDefaults == nullptr)
        return QX_DEFAULTS_NO_FUNCTION;
    // Null arguments reach the library as empty texts; its result is passed on unchanged.
    return pfnSetDefaults(OrEmpty(pszPrinterName), szDriver, OrEmpty(pszPortName), OrEmpty(pszModelID), 0, 0, 0);
}
