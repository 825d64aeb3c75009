// The per-user list of monitored printers under HKCU\Software\ORVEX\KVZ3\KVZData.
#pragma once

#include <windows.h>
#include <winspool.h>

// Instances of this program start together at logon, each with its own clean-up and creation. One
// instance's clean-up would otherwise delete another's entry between its creation and its "Name"
// write, so GetTargetReg removes stale entries and creates only while it holds this named mutex. It
// examines the entries before (that asks the spooler about each one's printer and takes long) and those
// it found stale once more under the mutex.
constexpr const wchar_t* QX_TARGETREG_LOCK_NAME = L"Local\\ORVEX_KVZ3_Q_S40IC_TargetReg";

// 0 found (entry path written), 1 not found or path does not fit, 4 target key cannot be opened.
int FindTargetReg(const wchar_t* pszName, BOOL fPortEntry, wchar_t* pszEntryPath, int cchEntryPath);

// Results of AddTargetReg.
constexpr int QX_TARGET_CREATED = 0;             // added, and its "Setting" read back as 0
constexpr int QX_TARGET_NOT_SETTLED = 1;         // "Setting" not read back as 0, or no free number
constexpr int QX_TARGET_NAME_NOT_WRITTEN = 2;    // "Name" not written
constexpr int QX_TARGET_ENTRY_NOT_CREATED = 3;   // the numbered key not created
constexpr int QX_TARGET_KEY_NOT_CREATED = 4;     // the target key not created
constexpr int QX_TARGET_PATH_DOES_NOT_FIT = 5;   // the entry path does not fit the caller's buffer
constexpr int QX_TARGET_PATH_TOO_LONG = 6;       // the entry path is over 259 characters

// A new numbered entry for the name under the printers' or the ports' target key, its path in
// pszEntryPath: one of the QX_TARGET_ results.
int AddTargetReg(const wchar_t* pszName, BOOL fPortEntry, wchar_t* pszEntryPath, int cchEntryPath);

// 0 when the entry exists or was created with its defaults, else the failure code of the creation.
int GetTargetReg(const wchar_t* pszPrinterName, const wchar_t* pszPortName, const wchar_t* pszModelID,
                 BOOL* pfPortEntry, wchar_t* pszEntryPath, int cchEntryPath, BOOL* pfCreated);
// 0 done, -1 a target key cannot be opened.
int CleanTargetReg();
// 0, or -1 when the entry cannot be opened.
int RemoveTargetReg(const wchar_t* pszEntryPath);
// 0 deleted, -1 failed. The path is relative to HKCU.
int DeleteRegTree(const wchar_t* pszKeyPath);
