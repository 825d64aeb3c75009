// How the driver's files name each other: the spooler's driver facts turned into the driver directory,
// the data file's path and the setup-data file's path. Portable string rules; the spooler and profile
// queries that supply the inputs are in CSetupData_win.cpp.
#pragma once

#include <cstdint>
#include <string>

// The driver directory: the driver file's path up to, not including, its last backslash; the whole text
// when it has no backslash.
std::wstring DriverDirFromDriverPath(const std::wstring& driverPath);
// The data file's path: dataFile itself when it holds a backslash; otherwise driverDir + "\" + dataFile,
// or the bare dataFile when driverDir is empty. Empty when dataFile is empty.
std::wstring DataFilePathIn(const std::wstring& driverDir, const std::wstring& dataFile);
// The setup-data file's path: driverDir + "\" + name, always joined (name counts as relative), or name
// alone when driverDir is empty. Empty when name is empty.
std::wstring SetupDataPathIn(const std::wstring& driverDir, const std::wstring& name);
// The text before the first comma (all of it when there is none).
std::wstring CutAtFirstComma(const std::wstring& text);

// Windows only. The setup-data name written in the driver's data file (read as a profile file, at most 63
// characters): on the NT family (platformId 2) key "SADatI" of section "User Mode Printer Driver
// Information"; otherwise key "52" of the section named driverName, up to its first comma. Empty when
// missing.
std::wstring ReadSetupDataName(const std::wstring& dataFile, uint32_t platformId, const std::wstring& driverName);
