// The Windows inspector against the program's own lookups: a test driver is installed through the spooler
// with the kit's setup data (and a file of platform-dependent lines), the tool is run as a user runs it,
// and each of its answers must equal CSetupData::GetRegValueByDriver for the same key and value.
#include "InspectMain.h"
#include "InspectTestSupport.h"
#include "InspectText.h"
#include "setupdata/CSetupData.h"

#include "QxTestProcess.h"
#include "QxTestSupport.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace inspecttest;

namespace {

const wchar_t kDriver[] = L"QX Inspect Test Driver";
// SADatI names the setup-data file that belongs to the driver, so it must be the name
// WriteSetupData writes.
const char kDataFile[] = "[User Mode Printer Driver Information]\r\nSADatI=QXINSPT.INF\r\n";
const std::wstring kDemoKey = L"Software\\ORVEX\\KVZ3\\Driver\\ORVEX KVZ3 Demo";

// Lines whose answers depend on the running system, the build width and the driver folder.
const char kPlatformData[] = "[Install]\r\n"
                             "REGPATH = T, \"HKEY_LOCAL_MACHINE\\Software\\QX Inspect\"\r\n"
                             "REGENTER = T, \"Dir\", DRIVERDIR\r\n"
                             "REGENTER = T, \"Exe\", DRIVERDIR+\"\\QXEXTAPP.EXE\"\r\n"
                             "REGENTER = T, \"Sys\", SYSTEMDIR+\"\\QXHELP.DLL\"\r\n"
                             "REGENTER = T, \"Width\", \"32\", BUILD32\r\n"
                             "REGENTER = T, \"Width\", \"64\", BUILD64\r\n"
                             "REGENTER = T, \"Family\", \"9x\", WIN9X\r\n"
                             "REGENTER = T, \"Family\", \"nt\", WINNT\r\n"
                             "REGENTER = T, \"Later\", \"yes\", WIN2KLATER\r\n"
                             "REGENTER = T, \"Old\", \"yes\", WINNT40\r\n"
                             "REGENTER = T, \"Num\", 12\r\n";

std::wstring ToolPath()
{
    return QxTestBuildDir() + L"\\bin\\qxsdinspect.exe";
}

// Runs the tool with the arguments; its standard output goes to out (UTF-8). The exit code, or -1.
int RunTool(const std::vector<std::wstring>& args, std::string& out)
{
    // Arguments are quoted because the driver name and the keys hold blanks. Nothing is escaped,
    // so an argument must not contain a quote or end in a backslash.
    std::wstring command = L"\"" + ToolPath() + L"\"";
    for (const std::wstring& arg : args)
        command += L" \"" + arg + L"\"";
    CQxTestRunOptions options;
    options.pOutput = &out;
    return static_cast<int>(QxTestRunProcess(command, options).ExitCode());
}

// The answers of the "lookups" array of the tool's JSON, in order.
std::vector<std::string> LookupAnswers(const std::string& json)
{
    std::vector<std::string> answers;
    // Starting at the array, each call moves pos past one answer. When none is left pos becomes
    // npos, and the inner test keeps the empty string returned then out of the list; an answer
    // that is itself empty leaves pos valid and is kept. Without the array the result is empty.
    size_t pos = json.find("\"lookups\": [");
    while (pos != std::string::npos) {
        std::string answer = JsonStringAfter(json, "\"answer\": ", pos);
        if (pos != std::string::npos)
            answers.push_back(std::move(answer));
    }
    return answers;
}

class InspectWinTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The files are written before the driver that names them is added. The data files go to
        // the driver folder and to its subfolder 3, so both hold the same text whichever of them
        // is read.
        ASSERT_TRUE(QxTestWriteDriverFile(L"QXINSPTDRV.DLL", "not a real driver"));
        ASSERT_TRUE(QxTestWriteDriverFile(L"QXINSPTUI.TXT", "no configuration library"));
        ASSERT_TRUE(QxTestWriteDriverFile(L"QXINSPT.INI", kDataFile));
        ASSERT_TRUE(QxTestWriteDriverFile(L"3\\QXINSPT.INI", kDataFile));
        ASSERT_TRUE(WriteSetupData(""));
        ASSERT_TRUE(QxTestAddDriver(kDriver, L"QXINSPTDRV.DLL", L"QXINSPT.INI", L"QXINSPTUI.TXT"));
    }
    static void TearDownTestSuite() { QxTestDeleteDriver(kDriver); }

    // Replaces the text that the installed driver points to. The suite shares that one driver, so
    // a test must write its own data before it asks, and the tests cannot run side by side.
    static bool WriteSetupData(const std::string& bytes)
    {
        return QxTestWriteDriverFile(L"QXINSPT.INF", bytes) && QxTestWriteDriverFile(L"3\\QXINSPT.INF", bytes);
    }

    // Asks the tool (installed driver, then the file itself) and the program for every query.
    void ExpectToolAnswersLikeProgram(const std::vector<std::pair<std::wstring, std::wstring>>& queries)
    {
        // Expected values come from the program at run time, so the tests write none down. A
        // failed ASSERT leaves this function but not the calling test, so the call belongs at the
        // test's end.
        CSetupData setup;
        std::wstring dataFile, driverDir, setupDataPath;
        ASSERT_TRUE(setup.GetDriverFiles(kDriver, dataFile, driverDir));
        ASSERT_TRUE(setup.GetSetupDataPathByDriver(kDriver, setupDataPath));

        std::vector<std::wstring> lookupArgs;
        // Each query adds three arguments; the 95 queries of the kit test make 285.
        for (const auto& [key, value] : queries) {
            lookupArgs.push_back(L"--lookup");
            lookupArgs.push_back(key);
            lookupArgs.push_back(value);
        }
        // The same setup data is reached by two routes. The second names no driver that could
        // supply the folder, so the folder is passed along.
        const std::vector<std::vector<std::wstring>> runs = {
            {L"--installed", kDriver},
            {L"--driver-dir", driverDir, setupDataPath},
        };
        for (const std::vector<std::wstring>& run : runs) {
            std::vector<std::wstring> args = {L"--json"};
            args.insert(args.end(), lookupArgs.begin(), lookupArgs.end());
            args.insert(args.end(), run.begin(), run.end());
            std::string out;
            EXPECT_EQ(RunTool(args, out), QX_INSPECT_EXIT_OK) << QxTestNarrow(run[0]);
            ASSERT_TRUE(IsWellFormedJson(out)) << out;
            const std::vector<std::string> answers = LookupAnswers(out);
            // Answers and queries are paired by position. Unequal counts must stop here, since the
            // loop below could index past the end of the answers.
            ASSERT_EQ(answers.size(), queries.size()) << out;
            for (size_t i = 0; i < queries.size(); ++i) {
                const std::wstring expected = setup.GetRegValueByDriver(kDriver, queries[i].first, queries[i].second);
                EXPECT_EQ(answers[i], QxiToUtf8(expected))
                    << QxTestNarrow(run[0]) << ": " << QxTestNarrow(queries[i].first) << " : "
                    << QxTestNarrow(queries[i].second);
            }
        }
    }
};

TEST_F(InspectWinTest, KitSetupDataAnswersEqualTheProgramsLookups)
{
    std::string kit;
    ASSERT_TRUE(QxTestReadFile(QxTestSourceDir() + L"\\kit\\driverdata\\QXDEMO.INF", kit));
    ASSERT_TRUE(WriteSetupData(kit));
    std::vector<std::pair<std::wstring, std::wstring>> queries;
    for (const wchar_t* value : {L"ModelID", L"InstallPath", L"Profile", L"Q_SRUN", L"MapFileName", L"DepExe",
                                 L"DriverUpdateName", L"SetupVersion", L"NoSuchValue"})
        queries.emplace_back(kDemoKey, value);
    // These 82 ids are asked whether or not the file defines them; where the program has no entry,
    // the tool must give the same answer.
    for (int id = 918; id <= 999; ++id)
        queries.emplace_back(kDemoKey + L"\\Menu", std::to_wstring(id));
    queries.emplace_back(kDemoKey + L"\\Menu", L"Separators");
    queries.emplace_back(L"Software\\ORVEX\\KVZ3\\Profile", L"KVZDEMO1");
    // Repeats the pair before it in another letter case, so the tool must treat case as the
    // program does.
    queries.emplace_back(L"SOFTWARE\\orvex\\kvz3\\profile", L"kvzdemo1");
    queries.emplace_back(L"Software\\ORVEX\\KVZ3\\Driver\\Other", L"ModelID");
    ExpectToolAnswersLikeProgram(queries);
}

TEST_F(InspectWinTest, PlatformDependentAnswersEqualTheProgramsLookups)
{
    ASSERT_TRUE(WriteSetupData(kPlatformData));
    std::vector<std::pair<std::wstring, std::wstring>> queries;
    // Width and Family have two lines each under opposing conditions, so a tool that took the
    // wrong one would answer 64 for 32 or nt for 9x. Num is the one number among text values.
    for (const wchar_t* value : {L"Dir", L"Exe", L"Sys", L"Width", L"Family", L"Later", L"Old", L"Num"})
        queries.emplace_back(L"Software\\QX Inspect", value);
    ExpectToolAnswersLikeProgram(queries);
}

TEST_F(InspectWinTest, GetAndExitCodes)
{
    ASSERT_TRUE(WriteSetupData(kPlatformData));
    CSetupData setup;
    std::string out;
    // Asserted because the next line compares the output, which under --get is just the value and
    // a line end.
    ASSERT_EQ(RunTool({L"--installed", kDriver, L"--get", L"Software\\QX Inspect", L"Exe"}, out), QX_INSPECT_EXIT_OK);
    EXPECT_EQ(out, QxiToUtf8(setup.GetRegValueByDriver(kDriver, L"Software\\QX Inspect", L"Exe")) + "\n");
    // Num is defined as a number, and asking --get for it must end with FINDINGS, not OK.
    EXPECT_EQ(RunTool({L"--installed", kDriver, L"--get", L"Software\\QX Inspect", L"Num"}, out),
              QX_INSPECT_EXIT_FINDINGS);
    EXPECT_EQ(RunTool({L"--installed", L"QX Inspect No Such Driver"}, out), QX_INSPECT_EXIT_NOT_FOUND);
    // A missing file ends like a missing driver, while the folder below exists but cannot be read
    // as a file and has an exit code of its own.
    EXPECT_EQ(RunTool({QxTestTempDir() + L"qx-no-such-file.inf"}, out), QX_INSPECT_EXIT_NOT_FOUND);
    std::wstring folder = QxTestTempDir();
    folder.pop_back();   // a trailing backslash would escape the closing quote of the argument
    EXPECT_EQ(RunTool({folder}, out), QX_INSPECT_EXIT_UNREADABLE);
}

}   // namespace
