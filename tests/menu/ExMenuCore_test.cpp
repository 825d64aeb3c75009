/*
 * Tests the text rules behind the extension menu, without a window or registry. A separator list
 * is parsed into a fixed array of slots, and a cursor then walks over these slots while shown
 * entries are counted from 1. The other tests cover splitting a path into its parts and
 * recognising ink-order and driver-update commands by a program name inside a value.
 */
#include "menu/ExMenuCore.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string Narrow(const std::wstring& text)
{
    // Cuts each character down to one byte, which is good enough for failure messages.
    return std::string(text.begin(), text.end());
}

// Runs the separator placement over nShown entries and returns the entry numbers that get a separator
// in front of them.
std::vector<int> SeparatorsBefore(const std::wstring& list, int nShown)
{
    CSeparatorSlots slots;
    EXPECT_TRUE(QxParseSeparatorList(list, slots)) << Narrow(list);
    CSeparatorCursor cursor(slots);
    std::vector<int> before;
    // The cursor keeps its place between calls, so the entry numbers have to be offered once each
    // and in rising order.
    for (int shown = 1; shown <= nShown; ++shown) {
        if (cursor.TakeBefore(shown))
            before.push_back(shown);
    }
    return before;
}

}   // namespace

TEST(SeparatorList, PiecesAreReadLikeALongConversion)
{
    // Reading stops at the first character that is no digit: "3abc" gives 3, "0x10" gives 0, and
    // "010" is decimal 10. A number outside the 32-bit range gives 0 and is not clamped. The
    // smallest value is written as -2147483647 - 1 because 2147483648 does not fit an int.
    struct Row {
        const wchar_t* list;
        std::vector<int32_t> slots;   // leading slots; the rest must be 0
    } rows[] = {
        {L"", {0}},
        {L"2", {2}},
        {L"1,3,5", {1, 3, 5}},
        {L" 4, \t7", {4, 7}},
        {L"+3,-2", {3, -2}},
        {L"3abc,4", {3, 4}},
        {L"x,2", {0, 2}},
        {L"2,,4", {2, 0, 4}},
        {L"2,", {2, 0}},
        {L"2147483647,2147483648", {2147483647, 0}},
        {L"-2147483648,-2147483649,5", {-2147483647 - 1, 0, 5}},
        {L"99999999999999999999999,1", {0, 1}},
        {L"0x10,010", {0, 10}},
    };
    for (const Row& r : rows) {
        CSeparatorSlots slots;
        ASSERT_TRUE(QxParseSeparatorList(r.list, slots)) << Narrow(r.list);
        for (size_t i = 0; i < slots.size(); ++i) {
            // Slots beyond the row's own list are compared with 0, so the whole array is checked.
            const int32_t expected = i < r.slots.size() ? r.slots[i] : 0;
            EXPECT_EQ(slots[i], expected) << Narrow(r.list) << " slot " << i;
        }
    }
}

TEST(SeparatorList, AtMostSeventyNinePiecesAndTheLastSlotStaysZero)
{
    std::wstring list;
    // 85 digits and 84 commas make 169 characters, so the limit on pieces is reached well before
    // the limit on length.
    for (int i = 1; i <= 85; ++i)
        list += (i > 1 ? L"," : L"") + std::to_wstring(i % 10);   // short pieces keep it under 260
    CSeparatorSlots slots;
    ASSERT_TRUE(QxParseSeparatorList(list, slots));
    EXPECT_EQ(slots[78], 79 % 10);
    EXPECT_EQ(slots[79], 0) << "the 80th piece is never read";
}

TEST(SeparatorList, MoreThan259CharactersIsAnError)
{
    CSeparatorSlots slots;
    // One digit and 258 blanks are exactly 259 characters; one more blank is refused.
    EXPECT_TRUE(QxParseSeparatorList(L"1" + std::wstring(258, L' '), slots));
    EXPECT_FALSE(QxParseSeparatorList(L"1" + std::wstring(259, L' '), slots));
    // The accepted call above left 1 in this slot, so the rejected call must have cleared it.
    EXPECT_EQ(slots[0], 0) << "a rejected list leaves every slot 0";
}

TEST(SeparatorList, TextEndsAtTheFirstNul)
{
    CSeparatorSlots slots;
    // The explicit length carries the zero character and the ",5" behind it into the string.
    ASSERT_TRUE(QxParseSeparatorList(std::wstring(L"2\0,5", 4), slots));
    EXPECT_EQ(slots[0], 2);
    EXPECT_EQ(slots[1], 0);
}

TEST(SeparatorPlacement, PositionsAreConsumedStrictlyInListOrder)
{
    // The cursor waits for one slot at a time and moves on only when it is met. With "3,2,5" it
    // takes 3, then waits for 2 while entries 4 and 5 go by, so 5 is not reached. A slot of 0 or
    // less blocks the rest in the same way, since counting starts at 1.
    struct Row {
        const wchar_t* list;
        int shown;
        std::vector<int> before;
    } rows[] = {
        {L"", 5, {}},
        {L"2", 2, {2}},
        {L"2,4", 5, {2, 4}},
        {L"3,2,5", 5, {3}},   // 2 is not larger than what was shown when it comes up
        {L"x,2", 5, {}},      // first slot 0 is never met, so nothing later counts
        {L"0,1", 3, {}},
        {L"-1,2", 3, {}},
        {L"2,2,3", 5, {2}},   // a repeated position stops the list
        {L"6", 5, {}},        // beyond the last entry: nothing, never after the last one
        {L"1", 1, {1}},       // before the first shown entry
        {L"1,2,3", 3, {1, 2, 3}},
    };
    for (const Row& r : rows)
        EXPECT_EQ(SeparatorsBefore(r.list, r.shown), r.before) << Narrow(r.list);
}

TEST(SplitPath, CutsLikeTheLibrarySplitter)
{
    // The extension starts at the last dot behind the last slash, so "a.b.c" splits into "a.b" and
    // ".c", while the dot in "/a/b.c/prog" belongs to the folder. A network path has no drive
    // part.
    struct Row {
        const wchar_t* path;
        const wchar_t* drive;
        const wchar_t* dir;
        const wchar_t* name;
        const wchar_t* ext;
    } rows[] = {
        {L"C:\\Program Files\\ORVEX\\QXDRVUPD.EXE", L"C:", L"\\Program Files\\ORVEX\\", L"QXDRVUPD", L".EXE"},
        {L"qxdrvupd.exe", L"", L"", L"qxdrvupd", L".exe"},
        {L"C:setup.exe", L"C:", L"", L"setup", L".exe"},
        {L"\\\\server\\share\\up.exe", L"", L"\\\\server\\share\\", L"up", L".exe"},
        {L"C:/a/b.c/prog", L"C:", L"/a/b.c/", L"prog", L""},
        {L"dir\\a.b.c", L"", L"dir\\", L"a.b", L".c"},
        {L"dir\\name.", L"", L"dir\\", L"name", L"."},
        {L"dir\\", L"", L"dir\\", L"", L""},
        {L".profile", L"", L"", L"", L".profile"},
        {L"", L"", L"", L"", L""},
        {L"C", L"", L"", L"C", L""},
    };
    for (const Row& r : rows) {
        CSplitPath parts;
        ASSERT_TRUE(QxSplitPath(r.path, parts)) << Narrow(r.path);
        EXPECT_EQ(parts.drive, r.drive) << Narrow(r.path);
        EXPECT_EQ(parts.dir, r.dir) << Narrow(r.path);
        EXPECT_EQ(parts.name, r.name) << Narrow(r.path);
        EXPECT_EQ(parts.ext, r.ext) << Narrow(r.path);
    }
}

TEST(SplitPath, PartsLongerThanTheirLimitFail)
{
    // Each part may hold 255 characters, with the slashes counted in the folder and the dot in the
    // extension: "." and 254 letters pass, "." and 255 do not.
    const std::wstring part255(255, L'a');
    const std::wstring part256(256, L'a');
    struct Row {
        std::wstring path;
        bool ok;
    } rows[] = {
        {L"C:\\" + part255 + L".exe", true},
        {L"C:\\" + part256 + L".exe", false},
        {L"\\" + std::wstring(253, L'd') + L"\\x.exe", true},   // folder of 255 with both slashes
        {L"\\" + std::wstring(254, L'd') + L"\\x.exe", false},
        {L"x." + part256.substr(0, 254), true},
        {L"x." + part255, false},
    };
    for (const Row& r : rows) {
        CSplitPath parts;
        EXPECT_EQ(QxSplitPath(r.path, parts), r.ok) << r.path.size();
        if (!r.ok) {
            // Parts that would have fitted are emptied too, such as the name "x" in front of an
            // extension that is too long.
            EXPECT_TRUE(parts.name.empty() && parts.dir.empty());
        }
    }
}

TEST(ExMenuTests, InkOrderAndDriverUpdateMatching)
{
    EXPECT_EQ(QxTextAfterLastBackslash(L"C:\\a\\b\\QxInk.exe"), L"QxInk.exe");
    EXPECT_EQ(QxTextAfterLastBackslash(L"QxInk.exe"), L"") << "no backslash: no name";
    EXPECT_EQ(QxTextAfterLastBackslash(L"C:\\dir\\"), L"");

    // Only the value is upper-cased before the search, so a name in small letters finds nothing.
    // The ink-order test also wants MENU in the value. An empty name matches nothing, although an
    // empty string is contained in every text.
    struct Row {
        const wchar_t* value;
        const wchar_t* name;
        bool ink;
        bool update;
    } rows[] = {
        {L"c:\\x\\qxink.exe /menu", L"QXINK.EXE", true, true},
        {L"C:\\X\\QXINK.EXE", L"QXINK.EXE", false, true},   // no MENU
        {L"menu.exe", L"QXINK.EXE", false, false},
        {L"qxink.exe /Menu", L"qxink.exe", false, false},   // the name is compared as given
        {L"", L"QXINK.EXE", false, false},
        {L"QXINK.EXE MENU", L"", false, false},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(QxIsInkOrderValue(r.value, r.name), r.ink) << Narrow(r.value);
        EXPECT_EQ(QxUpperValueContains(r.value, r.name), r.update) << Narrow(r.value);
    }
}
