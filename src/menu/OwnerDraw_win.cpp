// Measuring and drawing the owner-drawn extension entries: the bitmap at the left, the name after it,
// in the menu colours or the selection colours, and the shield over the driver-update entry's bitmap.
// Every length below is given at 96 DPI and scaled to the DPI the popup is shown at. Also the letters
// typed in the open popup, which the system cannot match against items whose text it does not know.
#include "frame/CMainFrame_win.h"

#include <shellapi.h>

#include <new>

#include "common/DebugLog.h"
#include "common/QxDpi_win.h"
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

// The size an entry's picture is drawn at. Pictures are made for 96 DPI: one smaller than the small-icon
// size of a higher DPI is enlarged by the scale (a library that ships larger pictures keeps their size).
SIZE PictureSize(HBITMAP hBitmap, UINT nDpi)
{
    BITMAP bm = {};
    ::GetObjectW(hBitmap, sizeof(bm), &bm);
    SIZE size = {bm.bmWidth, bm.bmHeight};
    if (nDpi > QX_DPI_DEFAULT && bm.bmHeight < QxMetricForDpi(SM_CYSMICON, nDpi)) {
        size.cx = QxScaleForDpi(bm.bmWidth, nDpi);
        size.cy = QxScaleForDpi(bm.bmHeight, nDpi);
    }
    return size;
}

// Where the name starts, from the item's left edge: after the picture, or at the plain offset.
int NameOffset(const CExMenuItem& item, UINT nDpi)
{
    const int textOffset = item.m_hBitmap ? PictureSize(static_cast<HBITMAP>(item.m_hBitmap.Get()), nDpi).cx +
                                                QxScaleForDpi(kBitmapGap, nDpi)
                                          : QxScaleForDpi(kTextOffsetNoBitmap, nDpi);
    return textOffset + QxScaleForDpi(kTextGap, nDpi);
}

// The DPI an entry is drawn at: that of the popup window the context paints, else the one it was
// measured at.
UINT DrawDpi(HWND hMainWnd, HDC hdc)
{
    HWND hPopup = hdc != nullptr ? ::WindowFromDC(hdc) : nullptr;
    return hPopup != nullptr ? QxDpiForWindow(hPopup) : QxDpiAtCursor(hMainWnd);
}

// Copies the picture to the item, enlarged with smooth stretching when its drawn size is larger.
void DrawPicture(HDC hdc, HBITMAP hBitmap, int nLeft, int nTop, SIZE drawn)
{
    BITMAP bm = {};
    ::GetObjectW(hBitmap, sizeof(bm), &bm);
    CDcHandle memory(::CreateCompatibleDC(hdc));
    CDcSelect select(memory.Get(), hBitmap);
    if (drawn.cx == bm.bmWidth && drawn.cy == bm.bmHeight) {
        ::BitBlt(hdc, nLeft, nTop, bm.bmWidth, bm.bmHeight, memory.Get(), 0, 0, SRCCOPY);
        return;
    }
    const int oldMode = ::SetStretchBltMode(hdc, HALFTONE);
    POINT oldOrigin = {};
    ::SetBrushOrgEx(hdc, 0, 0, &oldOrigin);   // HALFTONE requires it after the mode is set
    ::StretchBlt(hdc, nLeft, nTop, drawn.cx, drawn.cy, memory.Get(), 0, 0, bm.bmWidth, bm.bmHeight, SRCCOPY);
    ::SetBrushOrgEx(hdc, oldOrigin.x, oldOrigin.y, nullptr);
    ::SetStretchBltMode(hdc, oldMode);
}

bool FlatMenus()
{
    BOOL fFlat = FALSE;
    return ::SystemParametersInfoW(SPI_GETFLATMENU, 0, &fFlat, 0) && fFlat;
}

wchar_t UpperLetter(wchar_t ch)
{
    return static_cast<wchar_t>(reinterpret_cast<ULONG_PTR>(::CharUpperW(reinterpret_cast<LPWSTR>(ch))));
}

// The letter marked with "&" in a name ("&&" stands for the character itself), or 0.
wchar_t MarkedLetter(const wchar_t* pszName)
{
    for (const wchar_t* p = pszName; *p != L'\0'; ++p) {
        if (*p != L'&')
            continue;
        if (p[1] == L'&') {
            ++p;
            continue;
        }
        return p[1];
    }
    return 0;
}

// The name as shown without keyboard cues: each marking "&" left out ("&&" stays one "&").
void WithoutMarks(const wchar_t* pszName, wchar_t (&szShown)[QX_MAX_PATH])
{
    size_t n = 0;
    for (const wchar_t* p = pszName; *p != L'\0' && n + 1 < static_cast<size_t>(QX_MAX_PATH); ++p) {
        if (*p == L'&') {
            ++p;
            if (*p == L'\0')
                break;
        }
        szShown[n++] = *p;
    }
    szShown[n] = L'\0';
}

// The letter a name begins with, where a leading "&" marks it.
wchar_t FirstLetter(const wchar_t* pszName)
{
    if (pszName[0] == L'&' && pszName[1] != L'&')
        return pszName[1];
    return pszName[0];
}

}   // namespace

void CMainFrame::OnMeasureItem(WPARAM, MEASUREITEMSTRUCT* pMeasure)
{
    if (pMeasure == nullptr)
        return;
    CExMenuItem* pItem = FindRecord(*this, pMeasure->itemID);
    if (pItem == nullptr)
        return;
    // The popup opens at the pointer (CMainFrame::OnTrayNotify), on that monitor and at its DPI.
    const UINT nDpi = QxDpiAtCursor(m_hWnd);
    // Measured in the font the popup draws its items in, so that the name is never cut.
    LOGFONTW font = {};
    CGdiObject menuFont(QxMenuFontForDpi(nDpi, &font) ? ::CreateFontIndirectW(&font) : nullptr);
    CDcHandle ic(::CreateICW(L"DISPLAY", nullptr, nullptr, nullptr));
    RECT extent = {};
    if (ic) {
        CDcSelect select(ic.Get(), menuFont ? menuFont.Get() : ::GetCurrentObject(ic.Get(), OBJ_FONT));
        ::DrawTextW(ic.Get(), pItem->m_szMenuName, static_cast<int>(QxLength(pItem->m_szMenuName, QX_MAX_PATH)),
                    &extent, DT_CALCRECT | DT_SINGLELINE);
    }
    pMeasure->itemWidth = static_cast<UINT>(NameOffset(*pItem, nDpi) + (extent.right - extent.left));
    pMeasure->itemHeight = static_cast<UINT>(QxMetricForDpi(SM_CYMENU, nDpi));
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
    const UINT nDpi = DrawDpi(m_hWnd, hdc);
    const RECT& rc = pDraw->rcItem;
    const int itemHeight = rc.bottom - rc.top;
    const bool fSelected = (pDraw->itemState & ODS_SELECTED) != 0;
    const bool fDisabled = (pDraw->itemState & (ODS_GRAYED | ODS_DISABLED)) != 0;
    // Flat menus (the default look since Windows XP) select in their own colour.
    const COLORREF background =
        ::GetSysColor(fSelected ? (FlatMenus() ? COLOR_MENUHILIGHT : COLOR_HIGHLIGHT) : COLOR_MENU);
    {
        CGdiObject brush(::CreateSolidBrush(background));
        ::FillRect(hdc, &rc, static_cast<HBRUSH>(brush.Get()));
    }

    if (pItem->m_hBitmap) {
        HBITMAP hBitmap = static_cast<HBITMAP>(pItem->m_hBitmap.Get());
        const SIZE drawn = PictureSize(hBitmap, nDpi);
        const int left = rc.left + QxScaleForDpi(kBitmapLeft, nDpi);
        const int top = rc.top + (itemHeight - drawn.cy) / 2;
        DrawPicture(hdc, hBitmap, left, top, drawn);
        if (pItem->m_nDriverUpdate < 0) {
            try {
                pItem->m_nDriverUpdate = IsDriverUpdateItem(pDraw->itemID);
            } catch (const std::bad_alloc&) {
                // Drawn without the shield; the test is tried again at the next drawing.
            }
        }
        if (pItem->m_nDriverUpdate == 1) {
            LogWrite(L"DriverUpdateMenuDrawn");
            Qx_SHGetStockSmallIconInfo(hdc, left, top, drawn.cx, drawn.cy, nDpi);
        }
    }

    const int textColor = fDisabled ? COLOR_GRAYTEXT : (fSelected ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT);
    const COLORREF oldText = ::SetTextColor(hdc, ::GetSysColor(textColor));
    const COLORREF oldBack = ::SetBkColor(hdc, background);
    const int length = static_cast<int>(QxLength(pItem->m_szMenuName, QX_MAX_PATH));
    SIZE extent = {};
    ::GetTextExtentPoint32W(hdc, pItem->m_szMenuName, length, &extent);
    // An "&" marks the letter that chooses the entry: drawn underlined (while the system shows keyboard
    // cues), never as a character.
    RECT rcText = {rc.left + NameOffset(*pItem, nDpi), rc.top + (itemHeight - extent.cy) / 2, rc.right, rc.bottom};
    const UINT format = DT_SINGLELINE | DT_LEFT | DT_TOP | DT_NOCLIP;
    if ((pDraw->itemState & ODS_NOACCEL) != 0) {
        // Not every system honours DT_HIDEPREFIX: the marks are left out here instead.
        wchar_t szShown[QX_MAX_PATH] = {};
        WithoutMarks(pItem->m_szMenuName, szShown);
        ::DrawTextW(hdc, szShown, -1, &rcText, format | DT_NOPREFIX);
    } else {
        ::DrawTextW(hdc, pItem->m_szMenuName, length, &rcText, format);
    }
    ::SetBkColor(hdc, oldBack);
    ::SetTextColor(hdc, oldText);
}

LRESULT CMainFrame::OnMenuChar(WPARAM wParam, HMENU hMenu)
{
    const wchar_t typed = UpperLetter(static_cast<wchar_t>(LOWORD(wParam)));
    const int count = hMenu != nullptr ? ::GetMenuItemCount(hMenu) : -1;
    if (typed == 0 || count <= 0)
        return MAKELRESULT(0, MNC_IGNORE);
    // The entries whose marked letter is the one typed; when none has it, those that begin with it.
    int marked[QX_EXMENU_MAX] = {};
    int initial[QX_EXMENU_MAX] = {};
    int nMarked = 0;
    int nInitial = 0;
    int selected = -1;
    for (int pos = 0; pos < count; ++pos) {
        const UINT state = ::GetMenuState(hMenu, static_cast<UINT>(pos), MF_BYPOSITION);
        if (state != static_cast<UINT>(-1) && (state & MF_HILITE) != 0)
            selected = pos;
        if (state == static_cast<UINT>(-1) || (state & MF_OWNERDRAW) == 0)
            continue;
        const CExMenuItem* pItem = FindRecord(*this, ::GetMenuItemID(hMenu, pos));
        if (pItem == nullptr || pItem->m_szMenuName[0] == L'\0')
            continue;
        const wchar_t mark = MarkedLetter(pItem->m_szMenuName);
        if (mark != 0 && UpperLetter(mark) == typed && nMarked < QX_EXMENU_MAX)
            marked[nMarked++] = pos;
        else if (UpperLetter(FirstLetter(pItem->m_szMenuName)) == typed && nInitial < QX_EXMENU_MAX)
            initial[nInitial++] = pos;
    }
    const int* matches = nMarked > 0 ? marked : initial;
    const int nMatches = nMarked > 0 ? nMarked : nInitial;
    if (nMatches == 0)
        return MAKELRESULT(0, MNC_IGNORE);
    if (nMatches == 1)
        return MAKELRESULT(matches[0], MNC_EXECUTE);
    // Several entries share the letter: each press moves to the next one after the selection.
    int next = matches[0];
    for (int i = 0; i < nMatches; ++i) {
        if (matches[i] > selected) {
            next = matches[i];
            break;
        }
    }
    // Some menu loops act only on MNC_EXECUTE and MNC_CLOSE; highlighting the item here too makes the
    // move the same on every system (where MNC_SELECT is honoured it selects the item just highlighted).
    ::HiliteMenuItem(m_hWnd, hMenu, static_cast<UINT>(next), MF_BYPOSITION | MF_HILITE);
    return MAKELRESULT(next, MNC_SELECT);
}

long Qx_SHGetStockSmallIconInfo(HDC hdc, int nLeft, int nTop, int nWidth, int nHeight, UINT nDpi)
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

    const int inset = QxScaleForDpi(kShieldInset, nDpi);
    const int shrink = QxScaleForDpi(kShieldShrink, nDpi);
    const BOOL bDraw = ::DrawIconEx(hdc, nLeft + inset, nTop + inset, shield.Get(), nWidth - shrink, nHeight - shrink,
                                    0, nullptr, DI_NORMAL);
    LogWriteInt(L"LastError", ::GetLastError());
    LogWriteInt(L"bDraw", bDraw);
    return hRes;
}
