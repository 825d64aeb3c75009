// Driver values from the setup data of an installed test driver, the profile they name, and the
// default settings that the printer library writes for a new entry.
#include "SettingsTestSupport.h"

#include "QxSpoolerAnswers.h"
#include "QxTestSupport.h"
#include "common/DebugLog.h"
#include "common/QxHandles_win.h"
#include "common/QxString.h"
#include "frame/PrinterMap_win.h"
#include "settings/DriverSettings.h"
#include "common/RegLayout.h"
#include "settings/TargetReg_win.h"
#include "setupdata/CSetupData.h"
#include "setupdata/CSetupDataBatch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace {

// An installation folder with the model profile and the programs and libraries it names, and setup
// data for QX_TEST_SETUP_DRIVER that points at it.
class DriverSettings : public testing::Test {
protected:
    // A test starts from cleared data and a folder of its own, so entries and files left by
    // another test cannot decide its result. The folder and m_profile have to be set before the
    // two Write helpers run, because the profile's place and the values put into the setup data
    // are built from them.
    void SetUp() override
    {
        QxtClearKvzData();
        m_dir = QxTestMakeTempFolder(L"qxinst");
        ASSERT_FALSE(m_dir.empty());
        m_profile = m_dir + L"\\KVZSET1.INI";
        ASSERT_TRUE(QxTestWriteFile(m_dir + L"\\Q_S20RN1.EXE", "monitor"));
        ASSERT_TRUE(QxTestWriteFile(m_dir + L"\\QXRESENU.DLL", "resources"));
        ASSERT_TRUE(
            CopyFileW((QxTestBuildDir() + L"\\kit\\app\\QXPRN.DLL").c_str(), (m_dir + L"\\QXPRN.DLL").c_str(), FALSE));
        // Variants for the failure rows of DefaultSettingsResults: one library reports an error,
        // the other lacks the export that is called.
        for (const wchar_t* pszVariant : {L"QXPRNFAIL.DLL", L"QXPRNNOEXP.DLL"})
            ASSERT_TRUE(CopyFileW((QxTestBuildDir() + L"\\kit\\variants\\" + pszVariant).c_str(),
                                  (m_dir + L"\\" + pszVariant).c_str(), FALSE));
        // The two libraries have to lie side by side: loading QXDEPPRN.DLL succeeds only if the
        // library it imports is found as well.
        for (const wchar_t* pszDep : {L"QXDEPPRN.DLL", L"QXTSTDEP.DLL"})
            ASSERT_TRUE(CopyFileW((QxTestBuildDir() + L"\\tests\\deplib\\" + pszDep).c_str(),
                                  (m_dir + L"\\" + pszDep).c_str(), FALSE));
        WriteProfile(L"PrnDll=QXPRN.DLL");
        WriteSetupData({QxtDriverValue(QX_VAL_INSTALLPATH, m_dir + L"\\"), QxtDriverValue(QX_VAL_PROFILE, m_profile)});
    }
    void TearDown() override { QxtClearKvzData(); }

    // The model section holds the given line and BmpDll; one English language section.
    void WriteProfile(const std::wstring& modelLine)
    {
        // ENU stands for 09,01, English (US), and its section names the QXRESENU.DLL that SetUp
        // creates, so an English user gets a resource library that is present. Tests call this
        // again to replace the profile, and count on keys of the earlier text being gone. A failed
        // assertion here ends this helper but not the test that called it.
        ASSERT_TRUE(QxtWriteTextFile(m_profile, {L"[KVZSET1]", modelLine, L"BmpDll=QXBMP.DLL", L"[Language]",
                                                 L"ENU=09,01", L"[ENU]", L"ResDll=QXRESENU.DLL"}));
    }
    // Setup data with the model ID and the given driver-key and profile-key lines.
    void WriteSetupData(const std::vector<std::wstring>& values)
    {
        // The model ID is put in for every caller, so a test lists only the values it varies. The
        // tests count on a new call replacing the earlier data: a value left out of the list is
        // then undefined, which is how the missing-value cases are made.
        std::vector<std::wstring> lines = QxtRegPaths();
        lines.push_back(QxtDriverValue(QX_VAL_MODELID, QX_TEST_MODEL));
        lines.insert(lines.end(), values.begin(), values.end());
        ASSERT_TRUE(QxtWriteSetupData(lines));
    }

    std::wstring m_dir;
    std::wstring m_profile;
};

}   // namespace

// GetModelID answers 1 even when it finds no ID, so a caller has to look at the text and not at
// the result. GetDriverRegValue differs: it answers 0 for a missing value, a missing name or a
// buffer that is too small.
TEST_F(DriverSettings, ModelAndDriverValuesComeFromTheSetupData)
{
    std::wstring model = L"?";
    EXPECT_EQ(GetModelID(QX_TEST_SETUP_PRINTER, QX_TEST_SETUP_DRIVER, model), 1);
    EXPECT_EQ(model, QX_TEST_MODEL);
    // The string still holds the ID from the call before, so the empty text below proves that the
    // function clears it.
    EXPECT_EQ(GetModelID(L"", QX_TEST_SETUP_DRIVER, model), 1);
    EXPECT_EQ(model, L"") << "without a printer name there is no model ID";
    EXPECT_EQ(GetModelID(QX_TEST_PRINTER_A, QX_TEST_PLAIN_DRIVER, model), 1);
    EXPECT_EQ(model, L"");

    struct Row {
        const char* name;
        const wchar_t* driver;
        const wchar_t* model;
        const wchar_t* printer;
        const wchar_t* value;
        // Size in characters, terminator included. The model ID has seven characters, so 7 fails
        // for want of the terminator and 8 just fits.
        int cch;
        int expected;
        std::wstring text;
    } rows[] = {
        {"by printer", QX_TEST_SETUP_DRIVER, QX_TEST_MODEL, QX_TEST_SETUP_PRINTER, QX_VAL_PROFILE, QX_MAX_PATH, 1,
         m_profile},
        {"by driver", QX_TEST_SETUP_DRIVER, QX_TEST_MODEL, L"", QX_VAL_PROFILE, QX_MAX_PATH, 1, m_profile},
        {"by driver, no printer", QX_TEST_SETUP_DRIVER, QX_TEST_MODEL, nullptr, QX_VAL_MODELID, QX_MAX_PATH, 1,
         QX_TEST_MODEL},
        {"value not defined", QX_TEST_SETUP_DRIVER, QX_TEST_MODEL, QX_TEST_SETUP_PRINTER, QX_VAL_Q_SRUN, QX_MAX_PATH, 0,
         L""},
        {"no driver name", L"", QX_TEST_MODEL, QX_TEST_SETUP_PRINTER, QX_VAL_PROFILE, QX_MAX_PATH, 0, L""},
        {"no model ID", QX_TEST_SETUP_DRIVER, L"", QX_TEST_SETUP_PRINTER, QX_VAL_PROFILE, QX_MAX_PATH, 0, L""},
        {"buffer too small", QX_TEST_SETUP_DRIVER, QX_TEST_MODEL, QX_TEST_SETUP_PRINTER, QX_VAL_MODELID, 7, 0, L""},
        {"buffer just enough", QX_TEST_SETUP_DRIVER, QX_TEST_MODEL, QX_TEST_SETUP_PRINTER, QX_VAL_MODELID, 8, 1,
         QX_TEST_MODEL},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The question mark makes an untouched buffer visible: rows that expect 0 also expect an
        // empty text, so the function has to clear its output on failure.
        wchar_t szOut[QX_MAX_PATH] = {L'?'};
        EXPECT_EQ(GetDriverRegValue(szOut, row.cch, row.value, row.driver, row.model, row.printer), row.expected);
        EXPECT_EQ(std::wstring(szOut), row.text);
    }
}

// A stored path with and without the final backslash must give the same text, so callers may
// append a file name directly. The directory has to exist: a path to a missing one gives 0 and an
// empty text, as does an empty model ID.
TEST_F(DriverSettings, InstallPathEndsWithExactlyOneBackslash)
{
    struct Row {
        const char* name;
        std::wstring installPath;
        const wchar_t* model;
        int expected;
        std::wstring text;
    } rows[] = {
        {"with backslash", m_dir + L"\\", QX_TEST_MODEL, 1, m_dir + L"\\"},
        {"without backslash", m_dir, QX_TEST_MODEL, 1, m_dir + L"\\"},
        {"missing directory", m_dir + L"\\nothing\\", QX_TEST_MODEL, 0, L""},
        {"no model ID", m_dir, L"", 0, L""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        WriteSetupData({QxtDriverValue(QX_VAL_INSTALLPATH, row.installPath)});
        // An empty printer name makes the lookup go by the driver, and both ways have to give the
        // same answer.
        for (const wchar_t* pszPrinter : {QX_TEST_SETUP_PRINTER, L""}) {
            wchar_t szOut[QX_MAX_PATH] = {L'?'};
            EXPECT_EQ(GetInstallPath(szOut, QX_MAX_PATH, QX_TEST_SETUP_DRIVER, row.model, pszPrinter), row.expected);
            EXPECT_EQ(std::wstring(szOut), row.text);
        }
    }
}

// The program named in the setup data wins if its file exists. Otherwise the default program in
// the installation directory is tried, and it too has to exist. With neither the result is 0.
TEST_F(DriverSettings, MonitorProgramFallsBackToTheInstallationDirectory)
{
    ASSERT_TRUE(QxTestWriteFile(m_dir + L"\\OWNMON.EXE", "monitor"));
    struct Row {
        const char* name;
        std::vector<std::wstring> values;
        // False deletes the default program before the lookup. The file is not put back, so the
        // rows that expect it have to stand before the one that deletes it.
        bool defaultPresent;
        int expected;
        std::wstring text;
    } rows[] = {
        {"named program exists",
         {QxtDriverValue(QX_VAL_Q_SRUN, m_dir + L"\\OWNMON.EXE"), QxtDriverValue(QX_VAL_INSTALLPATH, m_dir)},
         true,
         1,
         m_dir + L"\\OWNMON.EXE"},
        // The installation directory keeps its backslash and one more is added: Windows reads the
        // doubled separator as one.
        {"named program missing",
         {QxtDriverValue(QX_VAL_Q_SRUN, m_dir + L"\\GONE.EXE"), QxtDriverValue(QX_VAL_INSTALLPATH, m_dir)},
         true,
         1,
         m_dir + L"\\\\Q_S20RN1.EXE"},
        {"no program named", {QxtDriverValue(QX_VAL_INSTALLPATH, m_dir)}, true, 1, m_dir + L"\\\\Q_S20RN1.EXE"},
        {"default missing too", {QxtDriverValue(QX_VAL_INSTALLPATH, m_dir)}, false, 0, L""},
        {"no installation directory", {QxtDriverValue(QX_VAL_Q_SRUN, m_dir + L"\\GONE.EXE")}, true, 0, L""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        WriteSetupData(row.values);
        if (!row.defaultPresent)
            DeleteFileW((m_dir + L"\\Q_S20RN1.EXE").c_str());
        wchar_t szOut[QX_MAX_PATH] = {};
        EXPECT_EQ(GetKVZExePath(szOut, QX_MAX_PATH, QX_TEST_SETUP_DRIVER, QX_TEST_MODEL, QX_TEST_SETUP_PRINTER),
                  row.expected);
        // The text is compared for a found program only; what the buffer holds after a failure is
        // left open here.
        if (row.expected == 1) {
            EXPECT_EQ(std::wstring(szOut), row.text);
        }
    }
}

// The two sources are treated differently. A profile named in the driver key counts only if the
// file exists; if it does not, the profile key for the model is asked, and its answer is taken as
// it stands. So GONE.INI is passed over, while ELSEWHERE.INI, which does not exist either, is
// returned. Without a driver name the lookup fails even though the driver key holds a good value.
TEST_F(DriverSettings, ProfileFromTheDriverKeyOrTheProfileKey)
{
    const std::wstring elsewhere = m_dir + L"\\ELSEWHERE.INI";   // not checked for existence
    struct Row {
        const char* name;
        std::vector<std::wstring> values;
        const wchar_t* driver;
        int expected;
        std::wstring text;
    } rows[] = {
        {"driver key", {QxtDriverValue(QX_VAL_PROFILE, m_profile)}, QX_TEST_SETUP_DRIVER, 1, m_profile},
        {"driver key names a missing file",
         {QxtDriverValue(QX_VAL_PROFILE, m_dir + L"\\GONE.INI"), QxtProfileValue(QX_TEST_MODEL, elsewhere)},
         QX_TEST_SETUP_DRIVER,
         1,
         elsewhere},
        {"profile key only", {QxtProfileValue(QX_TEST_MODEL, elsewhere)}, QX_TEST_SETUP_DRIVER, 1, elsewhere},
        {"neither", {}, QX_TEST_SETUP_DRIVER, 0, L""},
        {"no driver name", {QxtDriverValue(QX_VAL_PROFILE, m_profile)}, L"", 0, L""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        WriteSetupData(row.values);
        wchar_t szOut[QX_MAX_PATH] = {L'?'};
        EXPECT_EQ(GetProfilePath(szOut, QX_MAX_PATH, row.driver, QX_TEST_MODEL, QX_TEST_SETUP_PRINTER), row.expected);
        EXPECT_EQ(std::wstring(szOut), row.text);
    }
}

// The library name comes from the profile and the folder from the setup data, so a lookup fails
// when either is missing. QXBMP.DLL is named in the profile but SetUp does not create it, and its
// path is still given: the bitmap library is not checked for existence. The resource library is,
// as the last step shows.
TEST_F(DriverSettings, LibrariesArePlacedInTheInstallationDirectory)
{
    using PathFn = int (*)(wchar_t*, int, const wchar_t*, const wchar_t*, const wchar_t*);
    // The three functions share one signature, so one table can run them with the same arguments;
    // only the expected file name differs.
    struct Fn {
        const char* name;
        PathFn fn;
        const wchar_t* file;
    } fns[] = {
        {"printer library", GetPrnDllPath, L"QXPRN.DLL"},
        {"bitmap library", GetBmpDllPath, L"QXBMP.DLL"},
        {"resource library", GetResDllPath, L"QXRESENU.DLL"},
    };
    for (const Fn& fn : fns) {
        SCOPED_TRACE(fn.name);
        wchar_t szOut[QX_MAX_PATH] = {};
        EXPECT_EQ(fn.fn(szOut, QX_MAX_PATH, QX_TEST_SETUP_DRIVER, QX_TEST_MODEL, QX_TEST_SETUP_PRINTER), 1);
        EXPECT_EQ(std::wstring(szOut), m_dir + L"\\" + fn.file);
        // Ten characters cannot hold the folder and the file name, and a path that does not fit
        // has to be a failure and not a shortened path.
        EXPECT_EQ(fn.fn(szOut, 10, QX_TEST_SETUP_DRIVER, QX_TEST_MODEL, QX_TEST_SETUP_PRINTER), 0) << "does not fit";
    }

    // The new profile has another key in place of PrnDll, while the installation directory is
    // still known, so the missing name alone causes the 0.
    WriteProfile(L"UTILITY=QXUTY.DLL");
    wchar_t szOut[QX_MAX_PATH] = {};
    EXPECT_EQ(GetPrnDllPath(szOut, QX_MAX_PATH, QX_TEST_SETUP_DRIVER, QX_TEST_MODEL, QX_TEST_SETUP_PRINTER), 0)
        << "no PrnDll";

    WriteProfile(L"PrnDll=QXPRN.DLL");
    // The profile is still found through its own value, so here it is the missing folder that
    // causes the 0.
    WriteSetupData({QxtDriverValue(QX_VAL_PROFILE, m_profile)});
    EXPECT_EQ(GetPrnDllPath(szOut, QX_MAX_PATH, QX_TEST_SETUP_DRIVER, QX_TEST_MODEL, QX_TEST_SETUP_PRINTER), 0)
        << "no installation directory, no library path";

    // The installation path is put back first. Otherwise the lookup below would fail for the
    // reason just tested and would say nothing about the deleted file.
    WriteSetupData({QxtDriverValue(QX_VAL_INSTALLPATH, m_dir), QxtDriverValue(QX_VAL_PROFILE, m_profile)});
    DeleteFileW((m_dir + L"\\QXRESENU.DLL").c_str());
    EXPECT_EQ(GetResDllPath(szOut, QX_MAX_PATH, QX_TEST_SETUP_DRIVER, QX_TEST_MODEL, QX_TEST_SETUP_PRINTER), 0)
        << "no resource library present";
}

// IsKVZInvalid answers 1 for a printer whose KVZSetting is 1 and for a name that the spooler does
// not know. A value of 0, a missing value and an empty or null name all give 0, so a 0 does not
// prove that there is such a printer.
TEST_F(DriverSettings, SpoolerChecksOfAPrinter)
{
    EXPECT_EQ(IsKVZInvalid(QX_TEST_PRINTER_A), 0) << "no KVZSetting";
    ASSERT_TRUE(QxTestSetPrinterDword(QX_TEST_PRINTER_A, L"KVZSetting", 1));
    EXPECT_EQ(IsKVZInvalid(QX_TEST_PRINTER_A), 1);
    ASSERT_TRUE(QxTestSetPrinterDword(QX_TEST_PRINTER_A, L"KVZSetting", 0));
    EXPECT_EQ(IsKVZInvalid(QX_TEST_PRINTER_A), 0);
    EXPECT_EQ(IsKVZInvalid(L"QX Printer That Is Not There"), 1);
    EXPECT_EQ(IsKVZInvalid(L""), 0);
    EXPECT_EQ(IsKVZInvalid(nullptr), 0);

    wchar_t szDriver[QX_MAX_PATH] = {L'?'};
    wchar_t szPort[QX_MAX_PATH] = {L'?'};
    EXPECT_EQ(GetPrinterDriverName(QX_TEST_PRINTER_A, szDriver, QX_MAX_PATH), 1);
    EXPECT_STREQ(szDriver, QX_TEST_PLAIN_DRIVER);
    // The driver name does not fit into five characters. The buffer still holds the name from the
    // call before, so the empty text below shows that it is cleared and not left with an old or
    // cut name.
    EXPECT_EQ(GetPrinterDriverName(QX_TEST_PRINTER_A, szDriver, 5), 0);
    EXPECT_STREQ(szDriver, L"");
    EXPECT_EQ(GetPrinterDriverName(L"QX Printer That Is Not There", szDriver, QX_MAX_PATH), 0);

    EXPECT_EQ(GetPrinterDriverPort(QX_TEST_PRINTER_A, szDriver, QX_MAX_PATH, szPort, QX_MAX_PATH), 1);
    EXPECT_STREQ(szDriver, QX_TEST_PLAIN_DRIVER);
    EXPECT_STREQ(szPort, L"FILE:");
    // The driver name and the port are filled in separately: with room for the port alone the call
    // still succeeds and leaves the driver name empty. A caller that needs both has to check both
    // texts. In the next call the port does not fit either, as FILE: needs six characters with its
    // terminator, and the result is 0.
    EXPECT_EQ(GetPrinterDriverPort(QX_TEST_PRINTER_A, szDriver, 5, szPort, QX_MAX_PATH), 1) << "the port alone";
    EXPECT_STREQ(szDriver, L"");
    EXPECT_STREQ(szPort, L"FILE:");
    EXPECT_EQ(GetPrinterDriverPort(QX_TEST_PRINTER_A, szDriver, 5, szPort, 3), 0);
    EXPECT_EQ(GetPrinterDriverPort(L"", szDriver, QX_MAX_PATH, szPort, QX_MAX_PATH), 0);
}

// Follows a new entry from its creation to the values in the registry. GetTargetReg makes the
// entry for the printer, finds the printer library through the driver's setup data and the
// profile, and has it write the default settings. A break anywhere on this path shows as a result
// other than 0.
TEST_F(DriverSettings, NewEntryGetsThePrinterLibraryDefaults)
{
    // Both flags start with the opposite of the value expected, so a flag that is not written
    // fails the test.
    BOOL fPort = TRUE, fCreated = FALSE;
    wchar_t szPath[QX_MAX_PATH] = {};
    ASSERT_EQ(GetTargetReg(QX_TEST_SETUP_PRINTER, L"FILE:", QX_TEST_MODEL, &fPort, szPath, QX_MAX_PATH, &fCreated), 0);
    EXPECT_FALSE(fPort);
    EXPECT_TRUE(fCreated);
    EXPECT_EQ(std::wstring(szPath), std::wstring(QX_REG_QXLTARGET) + L"\\P0000000000000000");
    std::wstring name;
    EXPECT_TRUE(QxTestRegGetString(HKEY_CURRENT_USER, szPath, QX_VAL_NAME, &name));
    EXPECT_EQ(name, QX_TEST_SETUP_PRINTER);
    struct Value {
        const wchar_t* name;
        DWORD expected;
    } values[] = {{QX_VAL_SETTING, 0}, {QX_VAL_TIMER, 10}, {QX_VAL_TRAYICONENABLE, 1}, {QX_VAL_TRAYICONSELECTED, 0}};
    for (const Value& value : values) {
        // 99 is none of the expected values, so a read that leaves dw alone cannot pass for a 0, a
        // 1 or a 10.
        DWORD dw = 99;
        EXPECT_TRUE(QxTestRegGetDword(HKEY_CURRENT_USER, szPath, value.name, &dw)) << QxTestNarrow(value.name);
        EXPECT_EQ(dw, value.expected) << QxTestNarrow(value.name);
    }
    // GetModuleHandleW gives null when the library is not loaded in this process, so a load
    // without its matching release would show here.
    EXPECT_EQ(GetModuleHandleW(L"QXPRN.DLL"), nullptr) << "the library is held for the call only";
}

// The result tells the causes apart: 0 for defaults written, 4 for a library that is missing or
// not named, 5 for one without the export, and 7 for one that reports a failure. GetTargetReg and
// ApplyDefaultSettings have to give the same number for the same profile.
TEST_F(DriverSettings, DefaultSettingsResults)
{
    struct Row {
        const char* name;
        const wchar_t* modelLine;
        int expected;
        const wchar_t* library;
    } rows[] = {
        {"library writes the defaults", L"PrnDll=QXPRN.DLL", 0, L"QXPRN.DLL"},
        {"library reports a failure", L"PrnDll=QXPRNFAIL.DLL", 7, L"QXPRNFAIL.DLL"},
        {"library without the export", L"PrnDll=QXPRNNOEXP.DLL", 5, L"QXPRNNOEXP.DLL"},
        {"library importing a library of its own folder", L"PrnDll=QXDEPPRN.DLL", 0, L"QXDEPPRN.DLL"},
        {"library missing", L"PrnDll=QXGONE.DLL", 4, nullptr},
        {"no library named", L"UTILITY=QXUTY.DLL", 4, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The entry of the row before has to go, or GetTargetReg would find it and not make a new
        // one, and the defaults would not be tried with this row's library.
        QxtClearKvzData();
        WriteProfile(row.modelLine);
        BOOL fPort = TRUE, fCreated = TRUE;
        wchar_t szPath[QX_MAX_PATH] = {};
        EXPECT_EQ(GetTargetReg(QX_TEST_SETUP_PRINTER, L"FILE:", QX_TEST_MODEL, &fPort, szPath, QX_MAX_PATH, &fCreated),
                  row.expected);
        // fCreated follows the result and not the entry: after a failure it is FALSE although the
        // entry exists, as the timer value read below shows.
        EXPECT_EQ(fCreated, row.expected == 0);
        DWORD dw = 99;
        EXPECT_TRUE(QxTestRegGetDword(HKEY_CURRENT_USER, szPath, QX_VAL_TIMER, &dw)) << "the entry is made";
        // This value is there only after the library has done its work, while the timer value is
        // there after a failure too. Together they show an entry that was made but did not get the
        // library's defaults.
        EXPECT_EQ(QxTestRegGetDword(HKEY_CURRENT_USER, szPath, QX_VAL_TRAYICONENABLE, &dw), row.expected == 0);
        if (row.library != nullptr) {
            EXPECT_EQ(GetModuleHandleW(row.library), nullptr) << "released";
        }
        // The entry exists by now, so this checks that the defaults can be applied to an existing
        // entry with the same result.
        EXPECT_EQ(ApplyDefaultSettings(QX_TEST_SETUP_PRINTER, L"FILE:", QX_TEST_MODEL), row.expected);
    }
    // A port-name entry has no printer and so no driver: no printer library can be found.
    EXPECT_EQ(ApplyDefaultSettings(L"", L"USB001", QX_TEST_MODEL), 4);
}

// A library name stays in the installation folder, a sub-folder of it included; a name that leads out
// of it (or in again by a detour) is refused and the library counts as missing.
TEST_F(DriverSettings, LibraryNamesThatLeaveTheInstallationDirectoryAreRefused)
{
    // Each name reaches a real library outside the installation folder, or inside it by a detour.
    const std::wstring folderName = m_dir.substr(m_dir.rfind(L'\\') + 1);
    ASSERT_TRUE(CreateDirectoryW((m_dir + L"\\sub").c_str(), nullptr));
    // The name of this neighbour folder begins with the whole name of the installation folder. A
    // check that compares only the leading text, without the separator after it, would take a file
    // in it for one inside.
    const std::wstring outside = m_dir + L"_outside";
    ASSERT_TRUE(CreateDirectoryW(outside.c_str(), nullptr));
    ASSERT_TRUE(CopyFileW((m_dir + L"\\QXPRN.DLL").c_str(), (outside + L"\\QXPRN.DLL").c_str(), FALSE));
    ASSERT_TRUE(CopyFileW((m_dir + L"\\QXPRN.DLL").c_str(), (m_dir + L"\\sub\\QXPRN.DLL").c_str(), FALSE));
    // The refused names are of several kinds: steps upwards, a drive letter without a backslash,
    // which Windows reads from the current directory of that drive, a colon that names a file
    // stream, a leading backslash, which means the root of the drive, and a full path. A slash is
    // accepted between folder and file just as a backslash is.
    const struct Name {
        std::wstring name;
        bool accepted;
    } names[] = {
        {L"..\\" + folderName + L"_outside\\QXPRN.DLL", false},
        {L"sub\\QXPRN.DLL", true},
        {L"sub/QXPRN.DLL", true},
        {L"sub\\..\\QXPRN.DLL", false},
        {L"C:QXPRN.DLL", false},
        {L"QXPRN.DLL:stream", false},
        {L"\\QXPRN.DLL", false},
        {outside + L"\\QXPRN.DLL", false},
    };
    using PathFn = int (*)(wchar_t*, int, const wchar_t*, const wchar_t*, const wchar_t*);
    // The resource library is named in the section of the chosen language and the other two in the
    // model section, so the name under test has to be written to the section that the function
    // reads.
    struct Key {
        const wchar_t* section;
        const wchar_t* key;
        PathFn fn;
    } keys[] = {
        {L"KVZSET1", L"PrnDll", GetPrnDllPath},
        {L"KVZSET1", L"BmpDll", GetBmpDllPath},
        {L"ENU", L"ResDll", GetResDllPath},
    };
    for (const Key& key : keys) {
        for (const Name& name : names) {
            SCOPED_TRACE(QxTestNarrow(std::wstring(key.key) + L"=" + name.name));
            // Starts again from a good profile, so that a name written for the key or row before
            // cannot affect this one. The call below then replaces the one key under test.
            WriteProfile(L"PrnDll=QXPRN.DLL");
            ASSERT_TRUE(WritePrivateProfileStringW(key.section, key.key, name.name.c_str(), m_profile.c_str()));
            wchar_t szOut[QX_MAX_PATH] = {L'?'};
            EXPECT_EQ(key.fn(szOut, QX_MAX_PATH, QX_TEST_SETUP_DRIVER, QX_TEST_MODEL, QX_TEST_SETUP_PRINTER),
                      name.accepted ? 1 : 0);
            if (name.accepted) {
                // The loader takes backslashes only.
                std::wstring tail = name.name;
                std::replace(tail.begin(), tail.end(), L'/', L'\\');
                const std::wstring out = szOut;
                // The end of the path is compared, as the folder before it may be joined with one
                // separator or two. The tail sub\QXPRN.DLL has 13 characters; if out were empty,
                // the plain difference would wrap round to a huge position and substr would throw.
                // With the smaller length the comparison simply fails.
                EXPECT_EQ(out.substr(out.size() - std::min(out.size(), tail.size())), tail);
                EXPECT_TRUE(QxTestFileExists(out)) << QxTestNarrow(out);
            } else {
                // The buffer began with a question mark, so a refused name has to clear it: a
                // caller that ignores the result gets no path to load.
                EXPECT_STREQ(szOut, L"");
            }
        }
    }
    // A printer library in a sub-folder of the installation writes the defaults of a new entry.
    QxtClearKvzData();
    // The same accepted name is now taken through the whole path, with the data cleared so that
    // the entry is new. It shows that the library is really loaded from the sub-folder and not
    // just named correctly.
    WriteProfile(L"PrnDll=sub\\QXPRN.DLL");
    BOOL fPort = TRUE, fCreated = FALSE;
    wchar_t szPath[QX_MAX_PATH] = {};
    EXPECT_EQ(GetTargetReg(QX_TEST_SETUP_PRINTER, L"FILE:", QX_TEST_MODEL, &fPort, szPath, QX_MAX_PATH, &fCreated), 0);
    EXPECT_TRUE(fCreated);
    // A printer library named out of the installation is a missing one, and the refusal is logged.
    const std::wstring log = m_dir + L"\\refused.log";
    const wchar_t kLogSwitch[] = L"Q_SIC_REFUSED_TEST";
    // The switch has to be set before LogInit is called, which is given its name and is expected
    // to answer 1 while it is on.
    ASSERT_TRUE(QxTestRegSetDword(HKEY_CURRENT_USER, L"SOFTWARE\\ORVEX\\KVZ3", kLogSwitch, 1));
    ASSERT_EQ(LogInit(log.c_str(), kLogSwitch), 1);
    WriteProfile(L"PrnDll=..\\" + folderName + L"_outside\\QXPRN.DLL");
    EXPECT_EQ(ApplyDefaultSettings(QX_TEST_SETUP_PRINTER, L"FILE:", QX_TEST_MODEL), 4);
    LogInit(nullptr, nullptr);
    RegDeleteKeyValueW(HKEY_CURRENT_USER, L"SOFTWARE\\ORVEX\\KVZ3", kLogSwitch);
    std::string logText;
    ASSERT_TRUE(QxTestReadFile(log, logText));
    // The log keeps the key and the name as they stand in the profile, so whoever looks into a
    // missing library can find the line that caused it.
    EXPECT_NE(logText.find("GetProfileLibraryPath : refused : PrnDll=..\\" + QxTestNarrow(folderName) +
                           "_outside\\QXPRN.DLL"),
              std::string::npos)
        << logText;
    // This folder lies beside the test folder and not in it, so it is removed here. The file goes
    // first, because RemoveDirectoryW removes only an empty directory.
    DeleteFileW((outside + L"\\QXPRN.DLL").c_str());
    RemoveDirectoryW(outside.c_str());
}

// The start-up's lookups, answered from one load of the setup data, give the answers of separate lookups.
TEST_F(DriverSettings, OneBatchAnswersTheStartUpLookupsLikeSeparateLookups)
{
    // Adds a map file name and a profile value for the model to the usual data, so that these
    // lookups too have a stored value to find.
    WriteSetupData({QxtDriverValue(QX_VAL_INSTALLPATH, m_dir + L"\\"), QxtDriverValue(QX_VAL_PROFILE, m_profile),
                    QxtDriverValue(QX_VAL_MAPFILENAME, L"QxSettingsMap"), QxtProfileValue(QX_TEST_MODEL, m_profile)});
    using PathFn = int (*)(wchar_t*, int, const wchar_t*, const wchar_t*, const wchar_t*);
    struct Row {
        const char* name;
        PathFn fn;
        const wchar_t* printer;
        const wchar_t* driver;
    } rows[] = {
        {"install path", GetInstallPath, QX_TEST_SETUP_PRINTER, QX_TEST_SETUP_DRIVER},
        {"install path by driver", GetInstallPath, L"", QX_TEST_SETUP_DRIVER},
        {"profile", GetProfilePath, QX_TEST_SETUP_PRINTER, QX_TEST_SETUP_DRIVER},
        {"profile by driver", GetProfilePath, L"", QX_TEST_SETUP_DRIVER},
        {"profile of a printer without setup data", GetProfilePath, QX_TEST_PRINTER_A, QX_TEST_PLAIN_DRIVER},
        {"monitor program", GetKVZExePath, QX_TEST_SETUP_PRINTER, QX_TEST_SETUP_DRIVER},
        {"printer library", GetPrnDllPath, QX_TEST_SETUP_PRINTER, QX_TEST_SETUP_DRIVER},
        {"resource library", GetResDllPath, QX_TEST_SETUP_PRINTER, QX_TEST_SETUP_DRIVER},
        {"bitmap library", GetBmpDllPath, QX_TEST_SETUP_PRINTER, QX_TEST_SETUP_DRIVER},
    };
    struct Answers {
        std::vector<std::pair<int, std::wstring>> paths;
        std::wstring model, modelByDriver, mapName, plainMapName;
    };
    // Runs the same 13 lookups, nine paths, two model IDs and two map names, in the same order
    // each time it is called. Results are kept along with the texts, so a batch that turns a
    // failure into a success is noticed as well.
    const auto answerAll = [&] {
        Answers a;
        for (const Row& row : rows) {
            wchar_t szOut[QX_MAX_PATH] = {};
            const int result = row.fn(szOut, QX_MAX_PATH, row.driver, QX_TEST_MODEL, row.printer);
            a.paths.emplace_back(result, szOut);
        }
        GetModelID(QX_TEST_SETUP_PRINTER, QX_TEST_SETUP_DRIVER, a.model);
        GetModelID(L"", QX_TEST_SETUP_DRIVER, a.modelByDriver);
        wchar_t szMap[QX_MAX_PATH] = {};
        GetMapFileName(QX_TEST_SETUP_PRINTER, szMap, QX_MAX_PATH);
        a.mapName = szMap;
        GetMapFileName(QX_TEST_PRINTER_A, szMap, QX_MAX_PATH);
        a.plainMapName = szMap;
        return a;
    };

    // These lookups have to run before the batch is constructed, as its mere existence changes how
    // the lookups are answered.
    const Answers separate = answerAll();
    EXPECT_EQ(separate.model, QX_TEST_MODEL);
    EXPECT_EQ(separate.mapName, L"QxSettingsMap");
    EXPECT_EQ(separate.plainMapName, L"KvzV5MapFile_Ink");
    // Without a check against known values, two runs that both failed would agree with each other
    // and the comparisons below would pass.
    EXPECT_EQ(separate.paths[0], std::make_pair(1, m_dir + L"\\")) << "the table reads values that exist";

    // The batch is not passed to any function. It works through its lifetime: lookups made while
    // it exists share its loads.
    CSetupDataBatch batch;
    const Answers batched = answerAll();
    for (size_t i = 0; i < std::size(rows); ++i)
        EXPECT_EQ(batched.paths[i], separate.paths[i]) << rows[i].name;
    EXPECT_EQ(batched.model, separate.model);
    EXPECT_EQ(batched.modelByDriver, separate.modelByDriver);
    EXPECT_EQ(batched.mapName, separate.mapName);
    EXPECT_EQ(batched.plainMapName, separate.plainMapName);
    EXPECT_EQ(batch.GetLoadCount(), 2u)
        << "the setup printer and its driver, once each; the plain printer has no setup "
           "data to keep";
}

// Within a batch the setup data is read once; after it, a lookup reads the file as it is then.
TEST_F(DriverSettings, LookupsAfterABatchReadTheFileAfresh)
{
    wchar_t szOut[QX_MAX_PATH] = {};
    {
        CSetupDataBatch batch;
        ASSERT_EQ(GetProfilePath(szOut, QX_MAX_PATH, QX_TEST_SETUP_DRIVER, QX_TEST_MODEL, QX_TEST_SETUP_PRINTER), 1);
        EXPECT_EQ(std::wstring(szOut), m_profile);
        {
            // The inner batch reports no load of its own although the outer one has already made
            // one. Its end must not end the outer batch or drop its data, which the lookup after
            // this block checks.
            CSetupDataBatch inner;
            EXPECT_EQ(inner.GetLoadCount(), 0u);
        }
        // The new setup data names no profile, in the driver key or in the profile key, so a
        // lookup that read the file again would answer 0.
        WriteSetupData({QxtDriverValue(QX_VAL_INSTALLPATH, m_dir + L"\\")});
        EXPECT_EQ(GetProfilePath(szOut, QX_MAX_PATH, QX_TEST_SETUP_DRIVER, QX_TEST_MODEL, QX_TEST_SETUP_PRINTER), 1)
            << "answered from the batch's load, made before the file changed";
        EXPECT_EQ(batch.GetLoadCount(), 1u) << "a nested batch leaves the answers to the outer one";
    }
    EXPECT_EQ(GetProfilePath(szOut, QX_MAX_PATH, QX_TEST_SETUP_DRIVER, QX_TEST_MODEL, QX_TEST_SETUP_PRINTER), 0)
        << "the file as it is now names no profile";
}

// A read that cannot be done answers only the lookup that met it: within one batch the next lookup reads
// again. Such a read counts as unread, which tells it from setup data that was read and lacks the value.
TEST_F(DriverSettings, AReadThatCannotBeDoneIsNotKeptAndCountsAsUnread)
{
    // Both paths are asked for while files and spooler still answer normally; once a row has made
    // them fail, they could not be relied on.
    CSetupData setupData;
    std::wstring setupFile;
    std::wstring dataFile;
    ASSERT_TRUE(setupData.GetSetupDataPath(QX_TEST_SETUP_PRINTER, setupFile));
    ASSERT_TRUE(setupData.GetDataFilePath(QX_TEST_SETUP_PRINTER, dataFile));
    CKernelHandle held;
    const auto holdFile = [&held](const std::wstring& path) {
        // Share mode 0 keeps other opens for reading or writing out until this handle is closed,
        // which is how another program holding the file is imitated. The file has to exist
        // already, as OPEN_EXISTING creates none.
        held.Reset(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(held.IsValid()) << QxTestNarrow(path);
    };
    struct Row {
        const char* what;
        const wchar_t* printer;   // empty: the lookup goes by the driver
        // Called before the first lookup to make one source fail; mend takes the same failure back
        // before the second. A new row needs both, or its second lookup would go on failing.
        std::function<void(CSpoolerAnswers&)> fail;
        std::function<void(CSpoolerAnswers&)> mend;
    } rows[] = {
        {"setup-data file held by another program", QX_TEST_SETUP_PRINTER,
         [&](CSpoolerAnswers&) { holdFile(setupFile); }, [&](CSpoolerAnswers&) { held.Reset(); }},
        {"driver's data file held by another program", QX_TEST_SETUP_PRINTER,
         [&](CSpoolerAnswers&) { holdFile(dataFile); }, [&](CSpoolerAnswers&) { held.Reset(); }},
        {"no answer about the printer", QX_TEST_SETUP_PRINTER,
         [](CSpoolerAnswers& spooler) { spooler.FailOpen(QX_TEST_SETUP_PRINTER, RPC_S_SERVER_UNAVAILABLE); },
         [](CSpoolerAnswers& spooler) { spooler.Answer(QX_TEST_SETUP_PRINTER); }},
        {"no list of the drivers", L"",
         [](CSpoolerAnswers& spooler) { spooler.FailDriverList(RPC_S_SERVER_UNAVAILABLE); },
         [](CSpoolerAnswers& spooler) { spooler.FailDriverList(ERROR_SUCCESS); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        CSpoolerAnswers spooler;
        // A new batch for the row starts with no loads, so the counts of 0 and 1 below belong to
        // this row alone.
        CSetupDataBatch batch;
        wchar_t szOut[QX_MAX_PATH] = {};
        row.fail(spooler);
        // The count is compared with its value before the lookup, since earlier rows have already
        // raised it.
        const size_t nUnread = QxUnreadCount();
        EXPECT_EQ(GetProfilePath(szOut, QX_MAX_PATH, QX_TEST_SETUP_DRIVER, QX_TEST_MODEL, row.printer), 0);
        EXPECT_GT(QxUnreadCount(), nUnread);
        // The failed read does not count as a load. Were it kept as an empty answer, the second
        // lookup would be answered from it and find no profile.
        EXPECT_EQ(batch.GetLoadCount(), 0u);
        row.mend(spooler);
        EXPECT_EQ(GetProfilePath(szOut, QX_MAX_PATH, QX_TEST_SETUP_DRIVER, QX_TEST_MODEL, row.printer), 1)
            << "the next lookup of the batch reads again";
        EXPECT_EQ(std::wstring(szOut), m_profile);
        EXPECT_EQ(batch.GetLoadCount(), 1u);
    }

    // Setup data that was read and lacks the value, and a profile that lacks the library: missing, not unread.
    WriteSetupData({QxtDriverValue(QX_VAL_INSTALLPATH, m_dir + L"\\")});
    // PrnDll is there but empty, which has to count as no library named and not as a profile that
    // could not be read.
    WriteProfile(L"PrnDll=");
    const size_t nUnread = QxUnreadCount();
    wchar_t szOut[QX_MAX_PATH] = {};
    EXPECT_EQ(GetDriverRegValue(szOut, QX_MAX_PATH, QX_VAL_PROFILE, QX_TEST_SETUP_DRIVER, QX_TEST_MODEL,
                                QX_TEST_SETUP_PRINTER),
              0);
    EXPECT_EQ(QxUnreadCount(), nUnread);
    // The profile has to be found again here. Otherwise the next lookup would fail in the setup
    // data and the empty PrnDll would not be reached.
    WriteSetupData({QxtDriverValue(QX_VAL_INSTALLPATH, m_dir + L"\\"), QxtDriverValue(QX_VAL_PROFILE, m_profile)});
    EXPECT_EQ(GetPrnDllPath(szOut, QX_MAX_PATH, QX_TEST_SETUP_DRIVER, QX_TEST_MODEL, QX_TEST_SETUP_PRINTER), 0);
    EXPECT_EQ(QxUnreadCount(), nUnread);
    // The same profile held by another program cannot be read at all.
    holdFile(m_profile);
    // The result is 0 just as for the empty PrnDll above; only the higher unread count tells a
    // caller that the answer may change on another try.
    EXPECT_EQ(GetPrnDllPath(szOut, QX_MAX_PATH, QX_TEST_SETUP_DRIVER, QX_TEST_MODEL, QX_TEST_SETUP_PRINTER), 0);
    EXPECT_GT(QxUnreadCount(), nUnread);
}
