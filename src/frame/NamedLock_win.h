// A lock shared by the instances of this program (one per printer), by name. The programs outside this
// one never take these locks; they only order this program's own instances.
#pragma once

#include <windows.h>

#include "common/QxHandles_win.h"

// Held while an instance claims, fills or releases its slot in the shared map, so that two instances
// started together for one printer never both find it unserved.
constexpr const wchar_t* QX_MAP_CLAIM_LOCK_NAME = L"Q_S40IC.MapClaimLock";

// Takes the named lock for its lifetime. Waits a bounded time: a holder that hangs must not stop every
// later start, so after the wait the caller goes on without it (IsHeld() false).
class CNamedLock {
public:
    explicit CNamedLock(const wchar_t* pszName, DWORD dwWaitMs = 10000);
    ~CNamedLock();
    CNamedLock(const CNamedLock&) = delete;
    CNamedLock& operator=(const CNamedLock&) = delete;
    bool IsHeld() const { return m_fHeld; }

private:
    CKernelHandle m_mutex;
    bool m_fHeld;
};
