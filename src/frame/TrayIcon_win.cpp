// The notification-area icon: added with the three icons of the bitmap library, switched when the
// selection in the monitored-printer entry changes, and added again when the shell restarts. An icon
// the shell did not take (its notification area is made late at a busy logon) is added when the shell
// announces its taskbar, or at a retry every few seconds; after about two minutes the instance ends.
#include "frame/CMainFrame_win.h"

#include <utility>

#include "common/DebugLog.h"
#include "common/QxDpi_win.h"
#include "common/QxHandles_win.h"
#include "common/QxIds.h"
#include "common/QxLibrary_win.h"
#include "common/QxRegistry_win.h"
#include "common/RegLayout.h"
#include "settings/DriverSettings.h"

QxShellNotifyIconFn g_pfnQxShellNotifyIcon = ::Shell_NotifyIconW;

#if !defined(_WIN64)
static_assert(NOTIFYICONDATAW_V2_SIZE == 936, "icon record of the 32-bit program");
#endif

namespace {

constexpr UINT kTipChars = 128;   // the tip field of the icon record, terminator included

// 1 when the shell took the icon record; a refusal is logged with the system's error code, which
// also goes to *pdwError when given.
int NotifyShell(DWORD dwMessage, NOTIFYICONDATAW& nid, const wchar_t* pszLogLabel, DWORD* pdwError = nullptr)
{
    if (g_pfnQxShellNotifyIcon(dwMessage, &nid))
        return 1;
    const DWORD dwError = ::GetLastError();
    LogWriteInt(pszLogLabel, static_cast<int>(dwError));
    if (pdwError != nullptr)
        *pdwError = dwError;
    return 0;
}

// The name as tip; a name too long for the tip field is cut to what fits, never inside a surrogate
// pair, and logged.
void CopyTip(wchar_t (&szTip)[kTipChars], const wchar_t* pszName)
{
    size_t cch = 0;
    while (cch < kTipChars && pszName[cch] != L'\0')
        ++cch;
    if (cch == kTipChars) {
        cch = kTipChars - 1;
        if (IS_HIGH_SURROGATE(pszName[cch - 1]))
            --cch;
        LogWriteStr(L"CMainFrame::SetTrayIcon : tip cut", pszName);
    }
    for (size_t i = 0; i < cch; ++i)
        szTip[i] = pszName[i];
    szTip[cch] = L'\0';
}

}   // namespace

int CMainFrame::SetTrayIcon(int nIndex, BOOL fAdd)
{
    // A selection outside the three icons shows the first one.
    if (nIndex < 0 || nIndex >= QX_TRAY_ICON_COUNT)
        nIndex = 0;
    CopyTip(m_nid.szTip, RecordName());
    if (!fAdd) {
        m_nid.hIcon = m_hIcon[nIndex].Get();
        NotifyShell(NIM_MODIFY, m_nid, L"CMainFrame::SetTrayIcon : LastError");
        return 1;
    }
    m_nid.cbSize = NOTIFYICONDATAW_V2_SIZE;
    m_nid.hWnd = m_hWnd;
    m_nid.uID = 0;
    m_nid.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    m_nid.uCallbackMessage = WM_TRAYNOTIFY;
    LoadTrayIcons(m_hBmpDll, QxDpiForWindow(m_hWnd));
    m_nid.hIcon = m_hIcon[nIndex].Get();
    return AddTrayIcon(FALSE, L"CMainFrame::SetTrayIcon : LastError");
}

int CMainFrame::AddTrayIcon(BOOL fFindKept, const wchar_t* pszLogLabel)
{
    // A shell too slow to answer in time often took the record all the same: a second add would be
    // refused, so it is asked first whether the icon is there.
    int fShown = m_fIconAddTimedOut ? NotifyShell(NIM_MODIFY, m_nid, pszLogLabel) : 0;
    if (!fShown) {
        DWORD dwError = ERROR_SUCCESS;
        fShown = NotifyShell(NIM_ADD, m_nid, pszLogLabel, &dwError);
        m_fIconAddTimedOut = !fShown && dwError == ERROR_TIMEOUT;
        // A shell that made its taskbar again may have kept its icons; the add of one it holds is refused.
        if (!fShown && fFindKept && !m_fIconAddTimedOut)
            fShown = NotifyShell(NIM_MODIFY, m_nid, pszLogLabel);
    }
    if (!fShown) {
        m_fIconPending = 1;
        return 0;
    }
    m_fIconPending = 0;
    m_fIconAddTimedOut = 0;
    if (m_nTrayRetryTimer != 0) {
        ::KillTimer(m_hWnd, m_nTrayRetryTimer);
        m_nTrayRetryTimer = 0;
    }
    return 1;
}

void CMainFrame::StartTrayRetry()
{
    if (m_nTrayRetryTimer != 0)
        return;
    m_nTrayRetries = 0;
    m_nTrayRetryTimer = ::SetTimer(m_hWnd, TIMER_TRAY_RETRY, QX_TRAY_RETRY_MS, nullptr);
}

int CMainFrame::OnIconSelChange()
{
    // An empty path would open the user's root key itself.
    CUniqueRegKey key;
    if (m_szRegKey[0] == L'\0' ||
        ::RegOpenKeyExW(HKEY_CURRENT_USER, m_szRegKey, 0, KEY_READ, key.Put()) != ERROR_SUCCESS)
        return 0;
    DWORD dwSel = 0;
    const bool fRead = QxReadRegDword(key.Get(), QX_VAL_TRAYICONSELECTED, &dwSel);
    key.Reset();
    if (fRead) {
        m_nIconSel = static_cast<int>(dwSel);
        SetTrayIcon(m_nIconSel, FALSE);
    }
    ::UpdateWindow(m_hWnd);
    return 1;
}

void CMainFrame::LoadTrayIcons(HMODULE hLibrary, UINT nDpi)
{
    const int cx = QxMetricForDpi(SM_CXSMICON, nDpi);
    const int cy = QxMetricForDpi(SM_CYSMICON, nDpi);
    for (int i = 0; i < QX_TRAY_ICON_COUNT; ++i) {
        m_hIcon[i].Reset(static_cast<HICON>(
            ::LoadImageW(hLibrary, MAKEINTRESOURCEW(IDI_TRAY_FIRST + i), IMAGE_ICON, cx, cy, LR_DEFAULTCOLOR)));
    }
}

int CMainFrame::ReloadTrayIcons(BOOL fModify)
{
    // The libraries are held only during start-up: open the one the icons come from for this reading.
    CModuleHandle hLibrary;
    wchar_t szBmpDll[QX_MAX_PATH] = {};
    if (GetBmpDllPath(szBmpDll, QX_MAX_PATH, m_szDriverName, m_szModelID, m_szPrinterName) && szBmpDll[0] != L'\0')
        hLibrary.Reset(QxLoadResourceLibrary(szBmpDll));
    if (!hLibrary && m_szResDllPath[0] != L'\0')
        hLibrary.Reset(QxLoadResourceLibrary(m_szResDllPath));
    if (!hLibrary)
        return 0;
    // The shell may still show the old icon until it is told of the new one: keep it alive until then.
    CIconHandle old[QX_TRAY_ICON_COUNT];
    for (int i = 0; i < QX_TRAY_ICON_COUNT; ++i)
        old[i] = std::move(m_hIcon[i]);
    LoadTrayIcons(hLibrary.Get(), QxDpiForWindow(m_hWnd));
    // The icon shown stays the one shown, now in its new size.
    int nIndex = (m_nIconSel < 0 || m_nIconSel >= QX_TRAY_ICON_COUNT) ? 0 : m_nIconSel;
    for (int i = 0; i < QX_TRAY_ICON_COUNT; ++i) {
        if (old[i] && old[i].Get() == m_nid.hIcon)
            nIndex = i;
    }
    m_nid.hIcon = m_hIcon[nIndex].Get();
    if (fModify)
        NotifyShell(NIM_MODIFY, m_nid, L"CMainFrame::ReloadTrayIcons : LastError");
    return 1;
}

void CMainFrame::OnDpiChanged()
{
    LogWrite(L"CMainFrame::OnDpiChanged");
    if (m_nid.hWnd != nullptr && m_nid.cbSize != 0)
        ReloadTrayIcons(TRUE);
}

void CMainFrame::OnTaskbarCreated()
{
    LogWrite(L"CMainFrame::OnTaskbarCreated");
    // Only an icon that is shown now or still waits for the shell (its record filled, not yet deleted) is
    // added again, loaded anew: a new taskbar may come with a new display scale.
    if (m_nid.hWnd == nullptr || m_nid.cbSize == 0)
        return;
    ReloadTrayIcons(FALSE);
    if (!AddTrayIcon(TRUE, L"CMainFrame::OnTaskbarCreated : LastError"))
        StartTrayRetry();
}
