// Registry redirection through the driver's helper library, with the kit's library and its variants
// installed for test drivers through the spooler of the test prefix.
#include "QxTestProcess.h"
#include "QxTestSupport.h"
#include "regredirect/CDriverRegLib_win.h"
#include "regredirect/RegRedirect_win.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr const wchar_t* kDefaultDriver = L"QX Redirect Default Driver";   // names no library: Q_DAUDF1.DLL
constexpr const wchar_t* kNo20Driver = L"QX Redirect No20 Driver";         // names QXHLPNO20.DLL
constexpr const wchar_t* kMissingDriver = L"QX Redirect Missing Driver";   // names a file that is not there
constexpr const wchar_t* kDepDriver = L"QX Redirect Dep Driver";           // names QXDEPHLP.DLL
// Each names the default library by a name that does not stay in the driver directory.
constexpr const wchar_t* kUpDriver = L"QX Redirect Up Driver";
// Resolves to the file that is already in the driver directory, yet the tests expect it to be
// refused, just like the name leading up and back.
constexpr const wchar_t* kDownUpDriver = L"QX Redirect Down Up Driver";
constexpr const wchar_t* kSlashDriver = L"QX Redirect Slash Driver";
constexpr const wchar_t* kSubDriver = L"QX Redirect Sub Driver";
constexpr const wchar_t* kRedirectPrinter = L"QX Redirect Printer";
constexpr const wchar_t* kTestKey = L"Software\\QxTest\\Redirect";

// One driver to install. The two files are written to the driver directory and registered under
// name. helperName is narrow because it goes straight into the bytes of the data file.
struct CTestDriver {
    const wchar_t* name;
    const wchar_t* driverFile;
    const wchar_t* dataFile;
    const char* helperName;   // value of QXAUDF01, or null for none
};
// Each row has its own pair of files, because they share one directory and a shared data file
// would be overwritten by the next row's QXAUDF01 value. Setup and teardown both walk this table,
// so a new row is installed and removed without further code.
const CTestDriver kTestDrivers[] = {
    {kDefaultDriver, L"QXRDFDRV.DLL", L"QXRDFDRV.INI", nullptr},
    {kNo20Driver, L"QXRN2DRV.DLL", L"QXRN2DRV.INI", "QXHLPNO20.DLL"},
    {kMissingDriver, L"QXRMSDRV.DLL", L"QXRMSDRV.INI", "QXMISSNG.DLL"},
    {kDepDriver, L"QXRDPDRV.DLL", L"QXRDPDRV.INI", "QXDEPHLP.DLL"},
    {kUpDriver, L"QXRUPDRV.DLL", L"QXRUPDRV.INI", "..\\3\\Q_DAUDF1.DLL"},
    {kDownUpDriver, L"QXRDUDRV.DLL", L"QXRDUDRV.INI", "sub\\..\\Q_DAUDF1.DLL"},
    {kSlashDriver, L"QXRSLDRV.DLL", L"QXRSLDRV.INI", "./Q_DAUDF1.DLL"},
    {kSubDriver, L"QXRSBDRV.DLL", L"QXRSBDRV.INI", "sub\\Q_DAUDF1.DLL"},
};
// Libraries copied from the build into the spooler's driver files.
const wchar_t* const KIT_LIBRARIES[][2] = {
    {L"\\kit\\driver\\", L"Q_DAUDF1.DLL"},      {L"\\kit\\variants\\", L"QXHLPNO20.DLL"},
    {L"\\kit\\variants\\", L"QXHLPNOOPEN.DLL"}, {L"\\tests\\deplib\\", L"QXDEPHLP.DLL"},
    {L"\\tests\\deplib\\", L"QXTSTDEP.DLL"},
};

// The last folder name matters to the tests: kUpDriver's "..\3\Q_DAUDF1.DLL" leads out of this
// folder and back into it by that name.
std::wstring DriverFilesDir()
{
    return QxTestDriverDir() + L"\\3";
}

// Installs the drivers, libraries and printer once for the whole program, since the tests only
// read them. What a test changes itself, the switch, the log and the test key, is reset by the
// fixture below.
class CRedirectEnvironment : public testing::Environment {
public:
    void SetUp() override
    {
        // The child process started by OlderSystemsNeedNoHelperLibrary is a copy of this program,
        // so it registers this environment too. It must use what the parent installed and not
        // install it a second time.
        if (std::getenv("QX_OLD_SYSTEM_CHILD") != nullptr)
            return;
        const std::wstring filesDir = DriverFilesDir();
        // The result is not checked because the folder may already exist. If it could not be made,
        // the copies below fail and report it.
        CreateDirectoryW(filesDir.c_str(), nullptr);
        for (const auto& library : KIT_LIBRARIES)
            ASSERT_TRUE(CopyFileW((QxTestBuildDir() + library[0] + library[1]).c_str(),
                                  (filesDir + L"\\" + library[1]).c_str(), FALSE))
                << QxTestNarrow(library[1]);
        // A helper library in a sub-folder of the driver directory.
        CreateDirectoryW((filesDir + L"\\sub").c_str(), nullptr);
        // Copies from the file the loop above has just placed, so it has to come after that loop.
        ASSERT_TRUE(
            CopyFileW((filesDir + L"\\Q_DAUDF1.DLL").c_str(), (filesDir + L"\\sub\\Q_DAUDF1.DLL").c_str(), FALSE));
        for (const CTestDriver& driver : kTestDrivers) {
            // A driver with no helper name gets the section heading alone, which is the case where
            // the default library is expected. For kDepDriver the heading is followed by
            // "QXAUDF01=QXDEPHLP.DLL".
            std::string data = "[User Mode Printer Driver Information]\r\n";
            if (driver.helperName != nullptr)
                data += std::string("QXAUDF01=") + driver.helperName + "\r\n";
            // Both files are written before the driver is added, so that the registration names
            // files that exist. The driver file is only text; these tests need its name and never
            // run it.
            ASSERT_TRUE(QxTestWriteDriverFile(driver.driverFile, "not a real driver"));
            ASSERT_TRUE(QxTestWriteDriverFile(driver.dataFile, data));
            ASSERT_TRUE(QxTestAddDriver(driver.name, driver.driverFile, driver.dataFile, driver.dataFile));
        }
        // The printer needs its driver installed, so it is added after the loop.
        ASSERT_TRUE(QxTestAddPrinter(kRedirectPrinter, kDefaultDriver, L"FILE:"));
    }
    void TearDown() override
    {
        // The drivers belong to the parent, which still needs them after the child ends.
        if (std::getenv("QX_OLD_SYSTEM_CHILD") != nullptr)
            return;
        // The printer goes first, because the spooler refuses to delete a driver that a printer
        // still uses.
        QxTestDeletePrinter(kRedirectPrinter);
        for (const CTestDriver& driver : kTestDrivers)
            QxTestDeleteDriver(driver.name);
    }
};

// The initializer runs before main, which registers the environment before the tests start.
// GoogleTest owns the object from then on and deletes it, so nothing here may delete it.
const testing::Environment* const g_pRedirectEnvironment = testing::AddGlobalTestEnvironment(new CRedirectEnvironment);

// Gives an empty string when the call fails. A null handle gives the path of the running program,
// so a check against a library path then fails with a readable value.
std::wstring ModulePath(HMODULE hModule)
{
    wchar_t szPath[MAX_PATH] = {};
    GetModuleFileNameW(hModule, szPath, MAX_PATH);
    return szPath;
}

// Ignores letter case but does not resolve "." or "..", so both paths must already be in full,
// plain form.
bool SamePath(const std::wstring& a, const std::wstring& b)
{
    return lstrcmpiW(a.c_str(), b.c_str()) == 0;
}

// One line the helper library logged: what, the subkey text, the address it was handed, the result.
struct CLogLine {
    std::string what;
    std::string subKey;
    // Stays 0 for a close, which logs no subkey and no address.
    uintptr_t address = 0;
    // A row that breaks off before its result keeps -1 and so cannot pass for a successful call,
    // which logs 0.
    long result = -1;
};

// Redirection is a state of the whole process, held in globals such as g_fRegRedirect and
// g_hRegLibModule. The fixture switches it off on both sides of each test and gives the test an
// empty log and no test key.
class RegRedirect : public testing::Test {
protected:
    void SetUp() override
    {
        TermRegRedirect();
        // The process id keeps programs running at the same time from writing to one log. The temp
        // directory is expected to end in a separator, as none is added here.
        m_logPath = QxTestTempDir() + L"qxhelperlib" + std::to_wstring(GetCurrentProcessId()) + L".log";
        DeleteFileW(m_logPath.c_str());
        // The helper library is loaded into this process, so it sees the variable and writes its
        // log to that path.
        SetEnvironmentVariableW(L"QX_HELPERLIB_LOG", m_logPath.c_str());
        QxTestRegDeleteTree(HKEY_CURRENT_USER, kTestKey);
    }
    void TearDown() override
    {
        TermRegRedirect();
        SetEnvironmentVariableW(L"QX_HELPERLIB_LOG", nullptr);
        DeleteFileW(m_logPath.c_str());
        QxTestRegDeleteTree(HKEY_CURRENT_USER, kTestKey);
    }

    // Splits each row at white space: a create or open has four fields, what, subkey, address and
    // result, while a close has two, as in "close 0". A subkey with a space would shift the fields
    // after it, so the test key has none. A log that was never written gives an empty list.
    std::vector<CLogLine> ReadLog() const
    {
        std::vector<CLogLine> lines;
        std::string text;
        QxTestReadFile(m_logPath, text);
        std::istringstream stream(text);
        std::string row;
        while (std::getline(stream, row)) {
            std::istringstream fields(row);
            CLogLine line;
            fields >> line.what;
            if (line.what != "close") {
                std::string address;
                fields >> line.subKey >> address;
                // Base 16 accepts the address with or without a leading 0x.
                line.address = static_cast<uintptr_t>(std::strtoull(address.c_str(), nullptr, 16));
            }
            fields >> line.result;
            lines.push_back(line);
        }
        return lines;
    }

    std::wstring m_logPath;
};

}   // namespace

// Each case in a process state of its own making: the library and its module are gone before the next.
TEST_F(RegRedirect, LibraryImportsComeFromItsFolderAndItsNameStaysInTheDriverDirectory)
{
    const std::wstring dir = DriverFilesDir();
    // Names are judged by their text and not by where they end up. "..\3\Q_DAUDF1.DLL" and
    // "sub\..\Q_DAUDF1.DLL" both lead to a file that exists, yet give -1, while "./Q_DAUDF1.DLL"
    // and "sub\Q_DAUDF1.DLL" hold no step upwards and load.
    struct Row {
        const char* name;
        const wchar_t* driver;
        int expected;
        const wchar_t* library;   // the file loaded, below the driver directory
    } rows[] = {
        {"library importing a library of its own folder", kDepDriver, 1, L"QXDEPHLP.DLL"},
        {"library name leading up and back", kUpDriver, -1, nullptr},
        {"library name leading down and up", kDownUpDriver, -1, nullptr},
        {"library name in the folder itself, with a slash", kSlashDriver, 1, L"Q_DAUDF1.DLL"},
        {"library name in a sub-folder", kSubDriver, 1, L"sub\\Q_DAUDF1.DLL"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(InitRegRedirect(REGREDIRECT_DRIVER, row.driver), row.expected);
        if (row.expected == 1) {
            // For "./Q_DAUDF1.DLL" the module path is expected without the "./", as the loader
            // reports the full path.
            EXPECT_TRUE(SamePath(ModulePath(g_hRegLibModule), dir + L"\\" + row.library));
        } else {
            EXPECT_EQ(g_hRegLibModule, nullptr) << "nothing is loaded";
        }
        TermRegRedirect();
        // A bare name finds the module whatever folder it was loaded from, so this covers the copy
        // in the sub-folder as well.
        EXPECT_EQ(GetModuleHandleW(L"Q_DAUDF1.DLL"), nullptr);
        // This one is loaded only as an import of QXDEPHLP.DLL and has to go when that library is
        // released.
        EXPECT_EQ(GetModuleHandleW(L"QXTSTDEP.DLL"), nullptr);
    }
}

TEST_F(RegRedirect, FindsAndLoadsTheHelperLibraryByItsFullPath)
{
    const std::wstring dir = DriverFilesDir();
    struct Row {
        const char* name;
        int type;
        // A string of its own rather than a pointer, because several rows build their path from
        // dir and the temporary would be gone before the loop runs.
        std::wstring argument;
        int expected;
        const wchar_t* library;   // file loaded from the driver directory
    } rows[] = {
        {"driver without a library name", REGREDIRECT_DRIVER, kDefaultDriver, 1, L"Q_DAUDF1.DLL"},
        {"driver name in other letter case", REGREDIRECT_DRIVER, L"qx redirect DEFAULT driver", 1, L"Q_DAUDF1.DLL"},
        {"driver naming its library", REGREDIRECT_DRIVER, kNo20Driver, 1, L"QXHLPNO20.DLL"},
        {"printer", REGREDIRECT_PRINTER, kRedirectPrinter, 1, L"Q_DAUDF1.DLL"},
        {"data file", REGREDIRECT_DATAFILE, dir + L"\\QXRN2DRV.INI", 1, L"QXHLPNO20.DLL"},
        {"library path", REGREDIRECT_LIBPATH, dir + L"\\QXHLPNOOPEN.DLL", 1, L"QXHLPNOOPEN.DLL"},
        {"driver naming a missing library", REGREDIRECT_DRIVER, kMissingDriver, -1, nullptr},
        {"driver not installed", REGREDIRECT_DRIVER, L"QX Driver Not Installed", -1, nullptr},
        {"printer not installed", REGREDIRECT_PRINTER, L"QX Printer Not Installed", -1, nullptr},
        {"data file without a directory", REGREDIRECT_DATAFILE, L"QXRN2DRV.INI", -1, nullptr},
        {"library path to nothing", REGREDIRECT_LIBPATH, dir + L"\\QXNOTHERE.DLL", -1, nullptr},
        {"empty driver name", REGREDIRECT_DRIVER, L"", -1, nullptr},
        {"unknown type", 5, kDefaultDriver, -1, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(InitRegRedirect(row.type, row.argument.c_str()), row.expected);
        // The switch holds only 0 or 1 here: a failed call returns -1 but leaves the switch at 0.
        EXPECT_EQ(g_fRegRedirect, row.expected == 1 ? 1 : 0);
        if (row.library != nullptr) {
            EXPECT_TRUE(SamePath(ModulePath(g_hRegLibModule), dir + L"\\" + row.library))
                << QxTestNarrow(ModulePath(g_hRegLibModule));
            // Fatal, because the next line uses the pointer. The fixture's TearDown still switches
            // redirection off.
            ASSERT_NE(g_pDriverRegLib, nullptr);
            EXPECT_TRUE(SamePath(g_pDriverRegLib->m_loaderW.GetLibraryPath(), dir + L"\\" + row.library));
        } else {
            EXPECT_EQ(g_hRegLibModule, nullptr);
        }
        // Also called after the rows that failed to load, so it must do no harm when nothing was
        // switched on.
        TermRegRedirect();
        EXPECT_EQ(g_fRegRedirect, 0);
        EXPECT_EQ(g_hRegLibModule, nullptr);
        if (row.library != nullptr) {
            EXPECT_EQ(GetModuleHandleW(row.library), nullptr) << "the library is released";
        }
    }
}

// While redirection is on, another call returns 1 without looking at its argument: even a driver
// that is not installed gives 1 instead of -1. To change libraries, TermRegRedirect has to come
// first.
TEST_F(RegRedirect, SecondSwitchReturnsAtOnce)
{
    ASSERT_EQ(InitRegRedirect(REGREDIRECT_DRIVER, kDefaultDriver), 1);
    const HMODULE hModule = g_hRegLibModule;
    EXPECT_EQ(InitRegRedirect(REGREDIRECT_DRIVER, L"QX Driver Not Installed"), 1);
    EXPECT_EQ(InitRegRedirect(REGREDIRECT_DRIVER, kNo20Driver), 1);
    EXPECT_EQ(g_hRegLibModule, hModule);
    EXPECT_EQ(GetModuleHandleW(L"QXHLPNO20.DLL"), nullptr);
}

// One absent ordinal empties the whole table that needs it, leaves the other table intact and does
// not make InitRegRedirect fail. With QXHLPNO20.DLL each wide entry is set and each 8-bit entry is
// null.
TEST_F(RegRedirect, TablesBindWholeOrNotAtAll)
{
    struct Row {
        const wchar_t* library;
        bool wideBound;
        bool narrowBound;
    } rows[] = {
        {L"Q_DAUDF1.DLL", true, true},
        {L"QXHLPNO20.DLL", true, false},     // ordinal 20 is in the 8-bit table only
        {L"QXHLPNOOPEN.DLL", false, true},   // ordinal 4 is in the wide table only
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(QxTestNarrow(row.library));
        ASSERT_EQ(InitRegRedirect(REGREDIRECT_LIBPATH, (DriverFilesDir() + L"\\" + row.library).c_str()), 1);
        // Taken anew for each library and used only until TermRegRedirect at the end of the pass.
        const CRegLibFuncsW& wide = g_pDriverRegLib->m_loaderW.GetFuncs();
        const CRegLibFuncsA& narrow = g_pDriverRegLib->m_loaderA.GetFuncs();
        // Entries are numbered from 1, so the last index is kEntryCount itself.
        for (int n = 1; n <= CRegLibFuncsW::kEntryCount; ++n)
            EXPECT_EQ(wide.GetEntry(n) != nullptr, row.wideBound) << "wide entry " << n;
        for (int n = 1; n <= CRegLibFuncsA::kEntryCount; ++n)
            EXPECT_EQ(narrow.GetEntry(n) != nullptr, row.narrowBound) << "8-bit entry " << n;
        if (row.wideBound) {
            // Entry order follows the ordinal table: entry 1 is ordinal 2, entry 2 is ordinal 4.
            EXPECT_EQ(wide.GetEntry(1), GetProcAddress(g_hRegLibModule, MAKEINTRESOURCEA(2)));
            EXPECT_EQ(wide.GetEntry(2), GetProcAddress(g_hRegLibModule, MAKEINTRESOURCEA(4)));
        }
        if (row.narrowBound) {
            // An entry's position is not its ordinal: entry 10 of the 8-bit table is ordinal 7.
            EXPECT_EQ(narrow.GetEntry(10), GetProcAddress(g_hRegLibModule, MAKEINTRESOURCEA(7)));
        }
        // Without this the next InitRegRedirect would return at once and the old library would be
        // checked again.
        TermRegRedirect();
    }
}

TEST_F(RegRedirect, RedirectingKeyGoesThroughTheLibrary)
{
    ASSERT_EQ(InitRegRedirect(REGREDIRECT_DRIVER, kDefaultDriver), 1);
    const wchar_t* pszSubKey = kTestKey;
    {
        // TRUE asks for the key to be created, FALSE further down only opens it. The inner blocks
        // matter: the destructors run at their ends and produce the close rows in the log.
        CRedirectRegKey created(HKEY_CURRENT_USER, pszSubKey, TRUE, 0);
        EXPECT_TRUE(created.IsOpen());
        CRedirectRegKey again;
        EXPECT_EQ(again.Create(HKEY_CURRENT_USER, pszSubKey, nullptr, 0), 0) << "the key exists";
        EXPECT_TRUE(again.IsOpen());
        // Four bytes are the letter and its terminating null, at two bytes each. The system
        // function takes the handle the library returned and adds no row to the log.
        EXPECT_EQ(RegSetValueExW(again.GetKey(), L"Value", 0, REG_SZ, reinterpret_cast<const BYTE*>(L"v"), 4),
                  ERROR_SUCCESS);
    }
    {
        CRedirectRegKey opened(HKEY_CURRENT_USER, pszSubKey, FALSE, 0);
        ASSERT_TRUE(opened.IsOpen());
        EXPECT_EQ(opened.QueryString(L"Value", L"", 0), L"v") << "reads use the system on the routed handle";
        CRedirectRegKey same(opened.GetKey(), L"", FALSE, 0);   // an empty subkey reopens the parent
        EXPECT_TRUE(same.IsOpen());
    }
    // Read after both blocks so that the last closes are in it. Each block logs its two keys and
    // then their two closes; setting and reading the value log nothing.
    const std::vector<CLogLine> log = ReadLog();
    ASSERT_EQ(log.size(), 8u);
    const char* expected[] = {"create", "create", "close", "close", "open", "open", "close", "close"};
    for (size_t i = 0; i < log.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(log[i].what, expected[i]);
        EXPECT_EQ(log[i].result, 0);
    }
    // The library gets its own copy of the subkey for every call, never the caller's text.
    for (size_t i : {0, 1, 4}) {
        // Rows 0, 1 and 4 are the calls that were given kTestKey. Row 5 is the reopened parent.
        EXPECT_EQ(log[i].subKey, QxTestNarrow(kTestKey));
        EXPECT_NE(log[i].address, reinterpret_cast<uintptr_t>(pszSubKey));
    }
    // An empty subkey reaches the library as a null pointer, not as an empty string.
    EXPECT_EQ(log[5].subKey, "(null)");
    EXPECT_EQ(log[5].address, 0u);
}

TEST_F(RegRedirect, PlainKeyAndSwitchedOffRedirectionUseTheSystem)
{
    ASSERT_EQ(InitRegRedirect(REGREDIRECT_DRIVER, kDefaultDriver), 1);
    {
        // Uses the system even while redirection is on. It also creates the key that the second
        // half opens with FALSE.
        CRegKeyHandle plain(HKEY_CURRENT_USER, kTestKey, TRUE, 0);
        EXPECT_TRUE(plain.IsOpen());
    }
    EXPECT_TRUE(ReadLog().empty());
    TermRegRedirect();
    {
        CRedirectRegKey key(HKEY_CURRENT_USER, kTestKey, FALSE, 0);
        EXPECT_TRUE(key.IsOpen());
        EXPECT_EQ(key.Create(HKEY_CURRENT_USER, kTestKey, nullptr, 0), 0);
        EXPECT_TRUE(key.IsOpen());
    }
    EXPECT_TRUE(ReadLog().empty());
    HKEY hKey = nullptr;
    // Unlike the key class, the bare functions do not turn to the system when redirection is off;
    // they return an error.
    EXPECT_EQ(RedirectRegOpenKeyExW(HKEY_CURRENT_USER, kTestKey, 0, KEY_READ, &hKey), ERROR_INVALID_ACCESS);
    EXPECT_EQ(RedirectRegCloseKey(HKEY_CURRENT_USER), ERROR_INVALID_ACCESS);
}

// A key is closed the way it was opened, whatever the switch says when it closes: the library's close
// for a key it opened, the system's for one the system opened. Redirection is on at every close.
TEST_F(RegRedirect, KeyClosesTheWayItWasOpened)
{
    // The temporary creates the key and closes it again within this statement, before redirection
    // comes on, so the cases below can open it with FALSE.
    ASSERT_TRUE(CRegKeyHandle(HKEY_CURRENT_USER, kTestKey, TRUE, 0).IsOpen());
    struct CCase {
        const char* what;
        bool fOnAtOpen;                      // redirection on when the key opens
        std::vector<std::string> expected;   // what the library logs
    };
    const CCase cases[] = {
        {"opened by the system before redirection came on", false, {}},
        {"opened through the library", true, {"open", "close"}},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The first case leaves redirection on, so it is switched off before the log is removed
        // and the next case begins.
        TermRegRedirect();
        DeleteFileW(m_logPath.c_str());
        if (c.fOnAtOpen) {
            ASSERT_EQ(InitRegRedirect(REGREDIRECT_DRIVER, kDefaultDriver), 1);
        }
        {
            CRedirectRegKey key(HKEY_CURRENT_USER, kTestKey, FALSE, 0);
            ASSERT_TRUE(key.IsOpen());
            // Switches redirection on while the key is already open. The key closes at the end of
            // this block, and in this case the library must log nothing.
            if (!c.fOnAtOpen) {
                ASSERT_EQ(InitRegRedirect(REGREDIRECT_DRIVER, kDefaultDriver), 1);
            }
        }
        std::vector<std::string> logged;
        for (const CLogLine& line : ReadLog())
            logged.push_back(line.what);
        EXPECT_EQ(logged, c.expected);
    }
}

TEST_F(RegRedirect, MissingFunctionsGiveError12)
{
    // In this library the wide table is whole and the 8-bit table is empty. Creating a key works,
    // while closing one gives ERROR_INVALID_ACCESS, which is error 12.
    ASSERT_EQ(InitRegRedirect(REGREDIRECT_LIBPATH, (DriverFilesDir() + L"\\QXHLPNO20.DLL").c_str()), 1);
    {
        CRedirectRegKey key(HKEY_CURRENT_USER, kTestKey, TRUE, 0);
        EXPECT_TRUE(key.IsOpen()) << "create and open work without ordinal 20";
        EXPECT_EQ(RedirectRegCloseKey(key.GetKey()), ERROR_INVALID_ACCESS);
    }
    // By now the explicit close and the destructor have both run, and neither may have added a
    // row.
    std::vector<CLogLine> log = ReadLog();
    ASSERT_EQ(log.size(), 1u) << "the close never reached the library";
    EXPECT_EQ(log[0].what, "create");
    TermRegRedirect();

    DeleteFileW(m_logPath.c_str());
    // The reverse case: the wide table is empty, so neither open nor create can reach the library.
    ASSERT_EQ(InitRegRedirect(REGREDIRECT_LIBPATH, (DriverFilesDir() + L"\\QXHLPNOOPEN.DLL").c_str()), 1);
    {
        CRedirectRegKey key(HKEY_CURRENT_USER, kTestKey, FALSE, 0);
        EXPECT_FALSE(key.IsOpen());
        EXPECT_EQ(key.GetKey(), nullptr);
        // Create returns 0 here although no key is open, so only IsOpen tells whether there is a
        // key to use.
        EXPECT_EQ(key.Create(HKEY_CURRENT_USER, kTestKey, nullptr, 0), 0);
        EXPECT_FALSE(key.IsOpen());
        HKEY hKey = nullptr;
        EXPECT_EQ(RedirectRegOpenKeyExW(HKEY_CURRENT_USER, kTestKey, 0, KEY_READ, &hKey), ERROR_INVALID_ACCESS);
        // Opens the key that the first half created through the other library; nothing has deleted
        // it in between.
        CRegKeyHandle plain(HKEY_CURRENT_USER, kTestKey, FALSE, 0);
        EXPECT_TRUE(plain.IsOpen()) << "the plain wrapper is unaffected";
    }
    // The 8-bit table is bound in this library, so an empty log also shows that a key which never
    // opened is not closed through it.
    EXPECT_TRUE(ReadLog().empty());
}

// Body of a child process that Wine tells it runs on an older system; see the test below.
TEST(RegRedirectOldSystemChild, NoRedirectionBeforeNt5)
{
    if (std::getenv("QX_OLD_SYSTEM_CHILD") == nullptr)
        GTEST_SKIP() << "runs only as a child of RegRedirect.OlderSystemsNeedNoHelperLibrary";
    OSVERSIONINFOW info = {};
    // GetVersionExW reads the size to learn which structure it was given and fails if it is not
    // set.
    info.dwOSVersionInfoSize = sizeof info;
    ASSERT_TRUE(GetVersionExW(&info));
    // Fatal, because the checks below mean nothing on a newer system.
    ASSERT_LT(info.dwMajorVersion, 5u) << "the child must see an older system";
    // 0 is a third result, beside 1 for loaded and -1 for failed: no redirection is needed here.
    // The driver is installed by the parent, so its absence is not the cause.
    EXPECT_EQ(InitRegRedirect(REGREDIRECT_DRIVER, kDefaultDriver), 0);
    EXPECT_EQ(g_fRegRedirect, 0);
    EXPECT_EQ(g_hRegLibModule, nullptr);
    CRedirectRegKey key(HKEY_CURRENT_USER, L"Software", FALSE, 0);
    EXPECT_TRUE(key.IsOpen()) << "the wrappers use the system registry";
}

TEST_F(RegRedirect, OlderSystemsNeedNoHelperLibrary)
{
    // Wine reports the version set for an executable's name; a copy of this program under its own name
    // runs the child case as Windows NT 4.0.
    wchar_t szExe[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, szExe, MAX_PATH);
    const std::wstring copyName = L"qxredirect_nt40.exe";
    const std::wstring copy = QxTestTempDir() + copyName;
    ASSERT_TRUE(CopyFileW(szExe, copy.c_str(), FALSE));
    // Built from copyName, because Wine looks the setting up by the file name of the program. It
    // has to be in place before the child starts.
    const std::wstring appKey = L"Software\\Wine\\AppDefaults\\" + copyName;
    ASSERT_TRUE(QxTestRegSetString(HKEY_CURRENT_USER, appKey.c_str(), L"Version", L"nt40"));

    // Marks the child, which inherits the environment. It is cleared as soon as the run is over.
    SetEnvironmentVariableW(L"QX_OLD_SYSTEM_CHILD", L"1");
    CQxTestRunOptions options;
    // Points into copy, which must outlive the run.
    options.pszApplication = copy.c_str();
    // The path is quoted in case it holds spaces. The filter leaves only the child case to run.
    const CQxTestRun child = QxTestRunProcess(L"\"" + copy + L"\" --gtest_filter=RegRedirectOldSystemChild.*", options);
    SetEnvironmentVariableW(L"QX_OLD_SYSTEM_CHILD", nullptr);
    // The registry key and the copy are removed before the checks, so a failing child leaves
    // neither behind.
    QxTestRegDeleteTree(HKEY_CURRENT_USER, appKey.c_str());
    DeleteFileW(copy.c_str());
    ASSERT_TRUE(child.fStarted);
    EXPECT_TRUE(child.fEnded);
    EXPECT_EQ(child.ExitCode(), 0);
}
