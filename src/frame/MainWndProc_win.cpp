// The window procedure of the hidden main window and the two timers.
#include "frame/CMainFrame_win.h"

#include "common/DebugLog.h"
#include "launch/ComOnDemand_win.h"
#include "common/QxIds.h"
#include "settings/DriverSettings.h"
#include "common/RegLayout.h"

CMainFrame* g_pMainFrame = nullptr;
UINT g_uTaskbarCreatedMsg = 0;

namespace {

void RouteCommand(CMainFrame& frame, UINT nID)
{
    // A command may open the shell or run a utility library in this process, both of which expect COM;
    // a command can also come without the popup (from a peer program).
    QxEnsureCom();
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
        const int nInvalid = IsKVZInvalid(m_szPrinterName);
        if (nInvalid == 1) {
            ChkDelPrn();
            ::PostMessageW(m_hWnd, WM_CLOSE, 0, 0);
        } else {
            // Also when the spooler gives no certain answer: the instance stays and asks again.
            if (nInvalid == -1)
                LogWrite(L"CMainFrame::OnTimer : no certain answer from the spooler");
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

void CMainFrame::CheckUtyCall()
{
    LogWrite(L"CMainFrame::CheckUtyCall");
    m_UtyCall.CheckUtyCall();
}
