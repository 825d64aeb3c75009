// Placeholder definitions that let the whole program link while this subsystem is being built.
// Every function here is replaced by its real implementation; the file goes away when that is done.
#include "settings/DriverSettings.h"
#include "settings/TargetReg.h"

// Fixed answers that let callers link and run without the registry, the spooler or the file system
// being touched. Apart from QX_OpenPrinter, which nulls the handle, and GetModelID, which clears
// its string, nothing is written through the pointer arguments, so a caller's buffers and flags
// keep what they held before the call.
int QX_OpenPrinter(const wchar_t*, HANDLE* ph, PRINTER_DEFAULTSW*) { if (ph) *ph = nullptr; return 0; }
// 4 is this function's code for a target key that cannot be opened, so a caller sees a registry
// failure and not a name that was searched for and missed.
int FindTargetReg(const wchar_t*, BOOL, wchar_t*, int) { return 4; }
int AddTargetReg(const wchar_t*, BOOL, wchar_t*, int) { return 4; }
// The two flags stay unwritten too, so a caller must set them before the call if it reads them
// afterwards.
int GetTargetReg(const wchar_t*, const wchar_t*, const wchar_t*, BOOL*, wchar_t*, int, BOOL*) { return 4; }
int CleanTargetReg() { return -1; }
int RemoveTargetReg(const wchar_t*) { return -1; }
int DeleteRegTree(const wchar_t*) { return -1; }
int GetModelID(const wchar_t*, const wchar_t*, std::wstring& m) { m.clear(); return 1; }
int GetDriverRegValue(wchar_t*, int, const wchar_t*, const wchar_t*, const wchar_t*, const wchar_t*) { return 0; }
int GetInstallPath(wchar_t*, int, const wchar_t*, const wchar_t*, const wchar_t*) { return 0; }
int GetDriverFilePath(wchar_t*, int, const wchar_t*, const wchar_t*, const wchar_t*, const wchar_t*, const wchar_t*) { return 0; }
int GetProfilePath(wchar_t*, int, const wchar_t*, const wchar_t*, const wchar_t*) { return 0; }
int GetKVZExePath(wchar_t*, int, const wchar_t*, const wchar_t*, const wchar_t*) { return 0; }
int GetPrnDllPath(wchar_t*, int, const wchar_t*, const wchar_t*, const wchar_t*) { return 0; }
int GetBmpDllPath(wchar_t*, int, const wchar_t*, const wchar_t*, const wchar_t*) { return 0; }
int GetResDllPath(wchar_t*, int, const wchar_t*, const wchar_t*, const wchar_t*) { return 0; }
int IsKVZInvalid(const wchar_t*) { return 1; }
int GetPrinterDriverName(const wchar_t*, wchar_t*, int) { return 0; }
int GetPrinterDriverPort(const wchar_t*, wchar_t*, int, wchar_t*, int) { return 0; }
int ApplyDefaultSettings(const wchar_t*, const wchar_t*, const wchar_t*) { return 4; }
int GetLanguageString(const wchar_t*, wchar_t*, int, const wchar_t*) { return -1; }
