// QXKITINST.EXE installs the demo driver and a printer through the test prefix's real spooler,
// writes a start-up value the tray program can use (and clean up), removes it all again, and
// starts exactly the start-up values that name the program.
#include "KitTestSupport.h"

#include "KitInstall.h"
#include "KitParamFile.h"
#include "support/QxTestSupport.h"

#include <gtest/gtest.h>

#include <winspool.h>

namespace {

struct CInstallCase {
    const wchar_t* printer;
    const wchar_t* port;
    bool byPort;
};

const CInstallCase kInstallCases[] = {
    {L"Kit Test \"Quoted\" Printer", L"USB007", false},
    {L"Kit Test Port Printer", L"USB008", true},
};

class KitInstallerTest : public ::testing::TestWithParam<CInstallCase> {
protected:
    void TearDown() override
    {
        std::wstring error;
        KitRemoveStartup(GetParam().printer, error);
        KitRemoveStartup(GetParam().port, error);
        KitDeletePrinter(GetParam().printer, error);
        KitRemovePortEntry(GetParam().port, error);
    }
    static std::wstring Installer() { return KitTestKitDir() + L"\\QXKITINST.EXE"; }
    // One command-line argument: inner double quotes escaped with a backslash.
    static std::wstring Quoted(const std::wstring& s)
    {
        std::wstring out = L"\"";
        for (wchar_t c : s)
            out += c == L'"' ? std::wstring(L"\\\"") : std::wstring(1, c);
        return out + L"\"";
    }
};

TEST_P(KitInstallerTest, InstallsAndUninstallsAPrinterWithItsStartupValue)
{
    const CInstallCase& c = GetParam();
    std::wstring args = L"install --printer " + Quoted(c.printer) + L" --port " + c.port + L" --startup" +
                        (c.byPort ? L" --by-port" : L"");
    ASSERT_EQ(KitTestRun(Installer(), args), 0);

    // The spooler knows the printer and the driver, whose folder holds every file the tray program
    // looks for through the driver (data file, setup data, programs of the menu).
    EXPECT_TRUE(KitPrinterExists(c.printer));
    EXPECT_EQ(KitGetPrinterPort(c.printer), c.port);
    std::wstring driverFolder;
    ASSERT_EQ(KitGetInstalledDriverFolder(kKitDriverName, driverFolder), 1);
    for (const wchar_t* name : {L"QXDEMODRV.DLL", L"QXDEMO.INI", L"QXDEMO.INF", L"QXEXTAPP.EXE"})
        EXPECT_TRUE(QxTestFileExists(driverFolder + L"\\" + name)) << QxTestNarrow(name);
    for (const wchar_t* name : {L"Q_S40IC.EXE", L"Q_S20RN1.EXE", L"KVZDEMO1.INI", L"QXRESENU.DLL", L"QXBMP.DLL",
                                L"QXUTY.DLL", L"QXDRVUPD.EXE", L"QXEXTAPP.EXE"})
        EXPECT_TRUE(QxTestFileExists(std::wstring(kKitAppDir) + L"\\" + name)) << QxTestNarrow(name);

    // The start-up value: named after the printer (or its port), "<program>" /FU "<file>" /EF "HKCU".
    const std::wstring valueName = c.byPort ? c.port : c.printer;
    std::wstring command;
    ASSERT_TRUE(KitReadStartup(valueName, command));
    const std::wstring file = KitFindFuValue(command);
    EXPECT_EQ(command, KitStartupCommand(kKitAppDir, file));
    EXPECT_EQ(command.rfind(L"\"C:\\Program Files\\ORVEX\\KVZ3\\Q_S40IC.EXE\" /FU \"", 0), 0u);
    EXPECT_NE(command.find(L" /EF \"HKCU\""), std::wstring::npos);
    // The program reads the value into 260 bytes when it cleans up after a deleted printer.
    EXPECT_LE((command.size() + 1) * sizeof(wchar_t), 260u) << "the parameter file could not be found again";
    EXPECT_EQ(KitFileName(file).rfind(L"Q_S", 0), 0u);

    // The parameter file: UTF-16LE, length form, one zero character at the end.
    std::string bytes;
    ASSERT_TRUE(QxTestReadFile(file, bytes));
    std::wstring expected =
        c.byPort ? L"/O6 \"" + std::wstring(c.port) + L"\"\n/D15 \"ORVEX KVZ3 Demo\"\n/M8 \"KVZDEMO1\"\n"
                 : KitLengthOption(L"P", c.printer) + KitLengthOption(L"O", c.port) + L"/M8 \"KVZDEMO1\"\n";
    ASSERT_EQ(bytes.size(), (expected.size() + 1) * 2);
    std::wstring text;
    ASSERT_TRUE(KitReadParamFile(file, text));
    EXPECT_EQ(text, expected);
    EXPECT_EQ(bytes.substr(bytes.size() - 2), std::string(2, '\0'));

    // A printer known only by its port gets its monitored-printer entry with the tray switched on.
    const wchar_t kPortTarget[] = L"Software\\ORVEX\\KVZ3\\KVZData\\QXNTarget";
    std::wstring entry, error;
    if (c.byPort) {
        ASSERT_EQ(KitWritePortEntry(c.port, 1, entry, error), 1) << "finds the entry the install wrote";
        EXPECT_EQ(entry.rfind(std::wstring(kPortTarget) + L"\\P", 0), 0u);
        EXPECT_EQ(entry.size(), wcslen(kPortTarget) + 18);
        std::wstring name;
        DWORD enable = 0;
        EXPECT_TRUE(QxTestRegGetString(HKEY_CURRENT_USER, entry.c_str(), L"Name", &name));
        EXPECT_EQ(name, c.port);
        EXPECT_TRUE(QxTestRegGetDword(HKEY_CURRENT_USER, entry.c_str(), L"TrayIconEnable", &enable));
        EXPECT_EQ(enable, 1u);
    }

    args = L"uninstall --printer " + Quoted(c.printer) + (c.byPort ? L" --by-port" : L"");
    ASSERT_EQ(KitTestRun(Installer(), args), 0);
    EXPECT_FALSE(KitPrinterExists(c.printer));
    EXPECT_FALSE(KitReadStartup(valueName, command));
    EXPECT_FALSE(QxTestFileExists(file));
    if (c.byPort) {
        DWORD enable = 0;
        EXPECT_FALSE(QxTestRegGetDword(HKEY_CURRENT_USER, entry.c_str(), L"TrayIconEnable", &enable));
    }
}

INSTANTIATE_TEST_SUITE_P(Printers, KitInstallerTest, ::testing::ValuesIn(kInstallCases),
                         [](const ::testing::TestParamInfo<CInstallCase>& info) {
                             return std::string(info.param.byPort ? "ByPort" : "ByName");
                         });

TEST(KitInstaller, InstallingTwiceKeepsOneDriverAndOnePrinter)
{
    const std::wstring printer = L"Kit Test Twice";
    for (int i = 0; i < 2; ++i)
        ASSERT_EQ(KitTestRun(KitTestKitDir() + L"\\QXKITINST.EXE", L"install --printer \"" + printer + L"\""), 0);
    DWORD needed = 0, count = 0;
    EnumPrinterDriversW(nullptr, nullptr, 2, nullptr, 0, &needed, &count);
    std::vector<BYTE> buf(needed);
    ASSERT_TRUE(EnumPrinterDriversW(nullptr, nullptr, 2, buf.data(), needed, &needed, &count));
    int drivers = 0;
    auto* info = reinterpret_cast<DRIVER_INFO_2W*>(buf.data());
    for (DWORD i = 0; i < count; ++i)
        drivers += wcscmp(info[i].pName, kKitDriverName) == 0;
    EXPECT_EQ(drivers, 1);
    std::wstring error;
    EXPECT_EQ(KitDeletePrinter(printer, error), 1) << QxTestNarrow(error);
    EXPECT_FALSE(KitPrinterExists(printer));
}

TEST(KitInstaller, UsageErrorsExitWith2)
{
    for (const wchar_t* args : {L"", L"install", L"install --printer", L"bogus", L"install --printer x --nope"})
        EXPECT_EQ(KitTestRun(KitTestKitDir() + L"\\QXKITINST.EXE", args), 2) << QxTestNarrow(args);
}

// start-all starts the values that name the program and no others. Stand-in commands run the
// extension program, which records its command line.
TEST(KitInstaller, StartAllRunsOnlyTheProgramsStartupValues)
{
    CKitTestLog log;
    const std::wstring ext = L"\"" + KitTestAppOut() + L"\\QXEXTAPP.EXE\"";
    ASSERT_TRUE(QxTestRegSetString(HKEY_CURRENT_USER, kKitRunKey, L"QxKitStartA", ext + L" first q_s40ic.exe"));
    ASSERT_TRUE(QxTestRegSetString(HKEY_CURRENT_USER, kKitRunKey, L"QxKitStartB", ext + L" second"));
    std::string out;
    int rc = KitTestRun(KitTestKitDir() + L"\\QXKITINST.EXE", L"start-all", 20000, &out);
    QxTestRegDeleteValue(HKEY_CURRENT_USER, kKitRunKey, L"QxKitStartA");
    QxTestRegDeleteValue(HKEY_CURRENT_USER, kKitRunKey, L"QxKitStartB");
    ASSERT_EQ(rc, 0);
    EXPECT_NE(out.find("started\t"), std::string::npos) << out;
    EXPECT_NE(out.find("\tQxKitStartA"), std::string::npos) << out;
    EXPECT_EQ(out.find("QxKitStartB"), std::string::npos) << out;

    auto starts = KitTestSelect(log.WaitFor(L"QXEXTAPP.EXE", L"start"), L"QXEXTAPP.EXE", L"start");
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].Get("cmdline"), L"first q_s40ic.exe");
}

}   // namespace
