// Helpers of the kit tests: where the built kit lies, and running a kit program with a fresh log.
#pragma once

#include "KitLog.h"

#include <windows.h>

#include <string>
#include <vector>

// <build>\kit, <build>\kit\driver, <build>\kit\app (Windows form).
std::wstring KitTestKitDir();
std::wstring KitTestDriverOut();
std::wstring KitTestAppOut();

// Runs "<exe>" <args> and waits up to timeoutMs; the exit code, or -1 when it could not be started
// or did not end in time (it is then terminated).
int KitTestRun(const std::wstring& exe, const std::wstring& args, DWORD timeoutMs = 20000,
               std::string* pStdout = nullptr);

// Sets QX_KIT_LOG to a new empty file in the temporary folder and QX_KIT_EXIT_MS to 0 (no windows)
// for this process and what it starts; restores nothing (every test sets its own).
class CKitTestLog {
public:
    CKitTestLog();
    ~CKitTestLog();
    std::vector<CKitLogEntry> Read() const { return KitReadLog(m_path); }
    // Waits until an entry of prog with event appears (or timeoutMs passes) and returns all entries.
    std::vector<CKitLogEntry> WaitFor(const wchar_t* pszProg, const wchar_t* pszEvent, DWORD timeoutMs = 10000) const;
    const std::wstring& Path() const { return m_path; }

private:
    std::wstring m_path;
};

// The entries of one program and event.
std::vector<CKitLogEntry> KitTestSelect(const std::vector<CKitLogEntry>& entries, const wchar_t* pszProg,
                                        const wchar_t* pszEvent);
