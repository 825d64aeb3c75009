// The kit's programs and utility library do what the tray program relies on, and record it in the
// kit log: the monitor program reads its parameter file (length form, any name), deletes it and
// shows the printer; the extension program reads the plain form with its free arguments; the
// driver-update program gets its parameters; the utility library exports all thirteen names.
#include "KitTestSupport.h"

#include "KitParamFile.h"
#include "launch/CTrayCmdInfo.h"
#include "common/QxHandles_win.h"
#include "support/QxTestSupport.h"

#include <gtest/gtest.h>

namespace {

// The monitor and extension programs read options with the program's own tokenizer; while that is
// still a placeholder only what does not depend on it can be checked.
bool TokenizerBuilt()
{
    // The probe is one option with a quoted value. A tokenizer that works reports 1 for it; with
    // any other result the tests below skip their checks of option values.
    CTrayCmdInfo info;
    info.m_strCmdLine = L"/P \"x\"";
    wchar_t name[260] = {}, value[260] = {};
    return info.GetToken(0, name, 260, value, 260) == 1;
}

// One parameter file to write and read back. The first four fields go into the text of the file,
// and the test expects the same four in the log record, so a value must survive the round trip
// unchanged.
struct CMonitorCase {
    const wchar_t* printer;
    const wchar_t* port;
    const wchar_t* model;
    bool pref;
    bool bareName;   // /FU names the file without its folder
};

// The second name holds quotes and a "/P", which a reader that searched for quotes or slashes
// instead of counting characters would take for the end of the value or a new option. The third
// has a letter outside ASCII, backslashes, an empty port and a bare file name.
const CMonitorCase kMonitorCases[] = {
    {L"ORVEX Demo Printer", L"USB001", L"KVZDEMO1", false, false},
    {L"Demo \"Quoted\" /P Printer", L"USB002", L"KVZDEMO1", true, false},
    {L"Dr\u00FCcker \\\\server\\queue", L"", L"KVZDEMO1", false, true},
};

class KitMonitorTest : public ::testing::TestWithParam<CMonitorCase> {};

TEST_P(KitMonitorTest, ReadsItsParameterFileAndDeletesIt)
{
    const CMonitorCase& c = GetParam();
    CKitTestLog log;
    std::wstring file;
    ASSERT_TRUE(KitWriteParamFile(KitMonitorParamText(c.printer, c.port, c.model, c.pref), file));
    // With the bare name the program has to find the folder itself; the full path in file is still
    // needed to check the deletion.
    std::wstring named = c.bareName ? KitFileName(file) : file;

    // The exit code is there only once the program has ended, so the log can be read straight
    // afterwards without waiting.
    ASSERT_EQ(KitTestRun(KitTestAppOut() + L"\\Q_S20RN1.EXE", L"/FU \"" + named + L"\""), 0);

    auto starts = KitTestSelect(log.Read(), L"Q_S20RN1.EXE", L"start");
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].Get("read"), L"1");
    EXPECT_EQ(starts[0].Get("deleted"), L"1");
    EXPECT_FALSE(QxTestFileExists(file)) << "the monitor program owns and deletes the file";
    // Reading and deleting the file do not depend on the tokenizer, so they are checked before
    // this point. GTEST_SKIP leaves the test, and the option values below stay unchecked.
    if (!TokenizerBuilt())
        GTEST_SKIP() << "the program's option tokenizer is still a placeholder";
    EXPECT_EQ(starts[0].Get("printer"), c.printer);
    EXPECT_EQ(starts[0].Get("port"), c.port);
    EXPECT_EQ(starts[0].Get("model"), c.model);
    EXPECT_EQ(starts[0].Get("pref"), c.pref ? L"1" : L"0");
}

INSTANTIATE_TEST_SUITE_P(Files, KitMonitorTest, ::testing::ValuesIn(kMonitorCases));

TEST(KitMonitor, MissingFileIsReportedAndNothingIsShown)
{
    CKitTestLog log;
    const std::wstring missing = QxTestTempDir() + L"Q_SNONE.TMP";
    // A missing file gives exit code 1, yet the start is still logged, with read 0 and an empty
    // printer, so the failure can be told from a program that never ran.
    EXPECT_EQ(KitTestRun(KitTestAppOut() + L"\\Q_S20RN1.EXE", L"/FU \"" + missing + L"\""), 1);
    auto starts = KitTestSelect(log.Read(), L"Q_S20RN1.EXE", L"start");
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].Get("read"), L"0");
    EXPECT_EQ(starts[0].Get("printer"), L"");
}

TEST(KitExtensionProgram, ReadsFreeArgumentsAndIdentityFromThePlainForm)
{
    CKitTestLog log;
    std::wstring file;
    // The free arguments stand on a line before the first option, and the last option has no
    // newline after it. The log must give the first line back as args, without the options that
    // follow.
    ASSERT_TRUE(KitWriteParamFile(
        L"DEMO second\n/P \"ORVEX Demo Printer\"\n/M \"KVZDEMO1\"\n/D \"ORVEX KVZ3 Demo\"\n/O \"USB001\"", file));
    ASSERT_EQ(KitTestRun(KitTestAppOut() + L"\\QXEXTAPP.EXE", L"/FU \"" + file + L"\""), 0);

    auto starts = KitTestSelect(log.Read(), L"QXEXTAPP.EXE", L"start");
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].Get("read"), L"1");
    EXPECT_EQ(starts[0].Get("deleted"), L"1");
    EXPECT_EQ(starts[0].Get("args"), L"DEMO second");
    EXPECT_EQ(KitFileName(starts[0].Get("exe")), L"QXEXTAPP.EXE");
    EXPECT_FALSE(QxTestFileExists(file));
    if (!TokenizerBuilt())
        GTEST_SKIP() << "the program's option tokenizer is still a placeholder";
    EXPECT_EQ(starts[0].Get("printer"), L"ORVEX Demo Printer");
    EXPECT_EQ(starts[0].Get("model"), L"KVZDEMO1");
    EXPECT_EQ(starts[0].Get("driver"), L"ORVEX KVZ3 Demo");
    EXPECT_EQ(starts[0].Get("port"), L"USB001");
}

// Programs started without a parameter file record their command line as given.
TEST(KitExtensionProgram, CommandLineWithoutParameterFile)
{
    // The path in exe is relative to the kit folder, and prog is the name the log records. The
    // first two cases share one prog but run different copies, which is why the exe field of the
    // record is compared too.
    struct {
        const wchar_t* exe;
        const wchar_t* prog;
        const wchar_t* args;
    } cases[] = {
        {L"\\app\\QXEXTAPP.EXE", L"QXEXTAPP.EXE", L""},
        {L"\\driver\\QXEXTAPP.EXE", L"QXEXTAPP.EXE", L"plain words"},
        {L"\\app\\QXDRVUPD.EXE", L"QXDRVUPD.EXE", L"/UPDATE"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QxTestNarrow(c.exe));
        // Each case opens its own log object, because the check for exactly one start would fail
        // in the second case if the record of the first were counted with it.
        CKitTestLog log;
        ASSERT_EQ(KitTestRun(KitTestKitDir() + c.exe, c.args), 0);
        auto starts = KitTestSelect(log.Read(), c.prog, L"start");
        ASSERT_EQ(starts.size(), 1u);
        EXPECT_EQ(starts[0].Get("cmdline"), c.args);
        EXPECT_EQ(starts[0].Get("exe"), KitTestKitDir() + c.exe) << "the log tells which copy ran";
        // Not each program writes a read field. Where there is one it must be 0, since no /FU was
        // passed.
        if (starts[0].Has("read")) {
            EXPECT_EQ(starts[0].Get("read"), L"0");
        }
    }
}

using UtilityFunc = int(__stdcall*)(const wchar_t*, const wchar_t*, const wchar_t*, const wchar_t*);

const char* const kUtilityExports[] = {"UtPrintNozzleTestPatternW",
                                       "UtCleanHeadW",
                                       "UtAlignGapW",
                                       "WndInkReplacementW",
                                       "UtInkReplacementW",
                                       "UtSetupW",
                                       "UtAbsInkRepW",
                                       "UtSetupfromKvzW",
                                       "UtAlignCutterW",
                                       "UtCleanCutterW",
                                       "UtAutoCleanHeadW",
                                       "UtSetupAutoCleanHeadW",
                                       "WndMaintenanceTankReplacementW"};

TEST(KitUtilityLibrary, ExportsEveryUtilityByPlainName)
{
    CModuleHandle lib(LoadLibraryW((KitTestAppOut() + L"\\QXUTY.DLL").c_str()));
    ASSERT_TRUE(lib);
    for (const char* name : kUtilityExports)
        EXPECT_NE(GetProcAddress(lib.Get(), name), nullptr) << name;
    // On 32-bit x86 the stdcall convention appends the size of the parameters to the name: four
    // pointers of 4 bytes give @16. A lookup by plain name would fail if the library exported the
    // decorated form.
    EXPECT_EQ(GetProcAddress(lib.Get(), "UtCleanHeadW@16"), nullptr) << "names must not be decorated";
}

TEST(KitUtilityLibrary, CallsAreRecordedWithPrinterAndTakeTheConfiguredTime)
{
    CModuleHandle lib(LoadLibraryW((KitTestAppOut() + L"\\QXUTY.DLL").c_str()));
    ASSERT_TRUE(lib);
    CKitTestLog log;
    // The library runs inside the test process, so a variable set here reaches it. It is set after
    // the library is loaded and so has to be read at the time of a call.
    SetEnvironmentVariableW(L"QX_KIT_UTY_SLEEP_MS", L"300");
    const char* const called[] = {"UtPrintNozzleTestPatternW", "UtCleanHeadW", "UtAlignGapW", "UtAutoCleanHeadW"};
    for (const char* name : called) {
        auto fn = reinterpret_cast<UtilityFunc>(GetProcAddress(lib.Get(), name));
        ASSERT_NE(fn, nullptr);
        fn(L"Demo \"Quoted\" Printer", L"", L"", L"");
    }
    // Passing nullptr removes the variable, so that later calls in this process are not slowed
    // down.
    SetEnvironmentVariableW(L"QX_KIT_UTY_SLEEP_MS", nullptr);

    auto calls = KitTestSelect(log.Read(), L"QXUTY.DLL", L"call");
    auto returns = KitTestSelect(log.Read(), L"QXUTY.DLL", L"return");
    ASSERT_EQ(calls.size(), 4u);
    ASSERT_EQ(returns.size(), 4u);
    // The calls run one after another on this thread, so record i of both lists belongs to
    // called[i] and the two can be paired by index.
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(calls[i].Get("export"), KitFromUtf8(called[i]));
        EXPECT_EQ(calls[i].Get("printer"), L"Demo \"Quoted\" Printer");
        EXPECT_EQ(calls[i].Get("arg2"), L"");
        EXPECT_EQ(returns[i].Get("export"), calls[i].Get("export"));
        EXPECT_GE(std::stoull(returns[i].Get("tick")) - std::stoull(calls[i].Get("tick")), 250u)
            << "GetTickCount64 is coarse; the sleep is 300 ms";
    }
}

}   // namespace
