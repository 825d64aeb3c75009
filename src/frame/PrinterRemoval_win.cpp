// When the served printer has been deleted: remove its start-up entry, the parameter file that entry
// names, and its monitored-printer entry, so that nothing of it comes back at the next logon.
#include "frame/CMainFrame_win.h"

#include <new>
#include <string>

#include "common/DebugLog.h"
#include "common/QxHandles_win.h"
#include "frame/RunEntry.h"
#include "launch/CTrayCmdInfo.h"
#include "regredirect/RegRedirect_win.h"
#include "settings/PrinterPresence_win.h"
#include "common/RegLayout.h"
#include "settings/TargetReg_win.h"
#include "common/CPrinterHandle_win.h"

void DelOldIconRegFile(HKEY hRootKey, const wchar_t* pszSubKey, const wchar_t* pszEntry)
{
    LogWrite(L"CTrayIconApp::DelOldIconRegFile");
    LogWriteStr(L"SubKey", pszSubKey);
    LogWriteStr(L"Entry", pszEntry);
    if (pszSubKey == nullptr || pszEntry == nullptr)
        return;
    try {
        CRegKeyHandle key(hRootKey, pszSubKey, TRUE, KEY_ALL_ACCESS);
        if (!key.IsOpen())
            return;
        // At its real size: a value of a long profile folder is longer than a path buffer.
        const std::wstring command = key.QueryString(pszEntry, L"", 0);
        key.Close();
        LogWriteStr(L"csParam\n", command.c_str());
        const std::wstring path = QxParamFileOfRunCommand(command);
        if (path.empty())
            return;
        LogWriteStr(L"Path", path.c_str());
        // Another program's value names its own file; ours names a parameter file, and only a file
        // that is one goes (the text after /F may name any file of the user).
        if (QxIsOwnRunCommand(command))
            CTrayCmdInfo::DeleteParamFileOfRunValue(path);
    } catch (const std::bad_alloc&) {
        // the file stays; the removal goes on with the registry entries
    }
}

namespace {

// The Run value named after the printer, and the parameter file it names, go only when the value
// starts this program: another program's value of the same name is left alone. The file's removal
// asks the same question itself, and logs what it found whatever the answer.
void RemoveOwnRunValue(const wchar_t* pszRecord)
{
    DelOldIconRegFile(HKEY_CURRENT_USER, QX_REG_RUN, pszRecord);
    try {
        CRegKeyHandle run(HKEY_CURRENT_USER, QX_REG_RUN, FALSE, KEY_ALL_ACCESS);
        if (!run.IsOpen())
            return;
        const std::wstring command = run.QueryString(pszRecord, L"", 0);
        if (!QxIsOwnRunCommand(command)) {
            if (!command.empty())
                LogWriteStr(L"Run value of another program kept", command.c_str());
            return;
        }
        run.DeleteValue(pszRecord);
    } catch (const std::bad_alloc&) {
        // not known to be ours: kept
    }
}

// The removal check's first lines; false for a printer known only by its port. It cannot be looked up
// by name: an empty name opens the local print server on some systems and fails on others, so the
// answer would say nothing about the printer. It is reported present and nothing is removed (and ""
// would name the Run key's default value).
bool BeginRemovalCheck(const wchar_t* pszPrinterName)
{
    LogWrite(L"CMainFrame::ChkDelPrn : start");
    LogWriteStr(L"PrinterName", pszPrinterName);
    if (pszPrinterName[0] == L'\0')
        return false;
    LogWrite(L"enter : QX_OpenPrinter");
    return true;
}

}   // namespace

int CMainFrame::ChkDelPrn()
{
    if (!BeginRemovalCheck(m_szPrinterName))
        return 1;
    DWORD dwError = ERROR_SUCCESS;
    const int state = QxProbePrinter(m_szPrinterName, nullptr, &dwError);
    return ChkDelPrnVerdict(state, dwError);
}

int CMainFrame::ChkDelPrnAnswered(int state, DWORD dwError)
{
    // The same lines as a check that opens here; the open itself was made by a spooler worker.
    if (!BeginRemovalCheck(m_szPrinterName))
        return 1;
    return ChkDelPrnVerdict(state, dwError);
}

int CMainFrame::ChkDelPrnVerdict(int state, DWORD dwError)
{
    LogWrite(L"exit : QX_OpenPrinter");
    LogWriteInt(L"result", state == QX_PRINTER_PRESENT ? 1 : 0);
    if (state == QX_PRINTER_PRESENT)
        return 1;
    LogWriteInt(L"GetLastError", static_cast<int>(dwError));
    // A spooler that is restarting, refuses access or cannot be reached says nothing about the
    // printer: everything stays, and the next check asks again.
    if (state != QX_PRINTER_GONE) {
        LogWrite(L"CMainFrame::ChkDelPrn : no certain answer from the spooler, nothing removed");
        return -1;
    }

    if (m_nPrinterTimer != 0) {
        ::KillTimer(m_hWnd, m_nPrinterTimer);
        m_nPrinterTimer = 0;
    }
    LogWrite(L"Delete Reg HKCU\\run");
    const wchar_t* pszRecord = RecordName();
    RemoveOwnRunValue(pszRecord);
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
    CUniqueRegKey key;
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, szEntry, 0, KEY_ALL_ACCESS, key.Put()) != ERROR_SUCCESS)
        return 0;
    const DWORD dwZero = 0;
    const LONG written = ::RegSetValueExW(key.Get(), QX_VAL_TRAYICONENABLE, 0, REG_DWORD,
                                          reinterpret_cast<const BYTE*>(&dwZero), sizeof(dwZero));
    key.Reset();
    return written == ERROR_SUCCESS ? 1 : 0;
}
