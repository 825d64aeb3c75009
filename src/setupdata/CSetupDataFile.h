// Reader of a printer driver's setup-data file: an INI-like 8-bit text held in memory whole.
// Portable: the Windows side only reads the file's bytes (Open); everything else works on bytes handed in.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

// One file in memory. Created empty, loaded once, read line by line from a position that only moves
// forward (FindSection alone rewinds it).
//
// Characters: every byte becomes one character. Bytes 0x00-0x7F and 0xA0-0xFF become the code unit of the
// same value; bytes 0x80-0x9F become the character that Windows code page 1252 gives them (0x80 is the euro
// sign), the five bytes that code page leaves undefined keep their own value. A NUL byte is an ordinary
// character with no syntax meaning: it neither ends a line nor counts as white space.
// Blanks (QxIsBlank) are cut alike from bytes and from characters: no byte that the syntax takes for a
// blank becomes a character of another meaning.
class CSetupDataFile {
public:
    // Keeps alive bytes that the reader reads in place but does not hold itself (Open's view of the file).
    class CKeeper {
    public:
        virtual ~CKeeper() = default;
    };

    CSetupDataFile() = default;
    virtual ~CSetupDataFile() = default;
    CSetupDataFile(const CSetupDataFile&) = delete;
    CSetupDataFile& operator=(const CSetupDataFile&) = delete;
    // A moved reader reads on at the same position; the one moved from is empty.
    CSetupDataFile(CSetupDataFile&& other) noexcept { *this = std::move(other); }
    CSetupDataFile& operator=(CSetupDataFile&& other) noexcept;

    // Windows only. Releases anything loaded, then loads the whole file at path (a full path). True when
    // the file was read completely and is not empty; otherwise nothing stays loaded. Nobody else may write
    // the file while it is read: a large file is read through a read-only view of it, and the file stays
    // closed to writers until Close or the next load. A file that another program has open for writing is
    // read into a buffer all the same, as it is at that moment.
    bool Open(const std::wstring& path);
    // Releases anything loaded, then loads a copy of size bytes (the portable entry point). True when size
    // is not 0; otherwise nothing stays loaded.
    bool Load(const char* data, size_t size);
    // The same, taking the bytes over.
    bool Load(std::string&& bytes);
    // The same without a copy: reads the caller's bytes, which must stay unchanged and alive until Close
    // or the next load.
    bool LoadView(std::string_view bytes);
    // Releases the bytes; size and position become 0.
    void Close();
    // True while bytes are loaded.
    bool IsLoaded() const { return !m_data.empty(); }
    // Number of bytes loaded.
    size_t GetSize() const { return m_data.size(); }

    // Reads one raw line from the position: up to and including its line feed, or, when "//" starts a
    // comment, the text before it plus one line feed (the rest of that line is skipped). True when a
    // character was stored; false, line empty, at the end of the data.
    bool ReadLine(std::wstring& line);
    // Reads raw lines until one is not empty after trimming and stores it trimmed; false, line empty, at
    // the end of the data.
    bool ReadNextLine(std::wstring& line);
    // Rewinds and reads up to the header "[name]" (whole trimmed line, ASCII case ignored). True with the
    // position just after the header; false for an empty name or no such header (position then at the end).
    bool FindSection(const std::wstring& name);
    // From the position, finds the next key line whose key equals key (ASCII case ignored) and stores its
    // value. False, value empty, for an empty key, at the end of the data, or at the next section header;
    // once a section header stopped the search, every further call is false until FindSection.
    bool FindKey(const std::wstring& key, std::wstring& value);
    // FindKey for two keys at once: the next key line whose key is first or second; fSecond tells which.
    bool FindEitherKey(const std::wstring& first, const std::wstring& second, bool& fSecond, std::wstring& value);
    // FindKey without widening: value is a view into the loaded bytes, valid until the next load or Close.
    bool FindKeyBytes(std::wstring_view key, std::string_view& value);
    // FindEitherKey without widening, the value as FindKeyBytes gives it.
    bool FindEitherKeyBytes(std::wstring_view first, std::wstring_view second, bool& fSecond, std::string_view& value);
    // 1-based number of the physical line read last (the line of FindKey's answer); 0 after a rewind.
    unsigned GetLineNumber() const { return m_nLine; }

    // Splits a line at its first equals sign into key and value, each trimmed. True when both are non-empty;
    // both empty when the line has no equals sign.
    static bool SplitKeyValue(const std::wstring& line, std::wstring& key, std::wstring& value);
    // Field index (zero-based) of a comma-separated value, doubled quotes reduced to one; empty when there
    // is no such field. Surrounding blanks and enclosing quotes stay part of the field.
    static std::wstring GetField(const std::wstring& value, size_t index);
    // The text between an enclosing pair of double quotes; empty when text is not enclosed in quotes (a
    // single quote character counts as enclosed and gives empty).
    static std::wstring Unquote(const std::wstring& text);
    // Unquote on a view: a view into text, or an empty view.
    static std::wstring_view UnquoteView(std::wstring_view text) { return UnquoteText(text); }
    // The same on the file's bytes or on characters.
    template <class TChar>
    static std::basic_string_view<TChar> UnquoteText(std::basic_string_view<TChar> text)
    {
        if (text.size() <= 2 || text.front() != TChar('"') || text.back() != TChar('"'))
            return std::basic_string_view<TChar>();
        return text.substr(1, text.size() - 2);
    }
    // The character that one byte of the file becomes.
    static wchar_t ByteToChar(unsigned char byte);
    // Appends bytes to out, one character per byte.
    static void AppendBytes(std::wstring& out, std::string_view bytes);
    // Writes bytes.size() characters for bytes to dst.
    static void WidenInto(wchar_t* dst, std::string_view bytes);
    // True when bytes, as characters, equal text with ASCII letters compared without regard to case.
    static bool EqualsNoCase(std::string_view bytes, std::wstring_view text);

private:
    // The raw line at the position without its comment; fComment tells whether "//" cut it. False at the end.
    bool ReadRawLine(std::string_view& content, bool& fComment);
    // The next line that is not empty after trimming, trimmed. False at the end.
    bool ReadTrimmedLine(std::string_view& line);
    // The next key line of the section (both parts trimmed and non-empty). False at the end of the data
    // or at the next section header, which ends the section for every later call until FindSection.
    bool NextKeyLine(std::string_view& key, std::string_view& value);
    // value resized to bytes and filled with their characters.
    static void WidenValue(std::string_view bytes, std::wstring& value);

    std::string m_buffer;      // the whole file when this reader owns it
    std::string_view m_data;   // the bytes read: m_buffer's, or the caller's (LoadView); empty when nothing is loaded
    bool m_fView = false;      // m_data is the caller's, or m_pKeeper's
    std::unique_ptr<CKeeper> m_pKeeper;   // what keeps m_data alive when Open read the file in place
    size_t m_nPosition = 0;               // offset of the next byte to read, never beyond the size
    unsigned m_nLine = 0;                 // physical lines read since the last rewind
    bool m_fSectionEnded = false;         // FindKey met the next section header
};

// Cuts a value into its fields one after another, in one pass: the n-th call of Next gives exactly what
// CSetupDataFile::GetField(value, n) gives. Works on characters or on the file's bytes alike (the syntax is
// ASCII, and no byte becomes a syntax character of another meaning). The value must outlive the cursor.
template <class TChar>
class CBasicFieldCursor {
public:
    using View = std::basic_string_view<TChar>;
    using Text = std::basic_string<TChar>;
    using Traits = std::char_traits<TChar>;

    explicit CBasicFieldCursor(View value) : m_rest(value), m_fDone(value.empty()) {}
    // The next field with doubled quotes reduced: a view into the value, or into scratch when quotes had
    // to be un-doubled. Empty when there are no more fields.
    View Next(Text& scratch)
    {
        if (m_fDone)
            return View();
        const TChar* const begin = m_rest.data();
        const TChar* const end = begin + m_rest.size();
        const TChar* p = begin;
        if (p == end) {
            m_fDone = true;
            return View();
        }
        // Only a field with two quotes in a row needs un-doubling: note whether it could hold one.
        bool fQuotes = false;
        if (*p == TChar('"')) {
            // A quoted field closes at the next double quote; without one nothing more can be read.
            ++p;
            while (p != end && *p != TChar('"'))
                ++p;
            if (p == end) {
                m_fDone = true;
                m_rest = View();
                return View();
            }
            fQuotes = p == begin + 1;
            ++p;
        }
        // The field's end and a quote within it, each found by the library's unit search (memchr for bytes).
        const TChar* comma = Traits::find(p, static_cast<size_t>(end - p), TChar(','));
        if (comma == nullptr)
            comma = end;
        fQuotes = fQuotes || Traits::find(p, static_cast<size_t>(comma - p), TChar('"')) != nullptr;
        p = comma;
        const View field(begin, static_cast<size_t>(p - begin));
        if (p == end) {
            m_fDone = true;
            m_rest = View();
        } else {
            m_rest = View(p + 1, static_cast<size_t>(end - p - 1));
        }
        return fQuotes ? Undouble(field, scratch) : field;
    }
    // True once the last field was given: every further Next is empty.
    bool IsDone() const { return m_fDone; }

private:
    // field with every pair of double quotes reduced to one; a view into field or into scratch.
    static View Undouble(View field, Text& scratch)
    {
        size_t first = 0;
        while (first + 1 < field.size() && !(field[first] == TChar('"') && field[first + 1] == TChar('"')))
            ++first;
        if (first + 1 >= field.size())
            return field;
        scratch.assign(field.data(), first);
        for (size_t i = first; i < field.size(); ++i) {
            scratch.push_back(field[i]);
            if (field[i] == TChar('"') && i + 1 < field.size() && field[i + 1] == TChar('"'))
                ++i;
        }
        return scratch;
    }

    View m_rest;
    bool m_fDone;
};

using CFieldCursor = CBasicFieldCursor<wchar_t>;
// Fields of a value still in the file's bytes.
using CByteFieldCursor = CBasicFieldCursor<char>;
