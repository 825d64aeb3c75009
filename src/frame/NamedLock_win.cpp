#include "frame/NamedLock_win.h"

#include "common/DebugLog.h"
#include "common/QxSharedObject_win.h"

CNamedLock::CNamedLock(const wchar_t* pszName, DWORD dwWaitMs) : m_fHeld(false)
{
    DWORD dwError = ERROR_SUCCESS;
    m_mutex.Reset(QxCreateSharedMutex(pszName, &dwError));
    if (!m_mutex) {
        // Another user's process (or one this user may not share with) made the lock first.
        if (dwError == ERROR_ACCESS_DENIED)
            LogWriteStr(L"CNamedLock : access denied, going on without the lock", pszName);
        else
            LogWriteInt(L"CNamedLock : lock not created, error", static_cast<long long>(dwError));
        return;
    }
    const DWORD wait = ::WaitForSingleObject(m_mutex.Get(), dwWaitMs);
    // A holder killed while holding the lock leaves it abandoned; it is ours then all the same.
    m_fHeld = wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED;
}

CNamedLock::~CNamedLock()
{
    if (m_fHeld)
        ::ReleaseMutex(m_mutex.Get());
}
