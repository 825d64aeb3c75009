#include "commands/CUtyCall_win.h"

#include <process.h>

#include <string>

#include "common/DebugLog.h"
#include "launch/ComOnDemand_win.h"
#include "commands/CommandCore.h"
#include "common/QxHandles_win.h"
#include "common/QxLibrary_win.h"
#include "common/QxPathName.h"
#include "common/QxSharedObject_win.h"
#include "common/QxString.h"
#include "settings/DriverKey.h"
#include "common/RegLayout.h"
#include "setupdata/CSetupData.h"

namespace {

// Every utility export takes the printer name and three further texts and returns when done.
using UtyExportFn = int(WINAPI*)(const wchar_t*, const wchar_t*, const wchar_t*, const wchar_t*);

// The full path of the utility library: as given when it is one, else a bare name in the installation
// folder. False for anything else, and for a bare name without an installation folder: the library is
// never looked for through the search order.
bool PlaceUtilityLibrary(const std::wstring& library, const wchar_t* pszInstallDir, std::wstring& path)
{
    if (QxIsFullPath(library)) {
        path = library;
        return true;
    }
    if (IsEmpty(pszInstallDir) || !QxIsBareFileName(library))
        return false;
    path = std::wstring(pszInstallDir) + library;
    return true;
}

}   // namespace

CUtyCall::CUtyCall()
    : m_szUtyArg3(), m_szUtyArg4(), m_szUtyPrinter(), m_szUtyArg2(), m_szUtyDll(), m_nUtyNo(0), m_hUtySem(),
      m_hUtyThread(), m_fUtyClosed(FALSE)
{}

CUtyCall::~CUtyCall()
{
    if (m_hUtyThread) {
        // The worker still gives the semaphore back through this object: it must have ended before
        // the handles close and the object goes.
        ::WaitForSingleObject(m_hUtyThread.Get(), INFINITE);
        m_hUtyThread.Reset();
    }
    m_hUtySem.Reset();
}

BOOL CUtyCall::IsUtyCallMenu(const wchar_t* pszDriverName, const wchar_t* pszPrinterName, const wchar_t* pszModelID,
                             const wchar_t* pszValue)
{
    LogWrite(L"CUtyCall::IsUtyCallMenu");
    if (IsEmpty(pszDriverName) || IsEmpty(pszModelID) || IsEmpty(pszValue))
        return FALSE;

    wchar_t szDriverKey[QX_MAX_PATH] = {};
    if (!QxFormatDriverKey(szDriverKey, QX_MAX_PATH, pszDriverName))
        return FALSE;

    CSetupData setupData;
    const std::wstring datName =
        setupData.GetRegValue(pszPrinterName != nullptr ? pszPrinterName : L"", szDriverKey, QX_VAL_PROFILE);
    LogWriteStr(L"CUtyCall::IsUtyCallMenu : csDatName", datName.c_str());
    wchar_t szDatName[QX_MAX_PATH] = {};
    if (!datName.empty() && !QxCopy(szDatName, QX_MAX_PATH, datName))
        return FALSE;
    // An empty profile path reads nothing.
    if (szDatName[0] == L'\0')
        return FALSE;

    wchar_t szUtility[QX_MAX_PATH] = {};
    if (::GetPrivateProfileStringW(pszModelID, QX_INI_UTILITY, L"", szUtility, QX_MAX_PATH, szDatName) == 0)
        return FALSE;
    return std::wstring(pszValue).find(szUtility) != std::wstring::npos ? TRUE : FALSE;
}

void CUtyCall::StartUtyCall(const wchar_t* pszPrinterName, const wchar_t* pszValue, const wchar_t* pszInstallDir)
{
    LogWrite(L"CUtyCall::StartUtyCall");
    if (m_fUtyClosed)
        return;
    const std::wstring printer = pszPrinterName != nullptr ? pszPrinterName : L"";
    const std::wstring value = pszValue != nullptr ? pszValue : L"";
    const std::wstring semName = QxUtilitySemaphoreName(printer);

    if (!m_hUtySem) {
        DWORD dwError = ERROR_SUCCESS;
        m_hUtySem.Reset(QxCreateSharedSemaphore(1, 1, semName.c_str(), &dwError));
        if (!m_hUtySem) {
            // Another user's process (or one this user may not share with) made it first.
            if (dwError == ERROR_ACCESS_DENIED)
                LogWriteStr(L"CUtyCall::StartUtyCall : access denied to the semaphore", semName.c_str());
            return;
        }
    }
    // A second request while a utility runs (here or in another process) is dropped.
    if (::WaitForSingleObject(m_hUtySem.Get(), 0) != WAIT_OBJECT_0)
        return;

    std::wstring library;
    std::wstring libraryPath;
    int number = 0;
    if (!QxCopy(m_szUtyPrinter, QX_MAX_PATH, printer) || !QxParseUtilityValue(value, library, number)) {
        ::ReleaseSemaphore(m_hUtySem.Get(), 1, nullptr);
        return;
    }
    if (!PlaceUtilityLibrary(library, pszInstallDir, libraryPath)) {
        LogWriteStr(L"CUtyCall::StartUtyCall : refused library", library.c_str());
        ::ReleaseSemaphore(m_hUtySem.Get(), 1, nullptr);
        return;
    }
    if (!QxCopy(m_szUtyDll, QX_MAX_PATH, libraryPath)) {
        ::ReleaseSemaphore(m_hUtySem.Get(), 1, nullptr);
        return;
    }
    m_nUtyNo = number;

    // The previous worker has given the semaphore back, so its handle is no longer needed.
    m_hUtyThread.Reset();
    const uintptr_t thread = ::_beginthreadex(nullptr, 0, &CUtyCall::ThreadEntry, this, 0, nullptr);
    if (thread == 0) {
        LogWrite(L"CUtyCall::StartUtyCall : worker thread not started");
        ::ReleaseSemaphore(m_hUtySem.Get(), 1, nullptr);
        return;
    }
    m_hUtyThread.Reset(reinterpret_cast<HANDLE>(thread));
}

unsigned __stdcall CUtyCall::ThreadEntry(void* pThis)
{
    static_cast<CUtyCall*>(pThis)->UtyCallMain();
    return 0;
}

void CUtyCall::UtyCallMain()
{
    LogWrite(L"CUtyCall::UtyCallMain");
    {
        // The utility's windows and the shell it uses want an apartment on this thread, as the window
        // thread has one; it is undone before the library goes, which may still be asked to unload.
        const int fCom = QxEnsureCom();
        CModuleHandle library(QxLoadDriverLibrary(m_szUtyDll));
        if (library) {
            const char* pszExport = QxUtilityExportName(m_nUtyNo);
            FARPROC proc = pszExport != nullptr ? ::GetProcAddress(library.Get(), pszExport) : nullptr;
            if (proc != nullptr && QxIsCalledUtility(m_nUtyNo)) {
                auto pfn = reinterpret_cast<UtyExportFn>(proc);
                pfn(m_szUtyPrinter, m_szUtyArg2, m_szUtyArg3, m_szUtyArg4);
            }
        }
        if (fCom)
            QxReleaseCom();
    }
    ::ReleaseSemaphore(m_hUtySem.Get(), 1, nullptr);
}

void CUtyCall::CheckUtyCall()
{
    LogWrite(L"CUtyCall::CheckUtyCall");
    m_fUtyClosed = TRUE;
    if (!m_hUtyThread)
        return;
    // The worker gives the semaphore back before it ends, so once it has ended none of this instance's
    // calls holds the semaphore.
    HANDLE hThread = m_hUtyThread.Get();
    for (;;) {
        const DWORD dwWait = ::MsgWaitForMultipleObjects(1, &hThread, FALSE, INFINITE, QS_SENDMESSAGE);
        if (dwWait != WAIT_OBJECT_0 + 1)
            break;   // the worker ended, or the wait failed and the destructor waits instead
        // Handles the messages sent to this thread and removes nothing from the posted queue.
        MSG msg;
        ::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
}
