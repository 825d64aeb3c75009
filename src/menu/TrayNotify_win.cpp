// Mouse activity over the tray icon: a double click opens the printer status window, a right-button
// press opens the tray popup; both first check that the printer still exists.
#include "frame/CMainFrame_win.h"

#include "common/DebugLog.h"
#include "launch/ComOnDemand_win.h"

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

    // An instance whose printer is gone closes instead of opening anything.
    if (!m_fIconInstall && ChkDelPrn() == 0) {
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
    POINT pt = {};
    ::GetCursorPos(&pt);
    HMENU hPopup = m_hMenu ? ::GetSubMenu(m_hMenu.Get(), 0) : nullptr;
    HWND hOwner = m_hWnd;
    while (hOwner != nullptr && (::GetWindowLongW(hOwner, GWL_STYLE) & WS_CHILD) != 0)
        hOwner = ::GetParent(hOwner);
    ::DrawMenuBar(hOwner);
    if (hPopup != nullptr)
        ::TrackPopupMenu(hPopup, TPM_RIGHTBUTTON | TPM_LEFTALIGN | TPM_TOPALIGN, pt.x, pt.y, 0, hOwner, nullptr);
    return 0;
}
