// The named objects that the instances of a user share (the claim and entry locks, the map of served
// printers, the utility semaphores) are created with a descriptor of their own: the system's answer
// to each creation is read back with GetSecurityInfo. An object that another user or an elevated
// process made first answers access denied on Windows; the test chooses that answer through the
// creation seam, since Wine gives named objects no such security.
#include <gtest/gtest.h>

#include <aclapi.h>
#include <windows.h>

#include <functional>
#include <map>
#include <string>

#include "DebugLogTestSupport.h"
#include "FrameTestSupport.h"
#include "QxTestSupport.h"
#include "commands/CUtyCall_win.h"
#include "commands/CommandCore.h"
#include "common/QxHandles_win.h"
#include "common/QxSharedObject_win.h"
#include "frame/NamedLock_win.h"
#include "frame/PrinterMap_win.h"
#include "settings/TargetReg_win.h"

namespace {

// Who may do what with an object, as read back from the system: "user:all,system:all" for the
// descriptor of the shared objects, with ",protected" when nothing can be inherited into it, or
// "no dacl" for an object anyone may open.
std::string DescribeDacl(HANDLE hObject)
{
    PACL pDacl = nullptr;
    PSECURITY_DESCRIPTOR pSd = nullptr;
    if (GetSecurityInfo(hObject, SE_KERNEL_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &pDacl, nullptr,
                        &pSd) != ERROR_SUCCESS)
        return "unreadable";
    std::string text;
    if (pDacl == nullptr) {
        text = "no dacl";
    } else {
        CKernelHandle token;
        BYTE user[256] = {};
        DWORD cb = 0;
        OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.Put());
        GetTokenInformation(token.Get(), TokenUser, user, sizeof(user), &cb);
        PSID pUser = reinterpret_cast<TOKEN_USER*>(user)->User.Sid;
        BYTE system[SECURITY_MAX_SID_SIZE] = {};
        cb = sizeof(system);
        CreateWellKnownSid(WinLocalSystemSid, nullptr, system, &cb);
        for (DWORD i = 0; i < pDacl->AceCount; ++i) {
            ACE_HEADER* pHeader = nullptr;
            if (!GetAce(pDacl, i, reinterpret_cast<void**>(&pHeader)))
                continue;
            if (!text.empty())
                text += ",";
            if (pHeader->AceType != ACCESS_ALLOWED_ACE_TYPE) {
                text += "other ace";
                continue;
            }
            auto* pAce = reinterpret_cast<ACCESS_ALLOWED_ACE*>(pHeader);
            PSID pSid = &pAce->SidStart;
            text += EqualSid(pSid, pUser) ? "user" : EqualSid(pSid, system) ? "system" : "someone else";
            // Generic rights may come back mapped to the type's own full access.
            const bool fAll =
                pAce->Mask == GENERIC_ALL || (pAce->Mask & STANDARD_RIGHTS_REQUIRED) == STANDARD_RIGHTS_REQUIRED;
            text += fAll ? ":all" : ":part";
        }
        SECURITY_DESCRIPTOR_CONTROL control = 0;
        DWORD dwRevision = 0;
        if (GetSecurityDescriptorControl(pSd, &control, &dwRevision) && (control & SE_DACL_PROTECTED))
            text += ",protected";
    }
    LocalFree(pSd);
    return text;
}

// The answers of the creation calls while an object lives: names in Deny() are refused with access
// denied; every other object is created by the system and the descriptor it got is recorded by name.
class CCreateAnswers {
public:
    CCreateAnswers()
    {
        g_pfnQxCreateMutex = Mutex;
        g_pfnQxCreateSemaphore = Semaphore;
        g_pfnQxCreateFileMapping = Mapping;
        s_denied.clear();
        s_dacls.clear();
    }
    ~CCreateAnswers()
    {
        g_pfnQxCreateMutex = ::CreateMutexW;
        g_pfnQxCreateSemaphore = ::CreateSemaphoreW;
        g_pfnQxCreateFileMapping = ::CreateFileMappingW;
    }
    CCreateAnswers(const CCreateAnswers&) = delete;
    CCreateAnswers& operator=(const CCreateAnswers&) = delete;

    void Deny(const std::wstring& name) { s_denied[name] = true; }
    // The descriptor the object of that name was created or opened with; empty when it never was.
    std::string Dacl(const std::wstring& name) const
    {
        const auto it = s_dacls.find(name);
        return it == s_dacls.end() ? std::string() : it->second;
    }

private:
    static bool Refused(LPCWSTR pszName)
    {
        if (pszName == nullptr || s_denied.count(pszName) == 0)
            return false;
        SetLastError(ERROR_ACCESS_DENIED);
        return true;
    }
    static HANDLE Record(LPCWSTR pszName, HANDLE h)
    {
        const DWORD dwError = GetLastError();
        if (h != nullptr && pszName != nullptr)
            s_dacls[pszName] = DescribeDacl(h);
        SetLastError(dwError);
        return h;
    }
    static HANDLE WINAPI Mutex(LPSECURITY_ATTRIBUTES pSa, BOOL fOwner, LPCWSTR pszName)
    {
        return Refused(pszName) ? nullptr : Record(pszName, CreateMutexW(pSa, fOwner, pszName));
    }
    static HANDLE WINAPI Semaphore(LPSECURITY_ATTRIBUTES pSa, LONG lInitial, LONG lMax, LPCWSTR pszName)
    {
        return Refused(pszName) ? nullptr : Record(pszName, CreateSemaphoreW(pSa, lInitial, lMax, pszName));
    }
    static HANDLE WINAPI Mapping(HANDLE hFile, LPSECURITY_ATTRIBUTES pSa, DWORD dwProtect, DWORD dwHigh, DWORD dwLow,
                                 LPCWSTR pszName)
    {
        return Refused(pszName) ? nullptr
                                : Record(pszName, CreateFileMappingW(hFile, pSa, dwProtect, dwHigh, dwLow, pszName));
    }

    static std::map<std::wstring, bool> s_denied;
    static std::map<std::wstring, std::string> s_dacls;
};
std::map<std::wstring, bool> CCreateAnswers::s_denied;
std::map<std::wstring, std::string> CCreateAnswers::s_dacls;

// One shared object, and what the program does that creates it; the check says whether the program
// went on as it should when the object was refused.
struct CSharedObjectRow {
    const char* what;
    std::wstring name;
    std::function<bool()> use;   // creates the object; true when the program went on as it must
    std::string deniedLog;       // the line logged when access is denied
};

std::vector<CSharedObjectRow> SharedObjectRows(const std::wstring& printer, const std::wstring& mapName)
{
    return {
        {"claim lock", QX_MAP_CLAIM_LOCK_NAME, [] { return !CNamedLock(QX_MAP_CLAIM_LOCK_NAME).IsHeld(); },
         "CNamedLock : access denied, going on without the lock : Q_S40IC.MapClaimLock"},
        {"map of served printers", mapName,
         [mapName] {
             CKernelHandle map(CreatePrinterMap(mapName.c_str()));
             return !map.IsValid();
         },
         "CreatePrinterMap : access denied, running without the map : " + QxTestNarrow(mapName)},
        {"entry lock", QX_TARGETREG_LOCK_NAME,
         [printer] {
             // The entry is created all the same, unguarded.
             wchar_t szEntry[QX_MAX_PATH] = {};
             BOOL fPort = FALSE;
             GetTargetReg(printer.c_str(), L"", L"", &fPort, szEntry, QX_MAX_PATH, nullptr);
             const bool fEntry = szEntry[0] != L'\0';
             RemoveTargetReg(szEntry);
             return fEntry;
         },
         "CTargetLock : access denied, going on without the lock : " + QxTestNarrow(QX_TARGETREG_LOCK_NAME)},
        {"utility semaphore", QxUtilitySemaphoreName(printer),
         [printer] {
             CUtyCall call;
             call.StartUtyCall(printer.c_str(), L"NOUTILITY.DLL /U1");
             call.CheckUtyCall();
             return true;
         },
         "CUtyCall::StartUtyCall : access denied to the semaphore : " + QxTestNarrow(QxUtilitySemaphoreName(printer))},
    };
}

TEST(SharedObjects, EachIsCreatedForTheUserAndSystemOnly)
{
    const std::wstring printer = UniqueName(L"QX Shared ");
    const std::wstring mapName = UniqueName(L"QX_SharedMap_");
    for (const CSharedObjectRow& row : SharedObjectRows(printer, mapName)) {
        SCOPED_TRACE(row.what);
        CCreateAnswers answers;
        row.use();
        EXPECT_EQ(answers.Dacl(row.name), "user:all,system:all,protected");
    }
}

TEST(SharedObjects, AccessDeniedIsLoggedAsSuchAndTheProgramGoesOn)
{
    const std::wstring printer = UniqueName(L"QX Shared ");
    const std::wstring mapName = UniqueName(L"QX_SharedMap_");
    for (const CSharedObjectRow& row : SharedObjectRows(printer, mapName)) {
        SCOPED_TRACE(row.what);
        CCreateAnswers answers;
        answers.Deny(row.name);
        CQxTestDebugLog log(L"shared");
        ASSERT_TRUE(log.IsOn());
        EXPECT_TRUE(row.use());
        EXPECT_TRUE(log.HasLine(row.deniedLog)) << log.Text();
        EXPECT_EQ(answers.Dacl(row.name), "") << "refused, not created";
    }
}

// The helper's own answer codes: a new object, an opened one, and a refusal.
TEST(SharedObjects, CreationReportsNewOpenedAndRefused)
{
    const std::wstring name = UniqueName(L"QX_SharedCodes_");
    DWORD dwError = 99;
    CKernelHandle first(QxCreateSharedMutex(name.c_str(), &dwError));
    ASSERT_TRUE(first.IsValid());
    EXPECT_EQ(dwError, static_cast<DWORD>(ERROR_SUCCESS));
    CKernelHandle second(QxCreateSharedMutex(name.c_str(), &dwError));
    ASSERT_TRUE(second.IsValid());
    EXPECT_EQ(dwError, static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS)) << "kept for callers that read it";
    {
        CCreateAnswers answers;
        answers.Deny(name);
        EXPECT_EQ(QxCreateSharedSemaphore(1, 1, name.c_str(), &dwError), nullptr);
        EXPECT_EQ(dwError, static_cast<DWORD>(ERROR_ACCESS_DENIED));
    }
}

}   // namespace
