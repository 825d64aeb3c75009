/*
 * Tests the test helpers themselves: installing and removing a printer with its driver, turning
 * Unix paths into Windows ones, and running a program with a time limit. For the last of these the
 * executable starts itself as the child. The parent sets an environment variable and filters on
 * the child test, which reads the variable and then exits or hangs; without the variable the child
 * test skips itself.
 */
#include "QxTestProcess.h"
#include "QxTestSupport.h"
#include "common/QxHandles_win.h"

#include <winspool.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

TEST(QxTestSupport, InstallsAndRemovesADriverAndPrinter)
{
    ASSERT_FALSE(QxTestDriverDir().empty());
    // Order matters: the files come before the driver that names them, and the driver before its
    // printer. Removal goes the other way, because the spooler does not delete a driver that a
    // printer still uses.
    ASSERT_TRUE(QxTestWriteDriverFile(L"qxsupport.dll", "not a real driver"));
    ASSERT_TRUE(QxTestWriteDriverFile(L"qxsupport.ini", "[x]\r\n"));
    ASSERT_TRUE(QxTestAddDriver(L"QX Support Test Driver", L"qxsupport.dll", L"qxsupport.ini", L"qxsupport.ini"));
    ASSERT_TRUE(QxTestAddPrinter(L"QX Support Printer", L"QX Support Test Driver", L"FILE:"));

    HANDLE h = nullptr;
    PRINTER_DEFAULTSW defaults = {nullptr, nullptr, PRINTER_ACCESS_USE};
    ASSERT_TRUE(OpenPrinterW(const_cast<wchar_t*>(L"QX Support Printer"), &h, &defaults));
    ClosePrinter(h);

    EXPECT_TRUE(QxTestDeletePrinter(L"QX Support Printer"));
    EXPECT_FALSE(OpenPrinterW(const_cast<wchar_t*>(L"QX Support Printer"), &h, &defaults));
    EXPECT_TRUE(QxTestDeleteDriver(L"QX Support Test Driver"));
}

TEST(QxTestSupport, UnixPathsMapToDriveZ)
{
    EXPECT_EQ(QxTestUnixToWin("/work/a b/c"), L"Z:\\work\\a b\\c");
}

namespace {

constexpr const char* kRunChildVariable = "QX_RUN_CHILD";

std::wstring OwnExePath()
{
    wchar_t szPath[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, szPath, MAX_PATH);
    return szPath;
}

}   // namespace

// The program that QxTestRunProcess runs below: this executable, told by the environment what to do.
TEST(QxTestRunProcessChild, ExitsOrHangs)
{
    const char* pszWhat = std::getenv(kRunChildVariable);
    if (pszWhat == nullptr)
        GTEST_SKIP() << "runs in the child processes of QxTestSupport.RunsAProgramToItsEnd";
    std::printf("qx child output\n");
    // A child that is terminated gets no chance to write out what is still buffered.
    std::fflush(stdout);
    if (std::strcmp(pszWhat, "hang") == 0)
        ::Sleep(INFINITE);
    ::ExitProcess(3);
}

TEST(QxTestSupport, RunsAProgramToItsEnd)
{
    const std::wstring self = OwnExePath();
    const std::wstring missing = QxTestTempDir() + L"qx_no_such_program.exe";
    struct CCase {
        const char* what;
        const wchar_t* pszChild;   // what the child does, or null for no child at all
        DWORD dwTimeoutMs;
        bool fEnded;
        long nExitCode;
    };
    // Exit code 3 is neither the 0 nor the 1 that a test run returns by itself, so it shows that
    // the child reached its own ExitProcess.
    const CCase cases[] = {
        {"ends with its own exit code and output", L"exit", 60000, true, 3},
        {"terminated when it runs past its time", L"hang", 2000, false, -1},
        {"a program that is not there", nullptr, 60000, false, -1},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Set before the start, because the child takes its environment over at that moment; null
        // removes the variable.
        SetEnvironmentVariableW(L"QX_RUN_CHILD", c.pszChild);
        std::string output = "left from before";
        CQxTestRunOptions options;
        // The command line names this executable in each case, so for the missing program it is
        // pszApplication that makes the start fail.
        options.pszApplication = c.pszChild != nullptr ? self.c_str() : missing.c_str();
        options.dwTimeoutMs = c.dwTimeoutMs;
        options.pOutput = &output;
        const CQxTestRun run = QxTestRunProcess(L"\"" + self + L"\" --gtest_filter=QxTestRunProcessChild.*", options);
        SetEnvironmentVariableW(L"QX_RUN_CHILD", nullptr);
        EXPECT_EQ(run.fStarted, c.pszChild != nullptr);
        EXPECT_EQ(run.fEnded, c.fEnded);
        EXPECT_EQ(run.ExitCode(), c.nExitCode);
        if (c.pszChild != nullptr) {
            if (c.fEnded) {
                EXPECT_NE(output.find("qx child output"), std::string::npos) << output;
            } else {
                // No handle is taken to mean that the process is gone; with one, a wait of 0 ms
                // succeeds only if it has ended.
                CKernelHandle process(OpenProcess(SYNCHRONIZE, FALSE, run.dwProcessId));
                EXPECT_TRUE(!process || WaitForSingleObject(process.Get(), 0) == WAIT_OBJECT_0) << "still running";
            }
        } else {
            EXPECT_EQ(output, "") << "nothing from a program that never ran";
        }
    }
}
