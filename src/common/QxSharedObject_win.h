// Named kernel objects that every instance of this program in the user's session shares: the map of
// served printers, the claim and entry locks and the utility semaphores. They are created with a
// descriptor of their own instead of the creator's default security, so that an instance started
// elevated (by an installer) and the ordinary instances of the same user can all open whichever of
// them comes first. Only the user and SYSTEM are let in; another user's object stays closed to us,
// and the caller learns that as ERROR_ACCESS_DENIED.
#pragma once

#include <windows.h>

#include <vector>

// The descriptor: full access for the user of the process token and for SYSTEM, nobody else, and,
// for a process above medium integrity, a medium label so that the user's ordinary processes may
// still change the object.
class CQxSharedObjectSecurity {
public:
    CQxSharedObjectSecurity();
    CQxSharedObjectSecurity(const CQxSharedObjectSecurity&) = delete;
    CQxSharedObjectSecurity& operator=(const CQxSharedObjectSecurity&) = delete;

    // The attributes to create with; null when the descriptor could not be built (the object then
    // gets the default security, as before).
    SECURITY_ATTRIBUTES* Attributes() { return m_fBuilt ? &m_sa : nullptr; }

private:
    bool Build();

    std::vector<BYTE> m_user;     // TOKEN_USER of the process
    std::vector<BYTE> m_system;   // the SID of SYSTEM
    std::vector<BYTE> m_dacl;
    std::vector<BYTE> m_sacl;   // the integrity label, when one is set
    SECURITY_DESCRIPTOR m_sd = {};
    SECURITY_ATTRIBUTES m_sa = {};
    bool m_fBuilt = false;
};

// The system's create-or-open calls. A test replaces them to choose the answer the system gives when
// another user or a process of higher integrity made the object first (access denied), which a test
// machine cannot produce.
using QxCreateMutexFn = HANDLE(WINAPI*)(LPSECURITY_ATTRIBUTES, BOOL, LPCWSTR);
using QxCreateSemaphoreFn = HANDLE(WINAPI*)(LPSECURITY_ATTRIBUTES, LONG, LONG, LPCWSTR);
using QxCreateFileMappingFn = HANDLE(WINAPI*)(HANDLE, LPSECURITY_ATTRIBUTES, DWORD, DWORD, DWORD, LPCWSTR);
extern QxCreateMutexFn g_pfnQxCreateMutex;
extern QxCreateSemaphoreFn g_pfnQxCreateSemaphore;
extern QxCreateFileMappingFn g_pfnQxCreateFileMapping;

// Create (or open, when it exists) the named object with the shared descriptor. *pdwError receives
// the system's error: ERROR_SUCCESS for a new object, ERROR_ALREADY_EXISTS for an opened one, else the
// failure (ERROR_ACCESS_DENIED: someone this user may not share with made it).
HANDLE QxCreateSharedMutex(const wchar_t* pszName, DWORD* pdwError);
HANDLE QxCreateSharedSemaphore(LONG lInitial, LONG lMaximum, const wchar_t* pszName, DWORD* pdwError);
// A mapping of cbSize bytes backed by the paging file.
HANDLE QxCreateSharedMapping(DWORD cbSize, const wchar_t* pszName, DWORD* pdwError);
