// The window procedure of the hidden main window, the two timers and the notification-area icon.
#include "frame/CMainFrame_win.h"

#include "app/CTrayIconApp_win.h"
#include "app/DebugLog.h"
#include "common/QxIds.h"
#include "settings/RegDword_win.h"
#include "settings/DriverSettings.h"
#include "settings/RegLayout.h"

#if !defined(_WIN64)
static_assert(NOTIFYICONDATAW_V2_SIZE == 936, "icon record of the 32-bit program");
#endif

UINT g_uTaskbarCreatedMsg = 0;

namespace {

constexpr UINT kTipChars = 128;   // the tip field of the icon record, terminator included

void RouteCommand(CMainFrame& frame, UINT nID)
{
    if (nID == ID_PRINTER_STATUS)
        frame.OnPrinterStatus();
    else if (nID == ID_MONITORING_PREFERENCES)
        frame.OnMonitoringPreferences();
    else if (nID >= ID_EXMENU_FIRST && nID <= ID_UNIAUX_LAST)
        frame.OnUniAux(nID);
}

}   // namespace

LRESULT CALLBACK MainWndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    CMainFrame* pFrame = g_pMainFrame;
    if (pFrame != nullptr) {
        switch (message) {
        case WM_DESTROY:
            LogWrite(L"WM_DESTROY");
            pFrame->CheckUtyCall();
            pFrame->DestroyWindow();
            ::PostQuitMessage(0);
            break;
        case WM_CLOSE:
            LogWrite(L"WM_CLOSE");
            break;
        case WM_DRAWITEM:
            pFrame->OnDrawItem(wParam, reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
            break;
        case WM_MEASUREITEM:
            pFrame->OnMeasureItem(wParam, reinterpret_cast<MEASUREITEMSTRUCT*>(lParam));
            break;
        case WM_COMMAND:
            RouteCommand(*pFrame, LOWORD(wParam));
            break;
        case WM_TIMER:
            pFrame->OnTimer(wParam);
            break;
        case WM_TRAYNOTIFY:
            pFrame->OnTrayNotify(wParam, lParam);
            break;
        case WM_ICONSELCHANGE:
            pFrame->OnIconSelChange();
            break;
        default:
            if (message == g_uTaskbarCreatedMsg && message != 0)
                pFrame->OnTaskbarCreated();
            break;
        }
    }
    return ::DefWindowProcW(hWnd, message, wParam, lParam);
}

void CMainFrame::OnTimer(UINT_PTR nTimerId)
{
    if (nTimerId == 0)
        return;
    if (nTimerId == m_nMaskTimer) {
        LogWrite(L"CMainFrame::OnTimer : Mask check");
        ::KillTimer(m_hWnd, m_nMaskTimer);
        m_nMaskTimer = 0;
        if (IsKVZInvalid(m_szPrinterName) != 0) {
            ChkDelPrn();
            ::PostMessageW(m_hWnd, WM_CLOSE, 0, 0);
        } else {
            m_nMaskTimer = ::SetTimer(m_hWnd, TIMER_MASK_CHECK, QX_MASK_CHECK_MS, nullptr);
        }
    } else if (nTimerId == m_nPrinterTimer) {
        LogWrite(L"CMainFrame::OnTimer : Printer check");
        ::KillTimer(m_hWnd, m_nPrinterTimer);
        m_nPrinterTimer = 0;
        if (m_fIconInstall || ChkDelPrn() != 0)
            m_nPrinterTimer = ::SetTimer(m_hWnd, TIMER_PRINTER_CHECK, m_nEndTime, nullptr);
        else
            ::PostMessageW(m_hWnd, WM_CLOSE, 0, 0);
    }
}

int CMainFrame::SetTrayIcon(int nIndex, BOOL fAdd)
{
    // A selection outside the three icons shows the first one.
    if (nIndex < 0 || nIndex >= QX_TRAY_ICON_COUNT)
        nIndex = 0;
    if (!QxCopy(m_nid.szTip, kTipChars, RecordName()))
        return 0;
    if (!fAdd) {
        m_nid.hIcon = m_hIcon[nIndex];
        ::Shell_NotifyIconW(NIM_MODIFY, &m_nid);
        return 1;
    }
    m_nid.cbSize = NOTIFYICONDATAW_V2_SIZE;
    m_nid.hWnd = m_hWnd;
    m_nid.uID = 0;
    m_nid.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    m_nid.uCallbackMessage = WM_TRAYNOTIFY;
    for (int i = 0; i < QX_TRAY_ICON_COUNT; ++i) {
        if (m_hIcon[i] != nullptr)
            ::DestroyIcon(m_hIcon[i]);
        m_hIcon[i] = static_cast<HICON>(
            ::LoadImageW(m_hBmpDll, MAKEINTRESOURCEW(IDI_TRAY_FIRST + i), IMAGE_ICON, 16, 16, LR_DEFAULTCOLOR));
    }
    m_nid.hIcon = m_hIcon[nIndex];
    return ::Shell_NotifyIconW(NIM_ADD, &m_nid) ? 1 : 0;
}

int CMainFrame::OnIconSelChange()
{
    // An empty path would open the user's root key itself.
    HKEY hKey = nullptr;
    if (m_szRegKey[0] == L'\0' || ::RegOpenKeyExW(HKEY_CURRENT_USER, m_szRegKey, 0, KEY_READ, &hKey) != ERROR_SUCCESS)
        return 0;
    DWORD dwSel = 0;
    const bool fRead = QxReadRegDword(hKey, QX_VAL_TRAYICONSELECTED, &dwSel);
    ::RegCloseKey(hKey);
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
        ::Shell_NotifyIconW(NIM_ADD, &m_nid);
}

void CMainFrame::CheckUtyCall()
{
    LogWrite(L"CMainFrame::CheckUtyCall");
    m_UtyCall.CheckUtyCall();
}
