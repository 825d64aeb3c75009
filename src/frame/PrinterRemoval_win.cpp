// When the served printer has been deleted: remove its start-up entry, the parameter file that entry
// names, and its monitored-printer entry, so that nothing of it comes back at the next logon.
#include "frame/CMainFrame_win.h"

#include "app/CTrayIconApp_win.h"
#include "app/DebugLog.h"
#include "common/QxHandles_win.h"
#include "regredirect/RegRedirect_win.h"
#include "settings/RegLayout.h"
#include "settings/TargetReg_win.h"

int CMainFrame::ChkDelPrn()
{
    LogWrite(L"CMainFrame::ChkDelPrn : start");
    LogWriteStr(L"PrinterName", m_szPrinterName);
    // A printer known only by its port cannot be looked up by name: an empty name opens the local
    // print server on some systems and fails on others, so the answer would say nothing about the
    // printer. Report it present and remove nothing (and "" would name the Run key's default value).
    if (m_szPrinterName[0] == L'\0')
        return 1;
    LogWrite(L"enter : QX_OpenPrinter");
    HANDLE hPrinter = nullptr;
    const int opened = QX_OpenPrinter(m_szPrinterName, &hPrinter, nullptr);
    LogWrite(L"exit : QX_OpenPrinter");
    LogWriteInt(L"result", opened);
    if (opened != 0) {
        if (hPrinter != nullptr)
            ::ClosePrinter(hPrinter);
        return 1;
    }
    if (hPrinter != nullptr)
        ::ClosePrinter(hPrinter);

    if (m_nPrinterTimer != 0) {
        ::KillTimer(m_hWnd, m_nPrinterTimer);
        m_nPrinterTimer = 0;
    }
    LogWrite(L"Delete Reg HKCU\\run");
    const wchar_t* pszRecord = RecordName();
    CTrayIconApp::DelOldIconRegFile(HKEY_CURRENT_USER, QX_REG_RUN, pszRecord);
    HKEY hRun = nullptr;
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, QX_REG_RUN, 0, KEY_ALL_ACCESS, &hRun) == ERROR_SUCCESS) {
        ::RegDeleteValueW(hRun, pszRecord);
        ::RegCloseKey(hRun);
    }
    wchar_t szEntry[QX_MAX_PATH] = {};
    const BOOL fPortEntry = m_szPrinterName[0] == L'\0';
    if (FindTargetReg(pszRecord, fPortEntry, szEntry, QX_MAX_PATH) == 0 && szEntry[0] != L'\0')
        ::RegDeleteKeyW(HKEY_CURRENT_USER, szEntry);
    return 0;
}

int CMainFrame::DisableIconReg()
{
    LogWrite(L"CMainFrame::DisableIconReg");
    wchar_t szEntry[QX_MAX_PATH] = {};
    const BOOL fPortEntry = m_szPrinterName[0] == L'\0';
    FindTargetReg(RecordName(), fPortEntry, szEntry, QX_MAX_PATH);
    if (szEntry[0] == L'\0')
        return 0;
    HKEY hKey = nullptr;
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, szEntry, 0, KEY_ALL_ACCESS, &hKey) != ERROR_SUCCESS)
        return 0;
    const DWORD dwZero = 0;
    const LONG written = ::RegSetValueExW(hKey, QX_VAL_TRAYICONENABLE, 0, REG_DWORD,
                                          reinterpret_cast<const BYTE*>(&dwZero), sizeof(dwZero));
    ::RegCloseKey(hKey);
    return written == ERROR_SUCCESS ? 1 : 0;
}
