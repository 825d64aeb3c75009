/*
 * The constructor puts a recording function in place of the program's shell call, Fail and Answer
 * set what it returns for each message, and the destructor puts the real call back.
 */
#include "QxShellAnswers.h"

#include "frame/CMainFrame_win.h"

namespace {

CShellAnswers* g_pAnswers = nullptr;

}   // namespace

BOOL WINAPI ChosenShellNotifyIcon(DWORD dwMessage, PNOTIFYICONDATAW pData)
{
    CShellAnswers* pAnswers = g_pAnswers;
    if (pAnswers == nullptr)
        return ::Shell_NotifyIconW(dwMessage, pData);
    pAnswers->m_calls.push_back(dwMessage);
    // The three messages are 0 to 2 and index m_failures directly; higher ones are recorded but
    // cannot be made to fail.
    if (dwMessage > NIM_DELETE)
        return ::Shell_NotifyIconW(dwMessage, pData);
    CShellAnswers::CFailure& failure = pAnswers->m_failures[dwMessage];
    if (failure.nCalls == 0)
        return ::Shell_NotifyIconW(dwMessage, pData);
    // A negative count never runs down, so it fails until Answer sets 0.
    if (failure.nCalls > 0)
        --failure.nCalls;
    if (failure.fLands)
        ::Shell_NotifyIconW(dwMessage, pData);
    ::SetLastError(failure.dwError);
    return FALSE;
}

CShellAnswers::CShellAnswers()
{
    g_pAnswers = this;
    g_pfnQxShellNotifyIcon = ChosenShellNotifyIcon;
}

CShellAnswers::~CShellAnswers()
{
    g_pfnQxShellNotifyIcon = ::Shell_NotifyIconW;
    g_pAnswers = nullptr;
}

void CShellAnswers::Fail(DWORD dwMessage, int nCalls, DWORD dwError, bool fLands)
{
    if (dwMessage > NIM_DELETE)
        return;
    m_failures[dwMessage].nCalls = nCalls;
    m_failures[dwMessage].dwError = dwError;
    m_failures[dwMessage].fLands = fLands;
}

void CShellAnswers::Answer(DWORD dwMessage)
{
    Fail(dwMessage, 0, ERROR_SUCCESS);
}

int CShellAnswers::Count(DWORD dwMessage) const
{
    int n = 0;
    for (DWORD call : m_calls)
        n += call == dwMessage ? 1 : 0;
    return n;
}
