// Measuring and drawing extension entries into a real memory bitmap, checked pixel by pixel.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "MenuFrameFixture.h"

#include <shellapi.h>

#include "QxTestSupport.h"
#include "common/QxHandles_win.h"

namespace {

// Calls the frame's OnMeasureItem and OnDrawItem directly with hand-built requests, so no menu
// window is needed. A test fills a record through Record, paints the canvas in a marker colour,
// sends a request from DrawRequest and reads the pixels back. The canvas, its drawing settings and
// the frame are shared by the steps of one test, so a step that needs a clean picture must call
// Fill first. Expected positions are worked out from kItem, and expected colours are read from the
// running system.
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
        // The negative height puts row 0 at the top, and 32-bit rows have no padding, so pixel (x,
        // y) is simply m_pBits[y * kWidth + x].
        bi.bmiHeader.biHeight = -kHeight;   // top-down
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        bi.bmiHeader.biCompression = BI_RGB;
        m_dc.Reset(CreateCompatibleDC(nullptr));
        // With no file mapping given, the system allocates the pixel memory and sets m_pBits to
        // it. That memory belongs to the bitmap and is valid only as long as the bitmap is.
        m_bitmap.Reset(
            CreateDIBSection(m_dc.Get(), &bi, DIB_RGB_COLORS, reinterpret_cast<void**>(&m_pBits), nullptr, 0));
        m_select.reset(new CDcSelect(m_dc.Get(), m_bitmap.Get()));
    }
    HDC Dc() const { return m_dc.Get(); }
    void Fill(COLORREF color)
    {
        // GDI may batch drawing calls, so pending ones must finish before the memory is touched
        // directly; otherwise an earlier drawing could land on top of the fill.
        GdiFlush();
        // A pixel holds red in the high byte and blue in the low one, the reverse of a COLORREF:
        // RGB(1, 2, 3) is the COLORREF 0x030201 but the pixel 0x010203. At turns it back the same
        // way.
        for (int i = 0; i < kWidth * kHeight; ++i)
            m_pBits[i] = (GetRValue(color) << 16) | (GetGValue(color) << 8) | GetBValue(color);
    }
    COLORREF At(int x, int y) const
    {
        GdiFlush();
        const DWORD p = m_pBits[y * kWidth + x];
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    }
    // Returns a copy, so a picture taken earlier stays as it was when the canvas is filled or
    // drawn on again.
    std::vector<DWORD> Pixels() const
    {
        GdiFlush();
        return std::vector<DWORD>(m_pBits, m_pBits + kWidth * kHeight);
    }
    // Leftmost column in [x0, x1) of the rows [y0, y1) with a pixel other than background.
    int FirstInkColumn(int x0, int x1, int y0, int y1, COLORREF background) const
    {
        // Columns form the outer loop, so the first hit is the leftmost one whatever its row. An
        // empty range or a blank area gives -1.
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
    // Declared after the DC and the bitmap and therefore destroyed before them, so the selection
    // ends while both still exist.
    std::unique_ptr<CDcSelect> m_select;
    DWORD* m_pBits = nullptr;
};

// The caller owns the returned bitmap; the tests hand it to a record's m_hBitmap.
HBITMAP SolidBitmap(int width, int height, COLORREF color)
{
    HDC screen = GetDC(nullptr);
    // Must be made from the screen DC: a new memory DC holds a monochrome bitmap, and a bitmap
    // compatible with that would lose the colour.
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    HDC memory = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(memory, bitmap);
    HBRUSH brush = CreateSolidBrush(color);
    RECT rc = {0, 0, width, height};
    FillRect(memory, &rc, brush);
    DeleteObject(brush);
    // A bitmap can be selected into only one DC at a time, so it is released here before someone
    // else selects it for drawing.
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
        // Wipes the canvas and leaves black text on white set in its DC. Drawing starts at x = 0,
        // so the column found is the blank space the font puts before the first letter. It is -1
        // when the name leaves no ink.
        m_canvas.Fill(RGB(255, 255, 255));
        SetBkColor(m_canvas.Dc(), RGB(255, 255, 255));
        SetTextColor(m_canvas.Dc(), RGB(0, 0, 0));
        TextOutW(m_canvas.Dc(), 0, 0, pszName, lstrlenW(pszName));
        return m_canvas.FirstInkColumn(0, kWidth, 0, kHeight, RGB(255, 255, 255));
    }
    CCanvas m_canvas;
};

// Where two drawings first differ ("x,y"), for the failure message; "none" when they are equal.
std::string FirstDifference(const std::vector<DWORD>& a, const std::vector<DWORD>& b)
{
    // An index becomes a position by the canvas width: 650 gives "10,2", since 650 = 2 * 320 + 10.
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (a[i] != b[i])
            return std::to_string(i % kWidth) + "," + std::to_string(i / kWidth);
    return a.size() == b.size() ? "none" : "sizes differ";
}

const COLORREF kRed = RGB(255, 0, 0);
// Marks pixels nobody has drawn on; the checks outside the item rely on it differing from what the
// frame paints.
const COLORREF kCanvas = RGB(1, 2, 3);

}   // namespace

TEST_F(OwnerDrawTest, EntryIsDrawnAsBitmapThenNameInMenuOrSelectionColours)
{
    // With a bitmap the name starts at 4 + width + 10, so 16 gives 30, 32 gives 46 and 7 gives 21.
    // Without one it starts at a fixed 30, the same place as for a 16-pixel bitmap.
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
            // The item is 30 high and the bitmap 16, so 7 rows stay free above it: it covers rows
            // 15 to 30 of the canvas. For width 16 its columns are 14 to 29, and the checks below
            // touch two opposite corners and the pixels just outside.
            const int top = kItem.top + (30 - 16) / 2;
            EXPECT_EQ(m_canvas.At(kItem.left + 4, top), kRed) << "bitmap at left + 4, centred";
            EXPECT_EQ(m_canvas.At(kItem.left + 3 + r.bitmapWidth, top + 15), kRed);
            EXPECT_EQ(m_canvas.At(kItem.left + 3, top), background);
            EXPECT_EQ(m_canvas.At(kItem.left + 4, top - 1), background);
            EXPECT_EQ(m_canvas.At(kItem.left + 4 + r.bitmapWidth, top), background);
        }
        // The search starts behind the bitmap, or its red would count as the first ink. For width
        // 7 it starts at column 21, and the name is expected at 31 plus the bearing.
        const int firstInk =
            m_canvas.FirstInkColumn(kItem.left + 4 + r.bitmapWidth, kItem.right, kItem.top, kItem.bottom, background);
        EXPECT_EQ(firstInk, kItem.left + r.textOffset + bearing);
        EXPECT_TRUE(m_canvas.Contains(firstInk, kItem.right, kItem.top, kItem.bottom, text)) << "text colour";
        // The DC was last set to black text by InkBearing, so any other colour here would have
        // been left behind by OnDrawItem.
        EXPECT_EQ(GetTextColor(m_canvas.Dc()), RGB(0, 0, 0)) << "previous text colour restored";
    }
}

TEST_F(OwnerDrawTest, RequestsForOtherItemsChangeNothing)
{
    // Each record gets a name, so that a request wrongly mapped to one of them would have
    // something to draw or measure.
    for (UINT nID = ID_EXMENU_FIRST; nID <= ID_EXMENU_LAST; ++nID)
        QxCopy(Record(nID).m_szMenuName, QX_MAX_PATH, L"Entry");
    // The ids 919 and 999 test the borders of the extension range, and 0xFFFFFFFF would turn into
    // -1 if it were handled as a signed number.
    for (UINT nID : {0u, 900u, 901u, 919u, 999u, 1000u, 0xFFFFFFFFu}) {
        m_canvas.Fill(kCanvas);
        const std::vector<DWORD> before = m_canvas.Pixels();
        const DRAWITEMSTRUCT dis = DrawRequest(m_canvas.Dc(), nID, true);
        m_frame.OnDrawItem(0, &dis);
        EXPECT_EQ(m_canvas.Pixels(), before) << nID;

        MEASUREITEMSTRUCT mis = {};
        mis.CtlType = ODT_MENU;
        mis.itemID = nID;
        // Arbitrary sizes that must come back untouched, which a zeroed structure could not tell
        // apart from a result of 0.
        mis.itemWidth = 77;
        mis.itemHeight = 66;
        m_frame.OnMeasureItem(0, &mis);
        EXPECT_EQ(mis.itemWidth, 77u) << nID;
        EXPECT_EQ(mis.itemHeight, 66u) << nID;
    }
    // A null request must be ignored; there is nothing to compare, so the test passes here if both
    // calls return.
    m_frame.OnDrawItem(0, nullptr);
    m_frame.OnMeasureItem(0, nullptr);

    // A frame without records treats every id as out of range.
    CExMenuItem* records = m_frame.m_pExMenu;
    const int max = m_frame.m_nExMenuMax;
    // Id 920 has a record as long as the count is intact, so only the count of 0 can make the
    // frame leave the width at 0. The count is put back afterwards because TearDown uses it to
    // release the bitmaps.
    m_frame.m_nExMenuMax = 0;
    MEASUREITEMSTRUCT mis = {};
    mis.itemID = 920;
    m_frame.OnMeasureItem(0, &mis);
    EXPECT_EQ(mis.itemWidth, 0u);
    m_frame.m_pExMenu = records;
    m_frame.m_nExMenuMax = max;
}

TEST_F(OwnerDrawTest, SizeIsWhereTheNameStartsPlusItsWidthInTheMenuFontByMenuBarHeight)
{
    NONCLIENTMETRICSW ncm = {};
    ncm.cbSize = sizeof(ncm);
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(ncm), &ncm, 0));
    CGdiObject menuFont(CreateFontIndirectW(&ncm.lfMenuFont));
    // An information context can measure text like the display but cannot draw, which is enough
    // here. The menu font is selected into it because the request for a size carries no DC and the
    // frame has to choose that font itself.
    CDcHandle ic(CreateICW(L"DISPLAY", nullptr, nullptr, nullptr));
    ASSERT_TRUE(ic.IsValid());
    CDcSelect select(ic.Get(), menuFont.Get());
    struct Row {
        const wchar_t* name;
        const wchar_t* shown;   // what the menu shows of it: an "&" marks a letter and takes no room
    } rows[] = {{L"", L""},
                {L"Nozzle Check", L"Nozzle Check"},
                {L"A much longer extension entry name", L"A much longer extension entry name"},
                {L"&Head Cleaning", L"Head Cleaning"},
                {L"Ink && Paper", L"Ink & Paper"}};
    for (const Row& r : rows) {
        // The height varies from none to far above a menu line, to show that the bitmap affects
        // only the width. An empty name still takes 30 pixels without a bitmap and 54 with the
        // 40-pixel one.
        for (int bitmapHeight : {0, 16, 64}) {
            SCOPED_TRACE(testing::Message() << QxTestNarrow(r.name) << " bitmap height " << bitmapHeight);
            CExMenuItem& item = Record(930);
            QxCopy(item.m_szMenuName, QX_MAX_PATH, r.name);
            item.m_hBitmap.Reset(bitmapHeight > 0 ? SolidBitmap(40, bitmapHeight, kRed) : nullptr);
            SIZE extent = {};
            GetTextExtentPoint32W(ic.Get(), r.shown, lstrlenW(r.shown), &extent);
            // The name starts 10 pixels after the picture and its 4-pixel gap, or at 20 + 10 without one.
            const int nameLeft = bitmapHeight > 0 ? 40 + 4 + 10 : 20 + 10;

            MEASUREITEMSTRUCT mis = {};
            mis.CtlType = ODT_MENU;
            mis.itemID = 930;
            m_frame.OnMeasureItem(0, &mis);
            EXPECT_EQ(mis.itemWidth, static_cast<UINT>(nameLeft + extent.cx));
            EXPECT_EQ(mis.itemHeight, static_cast<UINT>(GetSystemMetrics(SM_CYMENU)));
        }
    }
}

TEST_F(OwnerDrawTest, MarkedLetterIsUnderlinedDisabledEntryGreyedSelectionInTheFlatMenuColour)
{
    const UINT nID = 926;
    CExMenuItem& item = Record(nID);
    item.m_nID = nID;
    item.m_nDriverUpdate = 0;
    // Starts from a freshly filled canvas each time, so two returned pictures differ only through
    // the name or the state. The state given here replaces the one DrawRequest sets, which allows
    // combinations such as greyed and selected.
    auto draw = [&](const wchar_t* pszName, UINT state) {
        QxCopy(item.m_szMenuName, QX_MAX_PATH, pszName);
        m_canvas.Fill(kCanvas);
        DRAWITEMSTRUCT dis = DrawRequest(m_canvas.Dc(), nID, false);
        dis.itemState = state;
        m_frame.OnDrawItem(0, &dis);
        return m_canvas.Pixels();
    };
    const std::vector<DWORD> plain = draw(L"Head Cleaning", 0);
    // With keyboard cues hidden the marked name looks exactly like the plain one: no "&" is drawn.
    const std::vector<DWORD> hidden = draw(L"&Head Cleaning", ODS_NOACCEL);
    EXPECT_TRUE(hidden == plain) << "first difference at " << FirstDifference(hidden, plain);
    const std::vector<DWORD> hiddenLater = draw(L"Head Cl&eaning", ODS_NOACCEL);
    EXPECT_TRUE(hiddenLater == plain) << "first difference at " << FirstDifference(hiddenLater, plain);
    // With cues shown, the only change is the underline below the marked letter, in the text colour.
    const std::vector<DWORD> marked = draw(L"&Head Cleaning", 0);
    ASSERT_EQ(marked.size(), plain.size());
    const COLORREF text = GetSysColor(COLOR_MENUTEXT);
    const DWORD textPixel = (GetRValue(text) << 16) | (GetGValue(text) << 8) | GetBValue(text);
    int changed = 0, minX = kWidth, maxX = -1;
    for (size_t i = 0; i < marked.size(); ++i) {
        if (marked[i] == plain[i])
            continue;
        ++changed;
        // The top byte of a pixel carries no colour and is masked off.
        EXPECT_EQ(marked[i] & 0xFFFFFF, textPixel);
        minX = std::min(minX, static_cast<int>(i % kWidth));
        maxX = std::max(maxX, static_cast<int>(i % kWidth));
    }
    EXPECT_GT(changed, 0) << "no underline";
    // InkBearing overwrites the canvas, which is harmless at this point because the pictures
    // compared above are copies. The mark is on the first letter, so the underline may begin at
    // most 2 pixels left of that letter's ink.
    const int bearing = InkBearing(L"Head Cleaning");
    EXPECT_LE(maxX - minX, 12) << "the underline spans one letter";
    EXPECT_GE(minX, kItem.left + 30 + bearing - 2);

    // A disabled entry writes its name in the grey text colour, selected or not.
    for (UINT state : {static_cast<UINT>(ODS_GRAYED), static_cast<UINT>(ODS_DISABLED),
                       static_cast<UINT>(ODS_GRAYED | ODS_SELECTED)}) {
        // The picture is not needed, only what the call leaves on the canvas. The search starts at
        // the name's offset of 30, and the normal text colour must be absent there, so a name
        // written partly or twice in it fails too.
        draw(L"Head Cleaning", state);
        EXPECT_TRUE(
            m_canvas.Contains(kItem.left + 30, kItem.right, kItem.top, kItem.bottom, GetSysColor(COLOR_GRAYTEXT)))
            << state;
        EXPECT_FALSE(
            m_canvas.Contains(kItem.left + 30, kItem.right, kItem.top, kItem.bottom, GetSysColor(COLOR_MENUTEXT)))
            << state;
    }

    // Flat menus select in their own colour; classic ones in the highlight colour.
    BOOL fFlatBefore = FALSE;
    // The flat-menu setting and the system colours belong to the whole desktop, not to this
    // process, so both are remembered before they are changed.
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETFLATMENU, 0, &fFlatBefore, 0));
    const int colorIds[] = {COLOR_HIGHLIGHT, COLOR_MENUHILIGHT};
    const COLORREF colorsBefore[] = {GetSysColor(COLOR_HIGHLIGHT), GetSysColor(COLOR_MENUHILIGHT)};
    // Two colours that cannot be confused, in the order of colorIds, so the filled corner tells
    // which system colour the frame asked for.
    const COLORREF distinct[] = {RGB(10, 20, 200), RGB(200, 20, 10)};
    ASSERT_TRUE(SetSysColors(2, colorIds, distinct));
    for (BOOL fFlat : {FALSE, TRUE}) {
        // This action takes the value itself in the pointer argument, not the address of a
        // variable.
        SystemParametersInfoW(SPI_SETFLATMENU, 0, reinterpret_cast<PVOID>(static_cast<INT_PTR>(fFlat)), 0);
        draw(L"Head Cleaning", ODS_SELECTED);
        // An EXPECT lets the test go on after a failure, so the lines that restore the desktop are
        // still reached; an ASSERT in this loop would return before them.
        EXPECT_EQ(m_canvas.At(kItem.left, kItem.top), distinct[fFlat ? 1 : 0]) << "flat " << fFlat;
    }
    SystemParametersInfoW(SPI_SETFLATMENU, 0, reinterpret_cast<PVOID>(static_cast<INT_PTR>(fFlatBefore)), 0);
    SetSysColors(2, colorIds, colorsBefore);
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
    // A success code alone does not prove there is an icon, so the handle is checked as well. The
    // result code itself is kept for comparison with the frame's helper at the end.
    const bool fSystemShield = probeResult == S_OK && probe.hIcon != nullptr;
    // An icon obtained with SHGSI_ICON belongs to the caller.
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

    // The same request is drawn again with only this flag changed, so any difference from the
    // plain picture comes from the shield.
    item.m_nDriverUpdate = 1;
    m_canvas.Fill(kCanvas);
    m_frame.OnDrawItem(0, &dis);
    if (fSystemShield) {
        // How many pixels a shield leaves transparent depends on the system's icon, so the test
        // asks only for fewer than 121 red ones. The pixel one step before the shield's corner
        // must still be red.
        EXPECT_LT(redInShieldArea(), 121) << "the shield covers part of the bitmap";
        EXPECT_EQ(m_canvas.At(left + 4, top + 4), kRed) << "the shield starts 5 pixels in";
    } else {
        EXPECT_EQ(m_canvas.Pixels(), plain) << "no shield icon: drawn like every other entry";
    }

    m_canvas.Fill(kCanvas);
    // Calls the helper without a menu entry. A size of 20 gives an icon of 16 by 16 starting at
    // (5, 5), so it covers 5 to 20: the pixels (4, 4) and (21, 21) stay untouched, and (13, 13)
    // near its middle must be painted if there is a shield.
    EXPECT_EQ(Qx_SHGetStockSmallIconInfo(m_canvas.Dc(), 0, 0, 20, 20), probeResult);
    EXPECT_EQ(m_canvas.At(4, 4), kCanvas);
    EXPECT_EQ(m_canvas.At(5 + 16, 5 + 16), kCanvas) << "drawn at width - 4 by height - 4";
    if (fSystemShield) {
        EXPECT_NE(m_canvas.At(5 + 8, 5 + 8), kCanvas);
    }
}
