/*
 * Installs the drivers and printers that the settings tests rely on, once for the whole test
 * program, and builds the setup data that single tests write. A global environment first removes
 * leftover printers, then adds files, drivers and printers in that order, since each step needs
 * the one before it. The functions after it compose setup-data lines as text and write them where
 * the setup driver's data file points. Child processes of the race tests skip both installation
 * and removal, because they share the printers of their parent.
 */
#include "SettingsTestSupport.h"

#include "QxTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

constexpr const wchar_t* PLAIN_DRIVER_FILE = L"QXPLNDRV.DLL";
constexpr const wchar_t* PLAIN_DATA_FILE = L"QXPLNDRV.INI";
constexpr const wchar_t* SETUP_DRIVER_FILE = L"QXSETDRV.DLL";
constexpr const wchar_t* SETUP_DATA_FILE = L"QXSETDRV.INI";
// Named in the setup driver's data file and written by QxtWriteSetupData; both must use the same
// name for the data to be found.
constexpr const wchar_t* SETUP_DATA = L"QXSETDRV.INF";
constexpr const wchar_t* TEST_PORT = L"FILE:";

std::string Narrow(const std::wstring& text)
{
    return QxTestNarrow(text);
}

bool WriteDriverFiles(const wchar_t* pszDriverFile, const wchar_t* pszDataFile, const std::string& dataText)
{
    const std::wstring dir = QxTestDriverDir();
    const std::string dummy = "not a real driver\r\n";
    // The spooler copies listed files from the driver directory into its version folder; files it is not
    // told about (the setup data) are placed there directly.
    CreateDirectoryW(QxtDriverFilesDir().c_str(), nullptr);   // there already in a fresh prefix
    // The second file is not written if the first one fails, and true means that both are in
    // place.
    return QxTestWriteFile(dir + L"\\" + pszDriverFile, dummy) && QxTestWriteFile(dir + L"\\" + pszDataFile, dataText);
}

class CSettingsEnvironment : public testing::Environment {
public:
    void SetUp() override
    {
        // A child that went on would delete the printers its parent and the other children are
        // using.
        if (QxtIsRaceChild())
            return;
        // Printers may remain from a run that ended early; the results are ignored, so absent ones
        // do no harm.
        TearDownPrinters();
        ASSERT_TRUE(WriteDriverFiles(PLAIN_DRIVER_FILE, PLAIN_DATA_FILE, "[Plain]\r\n"));
        ASSERT_TRUE(QxTestAddDriver(QXT_PLAIN_DRIVER, PLAIN_DRIVER_FILE, PLAIN_DATA_FILE, PLAIN_DATA_FILE));
        // The file links the driver to its setup data with the line "SADatI=QXSETDRV.INF". The
        // data file itself is left to the tests.
        const std::string dataFile = "[User Mode Printer Driver Information]\r\nSADatI=" + Narrow(SETUP_DATA) + "\r\n";
        ASSERT_TRUE(WriteDriverFiles(SETUP_DRIVER_FILE, SETUP_DATA_FILE, dataFile));
        ASSERT_TRUE(QxTestAddDriver(QXT_SETUP_DRIVER, SETUP_DRIVER_FILE, SETUP_DATA_FILE, SETUP_DATA_FILE));
        ASSERT_TRUE(QxTestAddPrinter(QXT_PRINTER_A, QXT_PLAIN_DRIVER, TEST_PORT));
        ASSERT_TRUE(QxTestAddPrinter(QXT_PRINTER_B, QXT_PLAIN_DRIVER, TEST_PORT));
        ASSERT_TRUE(QxTestAddPrinter(QXT_SETUP_PRINTER, QXT_SETUP_DRIVER, TEST_PORT));
        for (int n = 0; n < QXT_RACE_PRINTERS; ++n)
            ASSERT_TRUE(QxTestAddPrinter(QxtRacePrinterName(n).c_str(), QXT_PLAIN_DRIVER, TEST_PORT));
    }

    void TearDown() override
    {
        if (QxtIsRaceChild())
            return;
        // Printers go before their drivers, because the spooler refuses to delete a driver that a
        // printer still uses.
        TearDownPrinters();
        QxTestDeleteDriver(QXT_PLAIN_DRIVER);
        QxTestDeleteDriver(QXT_SETUP_DRIVER);
        QxtClearKvzData();
    }

private:
    static void TearDownPrinters()
    {
        QxTestDeletePrinter(QXT_PRINTER_A);
        QxTestDeletePrinter(QXT_PRINTER_B);
        QxTestDeletePrinter(QXT_SETUP_PRINTER);
        for (int n = 0; n < QXT_RACE_PRINTERS; ++n)
            QxTestDeletePrinter(QxtRacePrinterName(n).c_str());
    }
};

// The initialiser registers the environment before main runs the tests; the framework takes
// ownership and deletes the object, so nothing here may free it.
const testing::Environment* const g_pSettingsEnvironment = testing::AddGlobalTestEnvironment(new CSettingsEnvironment);

}   // namespace

std::wstring QxtRacePrinterName(int n)
{
    return L"QX Race Printer " + std::to_wstring(n);
}

std::wstring QxtDriverFilesDir()
{
    return QxTestDriverDir() + L"\\3";
}

bool QxtWriteTextFile(const std::wstring& path, const std::vector<std::wstring>& lines)
{
    std::string bytes;
    for (const std::wstring& line : lines)
        bytes += Narrow(line) + "\r\n";
    return QxTestWriteFile(path, bytes);
}

bool QxtWriteSetupData(const std::vector<std::wstring>& installLines)
{
    // The section header has to come first, so that the caller's lines fall under it.
    std::vector<std::wstring> lines = {L"[Install]"};
    lines.insert(lines.end(), installLines.begin(), installLines.end());
    return QxtWriteTextFile(QxtDriverFilesDir() + L"\\" + SETUP_DATA, lines);
}

std::vector<std::wstring> QxtRegPaths()
{
    // DRV and PRF are the tags by which the REGENTER lines refer to these two keys.
    return {std::wstring(L"REGPATH=DRV,\"HKEY_LOCAL_MACHINE\\Software\\ORVEX\\KVZ3\\Driver\\") + QXT_SETUP_DRIVER +
                L"\"",
            L"REGPATH=PRF,\"HKEY_LOCAL_MACHINE\\Software\\ORVEX\\KVZ3\\Profile\""};
}

std::wstring QxtDriverValue(const wchar_t* pszValue, const std::wstring& data)
{
    // Value "A" with data "1" gives REGENTER=DRV,"A","1". Quotes inside the arguments are not
    // escaped.
    return std::wstring(L"REGENTER=DRV,\"") + pszValue + L"\",\"" + data + L"\"";
}

std::wstring QxtProfileValue(const wchar_t* pszModel, const std::wstring& data)
{
    return std::wstring(L"REGENTER=PRF,\"") + pszModel + L"\",\"" + data + L"\"";
}

void QxtClearKvzData()
{
    QxTestRegDeleteTree(HKEY_CURRENT_USER, L"Software\\ORVEX\\KVZ3\\KVZData");
}

bool QxtIsRaceChild()
{
    // Only the variable's presence counts here; its value selects the mode in the child test. The
    // parent sets it just while it starts the children.
    return std::getenv("QX_RACE_CHILD") != nullptr;
}
