#include "frame/NamedLock_win.h"

CNamedLock::CNamedLock(const wchar_t* pszName, DWORD dwWaitMs)
    : m_mutex(::CreateMutexW(nullptr, FALSE, pszName)), m_fHeld(false)
{
    if (!m_mutex)
        return;
    const DWORD wait = ::WaitForSingleObject(m_mutex.Get(), dwWaitMs);
    // A holder killed while holding the lock leaves it abandoned; it is ours then all the same.
    m_fHeld = wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED;
}

CNamedLock::~CNamedLock()
{
    if (m_fHeld)
        ::ReleaseMutex(m_mutex.Get());
}
