/*
 * "Separators" list of the extension menu (1-based positions among the shown entries):
 *
 *   list   := piece { "," piece }            at most 79 pieces are read; later ones are ignored
 *   piece  := any text without ","          read as a number, see below
 *   number := blanks [ "+" | "-" ] digits   blanks: space, tab, CR, LF, VT, FF; digits: 0-9;
 *                                           reading stops at the first non-digit; a piece without
 *                                           digits gives 0; a number outside the 32-bit long range
 *                                           gives 0
 *
 * The text ends at its first NUL character; more than 259 characters is an error. The result is 80
 * slots, each piece in its own slot in list order, 0 where no piece was stored.
 */
#include "menu/ExMenuCore.h"

#include "common/QxString.h"

#include <limits>

namespace {

constexpr size_t kMaxListChars = 259;

// Characters up to the first NUL, at most cch.
size_t TextLength(const wchar_t* pText, size_t cch)
{
    return pText == nullptr ? 0 : QxLength(pText, cch);
}

}   // namespace

int32_t QxParseDecimalLong(const wchar_t* pText, size_t cchText, bool* pfOverflow)
{
    if (pfOverflow != nullptr)
        *pfOverflow = false;
    const size_t n = TextLength(pText, cchText);
    size_t i = 0;
    while (i < n && QxIsBlank(pText[i]))
        ++i;
    bool negative = false;
    if (i < n && (pText[i] == L'+' || pText[i] == L'-')) {
        negative = pText[i] == L'-';
        ++i;
    }
    // Accumulate the magnitude in 64 bits and stop growing it once it is out of range.
    const int64_t limit = negative ? -static_cast<int64_t>(std::numeric_limits<int32_t>::min())
                                   : static_cast<int64_t>(std::numeric_limits<int32_t>::max());
    int64_t magnitude = 0;
    bool overflow = false;
    for (; i < n && pText[i] >= L'0' && pText[i] <= L'9'; ++i) {
        if (!overflow) {
            magnitude = magnitude * 10 + (pText[i] - L'0');
            if (magnitude > limit)
                overflow = true;
        }
    }
    if (overflow) {
        if (pfOverflow != nullptr)
            *pfOverflow = true;
        return negative ? std::numeric_limits<int32_t>::min() : std::numeric_limits<int32_t>::max();
    }
    return static_cast<int32_t>(negative ? -magnitude : magnitude);
}

bool QxParseSeparatorList(const wchar_t* pText, size_t cchText, CSeparatorSlots& slots)
{
    slots.fill(0);
    const size_t n = TextLength(pText, cchText);
    if (n > kMaxListChars)
        return false;
    size_t start = 0;
    for (int piece = 0; piece < QX_SEPARATOR_PIECES && start <= n; ++piece) {
        size_t end = start;
        while (end < n && pText[end] != L',')
            ++end;
        bool overflow = false;
        const int32_t value = QxParseDecimalLong(pText + start, end - start, &overflow);
        slots[piece] = overflow ? 0 : value;
        start = end + 1;   // past the comma; beyond n when this was the last piece
    }
    return true;
}

bool QxParseSeparatorList(const std::wstring& text, CSeparatorSlots& slots)
{
    return QxParseSeparatorList(text.c_str(), text.size(), slots);
}

bool CSeparatorCursor::TakeBefore(int nShown)
{
    if (m_nIndex < QX_SEPARATOR_PIECES && nShown == m_slots[m_nIndex]) {
        ++m_nIndex;
        return true;
    }
    return false;
}

bool QxSplitPath(const std::wstring& path, CSplitPath& parts)
{
    parts = CSplitPath();
    size_t pos = 0;
    if (path.size() >= 2 && path[1] == L':')
        pos = 2;
    const std::wstring drive = path.substr(0, pos);

    size_t dirEnd = pos;
    for (size_t i = pos; i < path.size(); ++i) {
        if (path[i] == L'\\' || path[i] == L'/')
            dirEnd = i + 1;
    }
    const std::wstring dir = path.substr(pos, dirEnd - pos);

    size_t extStart = path.size();
    for (size_t i = dirEnd; i < path.size(); ++i) {
        if (path[i] == L'.')
            extStart = i;
    }
    const std::wstring name = path.substr(dirEnd, extStart - dirEnd);
    const std::wstring ext = path.substr(extStart);

    if (drive.size() > QX_SPLIT_MAX_DRIVE || dir.size() > QX_SPLIT_MAX_PART || name.size() > QX_SPLIT_MAX_PART ||
        ext.size() > QX_SPLIT_MAX_PART)
        return false;
    parts.drive = drive;
    parts.dir = dir;
    parts.name = name;
    parts.ext = ext;
    return true;
}

std::wstring QxTextAfterLastBackslash(const std::wstring& value)
{
    const size_t slash = value.rfind(L'\\');
    if (slash == std::wstring::npos)
        return std::wstring();
    return value.substr(slash + 1);
}

bool QxIsInkOrderValue(const std::wstring& value, const std::wstring& programName)
{
    if (value.empty() || programName.empty())
        return false;
    const std::wstring upper = QxUpperAscii(value);
    return upper.find(programName) != std::wstring::npos && upper.find(L"MENU") != std::wstring::npos;
}

bool QxUpperValueContains(const std::wstring& value, const std::wstring& fileName)
{
    if (value.empty() || fileName.empty())
        return false;
    return QxUpperAscii(value).find(fileName) != std::wstring::npos;
}
