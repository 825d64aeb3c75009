// Instances of the program start together at logon, one process per printer, and each finds or creates
// its monitored-printer entry at the same moment. These tests start real processes (this test program
// again, running only the child case) and release them together.
#include "SettingsTestSupport.h"

#include "QxSpoolerAnswers.h"
#include "QxTestProcess.h"
#include "QxTestSupport.h"
#include "common/CRegKeyHandle_win.h"
#include "common/QxHandles_win.h"
#include "common/QxString.h"
#include "common/RegLayout.h"
#include "settings/TargetReg_win.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr const wchar_t* kResultsKey = L"Software\\QxTest\\TargetRegRace";
constexpr DWORD kChildTimeoutMs = 120000;

std::wstring Env(const char* pszName)
{
    const char* value = std::getenv(pszName);
    std::wstring text;
    for (const char* p = value ? value : ""; *p; ++p)
        text += static_cast<wchar_t>(static_cast<unsigned char>(*p));
    return text;
}

struct CChildResult {
    int nResult = -100;
    std::wstring path;
};

// Reads "result|path" that a child stored under its name.
CChildResult ReadChildResult(const std::wstring& name)
{
    CChildResult result;
    std::wstring text;
    if (!QxTestRegGetString(HKEY_CURRENT_USER, kResultsKey, name.c_str(), &text))
        return result;
    const size_t bar = text.find(L'|');
    result.nResult = std::stoi(text.substr(0, bar));
    result.path = bar == std::wstring::npos ? std::wstring() : text.substr(bar + 1);
    return result;
}

// Starts one child per name, lets them all begin at once, and waits for their ends.
void RunChildren(const wchar_t* pszMode, const std::vector<std::wstring>& names)
{
    const std::wstring tag = std::to_wstring(GetCurrentProcessId());
    const std::wstring gateName = L"Local\\QxTestRaceGate" + tag;
    const std::wstring readyName = L"Local\\QxTestRaceReady" + tag;
    CKernelHandle gate(CreateEventW(nullptr, TRUE, FALSE, gateName.c_str()));
    CKernelHandle ready(CreateSemaphoreW(nullptr, 0, 1000, readyName.c_str()));
    ASSERT_TRUE(gate && ready);

    wchar_t szExe[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, szExe, MAX_PATH);
    SECURITY_ATTRIBUTES sa = {sizeof sa, nullptr, TRUE};
    CKernelHandle nul(CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_WRITE, &sa, OPEN_EXISTING, 0, nullptr));

    std::vector<CQxTestProcess> processes;
    SetEnvironmentVariableW(L"QX_RACE_CHILD", pszMode);
    SetEnvironmentVariableW(L"QX_RACE_GATE", gateName.c_str());
    SetEnvironmentVariableW(L"QX_RACE_READY", readyName.c_str());
    for (const std::wstring& name : names) {
        SetEnvironmentVariableW(L"QX_RACE_NAME", name.c_str());
        std::wstring commandLine = L"\"" + std::wstring(szExe) + L"\" --gtest_filter=TargetRegRaceChild.*";
        CQxTestStartOptions options;
        options.pszApplication = szExe;
        options.hOutput = nul.Get();
        CQxTestProcess started = QxTestStartProcess(commandLine, options);
        if (started.process)
            processes.push_back(std::move(started));
    }
    SetEnvironmentVariableW(L"QX_RACE_CHILD", nullptr);
    EXPECT_EQ(processes.size(), names.size());

    for (size_t i = 0; i < processes.size(); ++i)
        EXPECT_EQ(WaitForSingleObject(ready.Get(), kChildTimeoutMs), WAIT_OBJECT_0);
    SetEvent(gate.Get());
    for (const CQxTestProcess& process : processes) {
        EXPECT_EQ(WaitForSingleObject(process.process.Get(), kChildTimeoutMs), WAIT_OBJECT_0);
        DWORD code = 1;
        GetExitCodeProcess(process.process.Get(), &code);
        EXPECT_EQ(code, 0u);
    }
}

// Every child got its own entry, named after it, under its own number.
void ExpectOneEntryEach(const std::vector<std::wstring>& names, int nExpectedResult)
{
    std::set<std::wstring> paths;
    for (const std::wstring& name : names) {
        SCOPED_TRACE(QxTestNarrow(name));
        const CChildResult result = ReadChildResult(name);
        EXPECT_EQ(result.nResult, nExpectedResult);
        EXPECT_TRUE(paths.insert(result.path).second) << "number taken twice: " << QxTestNarrow(result.path);
        std::wstring stored;
        EXPECT_TRUE(QxTestRegGetString(HKEY_CURRENT_USER, result.path.c_str(), QX_VAL_NAME, &stored));
        EXPECT_EQ(stored, name);
    }
}

}   // namespace

// Not a test of its own: the body of each child process.
TEST(TargetRegRaceChild, FindOrCreateAtTheGate)
{
    const std::wstring mode = Env("QX_RACE_CHILD");
    if (mode.empty())
        GTEST_SKIP() << "runs only as a child of the race tests";
    const std::wstring name = Env("QX_RACE_NAME");
    CKernelHandle gate(OpenEventW(SYNCHRONIZE, FALSE, Env("QX_RACE_GATE").c_str()));
    CKernelHandle ready(OpenSemaphoreW(SEMAPHORE_MODIFY_STATE, FALSE, Env("QX_RACE_READY").c_str()));
    ASSERT_TRUE(gate && ready);
    ReleaseSemaphore(ready.Get(), 1, nullptr);
    ASSERT_EQ(WaitForSingleObject(gate.Get(), kChildTimeoutMs), WAIT_OBJECT_0);

    wchar_t szPath[QX_MAX_PATH] = {};
    int nResult;
    if (mode == L"add") {
        nResult = AddTargetReg(name.c_str(), FALSE, szPath, QX_MAX_PATH);
    } else {
        BOOL fPort = FALSE, fCreated = FALSE;
        nResult = GetTargetReg(name.c_str(), L"FILE:", QX_TEST_MODEL, &fPort, szPath, QX_MAX_PATH, &fCreated);
    }
    ASSERT_TRUE(
        QxTestRegSetString(HKEY_CURRENT_USER, kResultsKey, name.c_str(), std::to_wstring(nResult) + L"|" + szPath));
}

class TargetRegRace : public testing::Test {
protected:
    void SetUp() override
    {
        QxtClearKvzData();
        QxTestRegDeleteTree(HKEY_CURRENT_USER, kResultsKey);
    }
    void TearDown() override
    {
        QxtClearKvzData();
        QxTestRegDeleteTree(HKEY_CURRENT_USER, kResultsKey);
    }
};

TEST_F(TargetRegRace, ProcessesAddingAtTheSameMomentGetDistinctNumbers)
{
    const std::vector<std::wstring> names = {L"QX Race Add One", L"QX Race Add Two"};
    RunChildren(L"add", names);
    ExpectOneEntryEach(names, 0);
}

TEST_F(TargetRegRace, InstancesStartingTogetherAllGetTheirEntries)
{
    // Each creation cleans up first; without serialising, one instance's clean-up deletes another's
    // entry that is created but not yet named, and that instance's start-up fails.
    std::vector<std::wstring> names;
    for (int n = 0; n < QX_TEST_RACE_PRINTERS; ++n)
        names.push_back(QxtRacePrinterName(n));
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        QxtClearKvzData();
        RunChildren(L"get", names);
        // The plain test driver has no printer library: 4 means the entry was made and only the
        // library's defaults are missing; 1 would mean the creation itself failed.
        ExpectOneEntryEach(names, 4);
    }
}

TEST_F(TargetRegRace, CleanUpLeavesAnEntryAloneWhileItsInstanceIsCreatingIt)
{
    // This thread plays an instance in the middle of its creation: it holds the instances' lock and has
    // made its numbered key, but has not written the name yet.
    CKernelHandle lock(CreateMutexW(nullptr, FALSE, QX_TARGETREG_LOCK_NAME));
    ASSERT_TRUE(lock);
    ASSERT_EQ(WaitForSingleObject(lock.Get(), 0), WAIT_OBJECT_0);
    const std::wstring unnamed = std::wstring(QX_REG_QXLTARGET) + L"\\P0000000000000000";
    ASSERT_TRUE(QxTestRegSetDword(HKEY_CURRENT_USER, unnamed.c_str(), QX_VAL_TIMER, 10));

    int nResult = -100;
    wchar_t szPath[QX_MAX_PATH] = {};
    std::thread other([&nResult, &szPath] {
        BOOL fPort = FALSE, fCreated = FALSE;
        nResult = GetTargetReg(QX_TEST_PRINTER_A, L"FILE:", QX_TEST_MODEL, &fPort, szPath, QX_MAX_PATH, &fCreated);
    });
    Sleep(500);   // ample time for an unguarded clean-up to delete the unnamed key
    const bool fStillThere = CRegKeyHandle(HKEY_CURRENT_USER, unnamed.c_str(), FALSE, KEY_READ).IsOpen();
    const bool fNamed = QxTestRegSetString(HKEY_CURRENT_USER, unnamed.c_str(), QX_VAL_NAME, QX_TEST_PRINTER_B);
    ReleaseMutex(lock.Get());
    other.join();

    EXPECT_TRUE(fStillThere);
    EXPECT_TRUE(fNamed);
    EXPECT_EQ(nResult, 4);
    EXPECT_EQ(std::wstring(szPath), std::wstring(QX_REG_QXLTARGET) + L"\\P0000000000000001");
    std::wstring stored;
    EXPECT_TRUE(QxTestRegGetString(HKEY_CURRENT_USER, unnamed.c_str(), QX_VAL_NAME, &stored));
    EXPECT_EQ(stored, QX_TEST_PRINTER_B);
}

TEST_F(TargetRegRace, ACreationExaminesTheEntriesBeforeItWaitsForTheLock)
{
    // At a logon of many printers each creation asks the spooler about every entry's printer. Asked while
    // the instances' lock is held, those questions would be asked one instance after the other, and an
    // offline print server's answer could outlast the others' wait for the lock; so they come before it,
    // and only the removal of what was found stale waits, after a look at the registry alone.
    const std::wstring live = std::wstring(QX_REG_QXLTARGET) + L"\\P0000000000000000";
    const std::wstring gone = std::wstring(QX_REG_QXLTARGET) + L"\\P0000000000000001";
    const wchar_t* pszGonePrinter = L"QX Race Printer That Is Gone";
    ASSERT_TRUE(QxTestRegSetString(HKEY_CURRENT_USER, live.c_str(), QX_VAL_NAME, QX_TEST_PRINTER_B));
    ASSERT_TRUE(QxTestRegSetString(HKEY_CURRENT_USER, gone.c_str(), QX_VAL_NAME, pszGonePrinter));
    CSpoolerAnswers spooler;   // the real spooler's answers, counted
    CKernelHandle lock(CreateMutexW(nullptr, FALSE, QX_TARGETREG_LOCK_NAME));
    ASSERT_TRUE(lock);
    ASSERT_EQ(WaitForSingleObject(lock.Get(), 0), WAIT_OBJECT_0);

    int nResult = -100;
    wchar_t szPath[QX_MAX_PATH] = {};
    std::thread other([&nResult, &szPath] {
        BOOL fPort = FALSE, fCreated = FALSE;
        nResult = GetTargetReg(QX_TEST_PRINTER_A, L"FILE:", QX_TEST_MODEL, &fPort, szPath, QX_MAX_PATH, &fCreated);
    });
    const bool fAskedBeforeTheLock = QxTestWaitUntil([&spooler, pszGonePrinter] {
        return spooler.OpenCount(QX_TEST_PRINTER_B) == 1 && spooler.OpenCount(pszGonePrinter) == 1;
    });
    const bool fGoneKeptMeanwhile = CRegKeyHandle(HKEY_CURRENT_USER, gone.c_str(), FALSE, KEY_READ).IsOpen();
    ReleaseMutex(lock.Get());
    other.join();

    EXPECT_TRUE(fAskedBeforeTheLock);
    EXPECT_TRUE(fGoneKeptMeanwhile) << "nothing is removed without the lock";
    EXPECT_EQ(nResult, 4);
    std::wstring stored;
    EXPECT_TRUE(QxTestRegGetString(HKEY_CURRENT_USER, live.c_str(), QX_VAL_NAME, &stored));
    EXPECT_EQ(stored, QX_TEST_PRINTER_B);
    EXPECT_EQ(spooler.OpenCount(QX_TEST_PRINTER_B), 1) << "a printer that is there is asked about once";
    EXPECT_EQ(spooler.OpenCount(pszGonePrinter), 1) << "nor is a gone one asked about again under the lock";
    // The gone printer's entry was removed under the lock, and its number is the new entry's.
    EXPECT_EQ(std::wstring(szPath), gone);
    EXPECT_TRUE(QxTestRegGetString(HKEY_CURRENT_USER, gone.c_str(), QX_VAL_NAME, &stored));
    EXPECT_EQ(stored, QX_TEST_PRINTER_A);
}
