// Installing the demo driver kit through the print spooler: the driver, its files, the installation
// folder, printers and their start-up values. Used by QXKITINST.EXE and by tests that need a real
// installation. Every operation returns 1 on success and 0 on failure, with a readable reason in
// error; nothing throws.
#pragma once

#include <windows.h>

#include <string>
#include <utility>
#include <vector>

extern const wchar_t kKitDriverName[];    // "ORVEX KVZ3 Demo"
extern const wchar_t kKitModelID[];       // "KVZDEMO1"
extern const wchar_t kKitAppDir[];        // "C:\Program Files\ORVEX\KVZ3" (the setup data's InstallPath)
extern const wchar_t kKitRunKey[];        // HKCU "software\Microsoft\Windows\CurrentVersion\Run"
extern const wchar_t kKitProgramName[];   // "Q_S40IC.EXE"

// Files of <kit>\driver that go to the spooler's driver folder, and of <kit>\app for the
// installation folder. Files the build did not produce are reported and skipped.
const std::vector<std::wstring>& KitDriverFiles();
const std::vector<std::wstring>& KitAppFiles();

// The folder that holds driver\ and app\: the folder of the running executable.
std::wstring KitDefaultKitDir();

// The spooler's driver folder for this machine's environment, no trailing backslash.
int KitGetDriverDirectory(std::wstring& dir, std::wstring& error);
// The folder the installed driver's files live in (its driver file's folder), when installed.
int KitGetInstalledDriverFolder(const wchar_t* pszDriverName, std::wstring& dir);

// Copies the driver files into the driver folder and, when the driver is not installed yet,
// installs it (level 3). Afterwards every file is present in the installed driver's own folder.
// warnings receives the names of kit files that were missing.
int KitInstallDriver(const std::wstring& kitDir, std::vector<std::wstring>& warnings, std::wstring& error);
// Removes the driver (and the ink-ordering switch key). 1 also when it was not installed.
int KitUninstallDriver(std::wstring& error);
// Creates (on) or deletes (off) HKLM "Software\ORVEX\ORVEX KVZ3 Demo IO_URL", which shows the
// ink-order entry.
int KitSetInkOrder(bool fOn, std::wstring& error);

// Copies the app files into appDir (created with its parents). A file in use that already has the
// same content counts as copied.
int KitInstallAppFiles(const std::wstring& kitDir, const std::wstring& appDir, std::vector<std::wstring>& warnings,
                       std::wstring& error);

// Adds a printer for the demo driver (print processor "WinPrint", data type "RAW"). A printer of
// that name that exists already counts as added.
int KitAddPrinter(const std::wstring& printer, const std::wstring& port, std::wstring& error);
// Deletes a printer: full access, DeletePrinter, ClosePrinter. 1 also when it does not exist.
int KitDeletePrinter(const std::wstring& printer, std::wstring& error);
// True when the spooler can open the printer.
bool KitPrinterExists(const std::wstring& printer);
// The printer's port name from the spooler, or empty.
std::wstring KitGetPrinterPort(const std::wstring& printer);

// The parameter-file text of a start-up value: the monitor-program form with /P, /O and /M for a
// printer known by its name; /O, /D and /M for one known only by its port (no /P).
std::wstring KitStartupParamText(const std::wstring& printer, const std::wstring& port, bool fByPort);
// The start-up command line: "<appDir>\Q_S40IC.EXE" /FU "<file>" /EF "HKCU".
std::wstring KitStartupCommand(const std::wstring& appDir, const std::wstring& paramFile);
// Writes the parameter file and the Run value, named after the printer, or after the port when
// fByPort. Returns the value name and the file path.
int KitWriteStartup(const std::wstring& printer, const std::wstring& port, bool fByPort, const std::wstring& appDir,
                    std::wstring& valueName, std::wstring& paramFile, std::wstring& error);
// Reads a Run value; false when it does not exist.
bool KitReadStartup(const std::wstring& valueName, std::wstring& command);
// Deletes a Run value and the parameter file its command names after /FU. 1 also when absent.
int KitRemoveStartup(const std::wstring& valueName, std::wstring& error);

// The monitored-printer entry of a printer known only by its port, as the monitoring suite's own
// setup makes it (HKCU "Software\ORVEX\KVZ3\KVZData\QXNTarget\P<16 digits>": Name, Setting 0,
// Timer 10, TrayIconEnable 1, TrayIconSelected iconSel): without a printer name the program cannot
// ask the printer library for the defaults, and an entry without TrayIconEnable stops the instance.
// An existing entry for the port is updated. entryPath receives the key path under HKCU.
int KitWritePortEntry(const std::wstring& port, DWORD iconSel, std::wstring& entryPath, std::wstring& error);
// Deletes the port's entry (every entry whose Name is the port). 1 also when there is none.
int KitRemovePortEntry(const std::wstring& port, std::wstring& error);

// Starts the command of every Run value that names Q_S40IC.EXE, as a logon does, without waiting.
// started receives the value names with the new process ids.
int KitStartAll(std::vector<std::pair<std::wstring, DWORD>>& started, std::wstring& error);
