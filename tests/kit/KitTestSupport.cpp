#include "KitTestSupport.h"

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
    std::wstring line = L"\"" + exe + L"\" " + args;
    std::vector<wchar_t> buf(line.begin(), line.end());
    buf.push_back(L'\0');

    SECURITY_ATTRIBUTES sa = {sizeof sa, nullptr, TRUE};
    HANDLE readPipe = nullptr, writePipe = nullptr;
    if (pStdout != nullptr) {
        if (!CreatePipe(&readPipe, &writePipe, &sa, 0))
            return -1;
        SetHandleInformation(readPipe, HANDLE_FLAG_INHERIT, 0);
    }
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    if (pStdout != nullptr) {
        si.dwFlags = STARTF_USESTDHANDLES;
        si.hStdOutput = writePipe;
        si.hStdError = GetStdHandle(STD_ERROR_HANDLE);
        si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    }
    PROCESS_INFORMATION pi = {};
    BOOL ok =
        CreateProcessW(exe.c_str(), buf.data(), nullptr, nullptr, pStdout != nullptr, 0, nullptr, nullptr, &si, &pi);
    if (writePipe != nullptr)
        CloseHandle(writePipe);
    if (!ok) {
        if (readPipe != nullptr)
            CloseHandle(readPipe);
        return -1;
    }
    if (pStdout != nullptr) {
        pStdout->clear();
        char chunk[1024];
        DWORD got = 0;
        while (ReadFile(readPipe, chunk, sizeof chunk, &got, nullptr) && got > 0)
            pStdout->append(chunk, got);
        CloseHandle(readPipe);
    }
    DWORD code = static_cast<DWORD>(-1);
    if (WaitForSingleObject(pi.hProcess, timeoutMs) == WAIT_OBJECT_0)
        GetExitCodeProcess(pi.hProcess, &code);
    else
        TerminateProcess(pi.hProcess, 99);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return static_cast<int>(code);
}

CKitTestLog::CKitTestLog()
{
    static int s_counter = 0;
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
