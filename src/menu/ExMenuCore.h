// Text rules of the extension menu that need no Windows call: the separator list, the path splitter
// and the tests that mark the ink-order and driver-update entries. Portable: no Windows header.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

// Values of one "Separators" list: at most 79 pieces are read; slot 79 always stays 0.
constexpr int QX_SEPARATOR_PIECES = 79;
constexpr int QX_SEPARATOR_SLOTS = 80;
using CSeparatorSlots = std::array<int32_t, QX_SEPARATOR_SLOTS>;

// Reads a decimal number the way the C library's long conversion does (leading blanks, optional sign,
// digits up to the first non-digit; no digits gives 0) with a 32-bit long. fOverflow tells whether the
// digits left the range; the value is then clamped like the library does.
int32_t QxParseDecimalLong(const wchar_t* pText, size_t cchText, bool* pfOverflow);

// Fills slots from a "Separators" list of cchText characters (the text ends at the first NUL if any).
// False when the text is longer than 259 characters (slots are then all 0).
bool QxParseSeparatorList(const wchar_t* pText, size_t cchText, CSeparatorSlots& slots);
bool QxParseSeparatorList(const std::wstring& text, CSeparatorSlots& slots);

// Walks the separator positions in list order while the shown entries are counted.
class CSeparatorCursor {
public:
    explicit CSeparatorCursor(const CSeparatorSlots& slots) : m_slots(slots) {}
    // True when a separator goes before the shown entry numbered nShown (from 1); consumes the position.
    bool TakeBefore(int nShown);

private:
    CSeparatorSlots m_slots;
    int m_nIndex = 0;
};

// The parts of a path as the C library's path splitter cuts them.
struct CSplitPath {
    std::wstring drive;   // "X:" or empty
    std::wstring dir;     // up to and including the last slash or backslash
    std::wstring name;    // file name without the extension
    std::wstring ext;     // from the last dot of the file name on, dot included
};
constexpr size_t QX_SPLIT_MAX_DRIVE = 2;
constexpr size_t QX_SPLIT_MAX_PART = 255;

// Splits path into its four parts. False (parts empty) when a part is longer than its limit.
bool QxSplitPath(const std::wstring& path, CSplitPath& parts);

// The text after the last backslash; empty when there is no backslash.
std::wstring QxTextAfterLastBackslash(const std::wstring& value);

// True when the value, upper-cased (a-z), contains the program name and also "MENU".
bool QxIsInkOrderValue(const std::wstring& value, const std::wstring& programName);
// True when the value, upper-cased (a-z), contains the file name (the name is taken as given).
bool QxUpperValueContains(const std::wstring& value, const std::wstring& fileName);
