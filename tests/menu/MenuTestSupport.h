// A test printer with its own driver and setup data, installed through the spooler for the whole test
// program; each test writes the setup data it needs.
#pragma once

#include <windows.h>

#include <string>
#include <utility>
#include <vector>

namespace menutest {

extern const wchar_t kDriver[];
extern const wchar_t kPrinter[];
extern const wchar_t kPort[];
extern const wchar_t kMenuKey[];       // "Software\ORVEX\KVZ3\Driver\<driver>\Menu"
extern const wchar_t kInkOrderKey[];   // "Software\ORVEX\<driver> IO_URL"

// Installs the driver and the printer (once per process); false on failure.
bool Install();
// Removes the printer, the driver and every machine key the tests create.
void Uninstall();

// Values of the setup data: driver-key values and menu-key values, in file order.
struct CSetupValues {
    std::vector<std::pair<std::wstring, std::wstring>> driver;
    std::vector<std::pair<std::wstring, std::wstring>> menu;
};
// Writes the printer's setup-data file from the values (an "Install" section with REGPATH/REGENTER).
bool WriteSetupData(const CSetupValues& values);
// The same file text, padded with values of other keys to at least cbMin bytes.
std::string SetupDataText(const CSetupValues& values, size_t cbMin = 0);

// Folder of the kit's installation files in the build (Z:\...\kit\app).
std::wstring KitAppDir();

}   // namespace menutest
