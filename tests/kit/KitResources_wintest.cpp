// The kit's resource and bitmap libraries provide what the tray program loads from them: menu 801
// with its popup, the entry names, three 16x16 icons and 16x16 entry pictures, and the two kinds
// of library can be told apart by their pictures.
#include "KitTestSupport.h"

#include "common/QxHandles_win.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

namespace {

// One number serves as both the string id of an entry's name and the bitmap id of its picture, so
// the tests for names, pictures and colours share this list.
const unsigned kEntryIds[] = {920, 921, 922, 923, 924, 930, 940, 950, 951};

// RGB of one pixel of a bitmap (0xRRGGBB), or -1 when it cannot be read.
long PixelOf(HBITMAP hBitmap, int x, int y)
{
    // GetObjectW returns 0 for a handle that is no bitmap. The upper limits are tested here;
    // callers pass x and y from 0 upwards.
    BITMAP bm = {};
    if (GetObjectW(hBitmap, sizeof bm, &bm) == 0 || x >= bm.bmWidth || y >= bm.bmHeight)
        return -1;
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = bm.bmWidth;
    // With a positive height the rows would come bottom first, and the index at the end would read
    // the picture upside down.
    bi.bmiHeader.biHeight = -bm.bmHeight;   // top-down rows
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    // At 32 bits a pixel the rows need no padding, so width times height elements hold the whole
    // picture.
    std::vector<uint32_t> pixels(static_cast<size_t>(bm.bmWidth) * bm.bmHeight);
    CDcHandle dc(CreateCompatibleDC(nullptr));
    if (!dc || GetDIBits(dc.Get(), hBitmap, 0, bm.bmHeight, pixels.data(), &bi, DIB_RGB_COLORS) == 0)
        return -1;
    // A pixel lies in memory as blue, green, red and an unused byte, which reads as 0x00RRGGBB on
    // a little-endian machine; the mask clears the unused byte. In a picture 16 wide, pixel (8,8)
    // is element 8 * 16 + 8 = 136.
    return static_cast<long>(pixels[static_cast<size_t>(y) * bm.bmWidth + x] & 0xFFFFFF);
}

SIZE SizeOf(HBITMAP hBitmap)
{
    // The structure starts as zero, so a bitmap that cannot be read gives 0 by 0 and fails the
    // size checks.
    BITMAP bm = {};
    GetObjectW(hBitmap, sizeof bm, &bm);
    return SIZE{bm.bmWidth, bm.bmHeight};
}

struct CLibraryCase {
    const wchar_t* file;
    bool hasMenu;               // menu 801 and the entry names
    const wchar_t* prefText;    // text of item 901
    const wchar_t* nameOf921;   // string 921
    long iconCentre[3];         // centre pixel of icons 700, 701, 702
    long bitmapCorner;          // pixel (0,0) of every entry picture
};

// Both language libraries share their icon colours and black corners and differ in their texts.
// The bitmap library has other icon colours and white corners, so a single pixel shows which kind
// a picture came from.
const CLibraryCase kLibraries[] = {
    {L"QXRESENU.DLL", true, L"Monitoring Preferences...", L"Head Cleaning", {0xFF0000, 0x00FF00, 0x0000FF}, 0x000000},
    {L"QXRESDEU.DLL",
     true,
     L"\u00DCberwachungseinstellungen...",
     L"Druckkopfreinigung",
     {0xFF0000, 0x00FF00, 0x0000FF},
     0x000000},
    {L"QXBMP.DLL", false, nullptr, nullptr, {0xFFC000, 0x00C0C0, 0xC000C0}, 0xFFFFFF},
};

// SetUp loads the library named by the parameter before each test. If that fails, the fatal
// assertion keeps the test body from running with an empty module handle.
class KitLibraryTest : public ::testing::TestWithParam<CLibraryCase> {
protected:
    void SetUp() override
    {
        m_module.Reset(LoadLibraryW((KitTestAppOut() + L"\\" + GetParam().file).c_str()));
        ASSERT_TRUE(m_module) << "cannot load the library, error " << GetLastError();
    }
    CModuleHandle m_module;
};

TEST_P(KitLibraryTest, MenuHasThePopupWithThePreferencesItem)
{
    CMenuHandle menu(LoadMenuW(m_module.Get(), MAKEINTRESOURCEW(801)));
    if (!GetParam().hasMenu) {
        EXPECT_FALSE(menu) << "the bitmap library holds no menu";
        return;
    }
    ASSERT_TRUE(menu);
    // The submenu belongs to the menu and is destroyed with it, so its handle is not wrapped for a
    // release of its own.
    HMENU popup = GetSubMenu(menu.Get(), 0);
    ASSERT_NE(popup, nullptr) << "the first item of menu 801 must be a submenu";
    EXPECT_GE(GetMenuItemCount(popup), 2);
    wchar_t text[260] = {};
    // MF_BYCOMMAND looks for the id 901 wherever the item stands; its position is checked
    // separately below.
    ASSERT_GT(GetMenuStringW(popup, 901, text, 260, MF_BYCOMMAND), 0) << "no item 901";
    EXPECT_STREQ(text, GetParam().prefText);
    EXPECT_NE(GetMenuItemID(popup, 0), 901u) << "item 0 is replaced by the printer item, so 901 must not be it";
}

TEST_P(KitLibraryTest, EveryEntryHasANameInTheResourceLibraries)
{
    for (unsigned id : kEntryIds) {
        wchar_t text[260] = {};
        int n = LoadStringW(m_module.Get(), id, text, 260);
        if (GetParam().hasMenu)
            EXPECT_GT(n, 0) << "no string " << id;
        else
            EXPECT_EQ(n, 0) << "unexpected string " << id;
    }
    // Comparing one text is enough to tell the languages apart, since the loop above accepts any
    // string that is not empty.
    if (GetParam().hasMenu) {
        wchar_t text[260] = {};
        LoadStringW(m_module.Get(), 921, text, 260);
        EXPECT_STREQ(text, GetParam().nameOf921);
    }
}

TEST_P(KitLibraryTest, IconsAre16By16AndTellTheLibraryApart)
{
    for (int i = 0; i < 3; ++i) {
        CIconHandle icon(static_cast<HICON>(
            LoadImageW(m_module.Get(), MAKEINTRESOURCEW(700 + i), IMAGE_ICON, 16, 16, LR_DEFAULTCOLOR)));
        ASSERT_TRUE(icon) << "icon " << 700 + i;
        ICONINFO info = {};
        ASSERT_TRUE(GetIconInfo(icon.Get(), &info));
        // GetIconInfo makes new bitmaps for colour and mask, and the caller has to delete both.
        // Wrapping them at once releases them even when an assertion below leaves the test.
        CGdiObject color(info.hbmColor), mask(info.hbmMask);
        ASSERT_TRUE(color);
        SIZE size = SizeOf(info.hbmColor);
        EXPECT_EQ(size.cx, 16);
        EXPECT_EQ(size.cy, 16);
        EXPECT_EQ(PixelOf(info.hbmColor, 8, 8), GetParam().iconCentre[i]) << "icon " << 700 + i;
    }
}

TEST_P(KitLibraryTest, EntryPicturesAre16By16AndTellTheLibraryApart)
{
    for (unsigned id : kEntryIds) {
        CGdiObject bitmap(LoadBitmapW(m_module.Get(), MAKEINTRESOURCEW(id)));
        ASSERT_TRUE(bitmap) << "bitmap " << id;
        auto hBitmap = static_cast<HBITMAP>(bitmap.Get());
        SIZE size = SizeOf(hBitmap);
        EXPECT_EQ(size.cx, 16) << id;
        EXPECT_EQ(size.cy, 16) << id;
        EXPECT_EQ(PixelOf(hBitmap, 0, 0), GetParam().bitmapCorner) << "bitmap " << id;
    }
}

INSTANTIATE_TEST_SUITE_P(Libraries, KitLibraryTest, ::testing::ValuesIn(kLibraries),
                         [](const ::testing::TestParamInfo<CLibraryCase>& info) {
                             std::wstring file = info.param.file;
                             // Names of parameterized tests may not contain a dot, so the
                             // extension is cut off: QXRESENU.DLL becomes QXRESENU. Narrowing
                             // character by character is enough for these ASCII names.
                             return std::string(file.begin(), file.begin() + file.find(L'.'));
                         });

// Each entry of the bitmap library has a colour of its own, so a test of the drawn menu can tell
// which picture it sees.
TEST(KitBitmapLibrary, EntryPicturesHaveDistinctColours)
{
    CModuleHandle module(LoadLibraryW((KitTestAppOut() + L"\\QXBMP.DLL").c_str()));
    ASSERT_TRUE(module);
    std::vector<long> seen;
    for (unsigned id : kEntryIds) {
        CGdiObject bitmap(LoadBitmapW(module.Get(), MAKEINTRESOURCEW(id)));
        ASSERT_TRUE(bitmap);
        long centre = PixelOf(static_cast<HBITMAP>(bitmap.Get()), 8, 8);
        // White is the corner colour of these pictures, so a white centre would mean that the
        // entry shows nothing but background.
        EXPECT_NE(centre, 0xFFFFFF) << id;
        EXPECT_EQ(std::count(seen.begin(), seen.end(), centre), 0) << "colour of " << id << " used twice";
        seen.push_back(centre);
    }
}

}   // namespace
