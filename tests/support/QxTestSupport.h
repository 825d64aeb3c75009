// Helpers for the Windows tests: paths of the build, files, registry clean-up, and installing test
// drivers and printers through the real spooler of the test prefix.
#pragma once

#include <windows.h>

#include <string>

// Windows form (Z:\...) of a Unix path, as Wine maps the Unix root to drive Z:.
std::wstring QxTestUnixToWin(const std::string& unixPath);
// Folders given to every test through the environment (QX_BUILD_DIR, QX_SOURCE_DIR), in Windows form.
std::wstring QxTestBuildDir();
std::wstring QxTestSourceDir();
// The user's temporary directory with a trailing backslash.
std::wstring QxTestTempDir();
// A new empty folder under the temporary directory, unique per call.
std::wstring QxTestMakeTempFolder(const wchar_t* pszPrefix);

bool QxTestWriteFile(const std::wstring& path, const std::string& bytes);
bool QxTestReadFile(const std::wstring& path, std::string& bytes);
bool QxTestFileExists(const std::wstring& path);
std::string QxTestNarrow(const std::wstring& text);   // ASCII-only narrowing for messages

// How long a test waits for what another thread or process does, unless it says otherwise: a deadline
// for a loaded machine, not a speed goal.
constexpr DWORD QX_TEST_WAIT_MS = 20000;

// Polls until pred holds or timeoutMs passes; true when it held.
template <class Pred>
bool QxTestWaitUntil(Pred pred, DWORD timeoutMs = QX_TEST_WAIT_MS, DWORD pollMs = 50)
{
    const DWORD start = ::GetTickCount();
    for (;;) {
        if (pred())
            return true;
        if (::GetTickCount() - start > timeoutMs)
            return false;
        ::Sleep(pollMs);
    }
}

// Deletes a registry tree; true when it is gone afterwards.
bool QxTestRegDeleteTree(HKEY hRoot, const wchar_t* pszSubKey);
// Deletes one value of a key; true when it was there and is gone.
bool QxTestRegDeleteValue(HKEY hRoot, const wchar_t* pszSubKey, const wchar_t* pszValue);
bool QxTestRegSetDword(HKEY hRoot, const wchar_t* pszSubKey, const wchar_t* pszValue, DWORD dwData);
bool QxTestRegSetString(HKEY hRoot, const wchar_t* pszSubKey, const wchar_t* pszValue, const std::wstring& data);
bool QxTestRegGetDword(HKEY hRoot, const wchar_t* pszSubKey, const wchar_t* pszValue, DWORD* pdwData);
bool QxTestRegGetString(HKEY hRoot, const wchar_t* pszSubKey, const wchar_t* pszValue, std::wstring* pData);

// The spooler's driver directory for this environment (no trailing backslash).
std::wstring QxTestDriverDir();
// Copies a file into the driver directory under the given name.
bool QxTestCopyToDriverDir(const std::wstring& source, const wchar_t* pszName);
// Writes bytes as a file in the driver directory.
bool QxTestWriteDriverFile(const wchar_t* pszName, const std::string& bytes);
// Installs a level-3 driver. Files are names in the driver directory (or full paths); the config file
// should not be a DLL (the spooler loads it when a printer is added).
bool QxTestAddDriver(const wchar_t* pszDriverName, const wchar_t* pszDriverFile, const wchar_t* pszDataFile,
                     const wchar_t* pszConfigFile);
bool QxTestDeleteDriver(const wchar_t* pszDriverName);
// Adds a printer (print processor "WinPrint", data type "RAW") and closes the handle.
bool QxTestAddPrinter(const wchar_t* pszPrinterName, const wchar_t* pszDriverName, const wchar_t* pszPortName);
// Deletes a printer so that other processes and this one see it gone at once.
bool QxTestDeletePrinter(const wchar_t* pszPrinterName);
bool QxTestSetPrinterDword(const wchar_t* pszPrinterName, const wchar_t* pszValue, DWORD dwData);
// True when the shell shows an icon for (hWnd, uID 0): a modify of it is accepted.
bool QxTestIsTrayIconShown(HWND hWnd);
