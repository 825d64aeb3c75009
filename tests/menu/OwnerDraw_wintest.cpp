// Measuring and drawing extension entries into a real memory bitmap, checked pixel by pixel.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "MenuFrameFixture.h"

#include <shellapi.h>

#include "QxTestSupport.h"
#include "common/QxHandles_win.h"

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 60;
const RECT kItem = {10, 8, 310, 8 + 30};   // item rectangle inside the canvas, away from the corner

// A 32-bit canvas whose pixels the test reads directly.
class CCanvas {
public:
    CCanvas()
    {
        BITMAPINFO bi = {};
        bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
        bi.bmiHeader.biWidth = kWidth;
        bi.bmiHeader.biHeight = -kHeight;   // top-down
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        bi.bmiHeader.biCompression = BI_RGB;
        m_dc.Reset(CreateCompatibleDC(nullptr));
        m_bitmap.Reset(
            CreateDIBSection(m_dc.Get(), &bi, DIB_RGB_COLORS, reinterpret_cast<void**>(&m_pBits), nullptr, 0));
        m_select.reset(new CDcSelect(m_dc.Get(), m_bitmap.Get()));
    }
    HDC Dc() const { return m_dc.Get(); }
    void Fill(COLORREF color)
    {
        GdiFlush();
        for (int i = 0; i < kWidth * kHeight; ++i)
            m_pBits[i] = (GetRValue(color) << 16) | (GetGValue(color) << 8) | GetBValue(color);
    }
    COLORREF At(int x, int y) const
    {
        GdiFlush();
        const DWORD p = m_pBits[y * kWidth + x];
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    }
    std::vector<DWORD> Pixels() const
    {
        GdiFlush();
        return std::vector<DWORD>(m_pBits, m_pBits + kWidth * kHeight);
    }
    // Leftmost column in [x0, x1) of the rows [y0, y1) with a pixel other than background.
    int FirstInkColumn(int x0, int x1, int y0, int y1, COLORREF background) const
    {
        for (int x = x0; x < x1; ++x)
            for (int y = y0; y < y1; ++y)
                if (At(x, y) != background)
                    return x;
        return -1;
    }
    bool Contains(int x0, int x1, int y0, int y1, COLORREF color) const
    {
        for (int x = x0; x < x1; ++x)
            for (int y = y0; y < y1; ++y)
                if (At(x, y) == color)
                    return true;
        return false;
    }

private:
    CDcHandle m_dc;
    CGdiObject m_bitmap;
    std::unique_ptr<CDcSelect> m_select;
    DWORD* m_pBits = nullptr;
};

HBITMAP SolidBitmap(int width, int height, COLORREF color)
{
    HDC screen = GetDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    HDC memory = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(memory, bitmap);
    HBRUSH brush = CreateSolidBrush(color);
    RECT rc = {0, 0, width, height};
    FillRect(memory, &rc, brush);
    DeleteObject(brush);
    SelectObject(memory, old);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return bitmap;
}

DRAWITEMSTRUCT DrawRequest(HDC hdc, UINT nID, bool fSelected)
{
    DRAWITEMSTRUCT dis = {};
    dis.CtlType = ODT_MENU;
    dis.itemID = nID;
    dis.itemAction = ODA_DRAWENTIRE;
    dis.itemState = fSelected ? ODS_SELECTED : 0;
    dis.hDC = hdc;
    dis.rcItem = kItem;
    return dis;
}

class OwnerDrawTest : public MenuFrameFixture {
protected:
    // Where a name's first ink falls when drawn at x = 0 with this canvas's font.
    int InkBearing(const wchar_t* pszName)
    {
        m_canvas.Fill(RGB(255, 255, 255));
        SetBkColor(m_canvas.Dc(), RGB(255, 255, 255));
        SetTextColor(m_canvas.Dc(), RGB(0, 0, 0));
        TextOutW(m_canvas.Dc(), 0, 0, pszName, lstrlenW(pszName));
        return m_canvas.FirstInkColumn(0, kWidth, 0, kHeight, RGB(255, 255, 255));
    }
    CCanvas m_canvas;
};

const COLORREF kRed = RGB(255, 0, 0);
const COLORREF kCanvas = RGB(1, 2, 3);

}   // namespace

TEST_F(OwnerDrawTest, EntryIsDrawnAsBitmapThenNameInMenuOrSelectionColours)
{
    struct Row {
        int bitmapWidth;   // 0: no bitmap
        bool selected;
        int textOffset;   // from the item's left edge to where the name is drawn
    } rows[] = {
        {0, false, 30}, {0, true, 30}, {16, false, 30}, {16, true, 30}, {32, false, 46}, {7, false, 21},
    };
    const UINT nID = 925;
    QxCopy(Record(nID).m_szMenuName, QX_MAX_PATH, L"Head Cleaning");
    Record(nID).m_nID = nID;
    const int bearing = InkBearing(L"Head Cleaning");
    ASSERT_GE(bearing, 0);

    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "bitmap " << r.bitmapWidth << " selected " << r.selected);
        CExMenuItem& item = Record(nID);
        item.m_hBitmap.Reset(r.bitmapWidth > 0 ? SolidBitmap(r.bitmapWidth, 16, kRed) : nullptr);
        // Without a bitmap even the driver-update entry has no shield and keeps the plain offset.
        item.m_nDriverUpdate = r.bitmapWidth > 0 ? 0 : 1;

        m_canvas.Fill(kCanvas);
        const DRAWITEMSTRUCT dis = DrawRequest(m_canvas.Dc(), nID, r.selected);
        m_frame.OnDrawItem(0, &dis);

        const COLORREF background = GetSysColor(r.selected ? COLOR_HIGHLIGHT : COLOR_MENU);
        const COLORREF text = GetSysColor(r.selected ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT);
        EXPECT_EQ(m_canvas.At(kItem.left, kItem.top), background) << "the whole item is filled";
        EXPECT_EQ(m_canvas.At(kItem.right - 1, kItem.bottom - 1), background);
        EXPECT_EQ(m_canvas.At(kItem.left - 1, kItem.top), kCanvas) << "nothing outside the item";
        if (r.bitmapWidth > 0) {
            const int top = kItem.top + (30 - 16) / 2;
            EXPECT_EQ(m_canvas.At(kItem.left + 4, top), kRed) << "bitmap at left + 4, centred";
            EXPECT_EQ(m_canvas.At(kItem.left + 3 + r.bitmapWidth, top + 15), kRed);
            EXPECT_EQ(m_canvas.At(kItem.left + 3, top), background);
            EXPECT_EQ(m_canvas.At(kItem.left + 4, top - 1), background);
            EXPECT_EQ(m_canvas.At(kItem.left + 4 + r.bitmapWidth, top), background);
        }
        const int firstInk =
            m_canvas.FirstInkColumn(kItem.left + 4 + r.bitmapWidth, kItem.right, kItem.top, kItem.bottom, background);
        EXPECT_EQ(firstInk, kItem.left + r.textOffset + bearing);
        EXPECT_TRUE(m_canvas.Contains(firstInk, kItem.right, kItem.top, kItem.bottom, text)) << "text colour";
        EXPECT_EQ(GetTextColor(m_canvas.Dc()), RGB(0, 0, 0)) << "previous text colour restored";
    }
}

TEST_F(OwnerDrawTest, RequestsForOtherItemsChangeNothing)
{
    for (UINT nID = ID_EXMENU_FIRST; nID <= ID_EXMENU_LAST; ++nID)
        QxCopy(Record(nID).m_szMenuName, QX_MAX_PATH, L"Entry");
    for (UINT nID : {0u, 900u, 901u, 919u, 999u, 1000u, 0xFFFFFFFFu}) {
        m_canvas.Fill(kCanvas);
        const std::vector<DWORD> before = m_canvas.Pixels();
        const DRAWITEMSTRUCT dis = DrawRequest(m_canvas.Dc(), nID, true);
        m_frame.OnDrawItem(0, &dis);
        EXPECT_EQ(m_canvas.Pixels(), before) << nID;

        MEASUREITEMSTRUCT mis = {};
        mis.CtlType = ODT_MENU;
        mis.itemID = nID;
        mis.itemWidth = 77;
        mis.itemHeight = 66;
        m_frame.OnMeasureItem(0, &mis);
        EXPECT_EQ(mis.itemWidth, 77u) << nID;
        EXPECT_EQ(mis.itemHeight, 66u) << nID;
    }
    m_frame.OnDrawItem(0, nullptr);
    m_frame.OnMeasureItem(0, nullptr);

    // A frame without records treats every id as out of range.
    CExMenuItem* records = m_frame.m_pExMenu;
    const int max = m_frame.m_nExMenuMax;
    m_frame.m_nExMenuMax = 0;
    MEASUREITEMSTRUCT mis = {};
    mis.itemID = 920;
    m_frame.OnMeasureItem(0, &mis);
    EXPECT_EQ(mis.itemWidth, 0u);
    m_frame.m_pExMenu = records;
    m_frame.m_nExMenuMax = max;
}

TEST_F(OwnerDrawTest, SizeIsCheckMarkPlusTextWidthByMenuBarHeight)
{
    HDC ic = CreateICW(L"DISPLAY", nullptr, nullptr, nullptr);
    ASSERT_NE(ic, nullptr);
    for (const wchar_t* name : {L"", L"Nozzle Check", L"A much longer extension entry name"}) {
        for (int bitmapHeight : {0, 16, 64}) {
            CExMenuItem& item = Record(930);
            QxCopy(item.m_szMenuName, QX_MAX_PATH, name);
            item.m_hBitmap.Reset(bitmapHeight > 0 ? SolidBitmap(40, bitmapHeight, kRed) : nullptr);
            SIZE extent = {};
            GetTextExtentPoint32W(ic, name, lstrlenW(name), &extent);

            MEASUREITEMSTRUCT mis = {};
            mis.CtlType = ODT_MENU;
            mis.itemID = 930;
            m_frame.OnMeasureItem(0, &mis);
            EXPECT_EQ(mis.itemWidth, static_cast<UINT>(GetSystemMetrics(SM_CXMENUCHECK) + extent.cx))
                << QxTestNarrow(name);
            EXPECT_EQ(mis.itemHeight, static_cast<UINT>(GetSystemMetrics(SM_CYMENU))) << bitmapHeight;
        }
    }
    DeleteDC(ic);
}

TEST_F(OwnerDrawTest, DriverUpdateEntryGetsTheShieldOverItsBitmapWhenTheSystemHasOne)
{
    // Without the shell library loaded, the request is not made and nothing is drawn.
    if (GetModuleHandleW(L"shell32.dll") == nullptr) {
        m_canvas.Fill(kCanvas);
        const std::vector<DWORD> before = m_canvas.Pixels();
        EXPECT_EQ(Qx_SHGetStockSmallIconInfo(m_canvas.Dc(), 0, 0, 20, 20), -1);
        EXPECT_EQ(m_canvas.Pixels(), before);
    }
    // The program has the shell library loaded for its tray icon.
    CModuleHandle shell(LoadLibraryW(L"shell32.dll"));
    ASSERT_TRUE(shell.IsValid());
    // Does this system hand out a stock shield icon? (Wine 8 answers S_OK without an icon.)
    SHSTOCKICONINFO probe = {};
    probe.cbSize = sizeof(probe);
    const HRESULT probeResult = SHGetStockIconInfo(SIID_SHIELD, SHGSI_ICON | SHGSI_SMALLICON, &probe);
    const bool fSystemShield = probeResult == S_OK && probe.hIcon != nullptr;
    if (probe.hIcon != nullptr)
        DestroyIcon(probe.hIcon);

    const UINT nID = 940;
    CExMenuItem& item = Record(nID);
    QxCopy(item.m_szMenuName, QX_MAX_PATH, L"Driver Update");
    item.m_hBitmap.Reset(SolidBitmap(16, 16, kRed));
    const int top = kItem.top + (30 - 16) / 2;
    const int left = kItem.left + 4;
    // The part of the shield's square (5 pixels in, 12 by 12) that lies on the 16 by 16 bitmap.
    auto redInShieldArea = [&] {
        int red = 0;
        for (int x = left + 5; x < left + 16; ++x)
            for (int y = top + 5; y < top + 16; ++y)
                red += m_canvas.At(x, y) == kRed ? 1 : 0;
        return red;
    };

    item.m_nDriverUpdate = 0;
    m_canvas.Fill(kCanvas);
    DRAWITEMSTRUCT dis = DrawRequest(m_canvas.Dc(), nID, false);
    m_frame.OnDrawItem(0, &dis);
    const std::vector<DWORD> plain = m_canvas.Pixels();
    EXPECT_EQ(redInShieldArea(), 121) << "a plain entry shows only its bitmap";

    item.m_nDriverUpdate = 1;
    m_canvas.Fill(kCanvas);
    m_frame.OnDrawItem(0, &dis);
    if (fSystemShield) {
        EXPECT_LT(redInShieldArea(), 121) << "the shield covers part of the bitmap";
        EXPECT_EQ(m_canvas.At(left + 4, top + 4), kRed) << "the shield starts 5 pixels in";
    } else {
        EXPECT_EQ(m_canvas.Pixels(), plain) << "no shield icon: drawn like every other entry";
    }

    m_canvas.Fill(kCanvas);
    EXPECT_EQ(Qx_SHGetStockSmallIconInfo(m_canvas.Dc(), 0, 0, 20, 20), probeResult);
    EXPECT_EQ(m_canvas.At(4, 4), kCanvas);
    EXPECT_EQ(m_canvas.At(5 + 16, 5 + 16), kCanvas) << "drawn at width - 4 by height - 4";
    if (fSystemShield) {
        EXPECT_NE(m_canvas.At(5 + 8, 5 + 8), kCanvas);
    }
}
