/*
 * Runs kit programs and gives a test its own log to watch them through. Constructing CKitTestLog
 * publishes the log path in the environment, so it has to come before KitTestRun; WaitFor then
 * polls that file and uses KitTestSelect to spot the awaited entry. The environment belongs to the
 * whole process, so of two live logs the later one receives the entries.
 */
#include "KitTestSupport.h"

#include "support/QxTestProcess.h"
#include "support/QxTestSupport.h"

std::wstring KitTestKitDir()
{
    return QxTestBuildDir() + L"\\kit";
}
std::wstring KitTestDriverOut()
{
    return KitTestKitDir() + L"\\driver";
}
std::wstring KitTestAppOut()
{
    return KitTestKitDir() + L"\\app";
}

int KitTestRun(const std::wstring& exe, const std::wstring& args, DWORD timeoutMs, std::string* pStdout)
{
    CQxTestRunOptions options;
    options.pszApplication = exe.c_str();
    options.dwTimeoutMs = timeoutMs;
    options.pOutput = pStdout;
    return static_cast<int>(QxTestRunProcess(L"\"" + exe + L"\" " + args, options).ExitCode());
}

CKitTestLog::CKitTestLog()
{
    static int s_counter = 0;
    // The process id separates test processes running at once, the counter separates the logs
    // within one.
    m_path = QxTestTempDir() + L"kitlog_" + std::to_wstring(GetCurrentProcessId()) + L"_" +
             std::to_wstring(++s_counter) + L".log";
    DeleteFileW(m_path.c_str());
    SetEnvironmentVariableW(L"QX_KIT_LOG", m_path.c_str());
    SetEnvironmentVariableW(L"QX_KIT_EXIT_MS", L"0");
}

CKitTestLog::~CKitTestLog()
{
    SetEnvironmentVariableW(L"QX_KIT_LOG", nullptr);
    DeleteFileW(m_path.c_str());
}

std::vector<CKitLogEntry> CKitTestLog::WaitFor(const wchar_t* pszProg, const wchar_t* pszEvent, DWORD timeoutMs) const
{
    ULONGLONG end = GetTickCount64() + timeoutMs;
    for (;;) {
        // Reading comes before the deadline check, so a timeout of 0 still gives one look, and
        // after a timeout the result may lack the awaited entry.
        auto entries = Read();
        if (!KitTestSelect(entries, pszProg, pszEvent).empty() || GetTickCount64() >= end)
            return entries;
        Sleep(50);
    }
}

std::vector<CKitLogEntry> KitTestSelect(const std::vector<CKitLogEntry>& entries, const wchar_t* pszProg,
                                        const wchar_t* pszEvent)
{
    std::vector<CKitLogEntry> out;
    for (const auto& e : entries)
        if (e.Get("prog") == pszProg && e.Get("event") == pszEvent)
            out.push_back(e);
    return out;
}
