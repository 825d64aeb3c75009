// Life cycle of the main frame: construction, the hidden window, start-up, settings, the resource
// libraries, the single-instance check and the tear-down.
#include "frame/CMainFrame_win.h"

#include <new>

#include "common/DebugLog.h"
#include "common/QxFile_win.h"
#include "common/QxIds.h"
#include "common/QxLibrary_win.h"
#include "frame/NamedLock_win.h"
#include "frame/PrinterMap_win.h"
#include "frame/PrinterMapCore.h"
#include "common/QxRegistry_win.h"
#include "settings/DriverSettings.h"
#include "common/RegLayout.h"
#include "settings/TargetReg_win.h"
#include "setupdata/CSetupData.h"

namespace {

constexpr const wchar_t* kCaption = L"ORVEX Kavizor 3";
constexpr const wchar_t* kErrStatus = L"\nUnable to open Printer Status window for this printer.";
constexpr const wchar_t* kErrPref = L"\nUnable to open Monitoring Preferences window for this printer.";
constexpr const wchar_t* kErrMemory = L"Insufficient memory.";
constexpr const wchar_t* kErrFile = L"Could not find specified file.";

// The first item of the tray menu becomes the printer item: command 900, the printer's name, bold.
void SetPrinterItem(HMENU hTrayMenu, const wchar_t* pszName)
{
    ::ModifyMenuW(hTrayMenu, 0, MF_BYPOSITION | MF_STRING, ID_PRINTER_STATUS, pszName);
    MENUITEMINFOW info = {};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_FTYPE | MIIM_STATE;
    if (!::GetMenuItemInfoW(hTrayMenu, 0, TRUE, &info))
        return;
    info.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_STRING;
    info.fType = MFT_STRING;
    info.fState = MFS_DEFAULT;
    info.dwTypeData = const_cast<wchar_t*>(pszName);
    ::SetMenuItemInfoW(hTrayMenu, 0, TRUE, &info);
}

// True when a read of the setup data or the profile could not be done since the count was nUnread: a
// missing value then proves nothing, and the start ends with 0 (nothing removed) instead of -1.
bool ReadFailedSince(size_t nUnread)
{
    if (QxUnreadCount() == nUnread)
        return false;
    LogWrite(L"CMainFrame::StartUp : the setup data or the profile could not be read");
    return true;
}

// Lets processes of a lower integrity level reach the window with exactly the messages that come from
// outside: the shell's "TaskbarCreated" (an instance started elevated must see a restarted Explorer),
// the icon refresh and the close that later instances post. Never commands: a lower process must not
// start programs through this one. Before Windows 7 there is no per-window filter to change.
void AllowMessagesFromOutside(HWND hWnd)
{
    QxMessageFilterFn pfnFilter = g_pfnQxChangeWindowMessageFilterEx;
    if (pfnFilter == nullptr) {
        HMODULE hUser = ::GetModuleHandleW(L"user32.dll");
        if (hUser != nullptr)
            pfnFilter = reinterpret_cast<QxMessageFilterFn>(::GetProcAddress(hUser, "ChangeWindowMessageFilterEx"));
    }
    if (pfnFilter == nullptr)
        return;
    const UINT messages[] = {g_uTaskbarCreatedMsg, WM_ICONSELCHANGE, WM_CLOSE};
    for (UINT message : messages) {
        if (message != 0 && !pfnFilter(hWnd, message, MSGFLT_ALLOW, nullptr))
            LogWriteInt(L"CMainFrame::Create : message filter : LastError", static_cast<int>(::GetLastError()));
    }
}

}   // namespace

QxMessageFilterFn g_pfnQxChangeWindowMessageFilterEx = nullptr;
QxPostMessageFn g_pfnQxPostToPeer = ::PostMessageW;

const wchar_t* CMainFrame::RecordName() const
{
    return m_szPrinterName[0] != L'\0' ? m_szPrinterName : m_szPortName;
}

CMainFrame::CMainFrame()
    : m_pExMenu(nullptr), m_szPortName(), m_szModelID(), m_szPrinterName(), m_szDriverName(), m_szRegKey(),
      m_hWnd(nullptr), m_hMenu(), m_hMapFile(), m_szCaption(), m_szErrStatus(), m_szErrPref(), m_szErrMemory(),
      m_szErrFile(), m_fRemove(0), m_fIconInstall(0), m_hIcon(), m_nIconSel(0), m_nid(), m_hResDll(),
      m_hBmpDll(nullptr), m_fBmpDllLoaded(0), m_szResDllPath(), m_UtyCall(), m_szDatPath(), m_nPrinterTimer(0),
      m_nEndTime(0), m_nExMenuMax(0), m_nMaskTimer(0), m_nAskOut(0), m_nClickWaiting(0), m_dwClickPos(0),
      m_fAskClosed(0), m_fIconPending(0), m_fIconAddTimedOut(0), m_nTrayRetryTimer(0), m_nTrayRetries(0)
{
    m_pExMenu = new (std::nothrow) CExMenuItem[QX_EXMENU_MAX];
    if (m_pExMenu != nullptr)
        m_nExMenuMax = QX_EXMENU_MAX;
}

CMainFrame::~CMainFrame()
{
    if (m_pExMenu != nullptr) {
        for (int i = 0; i < m_nExMenuMax; ++i)
            m_pExMenu[i].m_hBitmap.Reset();
        delete[] m_pExMenu;
        m_pExMenu = nullptr;
    }
    m_nExMenuMax = 0;
}

int CMainFrame::Create(const wchar_t* pszClassName, const wchar_t* pszTitle, DWORD dwStyle, HINSTANCE hInstance,
                       LPVOID pParam)
{
    WNDCLASSW wc = {};
    wc.style = CS_BYTEALIGNWINDOW;
    wc.lpfnWndProc = MainWndProc;
    wc.hInstance = hInstance;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(0 + 1));
    wc.lpszClassName = pszClassName;
    ::RegisterClassW(&wc);
    // The shell broadcasts this after it restarts; the icon must then be added again.
    if (g_uTaskbarCreatedMsg == 0)
        g_uTaskbarCreatedMsg = ::RegisterWindowMessageW(L"TaskbarCreated");
    m_hWnd = ::CreateWindowExW(0, pszClassName, pszTitle, dwStyle, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                               CW_USEDEFAULT, nullptr, nullptr, hInstance, pParam);
    if (m_hWnd == nullptr) {
        LogWriteInt(L"CMainFrame::Create : LastError", ::GetLastError());
        return 0;
    }
    AllowMessagesFromOutside(m_hWnd);
    return 1;
}

int CMainFrame::StartUp()
{
    LogWrite(L"CMainFrame::StartUp");
    if (!QxCopy(m_szCaption, QX_MAX_PATH, kCaption) || !QxCopy(m_szErrStatus, QX_MAX_PATH, kErrStatus) ||
        !QxCopy(m_szErrPref, QX_MAX_PATH, kErrPref) || !QxCopy(m_szErrMemory, QX_MAX_PATH, kErrMemory) ||
        !QxCopy(m_szErrFile, QX_MAX_PATH, kErrFile))
        return -1;

    if (m_fRemove) {
        // Started only to close a running instance. When there was none, the slot just claimed is given
        // back under the same hold of the claim lock as the search: an instance starting meanwhile must
        // not take over a slot that is freed under it a moment later. (The lock is taken again inside
        // the check and the release; the same thread may hold it more than once.)
        // The map's name asks the spooler and reads the setup data: resolved before the lock, which the
        // other instances wait for only a bounded time.
        wchar_t szMapName[QX_MAX_PATH] = {};
        GetMapFileName(RecordName(), szMapName, QX_MAX_PATH);
        CNamedLock lock(QX_MAP_CLAIM_LOCK_NAME);
        if (DuplicationChk(szMapName) != 0)
            ReleaseMapSlot();
        return 0;
    }
    const size_t nUnread = QxUnreadCount();
    if (DuplicationChk() == 0)
        return 0;
    const int nInvalid = IsKVZInvalid(m_szPrinterName);
    if (nInvalid == -1) {
        // No certain answer from the spooler is no reason to remove this printer's start-up entry.
        LogWrite(L"CMainFrame::StartUp : no certain answer from the spooler");
        return 0;
    }
    if (nInvalid != 0) {
        LogWrite(L"Kvz is invalid.");
        return -1;
    }
    const int fProfile = GetProfilePath(m_szDatPath, QX_MAX_PATH, m_szDriverName, m_szModelID, m_szPrinterName);
    LogWriteStr(L"m_szDatPath", m_szDatPath);
    if (ReadFailedSince(nUnread))
        return 0;
    if (!fProfile || m_szDatPath[0] == L'\0')
        return -1;
    const int fRegSet = LoadRegSet();
    // The library names come from the profile: one that could not be read is not a missing library.
    if (ReadFailedSince(nUnread))
        return 0;
    if (!fRegSet)
        return -1;
    if (!LoadResDll(m_szResDllPath))
        return -1;
    if (ReadFailedSince(nUnread)) {
        FreeResDlls();
        return 0;
    }
    if (!SetTrayIcon(m_nIconSel, TRUE)) {
        if (!m_fIconPending)
            return 0;
        // At logon the shell may not have made its notification area yet: the instance keeps its record
        // and timers and adds the icon when the shell announces its taskbar, or at a retry.
        LogWrite(L"CMainFrame::StartUp : the icon is added when the shell is ready");
        StartTrayRetry();
    }

    m_hMenu.Reset(::LoadMenuW(m_hResDll.Get(), MAKEINTRESOURCEW(IDR_TRAY_MENU)));
    HMENU hTrayMenu = m_hMenu ? ::GetSubMenu(m_hMenu.Get(), 0) : nullptr;
    if (hTrayMenu == nullptr)
        return 0;
    SetPrinterItem(hTrayMenu, RecordName());
    AddExMenu(hTrayMenu);

    FreeResDlls();
    if (m_szDatPath[0] != L'\0')
        m_nEndTime = ::GetPrivateProfileIntW(m_szModelID, QX_INI_TRAYICONENDTIME, 0, m_szDatPath);
    if (m_nEndTime != 0)
        m_nPrinterTimer = ::SetTimer(m_hWnd, TIMER_PRINTER_CHECK, m_nEndTime, nullptr);
    m_nMaskTimer = ::SetTimer(m_hWnd, TIMER_MASK_CHECK, QX_MASK_CHECK_MS, nullptr);
    return 1;
}

void CMainFrame::FreeResDlls()
{
    m_hOwnBmpDll.Reset();
    m_fBmpDllLoaded = 0;
    m_hBmpDll = nullptr;
    m_hResDll.Reset();
}

int CMainFrame::LoadRegSet()
{
    LogWrite(L"CMainFrame::LoadRegSet");
    wchar_t szEntry[QX_MAX_PATH] = {};
    BOOL fPortEntry = FALSE;
    BOOL fCreated = FALSE;
    GetTargetReg(m_szPrinterName, m_szPortName, m_szModelID, &fPortEntry, szEntry, QX_MAX_PATH, &fCreated);
    if (szEntry[0] != L'\0' && !QxCopy(m_szRegKey, QX_MAX_PATH, szEntry))
        return 0;
    if (m_szRegKey[0] == L'\0')
        return 0;

    CUniqueRegKey key;
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, m_szRegKey, 0, KEY_READ, key.Put()) == ERROR_SUCCESS) {
        DWORD dwData = 0;
        if (QxReadRegDword(key.Get(), QX_VAL_TRAYICONSELECTED, &dwData))
            m_nIconSel = static_cast<int>(dwData);
        DWORD dwEnable = 0;
        const bool fEnableRead = QxReadRegDword(key.Get(), QX_VAL_TRAYICONENABLE, &dwEnable);
        key.Reset();
        if (!fEnableRead || dwEnable == 0)
            return 0;
        GetResDllPath(m_szResDllPath, QX_MAX_PATH, m_szDriverName, m_szModelID, m_szPrinterName);
        return 1;
    }
    if (m_szDatPath[0] != L'\0') {
        m_nIconSel = static_cast<int>(::GetPrivateProfileIntW(m_szModelID, QX_VAL_TRAYICONSELECTED, 0, m_szDatPath));
        if (::GetPrivateProfileIntW(m_szModelID, QX_VAL_TRAYICONENABLE, 0, m_szDatPath) == 0) {
            // The profile reader answers a file it cannot open as one without the value.
            if (!QxCanOpenForReading(m_szDatPath))
                QxNoteUnread();
            return 0;
        }
    }
    GetResDllPath(m_szResDllPath, QX_MAX_PATH, m_szDriverName, m_szModelID, m_szPrinterName);
    return 1;
}

int CMainFrame::LoadResDll(const wchar_t* pszPath)
{
    LogWrite(L"CMainFrame::LoadResDll");
    // Both libraries are only read for resources: mapped as images, none of their code runs.
    m_hResDll.Reset((pszPath != nullptr && pszPath[0] != L'\0') ? QxLoadResourceLibrary(pszPath) : nullptr);
    if (!m_hResDll) {
        ::MessageBoxW(m_hWnd, m_szErrFile, m_szCaption, MB_OK);
        return 0;
    }
    wchar_t szBmpDll[QX_MAX_PATH] = {};
    if (GetBmpDllPath(szBmpDll, QX_MAX_PATH, m_szDriverName, m_szModelID, m_szPrinterName) && szBmpDll[0] != L'\0') {
        m_hOwnBmpDll.Reset(QxLoadResourceLibrary(szBmpDll));
        if (m_hOwnBmpDll) {
            m_hBmpDll = m_hOwnBmpDll.Get();
            m_fBmpDllLoaded = 1;
            return 1;
        }
    }
    m_hBmpDll = m_hResDll.Get();
    return 1;
}

BOOL CMainFrame::DestroyWindow()
{
    LogWrite(L"CMainFrame::DestroyWindow");
    // A spooler question still out is not waited for: its worker ends on its own, and its answer,
    // should it come before the window is gone, is ignored.
    m_fAskClosed = 1;
    m_nAskOut = 0;
    m_nClickWaiting = 0;
    if (m_nMaskTimer != 0) {
        ::KillTimer(m_hWnd, m_nMaskTimer);
        m_nMaskTimer = 0;
    }
    ReleaseMapSlot();
    DeleteTrayIcon();
    // Out of the notification area, the icons are of no further use.
    for (CIconHandle& icon : m_hIcon)
        icon.Reset();
    m_nid.hIcon = nullptr;
    m_hMenu.Reset();
    if (m_nPrinterTimer != 0) {
        ::KillTimer(m_hWnd, m_nPrinterTimer);
        m_nPrinterTimer = 0;
    }
    ChkDelPrn();
    return 0;
}

void CMainFrame::DeleteTrayIcon()
{
    if (m_nTrayRetryTimer != 0) {
        ::KillTimer(m_hWnd, m_nTrayRetryTimer);
        m_nTrayRetryTimer = 0;
    }
    // Also a pending icon: an add that timed out may have landed after all.
    if (m_nid.hWnd != nullptr) {
        if (!g_pfnQxShellNotifyIcon(NIM_DELETE, &m_nid))
            LogWriteInt(L"CMainFrame::DestroyWindow : LastError", ::GetLastError());
        m_nid.hWnd = nullptr;
    }
    m_fIconPending = 0;
    m_fIconAddTimedOut = 0;
}

void CMainFrame::OnEndSession(LPARAM lParam)
{
    LogWriteInt(L"CMainFrame::OnEndSession", static_cast<int>(lParam));
    if ((lParam & ENDSESSION_CLOSEAPP) != 0) {
        // An installer closes the application through the Restart Manager while the session goes on.
        ::DestroyWindow(m_hWnd);
        return;
    }
    // Logoff or shutdown: the process may be ended as soon as this returns. No wait for a utility call
    // and no question to the spooler (an answer still out is ignored); the next logon starts the
    // instance again.
    m_fAskClosed = 1;
    for (UINT_PTR* pTimer : {&m_nMaskTimer, &m_nPrinterTimer}) {
        if (*pTimer != 0) {
            ::KillTimer(m_hWnd, *pTimer);
            *pTimer = 0;
        }
    }
    ReleaseMapSlot();
    DeleteTrayIcon();
}

int CMainFrame::DuplicationChk()
{
    // The map's name asks the spooler and reads the setup data (an offline print server can take long):
    // resolved before the claim lock, which the other instances wait for only a bounded time.
    wchar_t szMapName[QX_MAX_PATH] = {};
    GetMapFileName(RecordName(), szMapName, QX_MAX_PATH);
    return DuplicationChk(szMapName);
}

int CMainFrame::DuplicationChk(const wchar_t* pszMapName)
{
    LogWrite(L"CMainFrame::DuplicationChk : start");
    HWND hFound = nullptr;
    m_hMapFile.Reset();
    int result = QX_MAP_CLAIM_ERROR;
    {
        // The claim (-1) and the window handle that replaces it are written under one lock, so a second
        // instance started at the same moment sees either no record or this instance's live window.
        CNamedLock lock(QX_MAP_CLAIM_LOCK_NAME);
        LogWrite(L"enter : MultiExecuteCheck");
        const wchar_t* pszMap = pszMapName != nullptr ? pszMapName : L"";
        result = MultiExecuteCheckIn(pszMap, m_szPrinterName, m_szPortName, QX_MAP_APPSEL_TRAYICON, -1, &hFound,
                                     m_hMapFile.Put());
        LogWrite(L"exit : MultiExecuteCheck");
        LogWriteInt(L"result", result);
        if (result == QX_MAP_CLAIM_TAKEN) {
            LogWrite(L"enter : SethWindow");
            // The map name the claim found: looking it up again would ask the spooler and the setup data again.
            LogWriteInt(L"exit : SethWindow",
                        SethWindowSub(m_szPrinterName, m_szPortName, m_hWnd, QX_MAP_APPSEL_TRAYICON, pszMap));
            LogWrite(L"CMainFrame::DuplicationChk : end");
            return 1;
        }
    }
    if (result == QX_MAP_CLAIM_HELD && hFound != nullptr) {
        const BOOL fPosted = m_fRemove ? g_pfnQxPostToPeer(hFound, WM_CLOSE, 0, 0)
                                       : g_pfnQxPostToPeer(hFound, WM_ICONSELCHANGE, 0, m_nIconSel);
        // A running instance of a higher integrity level drops the request (access denied).
        if (!fPosted)
            LogWriteInt(L"CMainFrame::DuplicationChk : PostMessage : LastError", static_cast<int>(::GetLastError()));
    }
    if (result == QX_MAP_CLAIM_ERROR)
        ::MessageBoxW(nullptr, m_szErrMemory, m_szCaption, MB_OK);
    m_hMapFile.Reset();
    LogWrite(L"CMainFrame::DuplicationChk : end2");
    return 0;
}

void CMainFrame::ReleaseMapSlot()
{
    if (!m_hMapFile)
        return;
    CNamedLock lock(QX_MAP_CLAIM_LOCK_NAME);
    ReleaseMapPrinter(m_hMapFile.Get(), m_szPrinterName, m_szPortName, QX_MAP_APPSEL_TRAYICON);
    m_hMapFile.Reset();
}
