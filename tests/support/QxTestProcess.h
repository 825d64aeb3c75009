// Starts programs for tests: one helper runs a program to its end, one starts a program that keeps
// running while the test watches it, in place of a CreateProcessW block per test.
#pragma once

#include <windows.h>

#include <string>

#include "common/QxHandles_win.h"

struct CQxTestRunOptions {
    const wchar_t* pszApplication = nullptr;   // the program file; null: the command line's first word
    const wchar_t* pEnvironment = nullptr;     // a Unicode environment block; null: this process's
    const wchar_t* pszDirectory = nullptr;     // the working folder; null: this process's
    DWORD dwTimeoutMs = 60000;                 // then the program is terminated
    std::string* pOutput = nullptr;            // receives the standard output (its bytes) when given
};

struct CQxTestRun {
    bool fStarted = false;   // CreateProcessW succeeded
    bool fEnded = false;     // it ended within the time limit
    DWORD dwExitCode = static_cast<DWORD>(-1);
    DWORD dwProcessId = 0;

    // The exit code when it started and ended in time, else -1.
    long ExitCode() const { return fStarted && fEnded ? static_cast<long>(dwExitCode) : -1; }
};

// Starts commandLine, waits for its end at most options.dwTimeoutMs (a program still running then is
// terminated) and gives how it ended. The standard output goes to a file of its own while it runs, so
// a program that never ends cannot hold the test on a full pipe; standard error and input are this
// process's.
CQxTestRun QxTestRunProcess(const std::wstring& commandLine, const CQxTestRunOptions& options = {});

struct CQxTestStartOptions {
    const wchar_t* pszApplication = nullptr;   // the program file; null: the command line's first word
    HANDLE hOutput = nullptr;                  // its standard output and error when given; null: this process's
    const wchar_t* pszDesktop = nullptr;       // the desktop it runs on; null: this process's
    bool fInheritHandles = false;              // every inheritable handle goes to it (always with hOutput)
};

// A started program: its process, owned, and its id; no process when the start failed.
struct CQxTestProcess {
    CKernelHandle process;
    DWORD dwProcessId = 0;
};

// Starts commandLine and returns at once; the caller waits for it, watches it or ends it.
CQxTestProcess QxTestStartProcess(const std::wstring& commandLine, const CQxTestStartOptions& options = {});
