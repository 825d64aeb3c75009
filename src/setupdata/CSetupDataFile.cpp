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

#include <cstring>

namespace {

bool IsBlankByte(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

std::string_view TrimBytes(std::string_view text)
{
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && IsBlankByte(text[begin]))
        ++begin;
    while (end > begin && IsBlankByte(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

wchar_t UpperAscii(wchar_t c)
{
    return (c >= L'a' && c <= L'z') ? static_cast<wchar_t>(c - L'a' + L'A') : c;
}

// Bytes compared with a wide text, ASCII letters without regard to case.
bool BytesEqualNoCase(std::string_view bytes, std::wstring_view text)
{
    if (bytes.size() != text.size())
        return false;
    for (size_t i = 0; i < bytes.size(); ++i) {
        const wchar_t c = CSetupDataFile::ByteToChar(static_cast<unsigned char>(bytes[i]));
        if (UpperAscii(c) != UpperAscii(text[i]))
            return false;
    }
    return true;
}

bool IsSectionHeader(std::string_view line)
{
    return line.size() >= 2 && line.front() == '[' && line.back() == ']';
}

// Where a field that starts rest ends: the offset of its ending comma, npos when it runs to the end.
// False when rest starts a quoted field that is never closed.
bool FindFieldEnd(std::wstring_view rest, size_t& end)
{
    size_t from = 0;
    if (!rest.empty() && rest[0] == L'"') {
        const size_t close = rest.find(L'"', 1);
        if (close == std::wstring_view::npos)
            return false;
        from = close + 1;
    }
    end = rest.find(L',', from);
    return true;
}

// field with every pair of double quotes reduced to one; a view into field or into scratch.
std::wstring_view Undouble(std::wstring_view field, std::wstring& scratch)
{
    const size_t first = field.find(L"\"\"");
    if (first == std::wstring_view::npos)
        return field;
    scratch.assign(field.data(), first);
    for (size_t i = first; i < field.size(); ++i) {
        scratch.push_back(field[i]);
        if (field[i] == L'"' && i + 1 < field.size() && field[i + 1] == L'"')
            ++i;
    }
    return scratch;
}

// Code page 1252 for 0x80-0x9F; undefined positions keep their value.
constexpr wchar_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

}  // namespace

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
    wchar_t* dst = &out[start];
    for (size_t i = 0; i < bytes.size(); ++i) {
        const unsigned char b = static_cast<unsigned char>(bytes[i]);
        dst[i] = b < 0x80 ? static_cast<wchar_t>(b) : ByteToChar(b);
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
    return true;
}

bool CSetupDataFile::Load(std::string&& bytes)
{
    Close();
    m_buffer = std::move(bytes);
    return !m_buffer.empty();
}

void CSetupDataFile::Close()
{
    std::string().swap(m_buffer);
    m_nPosition = 0;
    m_nLine = 0;
    m_fSectionEnded = false;
}

bool CSetupDataFile::ReadRawLine(std::string_view& content, bool& fComment)
{
    const size_t size = m_buffer.size();
    if (m_nPosition >= size)
        return false;
    const char* base = m_buffer.data();
    const char* start = base + m_nPosition;
    const void* lf = std::memchr(start, '\n', size - m_nPosition);
    const char* lineEnd = lf ? static_cast<const char*>(lf) + 1 : base + size;

    fComment = false;
    const char* contentEnd = lineEnd;
    for (const char* p = start; p + 1 < lineEnd;) {
        const void* slash = std::memchr(p, '/', static_cast<size_t>(lineEnd - 1 - p));
        if (slash == nullptr)
            break;
        const char* s = static_cast<const char*>(slash);
        if (s[1] == '/') {
            contentEnd = s;
            fComment = true;
            break;
        }
        p = s + 1;
    }
    content = std::string_view(start, static_cast<size_t>(contentEnd - start));
    m_nPosition = static_cast<size_t>(lineEnd - base);
    ++m_nLine;
    return true;
}

bool CSetupDataFile::ReadTrimmedLine(std::string_view& line)
{
    std::string_view content;
    bool fComment = false;
    while (ReadRawLine(content, fComment)) {
        line = TrimBytes(content);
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
        m_nPosition = m_buffer.size();
        return false;
    }
    std::string_view line;
    while (ReadTrimmedLine(line)) {
        if (IsSectionHeader(line) &&
            BytesEqualNoCase(line.substr(1, line.size() - 2), std::wstring_view(name)))
            return true;
    }
    return false;
}

bool CSetupDataFile::FindKey(const std::wstring& key, std::wstring& value)
{
    value.clear();
    if (key.empty() || m_fSectionEnded)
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
        const std::string_view lineKey = TrimBytes(line.substr(0, eq));
        const std::string_view lineValue = TrimBytes(line.substr(eq + 1));
        if (lineKey.empty() || lineValue.empty() || !BytesEqualNoCase(lineKey, key))
            continue;
        AppendBytes(value, lineValue);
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
    key = TrimView(std::wstring_view(line).substr(0, eq));
    value = TrimView(std::wstring_view(line).substr(eq + 1));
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

std::wstring_view CSetupDataFile::UnquoteView(std::wstring_view text)
{
    if (text.empty() || text.front() != L'"' || text.back() != L'"')
        return std::wstring_view();
    if (text.size() <= 2)
        return std::wstring_view();
    return text.substr(1, text.size() - 2);
}

std::wstring_view CSetupDataFile::TrimView(std::wstring_view text)
{
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && QxIsBlank(text[begin]))
        ++begin;
    while (end > begin && QxIsBlank(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

std::wstring_view CFieldCursor::Next(std::wstring& scratch)
{
    if (m_fDone)
        return std::wstring_view();
    size_t end = 0;
    if (m_rest.empty() || !FindFieldEnd(m_rest, end)) {
        m_fDone = true;
        return std::wstring_view();
    }
    const std::wstring_view field = m_rest.substr(0, end);
    if (end == std::wstring_view::npos) {
        m_fDone = true;
        m_rest = std::wstring_view();
    } else {
        m_rest = m_rest.substr(end + 1);
    }
    return Undouble(field, scratch);
}
