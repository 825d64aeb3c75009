// The window procedure of the hidden main window and the two timers.
#include "frame/CMainFrame_win.h"

#include "common/DebugLog.h"
#include "launch/ComOnDemand_win.h"
#include "common/QxIds.h"
#include "frame/SpoolerQuestion_win.h"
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
        case WM_SPOOLERANSWER:
            pFrame->OnSpoolerAnswer(wParam, lParam);
            break;
        case WM_MENUCHAR:
            // The one message whose answer is the program's own: which entry a typed letter chooses.
            return pFrame->OnMenuChar(wParam, reinterpret_cast<HMENU>(lParam));
        case WM_DPICHANGED:
            pFrame->OnDpiChanged();
            break;
        case WM_QUERYENDSESSION:
            // Nothing of the user's is left unsaved: the session may end, or the application be closed.
            return TRUE;
        case WM_ENDSESSION:
            LogWrite(L"WM_ENDSESSION");
            if (wParam)
                pFrame->OnEndSession(lParam);
            return 0;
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
    // Each check asks the spooler on a worker and goes on when the answer comes (OnSpoolerAnswer).
    // While another question is still out, the check is tried again at its next round.
    if (nTimerId == m_nMaskTimer) {
        LogWrite(L"CMainFrame::OnTimer : Mask check");
        ::KillTimer(m_hWnd, m_nMaskTimer);
        m_nMaskTimer = 0;
        if (!AskSpooler(QX_ASK_MASK_CHECK))
            m_nMaskTimer = ::SetTimer(m_hWnd, TIMER_MASK_CHECK, QX_MASK_CHECK_MS, nullptr);
    } else if (nTimerId == m_nPrinterTimer) {
        LogWrite(L"CMainFrame::OnTimer : Printer check");
        ::KillTimer(m_hWnd, m_nPrinterTimer);
        m_nPrinterTimer = 0;
        if (m_fIconInstall || !AskSpooler(QX_ASK_PRINTER_CHECK))
            m_nPrinterTimer = ::SetTimer(m_hWnd, TIMER_PRINTER_CHECK, m_nEndTime, nullptr);
    } else if (nTimerId == m_nTrayRetryTimer) {
        ::KillTimer(m_hWnd, m_nTrayRetryTimer);
        m_nTrayRetryTimer = 0;
        if (!m_fIconPending || AddTrayIcon(FALSE, L"CMainFrame::OnTimer : Tray icon : LastError"))
            return;
        if (++m_nTrayRetries >= QX_TRAY_RETRY_MAX) {
            // Without an icon the instance can neither be seen nor used; the next logon starts it again.
            LogWrite(L"CMainFrame::OnTimer : the shell did not take the icon");
            ::PostMessageW(m_hWnd, WM_CLOSE, 0, 0);
            return;
        }
        m_nTrayRetryTimer = ::SetTimer(m_hWnd, TIMER_TRAY_RETRY, QX_TRAY_RETRY_MS, nullptr);
    }
}

int CMainFrame::AskSpooler(int nKind)
{
    if (m_fAskClosed || m_nAskOut != 0)
        return 0;
    LogWriteInt(L"CMainFrame::AskSpooler", nKind);
    m_nAskOut = nKind;
    if (QxAskSpoolerOnWorker(m_hWnd, nKind, m_szPrinterName))
        return 1;
    // No worker could be started (no memory or threads left): ask here rather than not at all.
    LogWrite(L"CMainFrame::AskSpooler : no worker, asked on the window thread");
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    QxPackSpoolerAnswer(QxAskSpoolerNow(nKind, m_szPrinterName), &wParam, &lParam);
    OnSpoolerAnswer(wParam, lParam);
    return 1;
}

int CMainFrame::OnSpoolerAnswer(WPARAM wParam, LPARAM lParam)
{
    const CSpoolerAnswer answer = QxUnpackSpoolerAnswer(wParam, lParam);
    if (m_fAskClosed || m_nAskOut == 0 || answer.nKind != m_nAskOut)
        return 0;
    m_nAskOut = 0;
    int nClosed = 0;
    if (answer.nKind == QX_ASK_MASK_CHECK) {
        if (answer.nInvalid == 1) {
            // The removal check's open was asked by the worker along with the mask check.
            ChkDelPrnAnswered(answer.nState, answer.dwError);
            ::PostMessageW(m_hWnd, WM_CLOSE, 0, 0);
            nClosed = 1;
        } else {
            // Also when the spooler gives no certain answer: the instance stays and asks again.
            if (answer.nInvalid == -1)
                LogWrite(L"CMainFrame::OnTimer : no certain answer from the spooler");
            m_nMaskTimer = ::SetTimer(m_hWnd, TIMER_MASK_CHECK, QX_MASK_CHECK_MS, nullptr);
        }
    } else if (answer.nKind == QX_ASK_PRINTER_CHECK) {
        if (ChkDelPrnAnswered(answer.nState, answer.dwError) != 0) {
            m_nPrinterTimer = ::SetTimer(m_hWnd, TIMER_PRINTER_CHECK, m_nEndTime, nullptr);
        } else {
            ::PostMessageW(m_hWnd, WM_CLOSE, 0, 0);
            nClosed = 1;
        }
    } else if (answer.nKind == QX_ASK_DOUBLE_CLICK || answer.nKind == QX_ASK_RIGHT_PRESS) {
        nClosed = OnTrayClickAnswered(answer.nKind == QX_ASK_DOUBLE_CLICK ? WM_LBUTTONDBLCLK : WM_RBUTTONDOWN,
                                      answer.nState, answer.dwError);
    }
    // A click that came while this question was out is asked about now, unless the instance closes.
    if (nClosed == 0 && m_nClickWaiting != 0) {
        const UINT nMouseMessage = m_nClickWaiting;
        m_nClickWaiting = 0;
        AskSpooler(nMouseMessage == WM_LBUTTONDBLCLK ? QX_ASK_DOUBLE_CLICK : QX_ASK_RIGHT_PRESS);
    }
    return nClosed;
}

void CMainFrame::CheckUtyCall()
{
    LogWrite(L"CMainFrame::CheckUtyCall");
    m_UtyCall.CheckUtyCall();
}
