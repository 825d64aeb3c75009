// Start-up in this process for a printer of the demo kit while the spooler gives no certain answer
// about it: the spooler's answers are chosen (QxSpoolerAnswers.h) and the waits of start-up recorded
// instead of waited. Only a printer proven gone loses its start-up value and its icon; a spooler that
// does not answer is asked again for about half a minute, and then the start ends with nothing removed.
#include <windows.h>

#include <gtest/gtest.h>

#include <map>
#include <numeric>
#include <string>
#include <vector>

#include "QxE2ETestSupport.h"
#include "QxSpoolerAnswers.h"
#include "QxTestSupport.h"
#include "app/CTrayIconApp_win.h"
#include "common/QxString.h"
#include "frame/CMainFrame_win.h"
#include "common/RegLayout.h"
#include "settings/TargetReg_win.h"
#include "setupdata/CSetupData.h"

namespace {

constexpr const wchar_t* kPrinter = L"QX Start Answer";
constexpr const wchar_t* kRunKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr const wchar_t* kArgs =
    L"/P \"QX Start Answer\" /D \"ORVEX KVZ3 Demo\" /O \"USB011\" /M \"KVZDEMO1\" /EF \"HKCU\"";
constexpr DWORD kSpoolerRetryMs = 1000;   // no wait of the start delay is this long

std::vector<DWORD> g_waits;
CSpoolerAnswers* g_pSpooler = nullptr;
size_t g_answerAfterWaits = 0;   // the spooler answers again after this many spooler waits (0: never)

size_t SpoolerWaits()
{
    size_t n = 0;
    for (DWORD ms : g_waits)
        n += ms == kSpoolerRetryMs ? 1 : 0;
    return n;
}

void WINAPI RecordWait(DWORD dwMilliseconds)
{
    g_waits.push_back(dwMilliseconds);
    if (g_pSpooler != nullptr && g_answerAfterWaits != 0 && SpoolerWaits() == g_answerAfterWaits)
        g_pSpooler->Answer(kPrinter);
}

bool RunValueExists()
{
    std::wstring data;
    return QxTestRegGetString(HKEY_CURRENT_USER, kRunKey, kPrinter, &data);
}

// The setup-data lookups of a start, by value name and how often that value was asked before: the
// chosen one (and, with fFromThenOn, every lookup after it) finds the setup data unreadable.
struct CUnreadableLookup {
    std::wstring valueName;
    int nOccurrence = 0;   // 1: the first lookup of valueName; 0: none is chosen
    bool fFromThenOn = false;
    std::vector<std::wstring> asked;   // every lookup's value name, in order
    std::map<std::wstring, int> counts;
    bool fFailing = false;   // the chosen lookup was met and fFromThenOn holds
    int nFailed = 0;
};
CUnreadableLookup g_unreadable;

bool ChosenUnreadable(const std::wstring& /*keyPath*/, const std::wstring& valueName)
{
    CUnreadableLookup& u = g_unreadable;
    u.asked.push_back(valueName);
    const int nth = ++u.counts[valueName];
    const bool fChosen = u.nOccurrence > 0 && valueName == u.valueName && nth == u.nOccurrence;
    if (fChosen && u.fFromThenOn)
        u.fFailing = true;
    const bool fFail = fChosen || u.fFailing;
    u.nFailed += fFail ? 1 : 0;
    return fFail;
}

// Runs the start-up as the process entry does, then ends it as the process entry does: when the
// instance started, its window is destroyed first (the tear-down runs; the quit message is taken).
int StartAndEnd(const wchar_t* pszArgs = kArgs)
{
    CTrayIconApp app;
    const int result = app.InitInstance(pszArgs, ::GetModuleHandleW(nullptr));
    if (result != 0 && g_pMainFrame != nullptr) {
        ::DestroyWindow(g_pMainFrame->m_hWnd);
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
    }
    HWND hWnd = g_pMainFrame != nullptr ? g_pMainFrame->m_hWnd : nullptr;
    app.ExitCleanup();
    if (hWnd != nullptr && ::IsWindow(hWnd))
        ::DestroyWindow(hWnd);
    return result;
}

class StartUpSpooler : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_EQ(QxE2EInstaller(L"install --printer \"" + std::wstring(kPrinter) + L"\" --port USB011"), 0);
    }
    static void TearDownTestSuite() { QxE2EInstaller(L"uninstall --printer \"" + std::wstring(kPrinter) + L"\""); }

    void SetUp() override
    {
        g_pfnStartWait = RecordWait;
        g_waits.clear();
        g_answerAfterWaits = 0;
        Arrange();
    }
    void TearDown() override
    {
        g_pfnStartWait = ::Sleep;
        g_pfnQxSetupDataUnreadable = nullptr;
        g_pSpooler = nullptr;
        QxTestRegDeleteValue(HKEY_CURRENT_USER, kRunKey, kPrinter);
        QxTestRegDeleteTree(HKEY_CURRENT_USER, L"Software\\ORVEX\\KVZ3\\KVZData");
    }
    // The printer's start-up value and its monitored-printer entry with the icon switched on.
    void Arrange(const wchar_t* pszArgs = kArgs)
    {
        ASSERT_TRUE(
            QxTestRegSetString(HKEY_CURRENT_USER, kRunKey, kPrinter, L"\"Q_S40IC.EXE\" " + std::wstring(pszArgs)));
        QxTestRegDeleteTree(HKEY_CURRENT_USER, L"Software\\ORVEX\\KVZ3\\KVZData");
        wchar_t path[QX_MAX_PATH] = {};
        ASSERT_EQ(AddTargetReg(kPrinter, FALSE, path, QX_MAX_PATH), 0);
        m_entry = path;
        ASSERT_TRUE(QxTestRegSetDword(HKEY_CURRENT_USER, path, L"TrayIconEnable", 1));
    }
    // "TrayIconEnable" of the entry, 99 when it cannot be read (the entry is gone).
    DWORD IconEnable() const
    {
        DWORD enable = 99;
        QxTestRegGetDword(HKEY_CURRENT_USER, m_entry.c_str(), L"TrayIconEnable", &enable);
        return enable;
    }

    std::wstring m_entry;
};

}   // namespace

TEST_F(StartUpSpooler, OnlyAPrinterProvenGoneIsRemovedAndNoAnswerIsAwaitedForAboutHalfAMinute)
{
    for (const CSpoolerFailure& row : QxSpoolerFailures()) {
        SCOPED_TRACE(row.what);
        Arrange();
        g_waits.clear();
        CSpoolerAnswers spooler;
        spooler.Fail(kPrinter, row);

        EXPECT_EQ(StartAndEnd(), 0);
        EXPECT_EQ(RunValueExists(), !row.fGone);
        if (row.fGone) {
            // The tear-down's removal check takes the entry that start-up had switched off.
            EXPECT_EQ(IconEnable(), 99u) << "no entry left";
            EXPECT_EQ(SpoolerWaits(), 0u);
        } else {
            EXPECT_EQ(IconEnable(), 1u);
            const size_t waited = SpoolerWaits() * kSpoolerRetryMs;
            EXPECT_GE(waited, 29000u);
            EXPECT_LE(waited, 31000u);
            EXPECT_GT(spooler.OpenCount(kPrinter), 20) << "asked again after every wait";
        }
    }
}

TEST_F(StartUpSpooler, ASpoolerThatAnswersWithinTheWaitLetsTheInstanceStart)
{
    CSpoolerAnswers spooler;
    spooler.Fail(kPrinter, QxSpoolerFailures()[4]);   // RPC server unavailable
    g_pSpooler = &spooler;
    g_answerAfterWaits = 3;

    EXPECT_EQ(StartAndEnd(), 1);
    EXPECT_EQ(SpoolerWaits(), 3u);
    EXPECT_TRUE(RunValueExists());
    EXPECT_EQ(IconEnable(), 1u);
}

// The spooler stops answering at any point of a start (after each number of the printer's opens a
// whole start makes, its end included): the start may end early, but nothing of the printer's is
// removed, because nothing proved the printer gone.
TEST_F(StartUpSpooler, ASpoolerThatStopsAnsweringDuringTheStartRemovesNothing)
{
    int opensOfAWholeStart = 0;
    {
        CSpoolerAnswers spooler;
        ASSERT_EQ(StartAndEnd(), 1);
        opensOfAWholeStart = spooler.OpenCount(kPrinter);
    }
    ASSERT_GT(opensOfAWholeStart, 1);
    for (int answered = 1; answered < opensOfAWholeStart; ++answered) {
        SCOPED_TRACE("opens answered: " + std::to_string(answered));
        Arrange();
        CSpoolerAnswers spooler;
        spooler.StopAnswering(kPrinter, answered, RPC_S_SERVER_UNAVAILABLE);
        StartAndEnd();
        EXPECT_TRUE(RunValueExists());
        EXPECT_EQ(IconEnable(), 1u);
    }
}

// A setup-data lookup of the start finds the setup data unreadable (a driver update replacing the file, a
// spooler that dropped out), once or from then on, for every command-line form that asks it. An empty
// answer then proves nothing: nothing of the printer's is removed, and where the start is tried again and
// the setup data reads, the instance comes up.
TEST_F(StartUpSpooler, ASetupDataReadThatFailsRemovesNothingAndARetryThatReadsStarts)
{
    const wchar_t* const forms[] = {
        L"/P \"QX Start Answer\" /O \"USB011\" /M \"KVZDEMO1\"",
        L"/P \"QX Start Answer\" /D \"ORVEX KVZ3 Demo\" /O \"USB011\"",
        L"/P \"QX Start Answer\"",
    };
    struct Lookup {
        const char* what;
        const wchar_t* valueName;
        int nOccurrence;
    } lookups[] = {
        {"model ID", QX_VAL_MODELID, 1},
        {"map name", QX_VAL_MAPFILENAME, 1},
        {"profile path", QX_VAL_PROFILE, 1},
        {"install path (the libraries' folder)", QX_VAL_INSTALLPATH, 1},
        {"library names (the profile that names them)", QX_VAL_PROFILE, 2},
    };
    g_pfnQxSetupDataUnreadable = ChosenUnreadable;
    for (const wchar_t* form : forms) {
        // Which lookups a whole start of this form makes.
        g_unreadable = CUnreadableLookup();
        Arrange(form);
        ASSERT_EQ(StartAndEnd(form), 1) << QxTestNarrow(form);
        const std::map<std::wstring, int> asked = g_unreadable.counts;
        for (const Lookup& lookup : lookups) {
            const auto found = asked.find(lookup.valueName);
            if (found == asked.end() || found->second < lookup.nOccurrence) {
                // The form names the value itself (/M gives the model ID): nothing to fail.
                EXPECT_STREQ(lookup.what, "model ID") << QxTestNarrow(form);
                continue;
            }
            for (const bool fFromThenOn : {false, true}) {
                SCOPED_TRACE(QxTestNarrow(form) + " | " + lookup.what + (fFromThenOn ? " | from then on" : " | once"));
                Arrange(form);
                g_waits.clear();
                g_unreadable = CUnreadableLookup();
                g_unreadable.valueName = lookup.valueName;
                g_unreadable.nOccurrence = lookup.nOccurrence;
                g_unreadable.fFromThenOn = fFromThenOn;

                const int result = StartAndEnd(form);
                EXPECT_GT(g_unreadable.nFailed, 0) << "the chosen lookup was made";
                EXPECT_TRUE(RunValueExists());
                EXPECT_EQ(IconEnable(), 1u);
                EXPECT_EQ(result, fFromThenOn ? 0 : 1);
            }
        }
    }
}

// Another program closes the running instance by starting one with /R. That start needs no answer of the
// spooler: it does not wait for one, and the running instance closes even while the spooler answers the
// starting one nothing.
TEST_F(StartUpSpooler, ARemovalStartClosesTheRunningInstanceWithoutWaitingForTheSpooler)
{
    ASSERT_TRUE(QxTestRegSetDword(HKEY_CURRENT_USER, L"SOFTWARE\\ORVEX\\KVZ3", L"Q_SIC", 1));
    CProgramInstance running =
        CProgramInstance::Start(L"\"" + QxTestBuildDir() + L"\\bin\\Q_S40IC.EXE\" " + std::wstring(kArgs));
    ASSERT_TRUE(running.IsValid());
    ASSERT_TRUE(QxE2EWaitRunning(running, 20000));

    CSpoolerAnswers spooler;
    spooler.Fail(kPrinter, QxSpoolerFailures()[4]);   // RPC server unavailable
    EXPECT_EQ(StartAndEnd(L"/P \"QX Start Answer\" /R"), 0);
    EXPECT_EQ(SpoolerWaits(), 0u) << "no wait for the spooler";
    EXPECT_EQ(running.WaitExit(), 0) << "the running instance was asked to close";
    EXPECT_TRUE(RunValueExists());
    EXPECT_EQ(IconEnable(), 1u);
}
