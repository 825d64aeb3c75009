// The lower half of the tray popup: owner-drawn extension entries 920..998 that the printer's setup
// data describes, named by the resource library and pictured by the bitmap library; and the tests that
// single out the ink-order and driver-update entries.
#include "frame/CMainFrame_win.h"

#include <cwchar>
#include <new>
#include <string>

#include "common/DebugLog.h"
#include "common/QxHandles_win.h"
#include "common/QxIds.h"
#include "common/QxRegistry_win.h"
#include "common/QxString.h"
#include "menu/ExMenuCore.h"
#include "regredirect/RegRedirect_win.h"
#include "settings/DriverKey.h"
#include "common/RegLayout.h"
#include "setupdata/CSetupData.h"
#include "setupdata/CSetupDataBatch.h"

namespace {

// "Software\ORVEX\<driver> IO_URL"; false when it does not fit 260 characters.
bool FormatInkOrderSwitchKey(const wchar_t* pszDriverName, wchar_t (&szKey)[QX_MAX_PATH])
{
    const std::wstring format = QX_REG_IO_URL_FORMAT;
    const size_t slot = format.find(L"%s");
    const std::wstring key = format.substr(0, slot) + pszDriverName + format.substr(slot + 2);
    return QxCopy(szKey, QX_MAX_PATH, key);
}

// The value named by the id under an open key of the system registry, read as text of at most 260
// bytes; empty when it is missing or longer.
std::wstring ReadRegistryMenuValue(HKEY hKey, UINT nID)
{
    const std::wstring name = std::to_wstring(nID);
    constexpr DWORD kMaxBytes = 260;
    wchar_t data[kMaxBytes / sizeof(wchar_t) + 1] = {};
    QxReadRegText(hKey, name.c_str(), data);
    return std::wstring(data);
}

// The setup-data value valueName under keyPath for the printer; empty when there is none.
std::wstring MenuSetupValue(const wchar_t* pszPrinterName, const wchar_t* pszKeyPath, const wchar_t* pszValueName)
{
    return CSetupData().GetRegValue(pszPrinterName, pszKeyPath, pszValueName);
}

// Whether the system registry has the key under HKEY_LOCAL_MACHINE (read access, no helper library):
// the 64-bit view first, then the 32-bit view, where a 32-bit installer writes it.
bool OpenMachineKey(const wchar_t* pszKey, CUniqueRegKey& key)
{
    for (REGSAM samView : {KEY_WOW64_64KEY, KEY_WOW64_32KEY}) {
        if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, pszKey, 0, KEY_READ | samView, key.Put()) == ERROR_SUCCESS)
            return true;
    }
    return false;
}

// What a run of AddExMenu learns before it walks the entries: which entries are special and how.
struct CExMenuPlan {
    UINT nInkOrderID = 0;   // the entry that starts the ink-ordering program, 0 when none
    BOOL fInkOrderEnabled = FALSE;
    BOOL fDriverUpdate = FALSE;   // a driver-update program is named; its file name follows
    wchar_t szUpdateName[QX_MAX_PATH] = {};
};

// Which entry starts the ink-ordering program, and whether ink ordering is switched on.
void FindInkOrderEntry(CMainFrame& frame, CExMenuPlan& plan)
{
    wchar_t szDepExe[QX_MAX_PATH] = {};
    if (!frame.GetDepExeName(szDepExe, QX_MAX_PATH))
        szDepExe[0] = L'\0';
    plan.fInkOrderEnabled = frame.IsEnableInkOrder();
    for (UINT nID = ID_EXMENU_FIRST; nID <= ID_EXMENU_LAST; ++nID) {
        if (frame.IsInkOrderMenu(nID, szDepExe)) {
            plan.nInkOrderID = nID;
            return;
        }
    }
}

void FindDriverUpdateProgram(CMainFrame& frame, CExMenuPlan& plan)
{
    plan.fDriverUpdate = frame.GetDriverUpdateExeName(plan.szUpdateName, QX_MAX_PATH, nullptr, 0);
    if (plan.fDriverUpdate)
        LogWrite(L"CMainFrame::AddExMenu  bIsDriverUpdate = TRUE");
}

// The entry numbers that a separator goes before; false when the list is not valid.
bool ReadSeparatorSlots(const CMainFrame& frame, const wchar_t* pszMenuKey, CSeparatorSlots& slots)
{
    const std::wstring separators = MenuSetupValue(frame.m_szPrinterName, pszMenuKey, QX_VAL_SEPARATORS);
    LogWriteStr(L"CMainFrame::AddExMenu : csSeparators", separators.c_str());
    return QxParseSeparatorList(separators, slots);
}

// The name the resource library gives the entry; empty when the entry is not to be shown (no name, or
// the ink-order entry while ink ordering is off).
void ReadEntryName(const CMainFrame& frame, const CExMenuPlan& plan, UINT nID, wchar_t (&szName)[QX_MAX_PATH])
{
    szName[0] = L'\0';
    if (frame.m_hResDll)
        ::LoadStringW(frame.m_hResDll.Get(), nID, szName, QX_MAX_PATH);
    LogWriteStr(L"MenuName", szName);
    if (nID == plan.nInkOrderID && !plan.fInkOrderEnabled)
        szName[0] = L'\0';
}

// Fills the entry's record (picture, id, name, shield test) and appends it owner-drawn; false when the
// name does not fit the record.
bool AppendEntry(CMainFrame& frame, const CExMenuPlan& plan, HMENU hMenu, UINT nID, const wchar_t* pszName)
{
    CExMenuItem& item = frame.m_pExMenu[nID - ID_EXMENU_FIRST];
    item.m_hBitmap.Reset(frame.m_hBmpDll != nullptr ? ::LoadBitmapW(frame.m_hBmpDll, MAKEINTRESOURCEW(nID)) : nullptr);
    LogWriteInt(L"Bmp Handle", static_cast<long long>(reinterpret_cast<intptr_t>(item.m_hBitmap.Get())));
    item.m_nID = nID;
    LogWriteInt(L"ID", nID);
    if (!QxCopy(item.m_szMenuName, QX_MAX_PATH, pszName))
        return false;
    // Only entries with a picture carry the shield; remember the test for their drawing.
    if (item.m_hBitmap)
        item.m_nDriverUpdate = (plan.fDriverUpdate && frame.IsDriverUpdateMenu(nID, plan.szUpdateName)) ? 1 : 0;

    item.m_MsaaInfo.dwMSAASignature = static_cast<DWORD>(MSAA_MENU_SIG);
    item.m_MsaaInfo.cchWText = static_cast<DWORD>(QxLength(item.m_szMenuName, QX_MAX_PATH));
    item.m_MsaaInfo.pszWText = item.m_szMenuName;
    const BOOL fAppended = ::AppendMenuW(hMenu, MF_OWNERDRAW, nID, reinterpret_cast<const wchar_t*>(&item.m_MsaaInfo));
    LogWriteInt(L"AppendMenu", fAppended);
    return true;
}

}   // namespace

BOOL CMainFrame::AddExMenu(HMENU hMenu)
{
    LogWrite(L"CMainFrame::AddExMenu");
    try {
        // One load of the setup data answers every read of this run (the start-up's, when it runs in one).
        CSetupDataBatch batch;

        wchar_t szMenuKey[QX_MAX_PATH] = {};
        const bool fMenuKey = QxFormatDriverKey(szMenuKey, QX_MAX_PATH, m_szDriverName, QX_REG_MENU_SUFFIX);
        ::AppendMenuW(hMenu, MF_SEPARATOR, 0, nullptr);
        if (!fMenuKey || m_pExMenu == nullptr || m_nExMenuMax <= 0)
            return FALSE;

        CExMenuPlan plan;
        FindInkOrderEntry(*this, plan);
        FindDriverUpdateProgram(*this, plan);
        CSeparatorSlots slots;
        if (!ReadSeparatorSlots(*this, szMenuKey, slots))
            return FALSE;
        CSeparatorCursor cursor(slots);

        int nShown = 0;
        for (UINT nID = ID_EXMENU_FIRST; nID <= ID_EXMENU_LAST; ++nID) {
            if (static_cast<int>(nID - ID_EXMENU_FIRST) >= m_nExMenuMax)
                break;
            if (MenuSetupValue(m_szPrinterName, szMenuKey, std::to_wstring(nID).c_str()).empty())
                continue;
            wchar_t szName[QX_MAX_PATH];
            ReadEntryName(*this, plan, nID, szName);
            if (szName[0] == L'\0')
                continue;
            ++nShown;
            if (cursor.TakeBefore(nShown))
                ::AppendMenuW(hMenu, MF_SEPARATOR, 0, nullptr);
            if (!AppendEntry(*this, plan, hMenu, nID, szName))
                return FALSE;
        }
        return TRUE;
    } catch (const std::bad_alloc&) {
        LogWrite(L"CMainFrame::AddExMenu : out of memory");
        return FALSE;
    }
}

BOOL CMainFrame::GetDepExeName(wchar_t* pszName, int cchName)
{
    LogWrite(L"CMainFrame::GetDepExeName");
    if (pszName == nullptr || cchName <= 0)
        return FALSE;
    pszName[0] = L'\0';
    wchar_t szDriverKey[QX_MAX_PATH] = {};
    if (!QxFormatDriverKey(szDriverKey, QX_MAX_PATH, m_szDriverName))
        return FALSE;
    const std::wstring value = MenuSetupValue(m_szPrinterName, szDriverKey, QX_VAL_DEPEXE);
    LogWriteStr(L"CMainFrame::GetDepExeName : csValue", value.c_str());
    wchar_t szValue[QX_MAX_PATH] = {};
    if (!QxCopy(szValue, QX_MAX_PATH, value) || szValue[0] == L'\0')
        return FALSE;
    if (!QxCopy(pszName, static_cast<size_t>(cchName), QxTextAfterLastBackslash(szValue)))
        return FALSE;
    QxMakeUpperAscii(pszName);
    return TRUE;
}

BOOL CMainFrame::IsEnableInkOrder()
{
    LogWrite(L"CMainFrame::IsEnableInkOrder");
    wchar_t szKey[QX_MAX_PATH] = {};
    if (!FormatInkOrderSwitchKey(m_szDriverName, szKey))
        return FALSE;
    {
        CUniqueRegKey key;
        if (OpenMachineKey(szKey, key))
            return TRUE;
    }
    CRedirectRegKey redirected(HKEY_LOCAL_MACHINE, szKey, FALSE, KEY_READ);
    return redirected.IsOpen() ? TRUE : FALSE;
}

BOOL CMainFrame::IsInkOrderMenu(UINT nID, const wchar_t* pszDepExeName)
{
    LogWrite(L"CMainFrame::IsInkOrderMenu");
    if (IsEmpty(pszDepExeName))
        return FALSE;
    wchar_t szMenuKey[QX_MAX_PATH] = {};
    if (!QxFormatDriverKey(szMenuKey, QX_MAX_PATH, m_szDriverName, QX_REG_MENU_SUFFIX))
        return FALSE;

    std::wstring value;
    CUniqueRegKey key;
    if (OpenMachineKey(szMenuKey, key)) {
        // The machine registry, when it has the menu key, decides alone.
        value = ReadRegistryMenuValue(key.Get(), nID);
    } else {
        value = MenuSetupValue(m_szPrinterName, szMenuKey, std::to_wstring(nID).c_str());
        LogWriteStr(L"CMainFrame::IsInkOrderMenu : csValue", value.c_str());
    }
    if (value.size() >= static_cast<size_t>(QX_MAX_PATH) || value.empty())
        return FALSE;
    return QxIsInkOrderValue(value, pszDepExeName) ? TRUE : FALSE;
}

BOOL CMainFrame::GetDriverUpdateExeName(wchar_t* pszName, int cchName, wchar_t* pszFolder, int cchFolder)
{
    LogWrite(L"CMainFrame::GetDriverUpdateExeName");
    if (pszName == nullptr || cchName <= 0)
        return FALSE;
    const bool fWantFolder = pszFolder != nullptr && cchFolder > 0;
    pszName[0] = L'\0';
    if (fWantFolder)
        pszFolder[0] = L'\0';

    wchar_t szDriverKey[QX_MAX_PATH] = {};
    if (!QxFormatDriverKey(szDriverKey, QX_MAX_PATH, m_szDriverName))
        return FALSE;
    const std::wstring value = MenuSetupValue(m_szPrinterName, szDriverKey, QX_VAL_DRIVERUPDATENAME);
    LogWriteStr(L"CMainFrame::GetDriverUpdateExeName : csValue", value.c_str());
    if (value.empty())
        return FALSE;

    CSplitPath parts;
    if (!QxSplitPath(value, parts))
        return FALSE;
    if (!QxCopy(pszName, static_cast<size_t>(cchName), parts.name + parts.ext))
        return FALSE;
    QxMakeUpperAscii(pszName);
    if (fWantFolder) {
        if (!QxCopy(pszFolder, static_cast<size_t>(cchFolder), parts.drive + parts.dir))
            return FALSE;
        LogWriteStr(L"CMainFrame::GetDriverUpdateExeName : Path", pszFolder);
    }
    return TRUE;
}

BOOL CMainFrame::IsDriverUpdateMenu(UINT nID, const wchar_t* pszExeName)
{
    LogWrite(L"CMainFrame::IsDriverUpdateMenu");
    if (IsEmpty(pszExeName))
        return FALSE;
    wchar_t szMenuKey[QX_MAX_PATH] = {};
    if (!QxFormatDriverKey(szMenuKey, QX_MAX_PATH, m_szDriverName, QX_REG_MENU_SUFFIX))
        return FALSE;
    const std::wstring value = MenuSetupValue(m_szPrinterName, szMenuKey, std::to_wstring(nID).c_str());
    LogWriteStr(L"CMainFrame::IsDriverUpdateMenu : csValue", value.c_str());
    if (value.size() >= static_cast<size_t>(QX_MAX_PATH))
        return FALSE;
    return QxUpperValueContains(value, pszExeName) ? TRUE : FALSE;
}

BOOL CMainFrame::IsDriverUpdateMenu(const wchar_t* pszValue, const wchar_t* pszExeName)
{
    LogWrite(L"CMainFrame::IsDriverUpdateMenu");
    if (IsEmpty(pszValue) || IsEmpty(pszExeName))
        return FALSE;
    return std::wcsstr(pszValue, pszExeName) != nullptr ? TRUE : FALSE;
}

int CMainFrame::IsDriverUpdateItem(UINT nID)
{
    wchar_t szUpdateName[QX_MAX_PATH] = {};
    if (!GetDriverUpdateExeName(szUpdateName, QX_MAX_PATH, nullptr, 0))
        return 0;
    return IsDriverUpdateMenu(nID, szUpdateName) ? 1 : 0;
}
