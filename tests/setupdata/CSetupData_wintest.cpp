// The setup-data location and lookups against the real spooler of the test prefix: test drivers and
// printers are installed for the run and removed again.
#include "common/CPrinterHandle_win.h"
#include "setupdata/CSetupData.h"
#include "setupdata/CSetupDataReg.h"
#include "setupdata/SetupDataPaths.h"

#include "QxTestSupport.h"

#include <windows.h>
#include <winspool.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Installs two throwaway drivers and printers in the spooler, then checks that a printer name or a
// driver name leads to the same data file, driver directory and setup data. The path under test
// runs from the printer to its driver, from there to the driver's data file, on to the setup-data
// file named in it, and finally to a value looked up there. The fixture's tests share one
// installation, so a test that deletes a printer adds its own first. The last test needs no
// spooler and reads setup-data names from plain files in a temporary folder.
const wchar_t kDriver[] = L"QX Setupdata Test Driver";
const wchar_t kDriverFull[] = L"QX Setupdata Test Driver Full";
const wchar_t kPrinter[] = L"QX Setupdata Test Printer";
const wchar_t kPrinterFull[] = L"QX Setupdata Test Printer Full";
const wchar_t kNoSuchPrinter[] = L"QX Setupdata No Such Printer";

// The SADatI entry links a driver to its setup data: it gives a bare file name, and the tests
// expect that file in the directory where the spooler keeps the data file.
const char kDataFile[] = "[User Mode Printer Driver Information]\r\n"
                         "SADatI=QXSDT.INF\r\n";
// Names a different setup-data file than the first, so an answer taken from the wrong driver shows
// up as a wrong path or value.
const char kDataFileFull[] = "[User Mode Printer Driver Information]\r\n"
                             "SADatI=QXSDTF.INF\r\n";

// A REGPATH line ties a short name such as DRV to a registry key, and a REGENTER line gives a
// value under that short name. An optional last word is a condition: of the two "Width" lines, a
// 64-bit build must answer "64" and a 32-bit build "32". The "Count" line has its 7 without
// quotes, and the "Q_SRUN" line ends in a remark that must not become part of the answer.
const char kSetupData[] =
    "[Version]\r\n"
    "Signature=\"$Windows NT$\"\r\n"
    "\r\n"
    "[Install]\r\n"
    "REGPATH = DRV, \"HKEY_LOCAL_MACHINE\\Software\\ORVEX\\KVZ3\\Driver\\QX Setupdata Test Driver\"\r\n"
    "REGPATH = MENU, \"HKEY_LOCAL_MACHINE\\Software\\ORVEX\\KVZ3\\Driver\\QX Setupdata Test Driver\\Menu\"\r\n"
    "REGENTER = DRV, \"Q_SRUN\", DRIVERDIR+\"\\Q_S20RN1.EXE\"       // the monitor program\r\n"
    "REGENTER = DRV, \"Helper\", SYSTEMDIR+\"\\QXHELP.DLL\"\r\n"
    "REGENTER = DRV, \"ModelID\", \"KVZTEST1\"\r\n"
    "REGENTER = DRV, \"Width\", \"64\", BUILD64\r\n"
    "REGENTER = DRV, \"Width\", \"32\", BUILD32\r\n"
    "REGENTER = DRV, \"Family\", \"9x\", WIN9X\r\n"
    "REGENTER = DRV, \"Family\", \"nt\", WINNT\r\n"
    "REGENTER = DRV, \"Later\", \"yes\", WIN2KLATER\r\n"
    "REGENTER = DRV, \"Count\", 7\r\n"
    "REGENTER = MENU, \"Exe920\", DRIVERDIR\r\n"
    "REGENTER = MENU, \"Dir\", SYSTEMDIR\r\n";

// Its key does not occur in the other setup data, so the answer "full" can only come from this
// file.
const char kSetupDataFull[] = "[Install]\r\n"
                              "REGPATH = DRV, \"HKEY_LOCAL_MACHINE\\Software\\Full\"\r\n"
                              "REGENTER = DRV, \"Which\", \"full\"\r\n";

// Works on its own copy of the text, so callers can pass constants and expected values without
// changing them.
std::wstring Lower(std::wstring text)
{
    for (wchar_t& c : text)
        c = static_cast<wchar_t>(towlower(c));
    return text;
}

// Wine hands out the driver's files from the version subdirectory "3" of the driver directory.
std::wstring VersionDir()
{
    // The data files are installed from the parent directory, but the queries are expected to
    // report this one.
    return QxTestDriverDir() + L"\\3";
}

std::wstring SystemDir()
{
    // The call returns the length without the terminating null, so the string is built from
    // exactly that many characters; a failure returns 0 and gives an empty string.
    wchar_t dir[MAX_PATH + 1] = {};
    const UINT n = GetSystemDirectoryW(dir, MAX_PATH);
    return std::wstring(dir, n);
}

// Ignores case because Windows may report a path in another spelling than the one used to install
// it. It is a macro so that a failure names the line of the calling test. The arguments are
// evaluated again for the message when the comparison fails, so a lookup passed in then runs
// twice.
#define EXPECT_SAME_PATH(actual, expected)                                                                             \
    EXPECT_EQ(Lower(actual), Lower(expected)) << QxTestNarrow(actual) << " vs " << QxTestNarrow(expected)

}   // namespace

// Installation is done once for the suite, not per test, so tests must leave both printers and
// both drivers as they found them.
class SetupDataSpooler : public ::testing::Test {
protected:
    // The order matters: files first, then the drivers that refer to them, then the printers that
    // refer to the drivers. A failed ASSERT leaves this function at once, so the later steps are
    // not tried.
    static void SetUpTestSuite()
    {
        // The driver and data files go into the driver directory (the spooler copies them to "3"); the setup
        // data is no driver file, so it is written into "3" directly.
        ASSERT_TRUE(QxTestWriteDriverFile(L"QXSDTDRV.DLL", "not a real driver"));
        ASSERT_TRUE(QxTestWriteDriverFile(L"QXSDTUI.TXT", "no configuration library"));
        ASSERT_TRUE(QxTestWriteDriverFile(L"QXSDT.INI", kDataFile));
        ASSERT_TRUE(QxTestWriteDriverFile(L"QXSDTF.INI", kDataFileFull));
        // The subdirectory may exist from other drivers, which is as good as having created it.
        ASSERT_TRUE(CreateDirectoryW(VersionDir().c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
        ASSERT_TRUE(QxTestWriteDriverFile(L"3\\QXSDT.INF", kSetupData));
        ASSERT_TRUE(QxTestWriteDriverFile(L"3\\QXSDTF.INF", kSetupDataFull));

        ASSERT_TRUE(QxTestAddDriver(kDriver, L"QXSDTDRV.DLL", L"QXSDT.INI", L"QXSDTUI.TXT"));
        // The second driver gets its data file as a full path, the first as a bare name, so both
        // ways of registering are covered.
        const std::wstring fullData = QxTestDriverDir() + L"\\QXSDTF.INI";
        ASSERT_TRUE(QxTestAddDriver(kDriverFull, L"QXSDTDRV.DLL", fullData.c_str(), L"QXSDTUI.TXT"));
        ASSERT_TRUE(QxTestAddPrinter(kPrinter, kDriver, L"FILE:"));
        ASSERT_TRUE(QxTestAddPrinter(kPrinterFull, kDriverFull, L"FILE:"));
    }
    // Results are ignored so that an incomplete installation is still cleared as far as possible.
    static void TearDownTestSuite()
    {
        // Printers go before drivers, because the spooler refuses to delete a driver that a
        // printer still uses.
        QxTestDeletePrinter(kPrinter);
        QxTestDeletePrinter(kPrinterFull);
        QxTestDeleteDriver(kDriver);
        QxTestDeleteDriver(kDriverFull);
        // The installed files exist twice, as the originals and as the spooler's copies in "3";
        // the two INF files were written to "3" alone.
        const wchar_t* files[] = {L"QXSDTDRV.DLL",    L"QXSDTUI.TXT",    L"QXSDT.INI",    L"QXSDTF.INI",
                                  L"3\\QXSDTDRV.DLL", L"3\\QXSDTUI.TXT", L"3\\QXSDT.INI", L"3\\QXSDTF.INI",
                                  L"3\\QXSDT.INF",    L"3\\QXSDTF.INF"};
        for (const wchar_t* name : files)
            DeleteFileW((QxTestDriverDir() + L"\\" + name).c_str());
    }
};

// Follows the chain one step at a time, so the first failing check tells which step broke:
// directory, data file, driver name or setup data.
TEST_F(SetupDataSpooler, PrinterQueriesGiveTheDriversFiles)
{
    CSetupData setup;
    std::wstring text;
    EXPECT_TRUE(setup.GetDriverDir(kPrinter, text));
    EXPECT_SAME_PATH(text, VersionDir());
    EXPECT_TRUE(setup.GetDataFilePath(kPrinter, text));
    EXPECT_SAME_PATH(text, VersionDir() + L"\\QXSDT.INI");
    EXPECT_TRUE(setup.GetDriverName(kPrinter, text));
    EXPECT_EQ(text, kDriver);
    EXPECT_TRUE(setup.GetSetupDataPath(kPrinter, text));
    EXPECT_SAME_PATH(text, VersionDir() + L"\\QXSDT.INF");

    EXPECT_TRUE(setup.GetSetupDataPath(kPrinterFull, text)) << "data file installed with a full path";
    EXPECT_SAME_PATH(text, VersionDir() + L"\\QXSDTF.INF");
}

// Starts from the driver name, without a printer, and must arrive at the paths the printer queries
// gave.
TEST_F(SetupDataSpooler, DriverQueriesGiveTheSameFiles)
{
    CSetupData setup;
    std::wstring dataFile;
    std::wstring driverDir;
    EXPECT_TRUE(setup.GetDriverFiles(kDriver, dataFile, driverDir));
    EXPECT_SAME_PATH(dataFile, VersionDir() + L"\\QXSDT.INI");
    EXPECT_SAME_PATH(driverDir, VersionDir());
    std::wstring path;
    EXPECT_TRUE(setup.GetSetupDataPathByDriver(kDriver, path));
    EXPECT_SAME_PATH(path, VersionDir() + L"\\QXSDT.INF");
    EXPECT_TRUE(setup.GetSetupDataPathByDriver(kDriverFull, path));
    EXPECT_SAME_PATH(path, VersionDir() + L"\\QXSDTF.INF");
}

// A load locates the file and the driver directory with one query; the directory is that of the separate
// queries, and the path-only forms give the same path.
TEST_F(SetupDataSpooler, OneQueryLocatesLikeTheSeparateQueries)
{
    CSetupData setup;
    // Two names that exist and two that do not, so the combined query is compared on success and
    // on failure.
    const std::wstring printers[] = {kPrinter, kPrinterFull, kNoSuchPrinter, L""};
    for (const std::wstring& name : printers) {
        std::wstring path, dir, separatePath, separateDir;
        const bool fFound = setup.GetSetupDataPath(name, separatePath);
        setup.GetDriverDir(name, separateDir);
        EXPECT_EQ(setup.GetSetupDataLocation(name, path, dir), fFound) << QxTestNarrow(name);
        EXPECT_EQ(path, separatePath);
        // For printers the directory is compared only after a success; its content after a failed
        // location is left open here.
        if (fFound) {
            EXPECT_EQ(dir, separateDir);
        }
    }
    // The lower-case name counts as unknown, since driver names are compared exactly.
    const std::wstring drivers[] = {kDriver, kDriverFull, Lower(kDriver), L""};
    for (const std::wstring& name : drivers) {
        std::wstring path, dir, separatePath, separateDir, dataFile;
        const bool fFound = setup.GetSetupDataPathByDriver(name, separatePath);
        setup.GetDriverFiles(name, dataFile, separateDir);
        EXPECT_EQ(setup.GetSetupDataLocationByDriver(name, path, dir), fFound) << QxTestNarrow(name);
        EXPECT_EQ(path, separatePath);
        // Unlike the printer loop this also holds after a failure, where GetDriverFiles leaves the
        // directory empty.
        EXPECT_EQ(dir, separateDir);
    }
    // The loops only show that the queries agree with each other, so one result is also checked
    // against the known paths.
    std::wstring path, dir;
    ASSERT_TRUE(setup.GetSetupDataLocation(kPrinter, path, dir));
    EXPECT_SAME_PATH(path, VersionDir() + L"\\QXSDT.INF");
    EXPECT_SAME_PATH(dir, VersionDir());
}

TEST_F(SetupDataSpooler, UnknownNamesGiveNothing)
{
    CSetupData setup;
    // The lower-case driver name is no printer name, and it also fails as a driver name because
    // its case differs.
    const std::wstring names[] = {kNoSuchPrinter, L"", Lower(kDriver)};
    for (const std::wstring& name : names) {
        // Filled beforehand to show that a failed query empties its output instead of leaving an
        // old path for the caller to use.
        std::wstring text = L"stale";
        std::wstring dir = L"stale";
        EXPECT_FALSE(setup.GetDriverDir(name, text)) << QxTestNarrow(name);
        EXPECT_TRUE(text.empty());
        EXPECT_FALSE(setup.GetDataFilePath(name, text));
        EXPECT_TRUE(text.empty());
        EXPECT_FALSE(setup.GetDriverName(name, text));
        EXPECT_TRUE(text.empty());
        EXPECT_FALSE(setup.GetSetupDataPath(name, text));
        EXPECT_TRUE(text.empty());
        text = L"stale";
        EXPECT_FALSE(setup.GetDriverFiles(name, text, dir)) << "driver names are compared exactly";
        EXPECT_TRUE(text.empty());
        EXPECT_TRUE(dir.empty());
        EXPECT_FALSE(setup.GetSetupDataPathByDriver(name, text));
        EXPECT_TRUE(text.empty());
        EXPECT_EQ(setup.GetRegValue(name, L"Software\\ORVEX\\KVZ3\\Driver\\QX Setupdata Test Driver", L"ModelID"), L"");
    }
}

TEST_F(SetupDataSpooler, LookupsAnswerFromTheRealSetupData)
{
    const std::wstring drvKey = L"Software\\ORVEX\\KVZ3\\Driver\\QX Setupdata Test Driver";
    const std::wstring menuKey = drvKey + L"\\Menu";
    // Each row is asked by printer and by driver. Keys and value names match in any case, while a
    // missing, unquoted or empty entry answers with an empty string. For "Family" the WIN9X line
    // comes first and must be passed over, giving "nt". DRIVERDIR+"\Q_S20RN1.EXE" becomes the
    // version directory followed by that file name, and DRIVERDIR alone gives just the directory.
    struct Row {
        std::wstring key;
        std::wstring value;
        std::wstring answer;
    } rows[] = {
        {drvKey, L"Q_SRUN", VersionDir() + L"\\Q_S20RN1.EXE"},
        {drvKey, L"Helper", SystemDir() + L"\\QXHELP.DLL"},
        {drvKey, L"ModelID", L"KVZTEST1"},
        {Lower(drvKey), L"modelid", L"KVZTEST1"},
        {drvKey, L"Width", sizeof(void*) == 8 ? L"64" : L"32"},
        {drvKey, L"Family", L"nt"},
        {drvKey, L"Later", L"yes"},
        {drvKey, L"Count", L""},
        {drvKey, L"Missing", L""},
        {menuKey, L"Exe920", VersionDir()},
        {menuKey, L"Dir", SystemDir()},
        {L"Software\\Full", L"Which", L""},
        {drvKey, L"", L""},
        {L"", L"ModelID", L""},
    };
    CSetupData setup;
    for (const Row& r : rows) {
        EXPECT_SAME_PATH(setup.GetRegValue(kPrinter, r.key, r.value), r.answer);
        EXPECT_SAME_PATH(setup.GetRegValueByDriver(kDriver, r.key, r.value), r.answer);
    }
    // The same question gave an empty answer for the first printer in the table, so the lookup
    // really depends on the name asked.
    EXPECT_EQ(setup.GetRegValue(kPrinterFull, L"Software\\Full", L"Which"), L"full");
    EXPECT_EQ(setup.GetRegValueByDriver(kDriverFull, L"Software\\Full", L"Which"), L"full");
}

TEST_F(SetupDataSpooler, LoadingOnceAnswersLikeSeparateLookups)
{
    const std::wstring drvKey = L"Software\\ORVEX\\KVZ3\\Driver\\QX Setupdata Test Driver";
    // Hits and misses are mixed on purpose: the "Menu" question follows several misses, so a
    // failed lookup must not spoil the next one on the same loaded object.
    const std::vector<std::pair<std::wstring, std::wstring>> questions = {
        {drvKey, L"Q_SRUN"}, {drvKey, L"Helper"}, {drvKey, L"Width"}, {drvKey, L"Count"},
        {drvKey, L"nope"},   {drvKey, L""},       {L"", L"ModelID"},  {drvKey + L"\\Menu", L"Exe920"},
        {L"x", L"y"},        {L"", L""},
    };
    CSetupData setup;
    CSetupDataReg byPrinter;
    CSetupDataReg byDriver;
    // Loaded once before the loop, whereas each GetRegValue call starts again from the printer or
    // driver name.
    ASSERT_TRUE(byPrinter.Load(kPrinter));
    ASSERT_TRUE(byDriver.LoadByDriver(kDriver));
    for (const auto& q : questions) {
        EXPECT_EQ(byPrinter.LookupValue(q.first, q.second), setup.GetRegValue(kPrinter, q.first, q.second))
            << QxTestNarrow(q.first) << " " << QxTestNarrow(q.second);
        EXPECT_EQ(byDriver.LookupValue(q.first, q.second), setup.GetRegValueByDriver(kDriver, q.first, q.second))
            << QxTestNarrow(q.first) << " " << QxTestNarrow(q.second);
    }

    // After failed loads a lookup is still allowed and finds nothing.
    CSetupDataReg none;
    EXPECT_FALSE(none.Load(kNoSuchPrinter));
    EXPECT_FALSE(none.LoadByDriver(L""));
    EXPECT_EQ(none.LookupValue(drvKey, L"ModelID"), L"");
}

TEST_F(SetupDataSpooler, PrinterHandleClosesWhatItOpened)
{
    const wchar_t kTemp[] = L"QX Setupdata Handle Printer";
    // Uses a printer of its own because the test has to delete it, and the suite's printers are
    // needed by other tests.
    ASSERT_TRUE(QxTestAddPrinter(kTemp, kDriver, L"FILE:"));
    {
        CPrinterHandle printer;
        // A value that is neither null nor a real handle, so the check below proves that Open
        // wrote the output.
        HANDLE h = reinterpret_cast<HANDLE>(1);
        EXPECT_TRUE(printer.Open(kTemp, &h));
        EXPECT_TRUE(printer.IsOpen());
        EXPECT_EQ(h, printer.Get());
        CPrinterHandle moved(std::move(printer));
        // The moved-from object must give up the handle, or both objects would close it; it stays
        // usable and is opened again below.
        EXPECT_FALSE(printer.IsOpen());
        EXPECT_EQ(moved.Get(), h);
        moved.Close();
        // A second Close must do nothing, since the handle value may no longer be valid.
        moved.Close();
        EXPECT_FALSE(moved.IsOpen());
        EXPECT_TRUE(printer.Open(kTemp));
        // Destruction closes it.
    }
    // The spooler keeps a deleted printer reachable while this process still holds a handle to it, so
    // a failed open after the deletion shows that no handle was left open.
    ASSERT_TRUE(QxTestDeletePrinter(kTemp));
    CPrinterHandle after;
    // Starts non-null again: a failed Open has to reset the output to null.
    HANDLE h = reinterpret_cast<HANDLE>(1);
    EXPECT_FALSE(after.Open(kTemp, &h));
    EXPECT_EQ(h, nullptr);
    EXPECT_FALSE(after.Open(L""));
}

TEST_F(SetupDataSpooler, PrinterHandleClosesWhatItIsGiven)
{
    const wchar_t kTemp[] = L"QX Setupdata Attach Printer";
    ASSERT_TRUE(QxTestAddPrinter(kTemp, kDriver, L"FILE:"));
    // Asks for the right to use the printer only, which is enough to hold a handle and needs no
    // administration rights.
    PRINTER_DEFAULTSW useOnly = {nullptr, nullptr, PRINTER_ACCESS_USE};
    HANDLE hFirst = nullptr;
    HANDLE hSecond = nullptr;
    // OpenPrinterW takes a non-const name pointer, hence the cast. Two separate handles are needed
    // to tell replacing a handle from attaching the same one again.
    ASSERT_TRUE(::OpenPrinterW(const_cast<wchar_t*>(kTemp), &hFirst, &useOnly));
    ASSERT_TRUE(::OpenPrinterW(const_cast<wchar_t*>(kTemp), &hSecond, &useOnly));
    {
        CPrinterHandle printer;
        printer.Attach(hFirst);
        EXPECT_EQ(printer.Get(), hFirst);
        // Closing the old handle without comparing first would leave the object holding a closed
        // handle.
        printer.Attach(hFirst);
        EXPECT_EQ(printer.Get(), hFirst) << "the same handle again is kept, not closed";
        printer.Attach(hSecond);   // closes the first
        EXPECT_EQ(printer.Get(), hSecond);
        CPrinterHandle none;
        none.Attach(nullptr);
        EXPECT_FALSE(none.IsOpen());
        // Destruction closes the second.
    }
    // A failed open after the deletion shows that neither handle was left open (see above).
    ASSERT_TRUE(QxTestDeletePrinter(kTemp));
    CPrinterHandle after;
    EXPECT_FALSE(after.Open(kTemp));
}

// The platform id picks the entry: 2 reads SADatI from the fixed section, 1 reads key 52 from the
// section passed as the last argument. An entry of the other family is not used as a fallback.
TEST(SetupDataName, ReadFromTheDataFileByPlatformFamily)
{
    const std::wstring folder = QxTestMakeTempFolder(L"qxsdt");
    ASSERT_FALSE(folder.empty());
    // Seventy characters exceed the limit, so the NT row expects the first 63 and loses seven.
    const std::string longName(70, 'L');
    struct Row {
        const char* what;
        std::string ini;
        uint32_t platformId;
        std::wstring name;
    } rows[] = {
        {"NT key", "[User Mode Printer Driver Information]\nSADatI=SETUP.INF\n", 2, L"SETUP.INF"},
        {"NT keeps a comma", "[User Mode Printer Driver Information]\nSADatI=A,B.INF\n", 2, L"A,B.INF"},
        {"NT cuts at 63", "[User Mode Printer Driver Information]\nSADatI=" + longName + "\n", 2,
         std::wstring(63, L'L')},
        {"NT without the key", "[Drv]\n52=SETUP9X.INF\n", 2, L""},
        {"9x key up to the comma", "[Drv]\n52=SETUP9X.INF,1,2\n", 1, L"SETUP9X.INF"},
        {"9x without the key", "[User Mode Printer Driver Information]\nSADatI=SETUP.INF\n", 1, L""},
    };
    int n = 0;
    for (const Row& r : rows) {
        // Numbered names, starting with data1.ini, give each row a fresh file, so no row can read
        // the content of an earlier one.
        const std::wstring ini = folder + L"\\data" + std::to_wstring(++n) + L".ini";
        ASSERT_TRUE(QxTestWriteFile(ini, r.ini));
        EXPECT_EQ(ReadSetupDataName(ini, r.platformId, L"Drv"), r.name) << r.what;
    }
    // A missing file is treated like a missing key and gives an empty name.
    EXPECT_EQ(ReadSetupDataName(folder + L"\\missing.ini", 2, L"Drv"), L"");
}
