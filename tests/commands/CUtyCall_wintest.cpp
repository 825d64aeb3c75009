// Utility calls against a recording utility library (QXTESTUTY.DLL), with real threads and named
// semaphores.
#include "commands/CUtyCall_win.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "QxTestSupport.h"
#include "common/QxHandles_win.h"

namespace {

const wchar_t* const kPrinter = L"QX Uty Test Printer";

std::vector<std::string> ReadLines(const std::wstring& path)
{
    std::string bytes;
    std::vector<std::string> lines;
    if (!QxTestReadFile(path, bytes))
        return lines;
    std::istringstream in(bytes);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Handles open in this process, found by probing the handle values (Wine's GetProcessHandleCount
// always answers 0).
int CountOpenHandles()
{
    int count = 0;
    for (uintptr_t value = 4; value < 0x2000; value += 4) {
        DWORD flags = 0;
        if (GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags))
            ++count;
    }
    return count;
}

std::vector<std::string> CallLines(const std::vector<std::string>& lines)
{
    std::vector<std::string> calls;
    for (const std::string& line : lines) {
        if (line.find('|') != std::string::npos)
            calls.push_back(line);
    }
    return calls;
}

class UtyCallTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_folder = QxTestMakeTempFolder(L"uty");
        m_log = m_folder + L"\\calls.log";
        m_dll = QxTestBuildDir() + L"\\tests\\QXTESTUTY.DLL";
        ASSERT_TRUE(QxTestFileExists(m_dll));
        SetEnvironmentVariableW(L"QX_TEST_UTY_LOG", m_log.c_str());
        SetEnvironmentVariableW(L"QX_TEST_UTY_GATE", nullptr);
    }
    void TearDown() override
    {
        SetEnvironmentVariableW(L"QX_TEST_UTY_LOG", nullptr);
        SetEnvironmentVariableW(L"QX_TEST_UTY_GATE", nullptr);
        SetEnvironmentVariableW(L"QX_TEST_UTY_BROADCAST", nullptr);
        SetEnvironmentVariableW(L"QX_TEST_UTY_COM", nullptr);
    }
    std::wstring Value(const wchar_t* pszSuffix) const { return m_dll + pszSuffix; }
    // Runs one request to its end: the close-wait returns only when the worker has given the semaphore
    // back, and the object's destruction gives it back for the next test.
    void RunOnce(const wchar_t* pszPrinter, const std::wstring& value)
    {
        CUtyCall call;
        call.StartUtyCall(pszPrinter, value.c_str());
        call.CheckUtyCall();
    }
    // True when the printer's semaphore can be taken now (and gives it back).
    static bool SemaphoreFree(const wchar_t* pszName)
    {
        const CKernelHandle semaphore(CreateSemaphoreW(nullptr, 1, 1, pszName));
        if (!semaphore)
            return false;
        const bool free = WaitForSingleObject(semaphore.Get(), 0) == WAIT_OBJECT_0;
        if (free)
            ReleaseSemaphore(semaphore.Get(), 1, nullptr);
        return free;
    }

    std::wstring m_folder, m_log, m_dll;
};

}   // namespace

TEST_F(UtyCallTest, CalledNumbersReachTheirExportOnceWithThePrinterName)
{
    struct Row {
        const wchar_t* suffix;
        const char* expected;
    } rows[] = {
        {L" /U1", "UtPrintNozzleTestPatternW|QX Uty Test Printer|||"},
        {L" /U2", "UtCleanHeadW|QX Uty Test Printer|||"},
        {L" /U3", "UtAlignGapW|QX Uty Test Printer|||"},
        {L" /U11", "UtAutoCleanHeadW|QX Uty Test Printer|||"},
        {L" /U 2 trailing", "UtCleanHeadW|QX Uty Test Printer|||"},
    };
    for (const Row& r : rows) {
        DeleteFileW(m_log.c_str());
        RunOnce(kPrinter, Value(r.suffix));
        const std::vector<std::string> lines = ReadLines(m_log);
        EXPECT_EQ(CallLines(lines), std::vector<std::string>{r.expected}) << r.expected;
        EXPECT_EQ(lines.front(), "attach");
        EXPECT_EQ(lines.back(), "detach") << "the library is unloaded after the call";
    }
}

// A utility's dialogs and shell calls need COM: the worker has an apartment of its own for the call, as
// the window thread does.
TEST_F(UtyCallTest, TheCallRunsInAnApartmentThreadedCom)
{
    SetEnvironmentVariableW(L"QX_TEST_UTY_COM", L"1");
    RunOnce(kPrinter, Value(L" /U2"));
    const std::vector<std::string> lines = ReadLines(m_log);
    ASSERT_EQ(CallLines(lines), std::vector<std::string>{"UtCleanHeadW|QX Uty Test Printer|||"});
    EXPECT_NE(std::find(lines.begin(), lines.end(), "com sta"), lines.end());
}

TEST_F(UtyCallTest, OtherNumbersLoadAndUnloadTheLibraryAndCallNothing)
{
    for (const wchar_t* suffix : {L" /U4", L" /U5", L" /U6", L" /U12", L" /U13", L" /U0", L" /U14", L" /Ux"}) {
        DeleteFileW(m_log.c_str());
        RunOnce(kPrinter, Value(suffix));
        EXPECT_EQ(ReadLines(m_log), (std::vector<std::string>{"attach", "detach"})) << QxTestNarrow(suffix);
    }
}

TEST_F(UtyCallTest, RequestsThatStartNoWorkerGiveTheSemaphoreBack)
{
    const std::wstring missing = m_folder + L"\\NOSUCH.DLL /U2";
    const std::wstring tooLong = std::wstring(300, L'x') + L" /U2";
    for (const std::wstring& value : {Value(L" /u2"), Value(L"/U2"), missing, tooLong}) {
        DeleteFileW(m_log.c_str());
        {
            CUtyCall call;
            call.StartUtyCall(kPrinter, value.c_str());
            call.CheckUtyCall();   // would wait for ever if the request had kept the semaphore
            EXPECT_TRUE(ReadLines(m_log).empty()) << QxTestNarrow(value.substr(0, 60));
        }
        EXPECT_TRUE(SemaphoreFree(kPrinter)) << QxTestNarrow(value.substr(0, 60));
    }
    // A request with a library that cannot be loaded leaves the way free for the next one.
    CUtyCall call;
    call.StartUtyCall(kPrinter, missing.c_str());
    for (int i = 0; i < 200 && !SemaphoreFree(kPrinter); ++i)
        Sleep(10);
    call.StartUtyCall(kPrinter, Value(L" /U2").c_str());
    call.CheckUtyCall();
    EXPECT_EQ(CallLines(ReadLines(m_log)).size(), 1u);
}

TEST_F(UtyCallTest, ASecondRequestWhileOneRunsIsDroppedAndClosingWaitsForTheRunningCall)
{
    const wchar_t* const gateName = L"QxTestUtyGate";
    CKernelHandle gate(CreateEventW(nullptr, TRUE, FALSE, gateName));
    ASSERT_TRUE(gate.IsValid());
    SetEnvironmentVariableW(L"QX_TEST_UTY_GATE", gateName);

    CUtyCall call;
    call.StartUtyCall(kPrinter, Value(L" /U2").c_str());
    // Wait until the first call is inside the export, then ask again, twice.
    for (int i = 0; i < 500 && ReadLines(m_log).size() < 2; ++i)
        Sleep(10);
    ASSERT_EQ(ReadLines(m_log), (std::vector<std::string>{"attach", "begin UtCleanHeadW"}));
    call.StartUtyCall(kPrinter, Value(L" /U1").c_str());
    call.StartUtyCall(kPrinter, Value(L" /U2").c_str());

    std::atomic<bool> released{false};
    std::thread opener([&] {
        Sleep(300);
        released = true;
        SetEvent(gate.Get());
    });
    call.CheckUtyCall();
    const bool waited = released;
    opener.join();
    EXPECT_TRUE(waited) << "closing returned before the running utility did";
    const std::vector<std::string> lines = ReadLines(m_log);
    EXPECT_EQ(CallLines(lines), std::vector<std::string>{"UtCleanHeadW|QX Uty Test Printer|||"});
    EXPECT_EQ(lines.back(), "detach");
}

// A frame deleted without the close-wait (a forced end) must not free the object under its worker,
// which still gives the semaphore back through it.
TEST_F(UtyCallTest, DestroyedWhileAUtilityRunsWaitsForItsWorker)
{
    const wchar_t* const gateName = L"QxTestUtyGateDestroy";
    CKernelHandle gate(CreateEventW(nullptr, TRUE, FALSE, gateName));
    ASSERT_TRUE(gate.IsValid());
    SetEnvironmentVariableW(L"QX_TEST_UTY_GATE", gateName);

    auto call = std::make_unique<CUtyCall>();
    call->StartUtyCall(kPrinter, Value(L" /U3").c_str());
    for (int i = 0; i < 500 && ReadLines(m_log).size() < 2; ++i)
        Sleep(10);
    ASSERT_EQ(ReadLines(m_log), (std::vector<std::string>{"attach", "begin UtAlignGapW"}));

    std::atomic<bool> released{false};
    std::thread opener([&] {
        Sleep(300);
        released = true;
        SetEvent(gate.Get());
    });
    call.reset();
    const bool waited = released;
    opener.join();
    EXPECT_TRUE(waited) << "the object went while its worker still ran";
    const std::vector<std::string> lines = ReadLines(m_log);
    EXPECT_EQ(CallLines(lines), std::vector<std::string>{"UtAlignGapW|QX Uty Test Printer|||"});
    EXPECT_EQ(lines.back(), "detach");
}

TEST_F(UtyCallTest, AHolderElsewhereBlocksRequestsAndTheNameHasNoBackslash)
{
    const wchar_t* const printer = L"\\\\server\\Shared Printer";
    HANDLE other = CreateSemaphoreW(nullptr, 1, 1, L"//server/Shared Printer");
    ASSERT_NE(other, nullptr);
    ASSERT_EQ(WaitForSingleObject(other, 0), WAIT_OBJECT_0);
    {
        CUtyCall call;
        call.StartUtyCall(printer, Value(L" /U2").c_str());
        Sleep(200);
        EXPECT_TRUE(ReadLines(m_log).empty()) << "the semaphore held by another party blocks the call";
        ReleaseSemaphore(other, 1, nullptr);
        call.StartUtyCall(printer, Value(L" /U3").c_str());
        call.CheckUtyCall();
        EXPECT_EQ(CallLines(ReadLines(m_log)), std::vector<std::string>{"UtAlignGapW|\\\\server\\Shared Printer|||"});
        EXPECT_EQ(WaitForSingleObject(other, 0), WAIT_OBJECT_0) << "the closed instance keeps no hold";
        ReleaseSemaphore(other, 1, nullptr);
    }
    EXPECT_EQ(WaitForSingleObject(other, 0), WAIT_OBJECT_0);
    ReleaseSemaphore(other, 1, nullptr);
    CloseHandle(other);
}

// Any program of the session can hold the printer's semaphore: a squatter that made it with count 0,
// or a peer in the middle of a long call of its own. A request meanwhile runs nothing and returns at
// once, closing ends within a few seconds, and afterwards the holder's give-back frees the name for the
// next party: the closed instance keeps no hold of its own.
TEST_F(UtyCallTest, CloseEndsAtOnceWhileAnotherPartyHoldsTheSemaphore)
{
    struct Row {
        const char* holder;
        bool fCallFirst;   // this instance ran a call (so has the semaphore open) before the holder took it
    } rows[] = {
        {"a squatter that made the semaphore at 0 before the first request", false},
        {"a peer that took it after a finished call of this instance", true},
    };
    for (const Row& r : rows) {
        DeleteFileW(m_log.c_str());
        CUtyCall call;
        if (r.fCallFirst) {
            call.StartUtyCall(kPrinter, Value(L" /U1").c_str());
            ASSERT_TRUE(QxTestWaitUntil([] { return SemaphoreFree(kPrinter); })) << r.holder;
        }
        CKernelHandle holder(CreateSemaphoreW(nullptr, r.fCallFirst ? 1 : 0, 1, kPrinter));
        ASSERT_TRUE(holder.IsValid()) << r.holder;
        if (r.fCallFirst)
            ASSERT_EQ(WaitForSingleObject(holder.Get(), 0), WAIT_OBJECT_0) << r.holder;

        call.StartUtyCall(kPrinter, Value(L" /U2").c_str());
        std::atomic<bool> closed{false};
        std::thread closer([&] {
            call.CheckUtyCall();
            closed = true;
        });
        const bool closedInTime = QxTestWaitUntil([&] { return closed.load(); }, 5000);
        EXPECT_TRUE(closedInTime) << "closing waited for " << r.holder;
        if (!closedInTime)
            ReleaseSemaphore(holder.Get(), 1, nullptr);   // lets the waiting close end
        closer.join();
        if (closedInTime) {
            EXPECT_TRUE(ReleaseSemaphore(holder.Get(), 1, nullptr)) << r.holder;
            EXPECT_TRUE(SemaphoreFree(kPrinter)) << "the closed instance took the semaphore: " << r.holder;
        }
        const std::vector<std::string> calls = CallLines(ReadLines(m_log));
        EXPECT_EQ(calls.size(), r.fCallFirst ? 1u : 0u) << "a request ran while " << r.holder;
    }
}

namespace {

bool g_fBroadcastSeen = false;

LRESULT CALLBACK BroadcastTargetProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_SETTINGCHANGE && lParam != 0 &&
        lstrcmpW(reinterpret_cast<const wchar_t*>(lParam), L"QxTestUtyBroadcast") == 0)
        g_fBroadcastSeen = true;
    return DefWindowProcW(hWnd, message, wParam, lParam);
}

}   // namespace

// A utility that broadcasts a setting change sends to every top-level window, the instance's hidden
// one among them: the close, waiting on that window's thread, must answer it, or both wait on each other
// (a utility that sends without a time limit would never return).
TEST_F(UtyCallTest, AUtilityThatBroadcastsIsAnsweredWhileCloseWaits)
{
    WNDCLASSW wc = {};
    wc.lpfnWndProc = BroadcastTargetProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"QxUtyBroadcastTarget";
    ASSERT_NE(RegisterClassW(&wc), 0);
    HWND hWnd = CreateWindowExW(0, wc.lpszClassName, L"QX uty broadcast target", WS_OVERLAPPED, 0, 0, 10, 10, nullptr,
                                nullptr, wc.hInstance, nullptr);
    ASSERT_NE(hWnd, nullptr);
    g_fBroadcastSeen = false;
    SetEnvironmentVariableW(L"QX_TEST_UTY_BROADCAST", L"QxTestUtyBroadcast");
    {
        CUtyCall call;
        call.StartUtyCall(kPrinter, Value(L" /U2").c_str());
        call.CheckUtyCall();
        EXPECT_TRUE(g_fBroadcastSeen) << "the close did not answer the utility's broadcast while it waited";
    }
    EXPECT_EQ(CallLines(ReadLines(m_log)), std::vector<std::string>{"UtCleanHeadW|QX Uty Test Printer|||"});
    DestroyWindow(hWnd);
    UnregisterClassW(wc.lpszClassName, wc.hInstance);
}

TEST_F(UtyCallTest, CloseWithoutAnyRequestReturnsAtOnce)
{
    CUtyCall call;
    call.CheckUtyCall();
    call.CheckUtyCall();
    EXPECT_TRUE(SemaphoreFree(kPrinter));
}

TEST_F(UtyCallTest, WorkerThreadHandlesDoNotPileUp)
{
    CUtyCall call;
    auto runAndWait = [&] {
        call.StartUtyCall(kPrinter, Value(L" /U1").c_str());
        // Wait until the worker has given the semaphore back (another handle can take it).
        for (int i = 0; i < 500 && !SemaphoreFree(kPrinter); ++i)
            Sleep(5);
    };
    runAndWait();
    const int before = CountOpenHandles();
    for (int i = 0; i < 20; ++i)
        runAndWait();
    const int after = CountOpenHandles();
    EXPECT_GT(before, 0);
    EXPECT_LT(after, before + 5) << "each call left a thread handle behind";
    EXPECT_EQ(CallLines(ReadLines(m_log)).size(), 21u);
}
