/* Setup-data file grammar, as this reader accepts it.

   file     := line*                      8-bit text; one byte is one character (see the header)
   line     := byte* LF | byte* EOF       the line feed belongs to the line; the last line needs none
   comment  := "//" byte*                 anywhere in a line, quotes included; runs to the line's end
   blank    := SP | HT | CR | LF | VT | FF
   Every line is trimmed of blanks after its comment is removed; a line empty then is skipped.

   header   := "[" name "]"               the whole trimmed line; name compared ignoring ASCII case,
                                          blanks inside the brackets included
   keyline  := key "=" value              split at the first "="; key and value trimmed, both non-empty
   Any trimmed line that starts with "[" and ends with "]" ends the search for key lines.

   value    := field ("," field)*
   field    := '"' ...up to the next '"'... any-but-comma*   a comma inside the quotes does not split
             | any-but-comma*                                  (a blank before a quote makes it plain)
   A quoted field without its closing quote is empty, and so is every field after it. In a field,
   each pair of double quotes stands for one ("" -> ", """" -> ""). Blanks and enclosing quotes stay
   part of the field; Unquote removes a pair of enclosing quotes.
*/
#include "setupdata/CSetupDataFile.h"

#include "common/QxString.h"

#include <cstdint>
#include <cstring>

namespace {

bool IsSectionHeader(std::string_view line)
{
    return line.size() >= 2 && line.front() == '[' && line.back() == ']';
}

// Offset of the first line feed (or, when wantSlash, slash) at or after from; size when there is none.
// Eight bytes at a time: a byte equal to the wanted one is found by the zero-byte test on the XOR.
size_t FindLineFeedOrSlash(const char* base, size_t from, size_t size, bool wantSlash = true)
{
    constexpr uint64_t kOnes = 0x0101010101010101ull;
    constexpr uint64_t kHighs = 0x8080808080808080ull;
    const uint64_t slashes = wantSlash ? kOnes * '/' : kOnes * '\n';
    size_t i = from;
    for (; i + 8 <= size; i += 8) {
        uint64_t word;
        std::memcpy(&word, base + i, 8);
        const uint64_t lf = word ^ (kOnes * '\n');
        const uint64_t sl = word ^ slashes;
        if ((((lf - kOnes) & ~lf) | ((sl - kOnes) & ~sl)) & kHighs)
            break;
    }
    for (; i < size; ++i) {
        if (base[i] == '\n' || (wantSlash && base[i] == '/'))
            return i;
    }
    return size;
}

// Code page 1252 for 0x80-0x9F; undefined positions keep their value.
constexpr wchar_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

}   // namespace

bool CSetupDataFile::EqualsNoCase(std::string_view bytes, std::wstring_view text)
{
    if (bytes.size() != text.size())
        return false;
    for (size_t i = 0; i < bytes.size(); ++i) {
        const unsigned char byte = static_cast<unsigned char>(bytes[i]);
        const wchar_t c = byte < 0x80 ? static_cast<wchar_t>(byte) : ByteToChar(byte);
        if (QxToUpperAscii(c) != QxToUpperAscii(text[i]))
            return false;
    }
    return true;
}

wchar_t CSetupDataFile::ByteToChar(unsigned char byte)
{
    if (byte >= 0x80 && byte < 0xA0)
        return kHighControls[byte - 0x80];
    return static_cast<wchar_t>(byte);
}

void CSetupDataFile::AppendBytes(std::wstring& out, std::string_view bytes)
{
    const size_t start = out.size();
    out.resize(start + bytes.size());
    if (!bytes.empty())
        WidenInto(&out[start], bytes);
}

void CSetupDataFile::WidenInto(wchar_t* dst, std::string_view bytes)
{
    const unsigned char* src = reinterpret_cast<const unsigned char*>(bytes.data());
    // Widen everything first (a plain loop the compiler vectorizes), then fix the few bytes that code
    // page 1252 maps elsewhere.
    unsigned char seen = 0;
    for (size_t i = 0; i < bytes.size(); ++i) {
        dst[i] = static_cast<wchar_t>(src[i]);
        seen |= src[i];
    }
    if (seen < 0x80)
        return;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (src[i] >= 0x80 && src[i] < 0xA0)
            dst[i] = ByteToChar(src[i]);
    }
}

bool CSetupDataFile::Load(const char* data, size_t size)
{
    Close();
    if (data == nullptr || size == 0)
        return false;
    try {
        m_buffer.assign(data, size);
    } catch (...) {
        Close();
        return false;
    }
    m_data = m_buffer;
    return true;
}

bool CSetupDataFile::Load(std::string&& bytes)
{
    Close();
    m_buffer = std::move(bytes);
    m_data = m_buffer;
    return !m_data.empty();
}

bool CSetupDataFile::LoadView(std::string_view bytes)
{
    Close();
    m_data = bytes;
    m_fView = true;
    return !m_data.empty();
}

CSetupDataFile& CSetupDataFile::operator=(CSetupDataFile&& other) noexcept
{
    if (this == &other)
        return *this;
    m_buffer = std::move(other.m_buffer);
    m_pKeeper = std::move(other.m_pKeeper);
    m_fView = other.m_fView;
    // An owned buffer may have been held inside the string object itself: point at the moved copy.
    m_data = m_fView ? other.m_data : std::string_view(m_buffer.data(), other.m_data.size());
    m_nPosition = other.m_nPosition;
    m_nLine = other.m_nLine;
    m_fSectionEnded = other.m_fSectionEnded;
    other.Close();
    return *this;
}

void CSetupDataFile::Close()
{
    std::string().swap(m_buffer);
    m_data = std::string_view();
    m_pKeeper.reset();
    m_fView = false;
    m_nPosition = 0;
    m_nLine = 0;
    m_fSectionEnded = false;
}

bool CSetupDataFile::ReadRawLine(std::string_view& content, bool& fComment)
{
    const size_t size = m_data.size();
    if (m_nPosition >= size)
        return false;
    const char* const base = m_data.data();
    const size_t start = m_nPosition;
    size_t contentEnd = size;
    size_t lineEnd = size;
    fComment = false;
    for (size_t p = start;; ++p) {
        p = FindLineFeedOrSlash(base, p, size);
        if (p >= size)
            break;
        if (base[p] == '\n') {
            contentEnd = lineEnd = p + 1;
            break;
        }
        if (p + 1 < size && base[p + 1] == '/') {
            // A comment: the text before it stays, the rest of the line is skipped.
            fComment = true;
            contentEnd = p;
            const size_t lf = FindLineFeedOrSlash(base, p + 2, size, false);
            lineEnd = lf < size ? lf + 1 : size;
            break;
        }
    }
    content = std::string_view(base + start, contentEnd - start);
    m_nPosition = lineEnd;
    ++m_nLine;
    return true;
}

bool CSetupDataFile::ReadTrimmedLine(std::string_view& line)
{
    std::string_view content;
    bool fComment = false;
    while (ReadRawLine(content, fComment)) {
        line = QxTrimView(content);
        if (!line.empty())
            return true;
    }
    line = std::string_view();
    return false;
}

bool CSetupDataFile::ReadLine(std::wstring& line)
{
    line.clear();
    std::string_view content;
    bool fComment = false;
    if (!ReadRawLine(content, fComment))
        return false;
    AppendBytes(line, content);
    if (fComment)
        line.push_back(L'\n');
    return !line.empty();
}

bool CSetupDataFile::ReadNextLine(std::wstring& line)
{
    line.clear();
    std::string_view trimmed;
    if (!ReadTrimmedLine(trimmed))
        return false;
    AppendBytes(line, trimmed);
    return true;
}

bool CSetupDataFile::FindSection(const std::wstring& name)
{
    m_nPosition = 0;
    m_nLine = 0;
    m_fSectionEnded = false;
    if (name.empty()) {
        m_nPosition = m_data.size();
        return false;
    }
    std::string_view line;
    while (ReadTrimmedLine(line)) {
        if (IsSectionHeader(line) && EqualsNoCase(line.substr(1, line.size() - 2), std::wstring_view(name)))
            return true;
    }
    return false;
}

bool CSetupDataFile::FindKey(const std::wstring& key, std::wstring& value)
{
    std::string_view bytes;
    if (!FindKeyBytes(key, bytes)) {
        value.clear();
        return false;
    }
    WidenValue(bytes, value);
    return true;
}

bool CSetupDataFile::FindEitherKey(const std::wstring& first, const std::wstring& second, bool& fSecond,
                                   std::wstring& value)
{
    std::string_view bytes;
    if (!FindEitherKeyBytes(first, second, fSecond, bytes)) {
        value.clear();
        return false;
    }
    WidenValue(bytes, value);
    return true;
}

void CSetupDataFile::WidenValue(std::string_view bytes, std::wstring& value)
{
    // Resizing the reused string (rather than emptying it) fills only what it grows by.
    value.resize(bytes.size());
    WidenInto(&value[0], bytes);
}

bool CSetupDataFile::NextKeyLine(std::string_view& key, std::string_view& value)
{
    if (m_fSectionEnded)
        return false;
    std::string_view line;
    while (ReadTrimmedLine(line)) {
        if (IsSectionHeader(line)) {
            m_fSectionEnded = true;
            return false;
        }
        const size_t eq = line.find('=');
        if (eq == std::string_view::npos)
            continue;
        key = QxTrimView(line.substr(0, eq));
        value = QxTrimView(line.substr(eq + 1));
        if (!key.empty() && !value.empty())
            return true;
    }
    return false;
}

bool CSetupDataFile::FindKeyBytes(std::wstring_view key, std::string_view& value)
{
    value = std::string_view();
    if (key.empty())
        return false;
    std::string_view lineKey;
    std::string_view lineValue;
    while (NextKeyLine(lineKey, lineValue)) {
        if (EqualsNoCase(lineKey, key)) {
            value = lineValue;
            return true;
        }
    }
    return false;
}

bool CSetupDataFile::FindEitherKeyBytes(std::wstring_view first, std::wstring_view second, bool& fSecond,
                                        std::string_view& value)
{
    fSecond = false;
    value = std::string_view();
    if (first.empty() || second.empty())
        return false;
    std::string_view lineKey;
    std::string_view lineValue;
    while (NextKeyLine(lineKey, lineValue)) {
        if (EqualsNoCase(lineKey, first)) {
            fSecond = false;
        } else if (EqualsNoCase(lineKey, second)) {
            fSecond = true;
        } else {
            continue;
        }
        value = lineValue;
        return true;
    }
    return false;
}

bool CSetupDataFile::SplitKeyValue(const std::wstring& line, std::wstring& key, std::wstring& value)
{
    key.clear();
    value.clear();
    const size_t eq = line.find(L'=');
    if (eq == std::wstring::npos)
        return false;
    key = QxTrimView(std::wstring_view(line).substr(0, eq));
    value = QxTrimView(std::wstring_view(line).substr(eq + 1));
    return !key.empty() && !value.empty();
}

std::wstring CSetupDataFile::GetField(const std::wstring& value, size_t index)
{
    CFieldCursor cursor(value);
    std::wstring scratch;
    std::wstring_view field;
    for (size_t i = 0; i <= index; ++i) {
        field = cursor.Next(scratch);
        if (cursor.IsDone() && i < index)
            return std::wstring();
    }
    return std::wstring(field);
}

std::wstring CSetupDataFile::Unquote(const std::wstring& text)
{
    return std::wstring(UnquoteView(text));
}
