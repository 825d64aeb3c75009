/*
 * Checks the record-list logic behind the shared printer map on a plain byte buffer, with no file
 * mapping and no real windows. The fixture lays a CPrinterMapView over its own bytes, so a test
 * can act through the QxMap functions and then inspect either the view or the raw bytes. Name
 * comparison and window liveness are passed in as functions, and the liveness answer comes from a
 * global set that tests fill. QxMapInitNew has to run before a claim, because it places the end
 * marker that bounds the list.
 */
#include "frame/PrinterMapCore.h"

#include "common/QxString.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

bool EqualNoCase(const std::wstring& a, const std::wstring& b)
{
    return QxEqualNoCaseAscii(a, b);
}

// Windows the tests declare alive; everything else counts as gone.
std::set<uint32_t> g_liveWindows;
// Zero and the claimed value get no special treatment here: if a test puts them in the set, they
// count as live. This exposes code that asks about a value that is not a window.
bool IsLive(uint32_t wnd)
{
    return g_liveWindows.count(wnd) != 0;
}
// Says yes to everything, so a check that wrongly asks about the claimed value would report a
// running instance (1) instead of taking the slot over (0).
bool AllLive(uint32_t)
{
    return true;
}

constexpr uint32_t kClaimed = QX_MAP_WND_CLAIMED;

class PrinterMapCore : public ::testing::Test {
protected:
    // The view works directly on the vector's storage. Tests may overwrite m_bytes in place but
    // must not resize or reassign it, or the view would point at freed memory.
    PrinterMapCore() : m_bytes(QX_MAP_SIZE, 0), m_view(m_bytes.data(), m_bytes.size())
    {
        QxMapInitNew(m_view);
        // Each test gets a new fixture, but this set is global and would otherwise carry handles
        // over from the test before.
        g_liveWindows.clear();
    }

    // Result 0 lets the caller go on, 1 means the printer is already in the map with nothing to
    // take over, and 2 means the name could not be stored. The defaults play an instance with
    // selector 3 that has no window yet.
    QxMapCheckResult Check(const std::wstring& name, int appSel = 3, uint32_t value = kClaimed,
                           QxMapWindowLiveFn live = IsLive)
    {
        return QxMapCheckPrinter(m_view, name, appSel, value, EqualNoCase, live);
    }

    // Fills slots [0, count) with records named P0, P1, ... and moves the end marker behind them.
    void FillRecords(int count)
    {
        for (int k = 0; k < count; ++k) {
            // A failing ASSERT leaves only this helper; the calling test would carry on with fewer
            // records than it asked for.
            ASSERT_EQ(Check(L"P" + std::to_wstring(k)).nResult, 0);
        }
    }

    // Assembles the value from single bytes, independently of the view's own reader. The top byte
    // is cast before the shift because a byte such as 0xA1 would otherwise be shifted into the
    // sign bit of an int.
    uint32_t Le32At(size_t offset) const
    {
        return m_bytes[offset] | (m_bytes[offset + 1] << 8) | (m_bytes[offset + 2] << 16) |
               (static_cast<uint32_t>(m_bytes[offset + 3]) << 24);
    }

    // Must stay declared before m_view: members are constructed in declaration order, and the view
    // takes this vector's data pointer.
    std::vector<uint8_t> m_bytes;
    CPrinterMapView m_view;
};

TEST_F(PrinterMapCore, NewMapIsAnEmptyList)
{
    EXPECT_EQ(m_view.SlotCount(), 500);
    // The marker is the 16-bit unit 0x00FF, stored low byte first as FF 00.
    EXPECT_EQ(m_bytes[0], 0xFF);
    EXPECT_EQ(m_bytes[1], 0x00);
    EXPECT_TRUE(m_view.IsEnd(0));
    EXPECT_EQ(QxMapFind(m_view, L"Office", EqualNoCase), -1);
}

TEST_F(PrinterMapCore, FirstClaimTakesSlotZeroAndMovesTheEndMarker)
{
    const QxMapCheckResult r = Check(L"Office");
    EXPECT_EQ(r.nResult, 0);
    // The bracketed number tells the ways to result 0 apart: [1] found the record with an empty
    // slot, [2] took over a gone or merely claimed window, [3] found no record of that name.
    EXPECT_STREQ(r.pszExitLog, L"exit : CheckMapPrinter(0)[3]");
    EXPECT_EQ(m_view.ReadName(0), L"Office");
    EXPECT_TRUE(m_view.IsEnd(1));
    EXPECT_EQ(m_view.ReadReserved(0), 0);
    EXPECT_EQ(m_view.ReadWindow(0, 0), 0u);
    EXPECT_EQ(m_view.ReadWindow(0, 1), 0u);
    EXPECT_EQ(m_view.ReadWindow(0, 3), kClaimed);

    // Claiming and storing the window are two steps: the claimed value holds the slot until the
    // real handle replaces it.
    EXPECT_EQ(QxMapSetWindow(m_view, L"Office", 3, 0x00010ABC, EqualNoCase), 0);
    EXPECT_EQ(m_view.ReadWindow(0, 3), 0x00010ABCu);
}

TEST_F(PrinterMapCore, FieldsSitAtTheirByteOffsetsLittleEndian)
{
    FillRecords(2);
    const size_t rec1 = QX_MAP_RECORD_SIZE;
    m_view.WriteWindow(1, 3, 0x12345678);
    m_view.WriteWindow(1, 0, 0xA1B2C3D4);
    m_view.WriteWindow(1, 2, 0x01020304);
    // Window slots do not follow selector order: selectors 1 and 2 use offset 1042, selector 0
    // uses 1046 and selector 3 uses 1050. The name field fills the first 1040 bytes (520 units of
    // 2).
    EXPECT_EQ(Le32At(rec1 + 1050), 0x12345678u);
    EXPECT_EQ(Le32At(rec1 + 1046), 0xA1B2C3D4u);
    EXPECT_EQ(Le32At(rec1 + 1042), 0x01020304u);
    EXPECT_EQ(m_view.ReadWindow(1, 1), 0x01020304u) << "selectors 1 and 2 share one slot";
    // The name is UTF-16LE from the record start: "P1".
    EXPECT_EQ(m_bytes[rec1 + 0], 'P');
    EXPECT_EQ(m_bytes[rec1 + 1], 0);
    EXPECT_EQ(m_bytes[rec1 + 2], '1');
    EXPECT_EQ(m_bytes[rec1 + 4], 0);
    EXPECT_EQ(m_bytes[2 * rec1], 0xFF) << "end marker in slot 2";
}

TEST_F(PrinterMapCore, SecondCheckForTheSamePrinterDependsOnWhatTheSlotHolds)
{
    struct Row {
        const char* what;
        uint32_t held;
        bool live;
        int result;
        uint32_t window;
        const wchar_t* log;
        uint32_t stored;
    } rows[] = {
        {"live window", 0x00020002, true, 1, 0x00020002, L"exit : CheckMapPrinter(1)", 0x00020002},
        {"window gone", 0x00020002, false, 0, 0, L"exit : CheckMapPrinter(0)[2]", 0x5555},
        {"claimed, never set (-1)", kClaimed, true, 0, 0, L"exit : CheckMapPrinter(0)[2]", 0x5555},
        {"empty slot", 0, true, 0, 0, L"exit : CheckMapPrinter(0)[1]", 0x5555},
    };
    for (const Row& row : rows) {
        std::fill(m_bytes.begin(), m_bytes.end(), 0);
        QxMapInitNew(m_view);
        g_liveWindows.clear();
        ASSERT_EQ(Check(L"Office").nResult, 0);
        // Written straight into the slot, past QxMapSetWindow, so that each row fixes exactly what
        // the second check will find.
        m_view.WriteWindow(0, 3, row.held);
        // The empty-slot row puts 0 in the live set. If the check asked about an empty slot
        // instead of recognising it first, the answer would be yes and the result 1.
        if (row.live)
            g_liveWindows.insert(row.held);
        // -1 must never be asked about: a window test on it could say yes.
        const QxMapCheckResult r = Check(L"OFFICE", 3, 0x5555, row.held == kClaimed ? AllLive : IsLive);
        EXPECT_EQ(r.nResult, row.result) << row.what;
        EXPECT_EQ(r.nWindow, row.window) << row.what;
        EXPECT_STREQ(r.pszExitLog, row.log) << row.what;
        EXPECT_EQ(m_view.ReadWindow(0, 3), row.stored) << row.what;
        EXPECT_TRUE(m_view.IsEnd(1)) << row.what << ": no second record";
    }
}

TEST_F(PrinterMapCore, NamesMatchWithoutRegardToCase)
{
    ASSERT_EQ(Check(L"Office").nResult, 0);
    EXPECT_EQ(QxMapFind(m_view, L"OFFICE", EqualNoCase), 0);
    EXPECT_EQ(QxMapSetWindow(m_view, L"office", 3, 7, EqualNoCase), 0);
    EXPECT_EQ(m_view.ReadWindow(0, 3), 7u);
}

TEST_F(PrinterMapCore, SelectorWithoutSlot)
{
    // Not in the map: a record is claimed but no window slot is written.
    QxMapCheckResult r = Check(L"Office", 9, 0x1234);
    EXPECT_EQ(r.nResult, 0);
    EXPECT_EQ(m_view.ReadWindow(0, 0), 0u);
    EXPECT_EQ(m_view.ReadWindow(0, 1), 0u);
    EXPECT_EQ(m_view.ReadWindow(0, 3), 0u);
    // In the map: 1 with no window.
    r = Check(L"Office", -1, 0x1234);
    EXPECT_EQ(r.nResult, 1);
    EXPECT_EQ(r.nWindow, 0u);
    EXPECT_STREQ(r.pszExitLog, L"exit : CheckMapPrinter(1)");
    // Storing and releasing with it changes nothing.
    EXPECT_EQ(QxMapSetWindow(m_view, L"Office", 4, 99, EqualNoCase), 0);
    // True only says that the name was found. All window slots are zero here, yet the record
    // stays, because a selector without a slot must not free it.
    EXPECT_TRUE(QxMapRelease(m_view, L"Office", 4, EqualNoCase));
    EXPECT_EQ(m_view.ReadName(0), L"Office");
}

TEST_F(PrinterMapCore, SelectorsShareOneRecord)
{
    ASSERT_EQ(Check(L"Office", 0, 0x0A).nResult, 0);   // the monitor program
    const QxMapCheckResult r = Check(L"Office", 3, kClaimed);
    EXPECT_EQ(r.nResult, 0);
    // Log [1] and not [3]: selector 0 already made the record, so selector 3 only fills its own
    // empty slot.
    EXPECT_STREQ(r.pszExitLog, L"exit : CheckMapPrinter(0)[1]");
    EXPECT_EQ(m_view.ReadWindow(0, 0), 0x0Au);
    EXPECT_EQ(m_view.ReadWindow(0, 3), kClaimed);
    EXPECT_TRUE(m_view.IsEnd(1));
}

TEST_F(PrinterMapCore, ReleaseFreesTheRecordOnlyWhenNoOtherProgramHoldsASlot)
{
    struct Row {
        const char* what;
        int otherSel;
        uint32_t otherWnd;
        bool freed;
    } rows[] = {
        {"no other program", 0, 0, true},
        {"monitor program in slot 0", 0, 0x0B, false},
        {"another program in slot 1/2", 2, 0x0C, false},
    };
    for (const Row& row : rows) {
        std::fill(m_bytes.begin(), m_bytes.end(), 0);
        QxMapInitNew(m_view);
        ASSERT_EQ(Check(L"Office", 3, 0x77).nResult, 0);
        m_view.WriteWindow(0, row.otherSel, row.otherWnd);
        EXPECT_TRUE(QxMapRelease(m_view, L"office", 3, EqualNoCase)) << row.what;
        EXPECT_EQ(m_view.IsFree(0), row.freed) << row.what;
        EXPECT_EQ(m_view.ReadWindow(0, 3), 0u) << row.what;
        EXPECT_EQ(m_view.ReadWindow(0, row.otherSel), row.otherWnd) << row.what;
        // A release leaves a hole instead of shortening the list, so records behind it keep their
        // slot numbers.
        EXPECT_TRUE(m_view.IsEnd(1)) << row.what << ": the end marker stays";
    }
}

TEST_F(PrinterMapCore, ReleaseOfAnUnknownNameChangesNothing)
{
    FillRecords(2);
    const std::vector<uint8_t> before = m_bytes;
    EXPECT_FALSE(QxMapRelease(m_view, L"Nowhere", 3, EqualNoCase));
    EXPECT_EQ(m_bytes, before);
}

TEST_F(PrinterMapCore, FreedSlotIsReusedBeforeTheEndOfTheList)
{
    FillRecords(3);
    ASSERT_TRUE(QxMapRelease(m_view, L"P1", 3, EqualNoCase));
    ASSERT_TRUE(m_view.IsFree(1));
    m_view.WriteWindow(1, 0, 0xDEAD);   // stale bytes of the freed record
    ASSERT_EQ(Check(L"Second floor", 3, 0x99).nResult, 0);
    EXPECT_EQ(m_view.ReadName(1), L"Second floor");
    EXPECT_EQ(m_view.ReadWindow(1, 0), 0u) << "a claim clears every window slot";
    EXPECT_EQ(m_view.ReadWindow(1, 3), 0x99u);
    EXPECT_TRUE(m_view.IsEnd(3)) << "the end marker does not move";
    // A freed record is never matched by a search for an empty name either.
    EXPECT_EQ(QxMapFind(m_view, L"P1", EqualNoCase), -1);
}

// A name that begins with the end marker would cut the list short at a freed slot, hiding every
// record behind it; it is never stored.
TEST_F(PrinterMapCore, NameBeginningWithTheEndMarkerIsNeverStored)
{
    FillRecords(3);
    ASSERT_TRUE(QxMapRelease(m_view, L"P1", 3, EqualNoCase));
    const std::vector<uint8_t> before = m_bytes;
    for (const std::wstring& name : {std::wstring(L"\u00FFOffice"), std::wstring(1, L'\u00FF')}) {
        const QxMapCheckResult r = Check(name);
        EXPECT_EQ(r.nResult, 2);
        EXPECT_EQ(m_bytes, before);
        EXPECT_EQ(QxMapFind(m_view, L"P2", EqualNoCase), 2) << "the records behind the freed slot stay in the list";
    }
    // The view's own writer refuses the marker too, so the rule also holds for callers that bypass
    // QxMapCheckPrinter.
    EXPECT_FALSE(m_view.WriteName(0, L"\u00FFOffice"));
    EXPECT_TRUE(m_view.WriteName(0, L"Office\u00FF")) << "only the first unit is the marker";
}

TEST_F(PrinterMapCore, AtMost499RecordsFit)
{
    FillRecords(498);
    ASSERT_TRUE(m_view.IsEnd(498));
    EXPECT_EQ(Check(L"Last one").nResult, 0);
    EXPECT_EQ(m_view.ReadName(498), L"Last one");
    // The last of the 500 slots is kept for the end marker, so records occupy slots 0 to 498.
    EXPECT_TRUE(m_view.IsEnd(499));
    const std::vector<uint8_t> before = m_bytes;
    const QxMapCheckResult r = Check(L"One too many");
    EXPECT_EQ(r.nResult, 2);
    EXPECT_EQ(r.pszExitLog, nullptr);
    EXPECT_EQ(m_bytes, before) << "a failed claim writes nothing";
}

TEST_F(PrinterMapCore, NameLengthLimit)
{
    struct Row {
        size_t length;
        int result;
    } rows[] = {{519, 0}, {520, 2}, {1000, 2}};
    for (const Row& row : rows) {
        std::fill(m_bytes.begin(), m_bytes.end(), 0);
        QxMapInitNew(m_view);
        const std::wstring name(row.length, L'n');
        EXPECT_EQ(Check(name).nResult, row.result) << row.length;
        if (row.result == 0) {
            EXPECT_EQ(m_view.ReadName(0), name);
            // 519 units fill bytes 0 to 1037, which leaves 1038 and 1039 for the terminator. A
            // name of 520 units would have no room for it.
            EXPECT_EQ(m_bytes[2 * 519], 0) << "terminator in the last unit of the name field";
            EXPECT_EQ(m_bytes[2 * 519 + 1], 0);
        } else {
            EXPECT_TRUE(m_view.IsEnd(0)) << row.length << ": nothing claimed";
        }
    }
    // A too long name is refused at a free slot as well.
    FillRecords(1);
    ASSERT_TRUE(QxMapRelease(m_view, L"P0", 3, EqualNoCase));
    EXPECT_EQ(Check(std::wstring(520, L'n')).nResult, 2);
    EXPECT_TRUE(m_view.IsFree(0));
}

TEST_F(PrinterMapCore, UnterminatedNameFieldReadsAsAll520Units)
{
    for (size_t i = 0; i < QX_MAP_NAME_UNITS; ++i) {
        m_bytes[2 * i] = 'x';
        m_bytes[2 * i + 1] = 0;
    }
    // The loop leaves no zero unit in the field, so its width is what limits the name.
    EXPECT_EQ(m_view.ReadName(0).size(), QX_MAP_NAME_UNITS);
}

TEST_F(PrinterMapCore, WalksWithoutAnEndMarker)
{
    // A map written full by some other program: every slot a record, no end marker.
    for (int k = 0; k < QX_MAP_RECORD_COUNT; ++k)
        ASSERT_TRUE(m_view.WriteName(k, L"R" + std::to_wstring(k)));
    const std::vector<uint8_t> before = m_bytes;
    const QxMapCheckResult r = Check(L"Office");
    EXPECT_EQ(r.nResult, 0);
    EXPECT_STREQ(r.pszExitLog, L"exit : CheckMapPrinter(0)[3]");
    EXPECT_EQ(m_bytes, before);
    // Result 0 above did not mean a record was made, as the bytes are unchanged. Storing the
    // window then returns 1, after all slots were walked without a match; stopping at an end
    // marker gives -2 instead.
    EXPECT_EQ(QxMapSetWindow(m_view, L"Office", 3, 5, EqualNoCase), 1);
    EXPECT_EQ(QxMapSetWindow(m_view, L"R499", 3, 5, EqualNoCase), 0);
    EXPECT_EQ(m_view.ReadWindow(499, 3), 5u);
}

TEST_F(PrinterMapCore, SetWindowStopsAtTheEndOfTheList)
{
    FillRecords(1);
    EXPECT_EQ(QxMapSetWindow(m_view, L"Elsewhere", 3, 5, EqualNoCase), -2);
    // A record placed after the end marker is not in the list.
    ASSERT_TRUE(m_view.WriteName(5, L"Hidden"));
    // Slot 5 does hold the name, but the marker in slot 1 ends the walk before reaching it.
    EXPECT_EQ(QxMapSetWindow(m_view, L"Hidden", 3, 5, EqualNoCase), -2);
    EXPECT_EQ(m_view.ReadWindow(5, 3), 0u);
}

TEST(PrinterMapView, UsesOnlyWholeSlotsOfTheBuffer)
{
    // One byte short of three records, so the third slot must not be counted.
    std::vector<uint8_t> bytes(QX_MAP_RECORD_SIZE * 3 - 1, 0);
    CPrinterMapView view(bytes.data(), bytes.size());
    EXPECT_EQ(view.SlotCount(), 2);
    CPrinterMapView none(nullptr, QX_MAP_SIZE);
    EXPECT_EQ(none.SlotCount(), 0);
    std::vector<uint8_t> big(QX_MAP_SIZE + 4096, 0);
    EXPECT_EQ(CPrinterMapView(big.data(), big.size()).SlotCount(), 500);
}

TEST(PrinterMapView, ClaimInATwoSlotViewLeavesRoomForTheEndMarker)
{
    std::vector<uint8_t> bytes(QX_MAP_RECORD_SIZE * 2, 0);
    CPrinterMapView view(bytes.data(), bytes.size());
    QxMapInitNew(view);
    EXPECT_EQ(QxMapCheckPrinter(view, L"A", 3, 1, EqualNoCase, IsLive).nResult, 0);
    // A took slot 0 and moved the marker to slot 1. Storing B there would need a slot 2 for the
    // marker, so the claim is refused.
    EXPECT_EQ(QxMapCheckPrinter(view, L"B", 3, 1, EqualNoCase, IsLive).nResult, 2);
}

}   // namespace
