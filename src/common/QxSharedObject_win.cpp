/*
 * Creates or opens named mutexes, semaphores and file mappings under one common access rule. Each
 * create function builds a CQxSharedObjectSecurity on its stack, passes its attributes through a
 * replaceable function pointer, and lets Finish turn the handle and last error into one result. If
 * building the descriptor fails, creation still goes ahead with null attributes.
 */
#include "common/QxSharedObject_win.h"

#include "common/QxHandles_win.h"

#include <new>

QxCreateMutexFn g_pfnQxCreateMutex = ::CreateMutexW;
QxCreateSemaphoreFn g_pfnQxCreateSemaphore = ::CreateSemaphoreW;
QxCreateFileMappingFn g_pfnQxCreateFileMapping = ::CreateFileMappingW;

namespace {

using AddMandatoryAceFn = BOOL(WINAPI*)(PACL, DWORD, DWORD, DWORD, PSID);

// The token's information of one class, or empty.
std::vector<BYTE> TokenInformation(HANDLE hToken, TOKEN_INFORMATION_CLASS infoClass)
{
    // The first call has no buffer and is expected to fail; it only reports the size needed.
    DWORD cb = 0;
    ::GetTokenInformation(hToken, infoClass, nullptr, 0, &cb);
    if (cb == 0)
        return {};
    std::vector<BYTE> info(cb);
    if (!::GetTokenInformation(hToken, infoClass, info.data(), cb, &cb))
        return {};
    return info;
}

// The relative id of the token's integrity level; 0 when the system has none (before integrity levels).
DWORD IntegrityRid(HANDLE hToken)
{
    const std::vector<BYTE> info = TokenInformation(hToken, TokenIntegrityLevel);
    if (info.empty())
        return 0;
    // The SID lies inside info, so info must stay alive until the sub-authority has been read.
    PSID pSid = reinterpret_cast<const TOKEN_MANDATORY_LABEL*>(info.data())->Label.Sid;
    const UCHAR count = *::GetSidSubAuthorityCount(pSid);
    return count == 0 ? 0 : *::GetSidSubAuthority(pSid, count - 1);
}

// The ACE structure already holds the first DWORD of the SID, which is therefore taken off once.
// For SYSTEM, with a 12-byte SID, that is 12 - 4 + 12 = 20 bytes.
DWORD AllowedAceSize(PSID pSid)
{
    return static_cast<DWORD>(sizeof(ACCESS_ALLOWED_ACE) - sizeof(DWORD)) + ::GetLengthSid(pSid);
}

// Must run directly after the create call, before anything else changes the last error. Opening an
// existing object also yields a handle, so only the last error tells it from a new one; any other
// leftover error beside a valid handle is reported as ERROR_SUCCESS.
HANDLE Finish(HANDLE h, DWORD* pdwError)
{
    const DWORD dwError = h != nullptr && ::GetLastError() != ERROR_ALREADY_EXISTS ? ERROR_SUCCESS : ::GetLastError();
    if (pdwError != nullptr)
        *pdwError = dwError;
    ::SetLastError(dwError);
    return h;
}

}   // namespace

CQxSharedObjectSecurity::CQxSharedObjectSecurity()
{
    try {
        m_fBuilt = Build();
    } catch (const std::bad_alloc&) {
        m_fBuilt = false;
    }
}

// The order matters: the SIDs come first, then the lists sized from them, then the descriptor. The
// descriptor stores pointers to m_dacl and m_sacl, not copies, so neither vector may be resized
// once it is set. m_fBuilt becomes true only when this returns true.
bool CQxSharedObjectSecurity::Build()
{
    CKernelHandle token;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, token.Put()))
        return false;
    m_user = TokenInformation(token.Get(), TokenUser);
    if (m_user.empty())
        return false;
    PSID pUser = reinterpret_cast<TOKEN_USER*>(m_user.data())->User.Sid;
    DWORD cbSystem = SECURITY_MAX_SID_SIZE;
    m_system.resize(cbSystem);
    if (!::CreateWellKnownSid(WinLocalSystemSid, nullptr, m_system.data(), &cbSystem))
        return false;
    PSID pSystem = m_system.data();

    m_dacl.resize(sizeof(ACL) + AllowedAceSize(pUser) + AllowedAceSize(pSystem));
    PACL pDacl = reinterpret_cast<PACL>(m_dacl.data());
    if (!::InitializeAcl(pDacl, static_cast<DWORD>(m_dacl.size()), ACL_REVISION) ||
        !::AddAccessAllowedAce(pDacl, ACL_REVISION, GENERIC_ALL, pUser) ||
        !::AddAccessAllowedAce(pDacl, ACL_REVISION, GENERIC_ALL, pSystem))
        return false;
    // The protected flag keeps inheritable entries of a parent from being merged into the list.
    if (!::InitializeSecurityDescriptor(&m_sd, SECURITY_DESCRIPTOR_REVISION) ||
        !::SetSecurityDescriptorDacl(&m_sd, TRUE, pDacl, FALSE) ||
        !::SetSecurityDescriptorControl(&m_sd, SE_DACL_PROTECTED, SE_DACL_PROTECTED))
        return false;

    // An object made by an elevated process carries its high label, and the label alone would keep the
    // user's ordinary processes from changing it (taking the lock, writing the map). Only a process
    // above medium may set the lower label; the call came with integrity levels and is looked up.
    if (IntegrityRid(token.Get()) > SECURITY_MANDATORY_MEDIUM_RID) {
        // Without this export, or without the label SID, the descriptor is still used, just
        // unlabelled. A failure while filling the label list instead gives up the whole
        // descriptor.
        const auto pfnAddMandatoryAce = reinterpret_cast<AddMandatoryAceFn>(
            reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"advapi32.dll"), "AddMandatoryAce")));
        BYTE medium[SECURITY_MAX_SID_SIZE] = {};
        DWORD cbMedium = sizeof(medium);
        if (pfnAddMandatoryAce != nullptr && ::CreateWellKnownSid(WinMediumLabelSid, nullptr, medium, &cbMedium)) {
            m_sacl.resize(sizeof(ACL) + sizeof(SYSTEM_MANDATORY_LABEL_ACE) - sizeof(DWORD) + cbMedium);
            PACL pSacl = reinterpret_cast<PACL>(m_sacl.data());
            if (!::InitializeAcl(pSacl, static_cast<DWORD>(m_sacl.size()), ACL_REVISION) ||
                !pfnAddMandatoryAce(pSacl, ACL_REVISION, 0, SYSTEM_MANDATORY_LABEL_NO_WRITE_UP, medium) ||
                !::SetSecurityDescriptorSacl(&m_sd, TRUE, pSacl, FALSE))
                return false;
        }
    }
    m_sa.nLength = sizeof(m_sa);
    m_sa.lpSecurityDescriptor = &m_sd;
    m_sa.bInheritHandle = FALSE;
    return true;
}

// The mutex is created unowned, so the caller has to wait on it even when it is new.
HANDLE QxCreateSharedMutex(const wchar_t* pszName, DWORD* pdwError)
{
    CQxSharedObjectSecurity security;
    return Finish(g_pfnQxCreateMutex(security.Attributes(), FALSE, pszName), pdwError);
}

// The two counts matter only for a new semaphore; an existing one keeps its own.
HANDLE QxCreateSharedSemaphore(LONG lInitial, LONG lMaximum, const wchar_t* pszName, DWORD* pdwError)
{
    CQxSharedObjectSecurity security;
    return Finish(g_pfnQxCreateSemaphore(security.Attributes(), lInitial, lMaximum, pszName), pdwError);
}

// An existing mapping keeps its size whatever cbSize says, so ERROR_ALREADY_EXISTS also means that
// the size was not applied.
HANDLE QxCreateSharedMapping(DWORD cbSize, const wchar_t* pszName, DWORD* pdwError)
{
    CQxSharedObjectSecurity security;
    return Finish(
        g_pfnQxCreateFileMapping(INVALID_HANDLE_VALUE, security.Attributes(), PAGE_READWRITE, 0, cbSize, pszName),
        pdwError);
}
