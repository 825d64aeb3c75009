/*
 * Keeps a list of names in fixed-size records of a byte buffer, each record with window fields
 * chosen by a selector. The view does the byte work and holds just a pointer and a slot count, so
 * the buffer has to outlive it. Check, set, release and find each start with one walk from slot 0,
 * which skips free records and stops at the end marker; a claim then reuses the first free record
 * or moves the marker on. Nothing here locks, so callers sharing the buffer have to order their
 * own read-then-write sequences.
 */
#include "frame/PrinterMapCore.h"

CPrinterMapView::CPrinterMapView(uint8_t* pBytes, size_t cbBytes) : m_p(pBytes), m_nSlots(0)
{
    // With no buffer the count stays 0, so a walk ends before it touches a record.
    if (pBytes == nullptr)
        return;
    // A partial record at the tail is dropped: 527000 / 1054 gives 500 slots, a view of 1054 bytes
    // gives 1.
    const size_t slots = cbBytes / QX_MAP_RECORD_SIZE;
    m_nSlots = static_cast<int>(slots < QX_MAP_RECORD_COUNT ? slots : QX_MAP_RECORD_COUNT);
}

// Builds the value from single bytes, which keeps the layout little-endian on any host: FF 00
// reads as 0x00FF, the end marker. The slot is not checked; callers keep it below SlotCount().
uint16_t CPrinterMapView::Read16(int slot, size_t offset) const
{
    const uint8_t* p = Record(slot) + offset;
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

void CPrinterMapView::Write16(int slot, size_t offset, uint16_t value)
{
    uint8_t* p = Record(slot) + offset;
    p[0] = static_cast<uint8_t>(value & 0xFF);
    p[1] = static_cast<uint8_t>(value >> 8);
}

uint32_t CPrinterMapView::Read32(int slot, size_t offset) const
{
    const uint8_t* p = Record(slot) + offset;
    // Each byte is widened before its shift, as a top byte of 0x80 or more would otherwise reach
    // the sign bit of an int. Single bytes also avoid unaligned access: 1042, 1046 and 1050 are
    // not multiples of 4.
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

void CPrinterMapView::Write32(int slot, size_t offset, uint32_t value)
{
    uint8_t* p = Record(slot) + offset;
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(value >> (8 * i));
}

uint16_t CPrinterMapView::FirstUnit(int slot) const
{
    return Read16(slot, 0);
}

void CPrinterMapView::SetFirstUnit(int slot, uint16_t unit)
{
    Write16(slot, 0, unit);
}

std::wstring CPrinterMapView::ReadName(int slot) const
{
    std::wstring name;
    // The bound ends the loop when another writer left no terminator.
    for (size_t i = 0; i < QX_MAP_NAME_UNITS; ++i) {
        const uint16_t unit = Read16(slot, 2 * i);
        if (unit == 0)
            break;
        name.push_back(static_cast<wchar_t>(unit));
    }
    return name;
}

bool CPrinterMapView::WriteName(int slot, const std::wstring& name)
{
    // A first unit of 0 or 0x00FF would read as a free slot or as the end of the list.
    if (name.size() > QX_MAP_NAME_MAX || (!name.empty() && name[0] == static_cast<wchar_t>(QX_MAP_END_MARKER)))
        return false;
    // Where wchar_t is wider than UTF-16, a code unit above 0xFFFF cannot be stored.
    for (wchar_t c : name) {
        if ((static_cast<unsigned long>(c) >> 16) != 0)
            return false;
    }
    // The checks are done by now, so a refused name leaves the record as it was. A name of 519
    // units puts its terminator at byte 1038, the last unit before the reserved field.
    for (size_t i = 0; i < name.size(); ++i)
        Write16(slot, 2 * i, static_cast<uint16_t>(name[i]));
    Write16(slot, 2 * name.size(), 0);
    return true;
}

uint16_t CPrinterMapView::ReadReserved(int slot) const
{
    return Read16(slot, QX_MAP_OFFSET_RESERVED);
}

size_t CPrinterMapView::WindowOffset(int appSel)
{
    switch (appSel) {
    case 0:
        return QX_MAP_OFFSET_WND_APP0;
    case 1:
    // Selectors 1 and 2 share a field, so a value written for one is read back for the other.
    case 2:
        return QX_MAP_OFFSET_WND_APP12;
    case 3:
        return QX_MAP_OFFSET_WND_APP3;
    default:
        // 0 can stand for no field because offset 0 is the start of the name.
        return 0;
    }
}

uint32_t CPrinterMapView::ReadWindow(int slot, int appSel) const
{
    const size_t offset = WindowOffset(appSel);
    return offset == 0 ? 0 : Read32(slot, offset);
}

void CPrinterMapView::WriteWindow(int slot, int appSel, uint32_t wnd)
{
    const size_t offset = WindowOffset(appSel);
    if (offset != 0)
        Write32(slot, offset, wnd);
}

void CPrinterMapView::ClearFields(int slot)
{
    Write16(slot, QX_MAP_OFFSET_RESERVED, 0);
    Write32(slot, QX_MAP_OFFSET_WND_APP12, 0);
    Write32(slot, QX_MAP_OFFSET_WND_APP0, 0);
    Write32(slot, QX_MAP_OFFSET_WND_APP3, 0);
}

void QxMapInitNew(CPrinterMapView& view)
{
    if (view.SlotCount() > 0)
        view.SetFirstUnit(0, QX_MAP_END_MARKER);
}

namespace {

// Exhausted means that neither the name nor the marker was met, which is also the outcome for a
// view with no slots.
enum class WalkStop { Found, End, Exhausted };

struct WalkResult {
    WalkStop stop;
    int slot;
};

// Walks the records from slot 0 until the name, the end of the list, or the last slot.
WalkResult WalkToName(const CPrinterMapView& view, const std::wstring& name, QxMapNameEqualFn equal)
{
    for (int k = 0; k < view.SlotCount(); ++k) {
        // The marker is tested first because slots behind it are not part of the list and may hold
        // leftovers. A free slot is skipped, since names can follow it.
        if (view.IsEnd(k))
            return {WalkStop::End, k};
        if (!view.IsFree(k) && equal(view.ReadName(k), name))
            return {WalkStop::Found, k};
    }
    return {WalkStop::Exhausted, -1};
}

// Writes a new record for name at slot k, moving the end marker on when k held it. -1 when the name
// cannot be stored or no slot is left for the end marker.
int WriteNewRecord(CPrinterMapView& view, int k, const std::wstring& name)
{
    const bool atEnd = view.IsEnd(k);
    // The marker needs a slot of its own: with 500 slots, a marker in slot 498 moves to 499, but
    // one already in 499 makes the claim fail.
    if (atEnd && k + 1 >= view.SlotCount())
        return -1;
    // This overwrites a marker in slot k, so it comes after the room check; a refused name leaves
    // the list unchanged.
    if (!view.WriteName(k, name))
        return -1;
    if (atEnd)
        view.SetFirstUnit(k + 1, QX_MAP_END_MARKER);
    // Window values left from an earlier use would otherwise look like holders of the new name.
    view.ClearFields(k);
    return k;
}

// Claims a record for name at the first free slot or at the end of the list: its slot, or -1.
int ClaimRecord(CPrinterMapView& view, const std::wstring& name)
{
    // With a name, a free slot, a name and the marker in slots 0 to 3, slot 1 is claimed and the
    // marker stays in 3.
    for (int k = 0; k < view.SlotCount(); ++k) {
        if (view.IsFree(k) || view.IsEnd(k))
            return WriteNewRecord(view, k, name);
    }
    return -1;
}

}   // namespace

QxMapCheckResult QxMapCheckPrinter(CPrinterMapView& view, const std::wstring& name, int appSel, uint32_t value,
                                   QxMapNameEqualFn equal, QxMapWindowLiveFn live)
{
    QxMapCheckResult result;
    const WalkResult walk = WalkToName(view, name, equal);
    if (walk.stop == WalkStop::Exhausted) {
        result.nResult = QX_MAP_CLAIM_TAKEN;
        result.pszExitLog = L"exit : CheckMapPrinter(0)[3]";
        return result;
    }
    if (walk.stop == WalkStop::Found) {
        // A selector without a window field has nothing to claim, so a name already listed counts
        // as held, with nWindow left at 0.
        if (CPrinterMapView::WindowOffset(appSel) == 0) {
            result.nResult = QX_MAP_CLAIM_HELD;
            result.pszExitLog = L"exit : CheckMapPrinter(1)";
            return result;
        }
        const uint32_t held = view.ReadWindow(walk.slot, appSel);
        if (held == 0) {
            view.WriteWindow(walk.slot, appSel, value);
            result.nResult = QX_MAP_CLAIM_TAKEN;
            result.pszExitLog = L"exit : CheckMapPrinter(0)[1]";
            return result;
        }
        // The claimed mark names no window, so live is not asked about it; such a field is taken
        // over below, like one whose window is gone.
        if (held != QX_MAP_WND_CLAIMED && live(held)) {
            result.nResult = QX_MAP_CLAIM_HELD;
            result.nWindow = held;
            result.pszExitLog = L"exit : CheckMapPrinter(1)";
            return result;
        }
        view.WriteWindow(walk.slot, appSel, value);
        result.nResult = QX_MAP_CLAIM_TAKEN;
        result.pszExitLog = L"exit : CheckMapPrinter(0)[2]";
        return result;
    }
    const int slot = ClaimRecord(view, name);
    if (slot < 0)
        return result;   // QX_MAP_CLAIM_ERROR: the name does not fit, or the map is full
    // Has to follow the claim, which sets the window fields to 0.
    view.WriteWindow(slot, appSel, value);
    result.nResult = QX_MAP_CLAIM_TAKEN;
    result.pszExitLog = L"exit : CheckMapPrinter(0)[3]";
    return result;
}

int QxMapSetWindow(CPrinterMapView& view, const std::wstring& name, int appSel, uint32_t wnd, QxMapNameEqualFn equal)
{
    const WalkResult walk = WalkToName(view, name, equal);
    switch (walk.stop) {
    case WalkStop::Found:
        view.WriteWindow(walk.slot, appSel, wnd);
        return QX_MAP_SET_STORED;
    case WalkStop::End:
        return QX_MAP_SET_END_OF_LIST;
    default:
        return QX_MAP_SET_NOT_MET;
    }
}

bool QxMapRelease(CPrinterMapView& view, const std::wstring& name, int appSel, QxMapNameEqualFn equal)
{
    const WalkResult walk = WalkToName(view, name, equal);
    if (walk.stop != WalkStop::Found)
        return false;
    const size_t own = CPrinterMapView::WindowOffset(appSel);
    if (own == 0)
        return true;
    const int k = walk.slot;
    // The other two window slots: those not at the selector's own offset.
    bool othersEmpty = true;
    // One selector per field is enough, as 1 also covers 2. For selector 3 this reads the fields
    // at 1046 and 1042; a value other than 0, the claimed mark included, keeps the record.
    for (int other : {0, 1, 3}) {
        if (CPrinterMapView::WindowOffset(other) != own && view.ReadWindow(k, other) != 0)
            othersEmpty = false;
    }
    // Zeroing the first unit opens the slot for reuse, while later records and the marker stay
    // where they are.
    if (othersEmpty)
        view.SetFirstUnit(k, 0);
    view.WriteWindow(k, appSel, 0);
    return true;
}

int QxMapFind(const CPrinterMapView& view, const std::wstring& name, QxMapNameEqualFn equal)
{
    const WalkResult walk = WalkToName(view, name, equal);
    return walk.stop == WalkStop::Found ? walk.slot : -1;
}
