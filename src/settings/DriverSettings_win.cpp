// Driver-key values from the setup data, the paths of the profile, the monitor program and the
// libraries, and the spooler checks of a printer.
#include "settings/DriverSettings.h"

#include "common/DebugLog.h"
#include "common/QxFile_win.h"
#include "common/QxHandles_win.h"
#include "common/QxLibrary_win.h"
#include "common/QxPathName.h"
#include "common/QxString.h"
#include "settings/DriverKey.h"
#include "settings/PrinterInfo_win.h"
#include "settings/PrinterPresence_win.h"
#include "common/RegLayout.h"
#include "common/CPrinterHandle_win.h"
#include "setupdata/CSetupData.h"

#include <winspool.h>

#include <new>
#include <string>
#include <vector>

namespace {

// A std::wstring must not be built from a null pointer, so null becomes the empty text here.
std::wstring Text(const wchar_t* psz)
{
    return psz ? std::wstring(psz) : std::wstring();
}

// A value under keyPath from the setup data: for the printer when it is known, else for the driver.
std::wstring LookUp(const wchar_t* pszPrinterName, const wchar_t* pszDriverName, const std::wstring& keyPath,
                    const wchar_t* pszValueName)
{
    CSetupData setupData;
    // The printer takes precedence: when its name is given but no value is found for it, the
    // driver's name is not tried afterwards.
    if (HasText(pszPrinterName))
        return setupData.GetRegValue(pszPrinterName, keyPath, Text(pszValueName));
    return setupData.GetRegValueByDriver(Text(pszDriverName), keyPath, Text(pszValueName));
}

// LookUp's value copied to pszOut: 1, or 0 when there is none, it does not fit or memory runs out
// (pszOut then empty).
int CopyLookUp(wchar_t* pszOut, int cchOut, const wchar_t* pszPrinterName, const wchar_t* pszDriverName,
               const std::wstring& keyPath, const wchar_t* pszValueName)
{
    // Callers make sure beforehand that pszOut has room for at least one character, since the
    // failure path below writes the terminator unconditionally. Running out of memory ends here as
    // "no value", because the callers report failures by number.
    try {
        const std::wstring value = LookUp(pszPrinterName, pszDriverName, keyPath, pszValueName);
        if (!value.empty() && QxCopy(pszOut, static_cast<size_t>(cchOut), value))
            return 1;
    } catch (const std::bad_alloc&) {
        // Out of memory: no value.
    }
    pszOut[0] = L'\0';
    return 0;
}

// The level-2 information of a printer, read into info; false when the printer cannot be opened or read.
bool ReadPrinterInfo2(const wchar_t* pszPrinterName, std::vector<BYTE>& info)
{
    HANDLE hPrinter = nullptr;
    const int opened = QX_OpenPrinter(pszPrinterName, &hPrinter, nullptr);
    CPrinterHandle printer;
    // The handle is given to printer before the result is tested, so the early return below has no
    // handle of its own to look after.
    printer.Attach(hPrinter);
    if (!opened || !printer.IsOpen())
        return false;
    // The structure and the texts it points to share the one buffer, so callers may use them just
    // as long as info exists and is not resized.
    return QxReadPrinterInfo2(printer.Get(), info) != nullptr;
}

// A library named by key in the profile's model section, placed in the installation directory.
int GetProfileLibraryPath(wchar_t* pszOut, int cchOut, const wchar_t* pszKey, const wchar_t* pszDriverName,
                          const wchar_t* pszModelID, const wchar_t* pszPrinterName)
{
    if (pszOut == nullptr || cchOut <= 0)
        return 0;
    pszOut[0] = L'\0';
    wchar_t szProfile[QX_MAX_PATH] = {};
    // The work goes in three steps: find the profile, read the library's name from it, then put
    // the installation directory in front. A missing profile ends it before any name is looked up.
    if (GetProfilePath(szProfile, QX_MAX_PATH, pszDriverName, pszModelID, pszPrinterName) != 1 || szProfile[0] == L'\0')
        return 0;
    wchar_t szLibrary[QX_MAX_PATH] = {};
    // With a key the name is read from the section called after the model ID. A null key stands
    // for the resource library, whose section depends on the user's language, so GetLanguageString
    // picks it. That function takes its capacity in bytes, hence sizeof here and QX_MAX_PATH in
    // the other call.
    if (pszKey != nullptr)
        GetPrivateProfileStringW(pszModelID, pszKey, L"", szLibrary, QX_MAX_PATH, szProfile);
    else if (GetLanguageString(QX_INI_RESDLL, szLibrary, sizeof szLibrary, szProfile) != 0)
        szLibrary[0] = L'\0';
    if (szLibrary[0] == L'\0') {
        // The profile reader answers a file it cannot open as one without the name.
        if (!QxCanOpenForReading(szProfile))
            QxNoteUnread();
        return 0;
    }
    // A name that leads out of the installation directory is taken for a library that is not there; a
    // sub-folder of it is part of the installation.
    if (!QxIsNameBelowFolder(szLibrary)) {
        // Twice the path length, so that the key, the equals sign and a long library name can
        // share one log entry.
        wchar_t szEntry[2 * QX_MAX_PATH] = {};
        QxCopy(szEntry, 2 * QX_MAX_PATH, pszKey != nullptr ? pszKey : QX_INI_RESDLL);
        QxAppend(szEntry, 2 * QX_MAX_PATH, L"=");
        QxAppend(szEntry, 2 * QX_MAX_PATH, szLibrary);
        LogWriteStr(L"GetProfileLibraryPath : refused", szEntry);
        return 0;
    }
    QxUseBackslashes(szLibrary);
    // Libraries are loaded only by a full path in the installation directory.
    wchar_t szDirectory[QX_MAX_PATH] = {};
    if (GetInstallPath(szDirectory, QX_MAX_PATH, pszDriverName, pszModelID, pszPrinterName) != 1)
        return 0;
    // GetInstallPath returns the directory with its closing backslash, so the name follows
    // directly: "C:\drv\" and "p.dll" give "C:\drv\p.dll". If either part does not fit the result
    // is 0, and callers should go by that and not by the text.
    return (QxCopy(pszOut, static_cast<size_t>(cchOut), szDirectory) &&
            QxAppend(pszOut, static_cast<size_t>(cchOut), szLibrary))
               ? 1
               : 0;
}

}   // namespace

int GetModelID(const wchar_t* pszPrinterName, const wchar_t* pszDriverName, std::wstring& modelID)
{
    try {
        modelID.clear();
        wchar_t szKey[QX_MAX_PATH] = {};
        // The driver name serves just to form the key; the lookup itself goes by the printer name.
        // A key that does not fit leaves modelID empty, and the caller still gets 1, so it has to
        // test the text.
        if (QxFormatDriverKey(szKey, QX_MAX_PATH, pszDriverName))
            modelID = CSetupData().GetRegValue(Text(pszPrinterName), szKey, QX_VAL_MODELID);
    } catch (const std::bad_alloc&) {
        modelID.clear();
    }
    return 1;
}

int GetDriverRegValue(wchar_t* pszOut, int cchOut, const wchar_t* pszValueName, const wchar_t* pszDriverName,
                      const wchar_t* pszModelID, const wchar_t* pszPrinterName)
{
    // Copying an empty text clears the output before the other arguments are checked, so a refused
    // call leaves no old value behind.
    if (pszOut == nullptr || cchOut <= 0 || !QxCopy(pszOut, static_cast<size_t>(cchOut), L""))
        return 0;
    // Both names are required, although the model ID takes no part in the lookup that follows.
    if (!HasText(pszDriverName) || !HasText(pszModelID))
        return 0;
    wchar_t szKey[QX_MAX_PATH] = {};
    if (!QxFormatDriverKey(szKey, QX_MAX_PATH, pszDriverName))
        return 0;
    return CopyLookUp(pszOut, cchOut, pszPrinterName, pszDriverName, szKey, pszValueName);
}

int GetInstallPath(wchar_t* pszOut, int cchOut, const wchar_t* pszDriverName, const wchar_t* pszModelID,
                   const wchar_t* pszPrinterName)
{
    if (pszOut == nullptr || cchOut <= 0)
        return 0;
    pszOut[0] = L'\0';
    if (!HasText(pszModelID))
        return 0;
    wchar_t szDirectory[QX_MAX_PATH] = {};
    if (GetDriverRegValue(szDirectory, QX_MAX_PATH, QX_VAL_INSTALLPATH, pszDriverName, pszModelID, pszPrinterName) !=
            1 ||
        szDirectory[0] == L'\0')
        return 0;
    // The directory is known to be non-empty here, so cch is at least 1 and cch - 1 cannot wrap
    // around.
    const size_t cch = QxLength(szDirectory, QX_MAX_PATH);
    // A closing backslash is taken off for the existence check and put back afterwards, so
    // "C:\drv" and "C:\drv\" both come out as "C:\drv\".
    if (szDirectory[cch - 1] == L'\\')
        szDirectory[cch - 1] = L'\0';
    if (!QxPathExists(szDirectory))
        return 0;
    if (!QxAppend(szDirectory, QX_MAX_PATH, L"\\"))
        return 0;
    // The libraries of the driver and of the installation load further libraries of this folder later
    // by bare name; from now on the process finds them.
    QxAddLibraryFolder(szDirectory);
    // The folder has been added to the library search by now, even if the caller's buffer turns
    // out to be too small and the result is 0.
    return QxCopy(pszOut, static_cast<size_t>(cchOut), szDirectory) ? 1 : 0;
}

int GetDriverFilePath(wchar_t* pszOut, int cchOut, const wchar_t* pszValueName, const wchar_t* pszDefaultFile,
                      const wchar_t* pszDriverName, const wchar_t* pszModelID, const wchar_t* pszPrinterName)
{
    if (pszOut == nullptr || cchOut <= 0)
        return 0;
    pszOut[0] = L'\0';
    wchar_t szKey[QX_MAX_PATH] = {};
    if (!QxFormatDriverKey(szKey, QX_MAX_PATH, pszDriverName))
        return 0;
    // A registered path counts only if something exists there. A stale one is dropped, and the
    // default file in the installation directory is tried instead.
    if (GetDriverRegValue(pszOut, cchOut, pszValueName, pszDriverName, pszModelID, pszPrinterName) == 1 &&
        pszOut[0] != L'\0' && QxPathExists(pszOut))
        return 1;
    wchar_t szDirectory[QX_MAX_PATH] = {};
    if (GetInstallPath(szDirectory, QX_MAX_PATH, pszDriverName, pszModelID, pszPrinterName) != 1 ||
        szDirectory[0] == L'\0')
        return 0;
    // The directory already ends with a backslash; the separator is added all the same.
    const size_t cch = static_cast<size_t>(cchOut);
    // With "C:\drv\" and "m.exe" this gives "C:\drv\\m.exe"; Windows file functions take the
    // doubled backslash as one.
    if (!QxCopy(pszOut, cch, szDirectory) || !QxAppend(pszOut, cch, L"\\") ||
        !QxAppend(pszOut, cch, pszDefaultFile ? pszDefaultFile : L""))
        return 0;
    // When nothing exists at that path the result is 0 but pszOut still holds it, so callers must
    // test the result.
    return QxPathExists(pszOut) ? 1 : 0;
}

int GetProfilePath(wchar_t* pszOut, int cchOut, const wchar_t* pszDriverName, const wchar_t* pszModelID,
                   const wchar_t* pszPrinterName)
{
    if (pszOut == nullptr || cchOut <= 0)
        return 0;
    pszOut[0] = L'\0';
    if (!HasText(pszDriverName) || !HasText(pszModelID))
        return 0;
    if (GetDriverFilePath(pszOut, cchOut, QX_VAL_PROFILE, L"", pszDriverName, pszModelID, pszPrinterName) == 1)
        return 1;
    // The fallback reads another key, where the value is named after the model ID. Its text
    // replaces whatever the attempt above left in pszOut, or pszOut ends up empty. Whether the
    // file exists is not checked for this value.
    return CopyLookUp(pszOut, cchOut, pszPrinterName, pszDriverName, QX_REG_PROFILE, pszModelID);
}

int GetKVZExePath(wchar_t* pszOut, int cchOut, const wchar_t* pszDriverName, const wchar_t* pszModelID,
                  const wchar_t* pszPrinterName)
{
    return GetDriverFilePath(pszOut, cchOut, QX_VAL_Q_SRUN, QX_DEFAULT_MONITOR_EXE, pszDriverName, pszModelID,
                             pszPrinterName);
}

int GetPrnDllPath(wchar_t* pszOut, int cchOut, const wchar_t* pszDriverName, const wchar_t* pszModelID,
                  const wchar_t* pszPrinterName)
{
    return GetProfileLibraryPath(pszOut, cchOut, QX_INI_PRNDLL, pszDriverName, pszModelID, pszPrinterName);
}

int GetBmpDllPath(wchar_t* pszOut, int cchOut, const wchar_t* pszDriverName, const wchar_t* pszModelID,
                  const wchar_t* pszPrinterName)
{
    return GetProfileLibraryPath(pszOut, cchOut, QX_INI_BMPDLL, pszDriverName, pszModelID, pszPrinterName);
}

int GetResDllPath(wchar_t* pszOut, int cchOut, const wchar_t* pszDriverName, const wchar_t* pszModelID,
                  const wchar_t* pszPrinterName)
{
    // The null key makes the shared function choose the section by language instead of by model.
    return GetProfileLibraryPath(pszOut, cchOut, nullptr, pszDriverName, pszModelID, pszPrinterName);
}

int IsKVZInvalid(const wchar_t* pszPrinterName)
{
    // Without a printer name there is nothing to ask the spooler, and the answer is 0, the same as
    // for a printer that is present and monitored.
    if (!HasText(pszPrinterName))
        return 0;
    CPrinterHandle printer;
    const int state = QxProbePrinter(pszPrinterName, &printer, nullptr);
    if (state == QX_PRINTER_GONE)
        return 1;
    // An uncertain answer is kept apart from "gone", so a spooler that does not respond does not
    // make a printer look deleted.
    if (state != QX_PRINTER_PRESENT || !printer.IsOpen())
        return -1;
    DWORD dwValue = 0;
    DWORD dwType = 0;
    DWORD cbNeeded = 0;
    const DWORD r = GetPrinterDataW(printer.Get(), const_cast<wchar_t*>(QX_PRNDATA_KVZSETTING), &dwType,
                                    reinterpret_cast<BYTE*>(&dwValue), sizeof dwValue, &cbNeeded);
    // A printer without this value makes the call fail, which counts as monitoring switched on;
    // just a stored 1 switches it off.
    return (r == ERROR_SUCCESS && dwValue == 1) ? 1 : 0;
}

int GetPrinterDriverName(const wchar_t* pszPrinterName, wchar_t* pszDriver, int cchDriver)
{
    if (pszDriver == nullptr || cchDriver <= 0)
        return 0;
    pszDriver[0] = L'\0';
    if (!HasText(pszPrinterName))
        return 0;
    try {
        std::vector<BYTE> info;
        if (!ReadPrinterInfo2(pszPrinterName, info))
            return 0;
        const PRINTER_INFO_2W* pInfo = reinterpret_cast<const PRINTER_INFO_2W*>(info.data());
        // The name points into info, so it is copied out while that buffer is still alive. A name
        // that is missing or too long for the caller gives 0.
        return (pInfo->pDriverName != nullptr && QxCopy(pszDriver, static_cast<size_t>(cchDriver), pInfo->pDriverName))
                   ? 1
                   : 0;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

int GetPrinterDriverPort(const wchar_t* pszPrinterName, wchar_t* pszDriver, int cchDriver, wchar_t* pszPort,
                         int cchPort)
{
    if (pszDriver == nullptr || cchDriver <= 0 || pszPort == nullptr || cchPort <= 0)
        return 0;
    // Both outputs are emptied before the first call that can fail, so callers find no old text
    // after an early return.
    pszDriver[0] = L'\0';
    pszPort[0] = L'\0';
    if (!HasText(pszPrinterName))
        return 0;
    try {
        std::vector<BYTE> info;
        if (!ReadPrinterInfo2(pszPrinterName, info))
            return 0;
        const PRINTER_INFO_2W* pInfo = reinterpret_cast<const PRINTER_INFO_2W*>(info.data());
        const bool fDriver =
            pInfo->pDriverName != nullptr && QxCopy(pszDriver, static_cast<size_t>(cchDriver), pInfo->pDriverName);
        // Both copies are made before the results are combined. Writing them directly into the ||
        // would skip the port whenever the driver name had been copied.
        const bool fPort =
            pInfo->pPortName != nullptr && QxCopy(pszPort, static_cast<size_t>(cchPort), pInfo->pPortName);
        return (fDriver || fPort) ? 1 : 0;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}
