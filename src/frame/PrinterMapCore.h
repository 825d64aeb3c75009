// The shared map of served printers: its byte layout and the walks over it, on a plain byte buffer.
// Other programs of the monitoring software read and write the same layout, so it binds exactly:
//
//   527000 bytes = 500 record slots of 1054 bytes, slot k at offset 1054 * k, little-endian.
//   record: +0    name, 520 UTF-16 code units (at most 519 characters and a terminating 0)
//                 first unit 0 = free slot; first unit 0x00FF = end of the list (nothing at or after it)
//           +1040 reserved, 16 bits (0 when claimed)
//           +1042 window for selectors 1 and 2, 32 bits
//           +1046 window for selector 0, 32 bits
//           +1050 window for selector 3 (this program), 32 bits
//   A window slot holds 0 (none), a window handle (32 bits), or 0xFFFFFFFF (claimed, window not yet set).
//
// No Windows header: the Windows side maps a view and hands its bytes to these functions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

constexpr size_t QX_MAP_SIZE = 527000;
constexpr size_t QX_MAP_RECORD_SIZE = 1054;
constexpr int QX_MAP_RECORD_COUNT = 500;
constexpr size_t QX_MAP_NAME_UNITS = 520;   // name field, terminator included
constexpr size_t QX_MAP_NAME_MAX = 519;     // characters a name may have
constexpr size_t QX_MAP_OFFSET_RESERVED = 1040;
constexpr size_t QX_MAP_OFFSET_WND_APP12 = 1042;
constexpr size_t QX_MAP_OFFSET_WND_APP0 = 1046;
constexpr size_t QX_MAP_OFFSET_WND_APP3 = 1050;
constexpr uint16_t QX_MAP_END_MARKER = 0x00FF;
constexpr uint32_t QX_MAP_WND_CLAIMED = 0xFFFFFFFFu;
constexpr int QX_MAP_APPSEL_TRAYICON = 3;   // this program's selector
constexpr const wchar_t* QX_MAP_DEFAULT_NAME = L"KvzV5MapFile_Ink";

static_assert(QX_MAP_RECORD_SIZE * QX_MAP_RECORD_COUNT == QX_MAP_SIZE, "map size");
static_assert(QX_MAP_NAME_UNITS * 2 == QX_MAP_OFFSET_RESERVED, "name field size");

// How two record names compare; the Windows side passes the system's locale-aware no-case comparison.
using QxMapNameEqualFn = bool (*)(const std::wstring& a, const std::wstring& b);
// Whether a stored 32-bit window value names a window that exists now.
using QxMapWindowLiveFn = bool (*)(uint32_t wnd);

// Typed access to the records of a byte buffer. Only whole slots inside the buffer are used.
class CPrinterMapView {
public:
    CPrinterMapView(uint8_t* pBytes, size_t cbBytes);

    int SlotCount() const { return m_nSlots; }
    uint16_t FirstUnit(int slot) const;
    void SetFirstUnit(int slot, uint16_t unit);
    bool IsFree(int slot) const { return FirstUnit(slot) == 0; }
    bool IsEnd(int slot) const { return FirstUnit(slot) == QX_MAP_END_MARKER; }
    // The stored name up to its terminator (at most 520 units when none is found).
    std::wstring ReadName(int slot) const;
    // Writes the name and its terminator; false (nothing written) when it has more than 519 characters,
    // begins with the end marker 0x00FF, or holds a code unit above 0xFFFF.
    bool WriteName(int slot, const std::wstring& name);
    uint16_t ReadReserved(int slot) const;
    // Window slot offset for a selector, or 0 when the selector selects no slot.
    static size_t WindowOffset(int appSel);
    uint32_t ReadWindow(int slot, int appSel) const;        // 0 when appSel selects no slot
    void WriteWindow(int slot, int appSel, uint32_t wnd);   // nothing when appSel selects no slot
    // Reserved field and all three window slots to 0.
    void ClearFields(int slot);

private:
    uint8_t* Record(int slot) const { return m_p + QX_MAP_RECORD_SIZE * static_cast<size_t>(slot); }
    uint16_t Read16(int slot, size_t offset) const;
    void Write16(int slot, size_t offset, uint16_t value);
    uint32_t Read32(int slot, size_t offset) const;
    void Write32(int slot, size_t offset, uint32_t value);

    uint8_t* m_p;
    int m_nSlots;
};

// A new map: an empty list (end marker in slot 0).
void QxMapInitNew(CPrinterMapView& view);

// Results of the check-and-claim of the selector's slot (QxMapCheckPrinter, and on the Windows side
// CheckMapPrinter and MultiExecuteCheck).
constexpr int QX_MAP_CLAIM_TAKEN = 0;   // the slot is now the caller's
constexpr int QX_MAP_CLAIM_HELD = 1;    // a live window holds it
constexpr int QX_MAP_CLAIM_ERROR = 2;   // no view, a name too long, the map full

// Outcome of the check-and-claim walk.
struct QxMapCheckResult {
    int nResult = QX_MAP_CLAIM_ERROR;      // one of the QX_MAP_CLAIM_ values
    uint32_t nWindow = 0;                  // the live window when nResult is QX_MAP_CLAIM_HELD
    const wchar_t* pszExitLog = nullptr;   // the exit line to log, or null for none
};

// Looks name up; a live window in the selector's slot gives 1; otherwise stores value in that slot,
// claiming a record (a free slot, or the end of the list) when the name is not there yet.
QxMapCheckResult QxMapCheckPrinter(CPrinterMapView& view, const std::wstring& name, int appSel, uint32_t value,
                                   QxMapNameEqualFn equal, QxMapWindowLiveFn live);

// Results of storing a window in the selector's slot (QxMapSetWindow, and on the Windows side SethWindow
// and SethWindowSub).
constexpr int QX_MAP_SET_STORED = 0;         // stored
constexpr int QX_MAP_SET_NOT_MET = 1;        // every slot walked without meeting the name or the end
constexpr int QX_MAP_SET_NO_MAP = -1;        // no map name, no map or no view (Windows side only)
constexpr int QX_MAP_SET_END_OF_LIST = -2;   // the end of the list came before the name

// Stores wnd in the selector's slot of the record name: QX_MAP_SET_STORED, QX_MAP_SET_END_OF_LIST or
// QX_MAP_SET_NOT_MET.
int QxMapSetWindow(CPrinterMapView& view, const std::wstring& name, int appSel, uint32_t wnd, QxMapNameEqualFn equal);

// Clears the selector's slot of the record name, and frees the record when no other program holds a
// slot in it. True when the record was found.
bool QxMapRelease(CPrinterMapView& view, const std::wstring& name, int appSel, QxMapNameEqualFn equal);

// Slot of the record name before the end of the list, or -1.
int QxMapFind(const CPrinterMapView& view, const std::wstring& name, QxMapNameEqualFn equal);
