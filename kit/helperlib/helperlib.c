/* Registry helper library of the reference driver kit. Exports ordinals 1 to 20 by number only.
 * Ordinals 2 (create key, wide), 4 (open key, wide) and 7 (close key) forward to the system registry;
 * 1 and 3 are the 8-bit create and open; the others answer ERROR_CALL_NOT_IMPLEMENTED.
 *
 * For tests: when the environment variable QX_HELPERLIB_LOG names a file, every create, open and close
 * appends one line to it:
 *   create <subkey>|(null) <address of the subkey text> <result>
 *   open <subkey>|(null) <address of the subkey text> <result>
 *   close <result>
 */
#include <windows.h>

#include <stdio.h>

static void AppendLog(const char* pszLine)
{
    char szPath[MAX_PATH];
    DWORD cch = GetEnvironmentVariableA("QX_HELPERLIB_LOG", szPath, MAX_PATH);
    if (cch == 0 || cch >= MAX_PATH)
        return;
    HANDLE h = CreateFileA(szPath, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, NULL);
    if (h == INVALID_HANDLE_VALUE)
        return;
    DWORD written = 0;
    WriteFile(h, pszLine, (DWORD)lstrlenA(pszLine), &written, NULL);
    CloseHandle(h);
}

static void LogKeyCall(const char* pszWhat, const wchar_t* pszSubKey, LONG result)
{
    char szSubKey[512] = "(null)";
    if (pszSubKey != NULL && WideCharToMultiByte(CP_UTF8, 0, pszSubKey, -1, szSubKey, sizeof szSubKey, NULL, NULL) == 0)
        lstrcpyA(szSubKey, "(unreadable)");
    char szLine[700];
    snprintf(szLine, sizeof szLine, "%s %s %p %ld\r\n", pszWhat, szSubKey, (const void*)pszSubKey, (long)result);
    AppendLog(szLine);
}

LONG WINAPI QxHlpCreateKeyA(HKEY hParent, LPCSTR pszSubKey, DWORD dwReserved, LPSTR pszClass, DWORD dwOptions,
                            REGSAM sam, LPSECURITY_ATTRIBUTES pSecurity, PHKEY phKey, LPDWORD pdwDisposition)
{
    return RegCreateKeyExA(hParent, pszSubKey, dwReserved, pszClass, dwOptions, sam, pSecurity, phKey, pdwDisposition);
}

LONG WINAPI QxHlpCreateKeyW(HKEY hParent, LPCWSTR pszSubKey, DWORD dwReserved, LPWSTR pszClass, DWORD dwOptions,
                            REGSAM sam, LPSECURITY_ATTRIBUTES pSecurity, PHKEY phKey, LPDWORD pdwDisposition)
{
    LONG r =
        RegCreateKeyExW(hParent, pszSubKey, dwReserved, pszClass, dwOptions, sam, pSecurity, phKey, pdwDisposition);
    LogKeyCall("create", pszSubKey, r);
    return r;
}

LONG WINAPI QxHlpOpenKeyA(HKEY hParent, LPCSTR pszSubKey, DWORD dwOptions, REGSAM sam, PHKEY phKey)
{
    return RegOpenKeyExA(hParent, pszSubKey, dwOptions, sam, phKey);
}

LONG WINAPI QxHlpOpenKeyW(HKEY hParent, LPCWSTR pszSubKey, DWORD dwOptions, REGSAM sam, PHKEY phKey)
{
    LONG r = RegOpenKeyExW(hParent, pszSubKey, dwOptions, sam, phKey);
    LogKeyCall("open", pszSubKey, r);
    return r;
}

LONG WINAPI QxHlpCloseKey(HKEY hKey)
{
    LONG r = RegCloseKey(hKey);
    char szLine[64];
    snprintf(szLine, sizeof szLine, "close %ld\r\n", (long)r);
    AppendLog(szLine);
    return r;
}

/* Exported for completeness; this system never calls them. */
LONG WINAPI QxHlpNotImplemented(void)
{
    return ERROR_CALL_NOT_IMPLEMENTED;
}
