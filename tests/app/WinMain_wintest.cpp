// The program seen from outside: started as a process, observed through its log file and exit code.
#include "common/LogTestSupport.h"
#include "QxTestProcess.h"
#include "QxTestSupport.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

namespace {

const wchar_t kSwitchKey[] = L"SOFTWARE\\ORVEX\\KVZ3";
const wchar_t kSwitchValue[] = L"Q_SIC";

std::wstring ProgramPath()
{
    return QxTestBuildDir() + L"\\bin\\Q_S40IC.EXE";
}
std::wstring LogPath()
{
    return QxTestTempDir() + L"Q_S40IC.LOG";
}

// Starts the program with arguments and an optional environment block; the exit code, or -1 when it
// did not start or end within a minute. pid receives its process id.
long RunProgram(const std::wstring& args, DWORD& pid, const wchar_t* pEnvironment = nullptr)
{
    const std::wstring program = ProgramPath();
    CQxTestRunOptions options;
    options.pszApplication = program.c_str();
    options.pEnvironment = pEnvironment;
    const CQxTestRun run = QxTestRunProcess(L"\"" + program + L"\"" + (args.empty() ? L"" : L" " + args), options);
    if (run.fStarted)
        pid = run.dwProcessId;
    return run.ExitCode();
}

// The bodies of the lines that process pid wrote to the log at path; every line must be well formed.
std::vector<std::string> BodiesOf(const std::wstring& path, DWORD pid)
{
    std::vector<std::string> bodies;
    std::string bytes;
    if (!QxTestReadFile(path, bytes))
        return bodies;
    std::vector<std::string> lines;
    EXPECT_TRUE(QxTestSplitLogLines(bytes, lines));
    for (const std::string& text : lines) {
        CQxLogLine line;
        if (text.empty())
            continue;   // labels ending in a line feed leave empty lines
        EXPECT_TRUE(QxTestParseLogLine(text, line)) << text;
        if (line.pid == pid)
            bodies.push_back(line.body);
    }
    return bodies;
}

// This process's environment block with TMP and TEMP set to dir.
std::wstring EnvironmentWithTemp(const std::wstring& dir)
{
    std::wstring environment;
    wchar_t* pCurrent = GetEnvironmentStringsW();
    for (const wchar_t* p = pCurrent; *p != L'\0'; p += wcslen(p) + 1) {
        const std::wstring entry(p);
        if (_wcsnicmp(p, L"TMP=", 4) != 0 && _wcsnicmp(p, L"TEMP=", 5) != 0)
            environment += entry + L'\0';
    }
    FreeEnvironmentStringsW(pCurrent);
    environment += L"TMP=" + dir + L'\0' + L"TEMP=" + dir + L'\0' + L'\0';
    return environment;
}

class ProgramLog : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QxTestFileExists(ProgramPath())) << QxTestNarrow(ProgramPath());
        m_hadSwitch = QxTestRegGetDword(HKEY_CURRENT_USER, kSwitchKey, kSwitchValue, &m_oldSwitch);
    }
    void TearDown() override
    {
        if (m_hadSwitch)
            QxTestRegSetDword(HKEY_CURRENT_USER, kSwitchKey, kSwitchValue, m_oldSwitch);
        else
            RegDeleteKeyValueW(HKEY_CURRENT_USER, kSwitchKey, kSwitchValue);
    }
    bool m_hadSwitch = false;
    DWORD m_oldSwitch = 0;
};

}   // namespace

TEST_F(ProgramLog, SwitchedOnTheLogFramesTheRunAndTheExitCodeIsZero)
{
    ASSERT_TRUE(QxTestRegSetDword(HKEY_CURRENT_USER, kSwitchKey, kSwitchValue, 1));
    // Start from an empty log: earlier runs of other programs may have logged values that span lines.
    DeleteFileW(LogPath().c_str());
    DWORD pid = 0;
    EXPECT_EQ(RunProgram(L"", pid), 0);
    const std::vector<std::string> bodies = BodiesOf(LogPath(), pid);
    ASSERT_GE(bodies.size(), 2u);
    EXPECT_EQ(bodies.front(), "***** LOG START ******");
    EXPECT_EQ(bodies.back(), "***** LOG END ******");
}

TEST_F(ProgramLog, SwitchedOffNoLogFileIsCreated)
{
    for (bool present : {false, true}) {
        SCOPED_TRACE(present ? "value 0" : "value absent");
        if (present) {
            ASSERT_TRUE(QxTestRegSetDword(HKEY_CURRENT_USER, kSwitchKey, kSwitchValue, 0));
        } else {
            RegDeleteKeyValueW(HKEY_CURRENT_USER, kSwitchKey, kSwitchValue);
        }
        DeleteFileW(LogPath().c_str());
        ASSERT_FALSE(QxTestFileExists(LogPath()));
        DWORD pid = 0;
        EXPECT_EQ(RunProgram(L"", pid), 0);
        EXPECT_FALSE(QxTestFileExists(LogPath()));
    }
}

TEST_F(ProgramLog, WithoutAUsableTemporaryDirectoryTheLogGoesToTheRootOfC)
{
    ASSERT_TRUE(QxTestRegSetDword(HKEY_CURRENT_USER, kSwitchKey, kSwitchValue, 1));
    // A temporary directory too long for a path buffer.
    const std::wstring environment = EnvironmentWithTemp(L"C:\\" + std::wstring(280, L'd'));

    const std::wstring fallback = L"C:\\Q_S40IC.LOG";
    DeleteFileW(fallback.c_str());
    DWORD pid = 0;
    EXPECT_EQ(RunProgram(L"", pid, environment.c_str()), 0);
    const std::vector<std::string> bodies = BodiesOf(fallback, pid);
    ASSERT_GE(bodies.size(), 2u);
    EXPECT_EQ(bodies.front(), "***** LOG START ******");
    EXPECT_EQ(bodies.back(), "***** LOG END ******");
    DeleteFileW(fallback.c_str());
}

// A temporary directory that cannot be written sends the log to the root of C:; when that cannot be
// written either, the log is off and the run is otherwise the same.
TEST_F(ProgramLog, AnUnwritableTemporaryDirectoryFallsBackToTheRootOrLeavesTheLogOff)
{
    ASSERT_TRUE(QxTestRegSetDword(HKEY_CURRENT_USER, kSwitchKey, kSwitchValue, 1));
    const std::wstring missingDir = L"C:\\qx-missing-temp-" + std::to_wstring(GetCurrentProcessId()) + L"\\";
    const std::wstring rootLog = L"C:\\Q_S40IC.LOG";
    const std::wstring environment = EnvironmentWithTemp(missingDir);
    struct Row {
        const char* what;
        bool fRootBlocked;   // a folder of the log's name stands at the root
    } rows[] = {
        {"the root can be written: the log goes there", false},
        {"neither can be written: no log, same run", true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        DeleteFileW(rootLog.c_str());
        RemoveDirectoryW(rootLog.c_str());
        if (r.fRootBlocked) {
            ASSERT_TRUE(CreateDirectoryW(rootLog.c_str(), nullptr));
        }
        DWORD pid = 0;
        EXPECT_EQ(RunProgram(L"", pid, environment.c_str()), 0);
        EXPECT_FALSE(QxTestFileExists(missingDir)) << "nothing made the temporary directory";
        if (r.fRootBlocked) {
            const DWORD attributes = GetFileAttributesW(rootLog.c_str());
            EXPECT_TRUE(attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0);
        } else {
            const std::vector<std::string> bodies = BodiesOf(rootLog, pid);
            ASSERT_GE(bodies.size(), 2u);
            EXPECT_EQ(bodies.front(), "***** LOG START ******");
            EXPECT_EQ(bodies.back(), "***** LOG END ******");
        }
        DeleteFileW(rootLog.c_str());
        RemoveDirectoryW(rootLog.c_str());
    }
}
