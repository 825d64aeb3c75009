// Chosen answers of the shell's notification-area call (g_pfnQxShellNotifyIcon, frame/CMainFrame_win.h),
// for answers the shell of a test machine never gives: a notification area not made yet at logon, or
// a shell too slow to answer in time (whose add may land all the same). While an object lives, every
// call is recorded; the calls chosen to fail fail, and every other one reaches the real shell.
#pragma once

#include <windows.h>
#include <shellapi.h>

#include <vector>

// What the shell of this test machine answers when it has no notification area.
constexpr DWORD QX_SHELL_NOT_READY = static_cast<DWORD>(E_FAIL);
constexpr int QX_SHELL_ALWAYS = -1;

class CShellAnswers {
public:
    CShellAnswers();
    ~CShellAnswers();   // the real shell answers again
    CShellAnswers(const CShellAnswers&) = delete;
    CShellAnswers& operator=(const CShellAnswers&) = delete;

    // The next nCalls calls of dwMessage (NIM_ADD, NIM_MODIFY, NIM_DELETE; QX_SHELL_ALWAYS: every one)
    // fail with dwError. With fLands the record reaches the real shell all the same (a shell that took
    // it but answered too late).
    void Fail(DWORD dwMessage, int nCalls, DWORD dwError, bool fLands = false);
    // The shell answers dwMessage again.
    void Answer(DWORD dwMessage);
    // The messages of every call since the object was made (or since the last Clear), in order.
    const std::vector<DWORD>& Calls() const { return m_calls; }
    int Count(DWORD dwMessage) const;
    void Clear() { m_calls.clear(); }

private:
    friend BOOL WINAPI ChosenShellNotifyIcon(DWORD dwMessage, PNOTIFYICONDATAW pData);
    struct CFailure {
        int nCalls = 0;
        DWORD dwError = ERROR_SUCCESS;
        bool fLands = false;
    };
    CFailure m_failures[3];   // by message: NIM_ADD, NIM_MODIFY, NIM_DELETE
    std::vector<DWORD> m_calls;
};
