// The notification-area icon: added with the three icons of the bitmap library, switched when the
// selection in the monitored-printer entry changes, and added again when the shell restarts.
#include "frame/CMainFrame_win.h"

#include "common/DebugLog.h"
#include "common/QxHandles_win.h"
#include "common/QxIds.h"
#include "common/QxRegistry_win.h"
#include "common/RegLayout.h"

#if !defined(_WIN64)
static_assert(NOTIFYICONDATAW_V2_SIZE == 936, "icon record of the 32-bit program");
#endif

namespace {

constexpr UINT kTipChars = 128;   // the tip field of the icon record, terminator included

// 1 when the shell took the icon record; a refusal is logged with the system's error code.
int NotifyShell(DWORD dwMessage, NOTIFYICONDATAW& nid, const wchar_t* pszLogLabel)
{
    if (::Shell_NotifyIconW(dwMessage, &nid))
        return 1;
    LogWriteInt(pszLogLabel, ::GetLastError());
    return 0;
}

}   // namespace

int CMainFrame::SetTrayIcon(int nIndex, BOOL fAdd)
{
    // A selection outside the three icons shows the first one.
    if (nIndex < 0 || nIndex >= QX_TRAY_ICON_COUNT)
        nIndex = 0;
    if (!QxCopy(m_nid.szTip, kTipChars, RecordName()))
        return 0;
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
    for (int i = 0; i < QX_TRAY_ICON_COUNT; ++i) {
        m_hIcon[i].Reset(static_cast<HICON>(
            ::LoadImageW(m_hBmpDll, MAKEINTRESOURCEW(IDI_TRAY_FIRST + i), IMAGE_ICON, 16, 16, LR_DEFAULTCOLOR)));
    }
    m_nid.hIcon = m_hIcon[nIndex].Get();
    return NotifyShell(NIM_ADD, m_nid, L"CMainFrame::SetTrayIcon : LastError");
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

void CMainFrame::OnTaskbarCreated()
{
    LogWrite(L"CMainFrame::OnTaskbarCreated");
    // Only an icon that is shown now (added and not yet deleted) is added again.
    if (m_nid.hWnd != nullptr && m_nid.cbSize != 0)
        NotifyShell(NIM_ADD, m_nid, L"CMainFrame::OnTaskbarCreated : LastError");
}
