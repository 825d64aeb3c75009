// Measuring and drawing the owner-drawn extension entries: the bitmap at the left, the name after it,
// in the menu colours or the selection colours, and the shield over the driver-update entry's bitmap.
#include "frame/CMainFrame_win.h"

#include <shellapi.h>

#include <new>

#include "common/DebugLog.h"
#include "common/QxHandles_win.h"
#include "common/QxIds.h"

namespace {

constexpr int kTextOffsetNoBitmap = 20;
constexpr int kBitmapLeft = 4;
constexpr int kBitmapGap = 4;
constexpr int kTextGap = 10;
constexpr int kShieldInset = 5;
constexpr int kShieldShrink = 4;

// The record of an extension item id, or null for any other item.
CExMenuItem* FindRecord(CMainFrame& frame, UINT nItemID)
{
    if (frame.m_pExMenu == nullptr || nItemID < ID_EXMENU_FIRST)
        return nullptr;
    const UINT index = nItemID - ID_EXMENU_FIRST;
    if (frame.m_nExMenuMax <= 0 || index >= static_cast<UINT>(frame.m_nExMenuMax))
        return nullptr;
    return &frame.m_pExMenu[index];
}

long long HandleNumber(const void* p)
{
    return static_cast<long long>(reinterpret_cast<intptr_t>(p));
}

}   // namespace

void CMainFrame::OnMeasureItem(WPARAM, MEASUREITEMSTRUCT* pMeasure)
{
    if (pMeasure == nullptr)
        return;
    CExMenuItem* pItem = FindRecord(*this, pMeasure->itemID);
    if (pItem == nullptr)
        return;
    CDcHandle ic(::CreateICW(L"DISPLAY", nullptr, nullptr, nullptr));
    SIZE extent = {};
    if (ic)
        ::GetTextExtentPoint32W(ic.Get(), pItem->m_szMenuName,
                                static_cast<int>(QxLength(pItem->m_szMenuName, QX_MAX_PATH)), &extent);
    // The bitmap does not enter the size.
    pMeasure->itemWidth = static_cast<UINT>(::GetSystemMetrics(SM_CXMENUCHECK) + extent.cx);
    pMeasure->itemHeight = static_cast<UINT>(::GetSystemMetrics(SM_CYMENU));
}

void CMainFrame::OnDrawItem(WPARAM, const DRAWITEMSTRUCT* pDraw)
{
    if (pDraw == nullptr)
        return;
    CExMenuItem* pItem = FindRecord(*this, pDraw->itemID);
    if (pItem == nullptr)
        return;
    LogWrite(L"CMainFrame::OnDrawItem ExMenuDrawn");

    HDC hdc = pDraw->hDC;
    const RECT& rc = pDraw->rcItem;
    const int itemHeight = rc.bottom - rc.top;
    const bool fSelected = (pDraw->itemState & ODS_SELECTED) != 0;
    const COLORREF background = ::GetSysColor(fSelected ? COLOR_HIGHLIGHT : COLOR_MENU);
    {
        CGdiObject brush(::CreateSolidBrush(background));
        ::FillRect(hdc, &rc, static_cast<HBRUSH>(brush.Get()));
    }

    int textOffset = kTextOffsetNoBitmap;
    if (pItem->m_hBitmap) {
        BITMAP bm = {};
        ::GetObjectW(pItem->m_hBitmap.Get(), sizeof(bm), &bm);
        const int left = rc.left + kBitmapLeft;
        const int top = rc.top + (itemHeight - bm.bmHeight) / 2;
        {
            CDcHandle memory(::CreateCompatibleDC(hdc));
            CDcSelect select(memory.Get(), pItem->m_hBitmap.Get());
            ::BitBlt(hdc, left, top, bm.bmWidth, bm.bmHeight, memory.Get(), 0, 0, SRCCOPY);
        }
        textOffset = bm.bmWidth + kBitmapGap;
        if (pItem->m_nDriverUpdate < 0) {
            try {
                pItem->m_nDriverUpdate = IsDriverUpdateItem(pDraw->itemID);
            } catch (const std::bad_alloc&) {
                // Drawn without the shield; the test is tried again at the next drawing.
            }
        }
        if (pItem->m_nDriverUpdate == 1) {
            LogWrite(L"DriverUpdateMenuDrawn");
            Qx_SHGetStockSmallIconInfo(hdc, left, top, bm.bmWidth, bm.bmHeight);
        }
    }

    const COLORREF oldText = ::SetTextColor(hdc, ::GetSysColor(fSelected ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT));
    const COLORREF oldBack = ::SetBkColor(hdc, background);
    const int length = static_cast<int>(QxLength(pItem->m_szMenuName, QX_MAX_PATH));
    SIZE extent = {};
    ::GetTextExtentPoint32W(hdc, pItem->m_szMenuName, length, &extent);
    ::TextOutW(hdc, rc.left + textOffset + kTextGap, rc.top + (itemHeight - extent.cy) / 2, pItem->m_szMenuName,
               length);
    ::SetBkColor(hdc, oldBack);
    ::SetTextColor(hdc, oldText);
}

long Qx_SHGetStockSmallIconInfo(HDC hdc, int nLeft, int nTop, int nWidth, int nHeight)
{
    using GetStockIconInfoFn = HRESULT(WINAPI*)(SHSTOCKICONID, UINT, SHSTOCKICONINFO*);
    LogWrite(L"Qx_SHGetStockSmallIconInfo");
    // The shell library is already loaded for the tray icon; older systems lack the export.
    HMODULE hMod = ::GetModuleHandleW(L"Shell32.dll");
    LogWriteInt(L"hMod", HandleNumber(hMod));
    if (hMod == nullptr)
        return -1;
    auto pShStockIconInfo = reinterpret_cast<GetStockIconInfoFn>(::GetProcAddress(hMod, "SHGetStockIconInfo"));
    LogWriteInt(L"pShStockIconInfo", HandleNumber(reinterpret_cast<const void*>(pShStockIconInfo)));
    if (pShStockIconInfo == nullptr)
        return -1;

    SHSTOCKICONINFO info = {};
    info.cbSize = sizeof(info);
    const HRESULT hRes = pShStockIconInfo(SIID_SHIELD, SHGSI_ICON | SHGSI_SMALLICON, &info);
    if (hRes == S_OK)
        LogWrite(L"Success hRes == S_OK");
    else
        LogWriteInt(L"Error hRes", hRes);
    LogWriteInt(L"hiconShield", HandleNumber(info.hIcon));
    CIconHandle shield(hRes == S_OK ? info.hIcon : nullptr);

    const BOOL bDraw = ::DrawIconEx(hdc, nLeft + kShieldInset, nTop + kShieldInset, shield.Get(),
                                    nWidth - kShieldShrink, nHeight - kShieldShrink, 0, nullptr, DI_NORMAL);
    LogWriteInt(L"LastError", ::GetLastError());
    LogWriteInt(L"bDraw", bDraw);
    return hRes;
}
