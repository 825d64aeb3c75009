// Mouse activity over the tray icon: a double click opens the printer status window, a right-button
// press opens the tray popup; both first check that the printer still exists.
#include "frame/CMainFrame_win.h"

#include "common/DebugLog.h"
#include "frame/SpoolerQuestion_win.h"
#include "launch/ComOnDemand_win.h"
#include "settings/PrinterPresence_win.h"

namespace {

bool IsKeyDown(int nVirtKey)
{
    return (::GetAsyncKeyState(nVirtKey) & 0x8000) != 0;
}

}   // namespace

int CMainFrame::OnTrayNotify(WPARAM, LPARAM lParam)
{
    const UINT mouseMessage = static_cast<UINT>(lParam);
    if (mouseMessage != WM_LBUTTONDBLCLK && mouseMessage != WM_RBUTTONDOWN)
        return 0;
    LogWrite(L"CMainFrame::OnTrayNotify");
    // A click that is acted on now or later: its point is kept, as the popup opens where the press
    // happened, not where the cursor is when the spooler's answer comes.
    const bool fClickOut = m_nAskOut == QX_ASK_DOUBLE_CLICK || m_nAskOut == QX_ASK_RIGHT_PRESS;
    if (!fClickOut)
        m_dwClickPos = ::GetMessagePos();
    if (m_fIconInstall)
        return OnTrayClickAnswered(mouseMessage, QX_PRINTER_PRESENT, ERROR_SUCCESS);

    // Whether the printer still exists is asked on a worker; the click acts when the answer comes. A
    // click while a timer's question is out waits for it; one while a click's question is out is
    // dropped, as the earlier click's action is still to come.
    if (fClickOut) {
        LogWrite(L"CMainFrame::OnTrayNotify : an earlier click waits for the spooler");
        return 0;
    }
    if (m_nAskOut != 0) {
        m_nClickWaiting = mouseMessage;
        return 0;
    }
    AskSpooler(mouseMessage == WM_LBUTTONDBLCLK ? QX_ASK_DOUBLE_CLICK : QX_ASK_RIGHT_PRESS);
    return 0;
}

int CMainFrame::OnTrayClickAnswered(UINT mouseMessage, int nState, DWORD dwError)
{
    // An instance whose printer is gone closes instead of opening anything.
    if (!m_fIconInstall && ChkDelPrnAnswered(nState, dwError) == 0) {
        ::PostMessageW(m_hWnd, WM_CLOSE, 0, 0);
        return 1;
    }
    // The user's first use of the icon: the popup and the commands expect COM (launch/ComOnDemand_win.h).
    QxEnsureCom();
    if (mouseMessage == WM_LBUTTONDBLCLK) {
        OnPrinterStatus();
        return 0;
    }

    // The popup only closes on a click elsewhere when its owner is the foreground window.
    ::SetForegroundWindow(m_hWnd);
    ::SetFocus(m_hWnd);
    if (IsKeyDown(VK_CONTROL) && IsKeyDown(VK_SHIFT) && IsKeyDown(VK_SPACE)) {
        LogWrite(L"CMainFrame::OnTrayNotify : Ctrl+Shift+Space");
        ::PostMessageW(m_hWnd, WM_CLOSE, 0, 0);
        return 0;
    }
    // Where the press happened, as the message that reported it says: the cursor may have moved on
    // while the printer was checked.
    const DWORD dwPos = m_dwClickPos;
    const int x = static_cast<short>(LOWORD(dwPos));
    const int y = static_cast<short>(HIWORD(dwPos));
    HMENU hPopup = m_hMenu ? ::GetSubMenu(m_hMenu.Get(), 0) : nullptr;
    HWND hOwner = m_hWnd;
    while (hOwner != nullptr && (::GetWindowLongW(hOwner, GWL_STYLE) & WS_CHILD) != 0)
        hOwner = ::GetParent(hOwner);
    ::DrawMenuBar(hOwner);
    if (hPopup != nullptr) {
        // Opened upwards from the point, as the shell's own menus open from the taskbar, and to the side
        // the user's menus drop to.
        const UINT uAlign = ::GetSystemMetrics(SM_MENUDROPALIGNMENT) != 0 ? TPM_RIGHTALIGN : TPM_LEFTALIGN;
        ::TrackPopupMenu(hPopup, TPM_RIGHTBUTTON | uAlign | TPM_BOTTOMALIGN, x, y, 0, hOwner, nullptr);
        // Without a message to the owner after the tracking, the next popup of a notification icon
        // closes as soon as it opens.
        ::PostMessageW(hOwner, WM_NULL, 0, 0);
    }
    return 0;
}
