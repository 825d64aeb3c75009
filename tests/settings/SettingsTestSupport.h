// Drivers and printers that the settings tests install through the spooler of the test prefix.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// A driver without setup data, and its printers.
constexpr const wchar_t* QX_TEST_PLAIN_DRIVER = L"QX Plain Settings Driver";
constexpr const wchar_t* QX_TEST_PRINTER_A = L"QX Settings Printer A";
constexpr const wchar_t* QX_TEST_PRINTER_B = L"QX Settings Printer B";
// A driver whose setup data the tests write (QxtWriteSetupData), and its printer.
constexpr const wchar_t* QX_TEST_SETUP_DRIVER = L"QX Setup Settings Driver";
constexpr const wchar_t* QX_TEST_SETUP_PRINTER = L"QX Setup Settings Printer";
constexpr const wchar_t* QX_TEST_MODEL = L"KVZSET1";

// Printers for the start-up race, all on the plain driver.
constexpr int QX_TEST_RACE_PRINTERS = 12;
std::wstring QxtRacePrinterName(int n);

// The folder where the spooler keeps the installed driver files (the driver directory's "3").
std::wstring QxtDriverFilesDir();

// Replaces the setup data of QX_TEST_SETUP_DRIVER with an "Install" section made of these lines.
bool QxtWriteSetupData(const std::vector<std::wstring>& installLines);
// Setup-data lines for the driver key and the profile key of QX_TEST_SETUP_DRIVER.
std::wstring QxtDriverValue(const wchar_t* pszValue, const std::wstring& data);
std::wstring QxtProfileValue(const wchar_t* pszModel, const std::wstring& data);
// The two REGPATH lines that the value lines above need.
std::vector<std::wstring> QxtRegPaths();

// Text as an 8-bit file (ASCII content) with CRLF line ends.
bool QxtWriteTextFile(const std::wstring& path, const std::vector<std::wstring>& lines);

// Deletes HKCU\Software\ORVEX\KVZ3\KVZData.
void QxtClearKvzData();

// True in a child process of the start-up race, which installs nothing.
bool QxtIsRaceChild();
