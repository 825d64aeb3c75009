/*
 * Gives the tests their folders, small file and registry operations, and drivers and printers set
 * up through the spooler. A failed file, registry or spooler call comes back as false or an empty
 * string, so the caller has to check it before building on it. For a printer, the driver's files
 * go into the driver directory first, then the driver is installed, then the printer that names it
 * is added; removal goes the other way round, because a driver in use by a printer cannot be
 * deleted. Each handle is opened and closed within one call.
 */
#include "QxTestSupport.h"

#include <shellapi.h>
#include <winspool.h>

#include <cstdlib>
#include <vector>

std::wstring QxTestUnixToWin(const std::string& unixPath)
{
    // "/tmp/a" becomes "Z:\tmp\a". The cast through unsigned char keeps a byte such as 0xE9 at
    // 0x00E9; a signed char would be extended to 0xFFE9.
    std::wstring out = L"Z:";
    for (char c : unixPath)
        out += (c == '/') ? L'\\' : static_cast<wchar_t>(static_cast<unsigned char>(c));
    return out;
}

static std::wstring EnvFolder(const char* name)
{
    const char* value = std::getenv(name);
    // A variable that is not set gives an empty string, not "Z:", so callers can tell it from a
    // real folder.
    return value != nullptr ? QxTestUnixToWin(value) : std::wstring();
}

std::wstring QxTestBuildDir()
{
    return EnvFolder("QX_BUILD_DIR");
}
std::wstring QxTestSourceDir()
{
    return EnvFolder("QX_SOURCE_DIR");
}

std::wstring QxTestTempDir()
{
    wchar_t dir[MAX_PATH + 1] = {};
    DWORD n = GetTempPathW(MAX_PATH + 1, dir);
    // n counts the characters without the terminator, and the path Windows returns ends in a
    // backslash, as the fallback does; callers append file names directly.
    return n > 0 ? std::wstring(dir, n) : std::wstring(L"C:\\");
}

std::wstring QxTestMakeTempFolder(const wchar_t* pszPrefix)
{
    static unsigned s_counter = 0;
    // A folder left by an earlier process with the same id makes the creation fail with
    // ERROR_ALREADY_EXISTS, and the next number is tried. Every other error ends the loop with an
    // empty string, since trying again could go on for ever.
    for (;;) {
        std::wstring path =
            QxTestTempDir() + pszPrefix + std::to_wstring(GetCurrentProcessId()) + L"_" + std::to_wstring(++s_counter);
        if (CreateDirectoryW(path.c_str(), nullptr))
            return path;
        if (GetLastError() != ERROR_ALREADY_EXISTS)
            return std::wstring();
    }
}

bool QxTestWriteFile(const std::wstring& path, const std::string& bytes)
{
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    // Empty bytes skip WriteFile; written stays 0 and equals the size, so an empty file counts as
    // success. A short write gives false even when WriteFile itself succeeded.
    BOOL ok = bytes.empty() || WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(h);
    return ok && written == bytes.size();
}

bool QxTestReadFile(const std::wstring& path, std::string& bytes)
{
    bytes.clear();
    // Sharing delete as well: a file just renamed into place may still be open for the rename.
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    char buf[4096];
    DWORD got = 0;
    bool ok = true;
    // A successful read of 0 bytes is the end of the file and leaves ok true. A failed read leaves
    // it false, and bytes then still holds what was read before the failure.
    while ((ok = ReadFile(h, buf, sizeof buf, &got, nullptr) != FALSE) && got > 0)
        bytes.append(buf, got);
    CloseHandle(h);
    return ok;
}

bool QxTestFileExists(const std::wstring& path)
{
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string QxTestNarrow(const std::wstring& text)
{
    std::string out;
    // Each UTF-16 unit from 128 up becomes one question mark, so a surrogate pair gives two.
    for (wchar_t c : text)
        out += (c < 128) ? static_cast<char>(c) : '?';
    return out;
}

bool QxTestRegDeleteValue(HKEY hRoot, const wchar_t* pszSubKey, const wchar_t* pszValue)
{
    return RegDeleteKeyValueW(hRoot, pszSubKey, pszValue) == ERROR_SUCCESS;
}

bool QxTestRegDeleteTree(HKEY hRoot, const wchar_t* pszSubKey)
{
    LONG r = RegDeleteTreeW(hRoot, pszSubKey);
    // A tree that was not there counts as deleted. The result of RegDeleteKeyW is ignored because
    // the key may already have gone with its tree; whether the key can still be opened decides the
    // answer.
    if (r == ERROR_SUCCESS || r == ERROR_FILE_NOT_FOUND) {
        RegDeleteKeyW(hRoot, pszSubKey);
        HKEY h = nullptr;
        if (RegOpenKeyExW(hRoot, pszSubKey, 0, KEY_READ, &h) == ERROR_SUCCESS) {
            RegCloseKey(h);
            return false;
        }
        return true;
    }
    return false;
}

static bool SetValue(HKEY hRoot, const wchar_t* pszSubKey, const wchar_t* pszValue, DWORD type, const void* data,
                     DWORD cb)
{
    HKEY h = nullptr;
    // Creates the key with any missing parents or opens the existing one, so a test can set a
    // value without preparing its key.
    if (RegCreateKeyExW(hRoot, pszSubKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr) != ERROR_SUCCESS)
        return false;
    LONG r = RegSetValueExW(h, pszValue, 0, type, static_cast<const BYTE*>(data), cb);
    RegCloseKey(h);
    return r == ERROR_SUCCESS;
}

bool QxTestRegSetDword(HKEY hRoot, const wchar_t* pszSubKey, const wchar_t* pszValue, DWORD dwData)
{
    return SetValue(hRoot, pszSubKey, pszValue, REG_DWORD, &dwData, sizeof dwData);
}

bool QxTestRegSetString(HKEY hRoot, const wchar_t* pszSubKey, const wchar_t* pszValue, const std::wstring& data)
{
    // The size is in bytes and includes the terminator: "ab" is stored as (2 + 1) * 2 = 6 bytes.
    return SetValue(hRoot, pszSubKey, pszValue, REG_SZ, data.c_str(),
                    static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t)));
}

bool QxTestRegGetDword(HKEY hRoot, const wchar_t* pszSubKey, const wchar_t* pszValue, DWORD* pdwData)
{
    // cb goes in as the size of the caller's buffer. The type flag makes a value of another type
    // fail instead of being read as a number.
    DWORD cb = sizeof(DWORD);
    return RegGetValueW(hRoot, pszSubKey, pszValue, RRF_RT_REG_DWORD, nullptr, pdwData, &cb) == ERROR_SUCCESS;
}

bool QxTestRegGetString(HKEY hRoot, const wchar_t* pszSubKey, const wchar_t* pszValue, std::wstring* pData)
{
    DWORD cb = 0;
    if (RegGetValueW(hRoot, pszSubKey, pszValue, RRF_RT_REG_SZ, nullptr, nullptr, &cb) != ERROR_SUCCESS)
        return false;
    // The first call gave the size in bytes, so 6 bytes make 6 / 2 + 1 = 4 characters. The extra
    // zeroed one covers an odd byte count and ends the text. On failure *pData is left as it was.
    std::vector<wchar_t> buf(cb / sizeof(wchar_t) + 1);
    if (RegGetValueW(hRoot, pszSubKey, pszValue, RRF_RT_REG_SZ, nullptr, buf.data(), &cb) != ERROR_SUCCESS)
        return false;
    *pData = buf.data();
    return true;
}

std::wstring QxTestDriverDir()
{
    wchar_t dir[MAX_PATH] = {};
    DWORD needed = 0;
    // The buffer size is passed in bytes, not characters; a directory that does not fit makes the
    // call fail and gives an empty string.
    if (!GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<BYTE*>(dir), sizeof dir, &needed))
        return std::wstring();
    return dir;
}

bool QxTestCopyToDriverDir(const std::wstring& source, const wchar_t* pszName)
{
    std::wstring target = QxTestDriverDir() + L"\\" + pszName;
    // FALSE lets the copy overwrite a file of the same name, so a test can be repeated without
    // clearing the directory.
    return CopyFileW(source.c_str(), target.c_str(), FALSE) != FALSE;
}

bool QxTestWriteDriverFile(const wchar_t* pszName, const std::string& bytes)
{
    return QxTestWriteFile(QxTestDriverDir() + L"\\" + pszName, bytes);
}

bool QxTestAddDriver(const wchar_t* pszDriverName, const wchar_t* pszDriverFile, const wchar_t* pszDataFile,
                     const wchar_t* pszConfigFile)
{
    // Members not set here stay null or zero through the initializer. The casts are needed because
    // the structure has non-const pointers, although these texts are only input.
    DRIVER_INFO_3W info = {};
    info.cVersion = 3;
    info.pName = const_cast<wchar_t*>(pszDriverName);
    info.pDriverPath = const_cast<wchar_t*>(pszDriverFile);
    info.pDataFile = const_cast<wchar_t*>(pszDataFile);
    info.pConfigFile = const_cast<wchar_t*>(pszConfigFile);
    info.pDefaultDataType = const_cast<wchar_t*>(L"RAW");
    return AddPrinterDriverW(nullptr, 3, reinterpret_cast<BYTE*>(&info)) != FALSE;
}

bool QxTestDeleteDriver(const wchar_t* pszDriverName)
{
    return DeletePrinterDriverW(nullptr, nullptr, const_cast<wchar_t*>(pszDriverName)) != FALSE;
}

bool QxTestAddPrinter(const wchar_t* pszPrinterName, const wchar_t* pszDriverName, const wchar_t* pszPortName)
{
    PRINTER_INFO_2W info = {};
    info.pPrinterName = const_cast<wchar_t*>(pszPrinterName);
    info.pDriverName = const_cast<wchar_t*>(pszDriverName);
    info.pPortName = const_cast<wchar_t*>(pszPortName);
    info.pPrintProcessor = const_cast<wchar_t*>(L"WinPrint");
    info.pDatatype = const_cast<wchar_t*>(L"RAW");
    // AddPrinterW returns an open printer handle, not a flag; it must be closed here, while the
    // printer itself stays installed.
    HANDLE h = AddPrinterW(nullptr, 2, reinterpret_cast<BYTE*>(&info));
    if (h == nullptr)
        return false;
    ClosePrinter(h);
    return true;
}

bool QxTestDeletePrinter(const wchar_t* pszPrinterName)
{
    // Deleting needs administrative access to the printer, which an open without these defaults
    // would not ask for.
    PRINTER_DEFAULTSW defaults = {nullptr, nullptr, PRINTER_ALL_ACCESS};
    HANDLE h = nullptr;
    if (!OpenPrinterW(const_cast<wchar_t*>(pszPrinterName), &h, &defaults))
        return false;
    BOOL ok = DeletePrinter(h);
    ClosePrinter(h);
    return ok != FALSE;
}

bool QxTestSetPrinterDword(const wchar_t* pszPrinterName, const wchar_t* pszValue, DWORD dwData)
{
    PRINTER_DEFAULTSW defaults = {nullptr, nullptr, PRINTER_ALL_ACCESS};
    HANDLE h = nullptr;
    if (!OpenPrinterW(const_cast<wchar_t*>(pszPrinterName), &h, &defaults))
        return false;
    // SetPrinterDataW returns an error code and not a BOOL, so success is ERROR_SUCCESS, which is
    // 0.
    DWORD r =
        SetPrinterDataW(h, const_cast<wchar_t*>(pszValue), REG_DWORD, reinterpret_cast<BYTE*>(&dwData), sizeof dwData);
    ClosePrinter(h);
    return r == ERROR_SUCCESS;
}

bool QxTestIsTrayIconShown(HWND hWnd)
{
    NOTIFYICONDATAW nid = {};
    nid.cbSize = NOTIFYICONDATAW_V2_SIZE;
    nid.hWnd = hWnd;
    nid.uID = 0;
    // With no flags set the modify changes nothing on the icon, so the call works as a pure
    // question: it fails when the shell has no icon for this window and id.
    nid.uFlags = 0;
    return ::Shell_NotifyIconW(NIM_MODIFY, &nid) != FALSE;
}
