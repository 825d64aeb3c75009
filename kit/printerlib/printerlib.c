/* Printer library of the reference driver kit (QXPRN.DLL). PrSetRegDefaultValue writes the default
 * settings of a new monitored-printer entry: it finds the entry itself under the per-user target key
 * (QXLTarget by printer name, or QXNTarget by port name when the printer name is empty) and writes
 * "TrayIconEnable" 1 and "TrayIconSelected" 0.
 * Result: 0 written; 2 no entry of that name; 3 the values could not be written.
 * Built with QX_PRN_RESULT defined, it writes nothing and returns that number (a test variant).
 */
#include <windows.h>

#define QX_TARGET_PRINTERS L"Software\\ORVEX\\KVZ3\\KVZData\\QXLTarget"
#define QX_TARGET_PORTS L"Software\\ORVEX\\KVZ3\\KVZData\\QXNTarget"

static int WriteDefaults(HKEY hEntry)
{
    DWORD dwEnable = 1;
    DWORD dwSelected = 0;
    if (RegSetValueExW(hEntry, L"TrayIconEnable", 0, REG_DWORD, (const BYTE*)&dwEnable, sizeof dwEnable) != 0)
        return 3;
    if (RegSetValueExW(hEntry, L"TrayIconSelected", 0, REG_DWORD, (const BYTE*)&dwSelected, sizeof dwSelected) != 0)
        return 3;
    return 0;
}

static int SetDefaultsByName(const wchar_t* pszTarget, const wchar_t* pszName)
{
    HKEY hTarget = NULL;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, pszTarget, 0, KEY_READ, &hTarget) != 0)
        return 2;
    int result = 2;
    for (DWORD index = 0; result == 2; ++index) {
        wchar_t szKey[260];
        DWORD cch = 260;
        if (RegEnumKeyExW(hTarget, index, szKey, &cch, NULL, NULL, NULL, NULL) != 0)
            break;
        HKEY hEntry = NULL;
        if (RegOpenKeyExW(hTarget, szKey, 0, KEY_READ | KEY_SET_VALUE, &hEntry) != 0)
            continue;
        wchar_t szName[261] = {0};
        DWORD cb = 520;
        if (RegQueryValueExW(hEntry, L"Name", NULL, NULL, (BYTE*)szName, &cb) == 0 && lstrcmpiW(szName, pszName) == 0)
            result = WriteDefaults(hEntry);
        RegCloseKey(hEntry);
    }
    RegCloseKey(hTarget);
    return result;
}

__declspec(dllexport) int __cdecl PrSetRegDefaultValue(const wchar_t* pszPrinterName, const wchar_t* pszDriverName,
                                                       const wchar_t* pszPortName, const wchar_t* pszModelID,
                                                       int nReserved1, int nReserved2, int nReserved3)
{
#ifdef QX_PRN_RESULT
    (void)SetDefaultsByName;
    return QX_PRN_RESULT;
#else
    if (pszPrinterName != NULL && pszPrinterName[0] != L'\0')
        return SetDefaultsByName(QX_TARGET_PRINTERS, pszPrinterName);
    if (pszPortName != NULL && pszPortName[0] != L'\0')
        return SetDefaultsByName(QX_TARGET_PORTS, pszPortName);
    return 2;
#endif
}
