// Driver-key values from the setup data, the profile file and the libraries it names, and the
// spooler checks of a printer. Results: 1 success, 0 failure; capacities are in characters.
#pragma once

#include <string>

// Always 1; modelID is the "ModelID" driver value for the printer, or empty.
int GetModelID(const wchar_t* pszPrinterName, const wchar_t* pszDriverName, std::wstring& modelID);
int GetDriverRegValue(wchar_t* pszOut, int cchOut, const wchar_t* pszValueName, const wchar_t* pszDriverName,
                      const wchar_t* pszModelID, const wchar_t* pszPrinterName);
int GetInstallPath(wchar_t* pszOut, int cchOut, const wchar_t* pszDriverName, const wchar_t* pszModelID,
                   const wchar_t* pszPrinterName);
int GetDriverFilePath(wchar_t* pszOut, int cchOut, const wchar_t* pszValueName, const wchar_t* pszDefaultFile,
                      const wchar_t* pszDriverName, const wchar_t* pszModelID, const wchar_t* pszPrinterName);
int GetProfilePath(wchar_t* pszOut, int cchOut, const wchar_t* pszDriverName, const wchar_t* pszModelID,
                   const wchar_t* pszPrinterName);
int GetKVZExePath(wchar_t* pszOut, int cchOut, const wchar_t* pszDriverName, const wchar_t* pszModelID,
                  const wchar_t* pszPrinterName);
int GetPrnDllPath(wchar_t* pszOut, int cchOut, const wchar_t* pszDriverName, const wchar_t* pszModelID,
                  const wchar_t* pszPrinterName);
int GetBmpDllPath(wchar_t* pszOut, int cchOut, const wchar_t* pszDriverName, const wchar_t* pszModelID,
                  const wchar_t* pszPrinterName);
int GetResDllPath(wchar_t* pszOut, int cchOut, const wchar_t* pszDriverName, const wchar_t* pszModelID,
                  const wchar_t* pszPrinterName);
// 1 when monitoring is switched off ("KVZSetting" 1) or the printer is proven gone (PrinterPresence_win.h),
// -1 when the spooler gives no certain answer about the printer, else 0.
int IsKVZInvalid(const wchar_t* pszPrinterName);
int GetPrinterDriverName(const wchar_t* pszPrinterName, wchar_t* pszDriver, int cchDriver);
// 1 when either name was copied.
int GetPrinterDriverPort(const wchar_t* pszPrinterName, wchar_t* pszDriver, int cchDriver, wchar_t* pszPort,
                         int cchPort);

// Results of ApplyDefaultSettings beside PrSetRegDefaultValue's own (0 success).
constexpr int QX_DEFAULTS_APPLIED = 0;
constexpr int QX_DEFAULTS_NO_LIBRARY = 4;    // the printer library not found or not loaded
constexpr int QX_DEFAULTS_NO_FUNCTION = 5;   // the library has no PrSetRegDefaultValue

// QX_DEFAULTS_NO_LIBRARY, QX_DEFAULTS_NO_FUNCTION, else that function's result.
int ApplyDefaultSettings(const wchar_t* pszPrinterName, const wchar_t* pszPortName, const wchar_t* pszModelID);

// 0 with a non-empty value copied; -1 when no language section could be chosen or the value is empty.
int GetLanguageString(const wchar_t* pszValueName, wchar_t* pszOut, int cbOut, const wchar_t* pszProfilePath);
