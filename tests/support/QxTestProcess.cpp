/*
 * Runs child programs for tests in two ways. The first function waits for the end, terminates a
 * program that overruns its time limit and can hand back what it printed; the second returns the
 * running process to the caller. Both keep process and thread handles in CKernelHandle objects, so
 * the thread handle is closed on return and the process handle goes when its owner does.
 */
#include "QxTestProcess.h"

#include "QxTestSupport.h"
#include "common/QxHandles_win.h"

#include <vector>

CQxTestRun QxTestRunProcess(const std::wstring& commandLine, const CQxTestRunOptions& options)
{
    CQxTestRun run;
    // The process id and this counter make the file name differ between test processes and between
    // runs in one process; the interlocked increment keeps that true when several threads run
    // programs at once.
    static LONG s_nRuns = 0;
    const std::wstring outputPath = QxTestTempDir() + L"qxrun_" + std::to_wstring(::GetCurrentProcessId()) + L"_" +
                                    std::to_wstring(::InterlockedIncrement(&s_nRuns)) + L".out";
    CKernelHandle output;
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    if (options.pOutput != nullptr) {
        options.pOutput->clear();
        // TRUE makes the handle inheritable; without it the child could not write to the file
        // through its standard output.
        SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
        output.Reset(::CreateFileW(outputPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, &inherit,
                                   CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY, nullptr));
        if (!output)
            return run;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdOutput = output.Get();
        startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
        startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
    }
    // CreateProcessW may write into the command-line buffer, so it gets a terminated copy and not
    // the caller's constant string.
    std::vector<wchar_t> line(commandLine.begin(), commandLine.end());
    line.push_back(L'\0');
    PROCESS_INFORMATION process = {};
    const DWORD flags = options.pEnvironment != nullptr ? CREATE_UNICODE_ENVIRONMENT : 0;
    run.fStarted =
        ::CreateProcessW(options.pszApplication, line.data(), nullptr, nullptr, options.pOutput != nullptr, flags,
                         const_cast<wchar_t*>(options.pEnvironment), options.pszDirectory, &startup, &process) != FALSE;
    output.Reset();   // the child holds its own copy
    if (run.fStarted) {
        CKernelHandle hProcess(process.hProcess);
        CKernelHandle hThread(process.hThread);
        run.dwProcessId = process.dwProcessId;
        run.fEnded = ::WaitForSingleObject(hProcess.Get(), options.dwTimeoutMs) == WAIT_OBJECT_0;
        // After a timeout fEnded stays false and dwExitCode keeps its -1, so the 99 never reaches
        // the caller. The second wait gives the terminated program time to finish before its
        // output is read.
        if (run.fEnded) {
            ::GetExitCodeProcess(hProcess.Get(), &run.dwExitCode);
        } else {
            ::TerminateProcess(hProcess.Get(), 99);
            ::WaitForSingleObject(hProcess.Get(), options.dwTimeoutMs);
        }
    }
    if (options.pOutput != nullptr) {
        if (run.fStarted)
            QxTestReadFile(outputPath, *options.pOutput);
        ::DeleteFileW(outputPath.c_str());
    }
    return run;
}

CQxTestProcess QxTestStartProcess(const std::wstring& commandLine, const CQxTestStartOptions& options)
{
    CQxTestProcess started;
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.lpDesktop = const_cast<wchar_t*>(options.pszDesktop);
    if (options.hOutput != nullptr) {
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdOutput = options.hOutput;
        startup.hStdError = options.hOutput;
        startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
    }
    std::vector<wchar_t> line(commandLine.begin(), commandLine.end());
    line.push_back(L'\0');
    PROCESS_INFORMATION process = {};
    // Standard handles reach the child by inheritance, so hOutput turns it on whatever
    // fInheritHandles says; the caller must pass an inheritable handle there.
    const BOOL fInherit = options.fInheritHandles || options.hOutput != nullptr;
    if (!::CreateProcessW(options.pszApplication, line.data(), nullptr, nullptr, fInherit, 0, nullptr, nullptr,
                          &startup, &process))
        return started;
    CKernelHandle thread(process.hThread);
    started.process.Reset(process.hProcess);
    started.dwProcessId = process.dwProcessId;
    return started;
}
