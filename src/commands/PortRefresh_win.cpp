/*
 * Looks up the port of the frame's printer, with a trial copy first so that an oversized port
 * never reaches the frame's buffer.
 */
#include "commands/PortRefresh_win.h"

#include "launch/CTrayCmdInfo.h"
#include "frame/CMainFrame_win.h"

bool QxRefreshPortName(CMainFrame& frame)
{
    CTrayCmdInfo info;
    info.m_szPrinterName = frame.m_szPrinterName;
    if (info.CompleteDriverAndPort() != 1)
        return true;
    wchar_t szPort[QX_MAX_PATH] = {};
    if (!QxCopy(szPort, QX_MAX_PATH, info.m_szPortName))
        return false;
    return QxCopy(frame.m_szPortName, QX_MAX_PATH, szPort);
}
