/*
 * Explains, line by line, what the setup-data reader makes of a file. Inspect splits the bytes
 * into raw lines, then lets the reader load them while this object observes it; each note heard
 * becomes a line record with a verdict and a reason. Afterwards it adds records for keyword lines
 * the reader never reported, sorts them by line number and runs the checks that give warnings.
 * Records refer to the file by offset or to texts in m_texts, so they hold only until the next
 * Inspect. Lookup asks the loaded tables and explains the answer from the same records.
 */
#include "CSetupDataInspector.h"

#include "InspectText.h"
#include "common/QxString.h"
#include "setupdata/CSetupDataFile.h"

#include <algorithm>

namespace {

constexpr std::wstring_view kRegPath = L"REGPATH";
constexpr std::wstring_view kRegEnter = L"REGENTER";

// The line as the reader sees it before trimming: everything before the first "//".
std::wstring_view WithoutComment(std::wstring_view raw)
{
    const size_t comment = raw.find(L"//");
    return comment == std::wstring_view::npos ? raw : raw.substr(0, comment);
}

bool IsHeader(std::wstring_view trimmed)
{
    // The size test keeps a lone "[" or "]" out and makes it valid to cut both brackets off later.
    // "[]" does count as a header.
    return trimmed.size() >= 2 && trimmed.front() == L'[' && trimmed.back() == L']';
}

// REGPATH or REGENTER at the start of a trimmed line, followed by its end, a blank or "=".
bool StartsWithKeyword(std::wstring_view trimmed, std::wstring_view keyword)
{
    if (!QxiStartsWithNoCase(trimmed, keyword))
        return false;
    if (trimmed.size() == keyword.size())
        return true;
    // What follows must end the word: "REGPATH=" and "REGPATH x" match, "REGPATHS=" does not.
    const wchar_t next = trimmed[keyword.size()];
    return next == L'=' || QxIsBlank(next);
}

bool IsLineNote(ESetupDataNote kind)
{
    // Listed here are the kinds that concern the whole file. A kind added to the enumeration
    // counts as a line note, and gets a line record in OnNote, unless it is listed too.
    switch (kind) {
    case ESetupDataNote::NoSetupDataPath:
    case ESetupDataNote::FileNotRead:
    case ESetupDataNote::NoInstallSection:
    case ESetupDataNote::NoDriverDirectory:
    case ESetupDataNote::TablesCleared:
        return false;
    default:
        return true;
    }
}

bool IsRegEnterNote(ESetupDataNote kind)
{
    // This rests on the order of the enumeration: kinds for REGENTER lines must stand from
    // EntryAccepted on, those for REGPATH lines before it. It is asked only about kinds that
    // passed IsLineNote.
    return kind >= ESetupDataNote::EntryAccepted;
}

bool IsAcceptNote(ESetupDataNote kind)
{
    return kind == ESetupDataNote::PathAccepted || kind == ESetupDataNote::EntryAccepted;
}

std::wstring Quoted(std::wstring_view text)
{
    return L"\"" + std::wstring(text) + L"\"";
}

}   // namespace

std::vector<std::wstring> QxiSplitFields(std::wstring_view value)
{
    std::vector<std::wstring> fields;
    fields.reserve(8);   // a REGENTER line has three fields and a few conditions
    std::wstring scratch;
    QxiSplitFieldsInto(value, fields, scratch);
    return fields;
}

// Overwrites the strings already in fields, so a caller that splits many lines reuses their
// memory. value must not point into fields or scratch, which change while the cursor reads.
void QxiSplitFieldsInto(std::wstring_view value, std::vector<std::wstring>& fields, std::wstring& scratch)
{
    CFieldCursor cursor(value);
    size_t count = 0;
    while (!cursor.IsDone()) {
        // The view may lie in scratch, which the next call of Next can overwrite, so the field is
        // copied before the loop goes on.
        const std::wstring_view field = cursor.Next(scratch);
        if (count < fields.size())
            fields[count].assign(field);
        else
            fields.emplace_back(field);
        ++count;
    }
    // Cuts off strings left from an earlier, longer value: after five fields, a value with three
    // leaves exactly three.
    fields.resize(count);
}

// A missing field reads as empty, so callers need not check the count of a short line. The view
// points into fields and holds only while that vector is unchanged.
std::wstring_view QxiTrimmedField(const std::vector<std::wstring>& fields, size_t index)
{
    return index < fields.size() ? QxTrimView(fields[index]) : std::wstring_view();
}

std::wstring CInspectText::Widen() const
{
    std::wstring text;
    WidenInto(text);
    return text;
}

void CInspectText::WidenInto(std::wstring& out) const
{
    if (m_fChars) {
        out.assign(m_chars);
        return;
    }
    // AppendBytes adds to the end, so the old content must go first; assign in the branch above
    // replaces it by itself.
    out.clear();
    CSetupDataFile::AppendBytes(out, m_bytes);
}

// Copies text into a large block and returns a view of the copy. Views stay valid until Clear,
// because a full block is left in place and a new one added; when the vector grows, only the
// pointers to the blocks move.
std::wstring_view CInspectTextStore::Keep(std::wstring_view text)
{
    constexpr size_t kBlockSize = 64 * 1024;   // characters
    // The test for no block also matters for an empty text, which would fit in 0 free characters
    // but still needs a last block to point into. With 10 characters free, a text of 11 starts a
    // new block and those 10 stay unused.
    if (m_blocks.empty() || m_nSize - m_nUsed < text.size()) {
        // A text longer than a normal block gets a block of its own size: 100000 characters make
        // one of 100000, not 65536.
        const size_t size = std::max(kBlockSize, text.size());
        // Left uninitialised: only what is kept is written, and the rest of the last block is never touched.
        m_blocks.push_back(std::unique_ptr<wchar_t[]>(new wchar_t[size]));
        m_nSize = size;
        m_nUsed = 0;
    }
    wchar_t* const kept = m_blocks.back().get() + m_nUsed;
    std::copy(text.begin(), text.end(), kept);
    m_nUsed += text.size();
    return std::wstring_view(kept, text.size());
}

void CInspectTextStore::Clear()
{
    m_blocks.clear();
    m_nUsed = 0;
    m_nSize = 0;
}

bool CSetupDataInspector::Inspect(std::string bytes, const std::wstring& driverDir, const CPlatformFacts& facts)
{
    m_fileNotes.clear();
    m_lines.clear();
    m_warnings.clear();
    // The line records hold views into these texts, so both are emptied together.
    m_texts.Clear();
    m_file = std::move(bytes);
    // Raw lines and section bounds must be ready before the load: OnNote looks up raw lines while
    // the reader runs, and the bounds decide the reasons for unread lines.
    SplitRawLines();
    FindSectionBounds();

    m_lines.reserve(m_rawLines.size());
    // Set only for the duration of the load, for DescribeLine. Clearing it with the observer
    // afterwards keeps no pointer to the caller's facts, which may not outlive this call.
    m_pFacts = &facts;
    m_reg.SetObserver(this);
    m_fLoaded = m_reg.LoadBytes(m_file.data(), m_file.size(), driverDir, facts);
    m_reg.SetObserver(nullptr);
    m_pFacts = nullptr;

    // Can run only after the load, when it is known which lines the reader reported. It is the
    // last step here that needs m_rawLines, which is why their memory is released next.
    AddUnreadLines();
    m_rawLines.clear();
    m_rawLines.shrink_to_fit();
    PutLinesInFileOrder();
    // OnNote marks a replaced line but leaves its "accepted" reason in place; the reason with the
    // number of the replacing line is written here.
    for (CInspectLine& line : m_lines) {
        if (line.m_nVerdict != EInspectVerdict::Replaced)
            continue;
        m_szReasonScratch = L"replaced by line " + std::to_wstring(line.m_nOtherLine) +
                            L", the next accepted line for the same path name and value name";
        line.m_szReason = m_texts.Keep(m_szReasonScratch);
    }
    CheckLines();
    CheckPathTable();
    CheckEntryTable();
    SortWarnings();
    return m_fLoaded;
}

CInspectText CSetupDataInspector::LineText(const CInspectLine& line) const
{
    CInspectText text;
    text.m_bytes = std::string_view(m_file).substr(line.m_raw.m_nStart, line.m_raw.m_nLength);
    return text;
}

CInspectText CSetupDataInspector::LineValue(const CInspectLine& line) const
{
    CInspectText text;
    // The value is either a text in m_texts or a span of the file, depending on what FindValueSpan
    // could match. Records from AddUnreadLines set neither, so their value has to be taken from
    // the raw line.
    if (line.m_fValueKept) {
        text.m_fChars = true;
        text.m_chars = line.m_szKeptValue;
    } else {
        text.m_bytes = std::string_view(m_file).substr(line.m_value.m_nStart, line.m_value.m_nLength);
    }
    return text;
}

// Finds where in the file the reader's value stands, so that it need not be copied. For a raw line
// at offset 100 with REGPATH = a, "b" // c, the equals sign is at 8 and the trimmed value starts
// at 10 with 6 characters: the span is {110, 6}. When the bytes do not match the value one to one,
// it returns false and the caller keeps a copy.
bool CSetupDataInspector::FindValueSpan(const CInspectSpan& raw, std::wstring_view value, CInspectSpan& span) const
{
    // The reader's value: the text after the first equals sign, up to a "//", without blanks around it.
    const std::string_view text = std::string_view(m_file).substr(raw.m_nStart, raw.m_nLength);
    const std::string_view before = text.substr(0, text.find("//"));
    const size_t eq = before.find('=');
    if (eq == std::string_view::npos)
        return false;
    const std::string_view bytes = QxTrimView(before.substr(eq + 1));
    // The comparison pairs one byte with one character, so unequal lengths can never match, and
    // the loop may index value without a further check.
    if (bytes.size() != value.size())
        return false;
    for (size_t i = 0; i < bytes.size(); ++i) {
        const unsigned char byte = static_cast<unsigned char>(bytes[i]);
        if ((byte < 0x80 ? static_cast<wchar_t>(byte) : CSetupDataFile::ByteToChar(byte)) != value[i])
            return false;
    }
    // bytes is still a view into text, so the pointer difference is the offset within the line.
    span.m_nStart = raw.m_nStart + static_cast<size_t>(bytes.data() - text.data());
    span.m_nLength = bytes.size();
    return true;
}

void CSetupDataInspector::PutLinesInFileOrder()
{
    // By number, and in the order heard for one number: the numbers are sorted with the records' places and
    // the records moved once, instead of the records moved about while they are sorted.
    std::vector<std::pair<unsigned, size_t>> order(m_lines.size());
    for (size_t i = 0; i < m_lines.size(); ++i)
        order[i] = {m_lines[i].m_nLine, i};
    // Pairs compare by line number and then by old place, so records with the same number keep
    // their order without a stable sort.
    std::sort(order.begin(), order.end());
    // Record order[k].second goes to place k: each cycle of places is walked once, one record held aside.
    for (size_t start = 0; start < order.size(); ++start) {
        if (order[start].second == start)
            continue;
        // The first place is overwritten at once, so its record is set aside. With line numbers
        // 30, 10, 20 the 30 is held, 10 moves to place 0, 20 to place 1, and the held 30 goes to
        // place 2.
        CInspectLine held = m_lines[start];
        size_t place = start;
        while (order[place].second != start) {
            const size_t from = order[place].second;
            m_lines[place] = m_lines[from];
            order[place].second = place;   // in place now
            place = from;
        }
        m_lines[place] = held;
        order[place].second = place;
    }
}

void CSetupDataInspector::SortWarnings()
{
    // The stable sort keeps warnings for the same line in the order in which the checks gave them.
    std::stable_sort(m_warnings.begin(), m_warnings.end(),
                     [](const CInspectWarning& a, const CInspectWarning& b) { return a.m_nLine < b.m_nLine; });
}

// Stores each line as offset and length without its line end. "a\r\nb" gives {0, 1} and {3, 1}; a
// line break at the end of the file adds no empty line. Line number n, counted from 1, is at index
// n - 1, and the lookups by note and by section rely on that.
void CSetupDataInspector::SplitRawLines()
{
    const std::string& bytes = m_file;
    m_rawLines.clear();
    // One more than the number of line breaks, for a last line without one.
    m_rawLines.reserve(static_cast<size_t>(std::count(bytes.begin(), bytes.end(), '\n')) + 1);
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find('\n', start);
        const size_t next = end == std::string::npos ? bytes.size() : end + 1;
        if (end == std::string::npos)
            end = bytes.size();
        // Only one carriage return directly before the break is removed; the test end > start
        // keeps an empty line from looking at the byte before it.
        if (end > start && bytes[end - 1] == '\r')
            --end;
        m_rawLines.push_back({start, end - start});
        start = next;
    }
}

void CSetupDataInspector::RawLineInto(size_t index, std::wstring& out) const
{
    out.clear();
    CSetupDataFile::AppendBytes(
        out, std::string_view(m_file).substr(m_rawLines[index].m_nStart, m_rawLines[index].m_nLength));
}

std::wstring CSetupDataInspector::RawLine(size_t index) const
{
    std::wstring line;
    RawLineInto(index, line);
    return line;
}

// Finds the line of the [Install] header and of the header that ends its section. 0 stands for
// none in both: no section at all, or a section that runs to the end of the file.
void CSetupDataInspector::FindSectionBounds()
{
    m_nSectionLine = 0;
    m_nSectionEndLine = 0;
    CSetupDataFile file;
    if (!file.LoadView(m_file) || !file.FindSection(L"Install"))
        return;
    m_nSectionLine = file.GetLineNumber();
    // No key line can have "=" in its key, so this reads up to the next header or the end.
    std::wstring value;
    file.FindKey(L"=", value);
    const unsigned last = file.GetLineNumber();
    // The reader also stops at the end of the file, so the line it stopped on counts as the
    // section's end only if it is a header itself. last counts from 1, hence the index last - 1.
    if (last > m_nSectionLine && last <= m_rawLines.size() && IsHeader(QxTrimView(WithoutComment(RawLine(last - 1)))))
        m_nSectionEndLine = last;
}

// Called by the reader during the load. Notes on the whole file go to m_fileNotes, a replacement
// changes an earlier record, and every other note adds one record. Records arrive in the reader's
// order, which Inspect later turns into file order.
void CSetupDataInspector::OnNote(const CSetupDataNote& note)
{
    if (!IsLineNote(note.m_nKind)) {
        m_fileNotes.push_back(note.m_nKind);
        return;
    }
    if (note.m_nKind == ESetupDataNote::EntryReplaced) {
        // In this note m_nLine is the earlier line and m_nOtherLine the one that takes its place.
        // The pointer into m_lines is used at once, as a later push_back could make it invalid.
        if (CInspectLine* earlier = FindLine(note.m_nLine)) {
            earlier->m_nVerdict = EInspectVerdict::Replaced;
            earlier->m_nNote = note.m_nKind;
            earlier->m_nOtherLine = note.m_nOtherLine;
        }
        return;
    }
    CInspectLine line;
    line.m_nLine = note.m_nLine;
    line.m_fRegEnter = IsRegEnterNote(note.m_nKind);
    line.m_nVerdict = IsAcceptNote(note.m_nKind) ? EInspectVerdict::Accepted : EInspectVerdict::Dropped;
    line.m_nNote = note.m_nKind;
    // A line number outside the file leaves the raw span at its default instead of reading past
    // the vector.
    if (note.m_nLine >= 1 && note.m_nLine <= m_rawLines.size())
        line.m_raw = m_rawLines[note.m_nLine - 1];
    if (!FindValueSpan(line.m_raw, note.m_szValue, line.m_value)) {
        line.m_fValueKept = true;
        line.m_szKeptValue = m_texts.Keep(note.m_szValue);
    }
    line.m_szReason = DescribeLine(note);
    m_lines.push_back(line);
}

CInspectLine* CSetupDataInspector::FindLine(unsigned line)
{
    // Asked for the entry that a later line replaces, which was heard of shortly before: search from the end.
    for (auto l = m_lines.rbegin(); l != m_lines.rend(); ++l) {
        if (l->m_nLine == line)
            return &*l;
    }
    return nullptr;
}

void CSetupDataInspector::AddUnreadLines()
{
    // Indexed by line number, which starts at 1, so it has one element more than there are lines;
    // element 0 stands for no line.
    std::vector<bool> heard(m_rawLines.size() + 1, false);
    for (const CInspectLine& l : m_lines) {
        if (l.m_nLine < heard.size())
            heard[l.m_nLine] = true;
    }
    std::wstring raw;
    for (size_t i = 0; i < m_rawLines.size(); ++i) {
        const unsigned number = static_cast<unsigned>(i + 1);
        if (heard[number])
            continue;
        RawLineInto(i, raw);
        // text is a view into raw, which the next round overwrites; whatever is to last goes
        // through m_texts.Keep.
        const std::wstring_view text = QxTrimView(WithoutComment(raw));
        const bool fRegPath = StartsWithKeyword(text, kRegPath);
        const bool fRegEnter = StartsWithKeyword(text, kRegEnter);
        // Headers, comments, blank lines and other keys get no record: only lines that seem meant
        // as REGPATH or REGENTER need an explanation.
        if (!fRegPath && !fRegEnter)
            continue;
        CInspectLine line;
        line.m_nLine = number;
        line.m_fRegEnter = fRegEnter;
        line.m_nVerdict = EInspectVerdict::NotRead;
        line.m_raw = m_rawLines[i];
        line.m_szReason = m_texts.Keep(NotReadReason(number, text, fRegEnter));
        m_lines.push_back(line);
    }
}

bool CSetupDataInspector::HasFileNote(ESetupDataNote kind) const
{
    return std::find(m_fileNotes.begin(), m_fileNotes.end(), kind) != m_fileNotes.end();
}

// Gives the first cause that fits, from the section down to the line itself. The order matters:
// the later tests take for granted that the line lies inside the [Install] section that is read.
std::wstring CSetupDataInspector::NotReadReason(unsigned line, std::wstring_view text, bool fRegEnter) const
{
    if (m_nSectionLine == 0)
        return L"not read: the file has no [Install] section";
    if (line < m_nSectionLine)
        return L"not read: it stands before the [Install] section (line " + std::to_wstring(m_nSectionLine) + L")";
    if (m_nSectionEndLine != 0 && line > m_nSectionEndLine) {
        // The header this line belongs to.
        for (unsigned h = line - 1; h >= m_nSectionEndLine; --h) {
            const std::wstring raw = RawLine(h - 1);
            const std::wstring_view header = QxTrimView(WithoutComment(raw));
            if (!IsHeader(header))
                continue;
            const std::wstring_view name = header.substr(1, header.size() - 2);
            if (QxiEqualNoCase(name, L"Install"))
                return L"not read: it is in a second [Install] section (line " + std::to_wstring(h) +
                       L"); only the first one is read";
            return L"not read: it is in the section " + std::wstring(header) + L" (line " + std::to_wstring(h) +
                   L"); only [Install] is read";
        }
    }
    // text has its comment removed already, so an equals sign that stands only after "//" is not
    // found.
    const size_t eq = text.find(L'=');
    if (eq == std::wstring_view::npos)
        return L"not read: no equals sign before the end of the line or a // comment, so it is no key line";
    const std::wstring_view key = QxTrimView(text.substr(0, eq));
    if (QxTrimView(text.substr(eq + 1)).empty())
        return L"not read: nothing follows the equals sign (a // comment may have cut the line)";
    // Reached by a line such as "REGPATH x = y": it starts with the keyword, but its key is
    // "REGPATH x".
    if (!QxiEqualNoCase(key, kRegPath) && !QxiEqualNoCase(key, kRegEnter))
        return L"not read: its key is " + Quoted(key) + L", not " + std::wstring(fRegEnter ? kRegEnter : kRegPath);
    // From here on the line itself is well formed, so the cause lies in the load as a whole: first
    // the missing driver folder, then the lack of an accepted REGPATH line.
    if (fRegEnter && HasFileNote(ESetupDataNote::NoDriverDirectory))
        return L"not evaluated: the driver folder is unknown";
    if (fRegEnter)
        return L"not evaluated: REGENTER lines are read only when at least one REGPATH line is accepted";
    return L"not read";
}

std::wstring CSetupDataInspector::DescribeNote(ESetupDataNote kind)
{
    return std::wstring(NoteText(kind));
}

// Returns views of string literals, which never expire, so DescribeLine can pass them on without a
// copy in m_texts.
std::wstring_view CSetupDataInspector::NoteText(ESetupDataNote kind)
{
    switch (kind) {
    case ESetupDataNote::NoSetupDataPath:
        return L"the spooler names no setup-data file for the driver";
    case ESetupDataNote::FileNotRead:
        return L"the file could not be read, or it is empty";
    case ESetupDataNote::NoInstallSection:
        return L"the file has no [Install] section (the header must be exactly [Install], any letter case, "
               L"no blanks inside the brackets)";
    case ESetupDataNote::NoDriverDirectory:
        return L"the driver folder is unknown, so no REGENTER line can be evaluated";
    case ESetupDataNote::TablesCleared:
        return L"a table ended up empty, so the program keeps neither: every lookup answers empty";
    case ESetupDataNote::PathAccepted:
    case ESetupDataNote::EntryAccepted:
        return L"accepted";
    case ESetupDataNote::PathNoName:
    case ESetupDataNote::EntryNoName:
        return L"dropped: the path name (first field) is empty";
    case ESetupDataNote::PathKeyNotQuoted:
        return L"dropped: the registry key (second field) is not enclosed in double quotes";
    case ESetupDataNote::PathKeyEmpty:
        return L"dropped: the registry key (second field) is an empty quoted text";
    case ESetupDataNote::PathOtherHive:
        return L"dropped: the registry key does not contain HKEY_LOCAL_MACHINE\\ spelt exactly so, in capitals";
    case ESetupDataNote::PathNoKeyPath:
        return L"dropped: nothing follows HKEY_LOCAL_MACHINE\\ in the registry key";
    case ESetupDataNote::EntryValueNameNotQuoted:
        return L"dropped: the value name (second field) is not enclosed in double quotes";
    case ESetupDataNote::EntryValueNameEmpty:
        return L"dropped: the value name (second field) is an empty quoted text";
    case ESetupDataNote::EntryNoDatum:
        return L"dropped: the datum (third field) is empty";
    case ESetupDataNote::EntryEmptyString:
        return L"dropped: the text datum evaluates to empty";
    case ESetupDataNote::EntryConditionsFalse:
        return L"dropped: none of its conditions holds on this platform";
    case ESetupDataNote::EntryReplaced:
        return L"replaced by the next accepted line for the same value";
    }
    // Reached only by a value outside the listed kinds. With no default label, a compiler can warn
    // when a new kind has no text.
    return L"";
}

namespace {

// Field index of a value, trimmed, as QxiTrimmedField gives it from all the fields; a view into value or into
// scratch.
std::wstring_view TrimmedFieldOf(std::wstring_view value, size_t index, std::wstring& scratch)
{
    CFieldCursor cursor(value);
    std::wstring_view field;
    // Reads index + 1 fields and keeps the last. Earlier views are dropped, since each call of
    // Next may reuse scratch; the result holds only until scratch is used again.
    for (size_t i = 0; i <= index; ++i)
        field = cursor.Next(scratch);
    return QxTrimView(field);
}

}   // namespace

// Adds details from the line to the general text where they help. The reason is built in a scratch
// string and copied to m_texts at the end, because the next note overwrites the scratch.
std::wstring_view CSetupDataInspector::DescribeLine(const CSetupDataNote& note)
{
    // Kept apart from m_szFieldScratch on purpose: a field being appended may be a view into that
    // string.
    std::wstring& reason = m_szReasonScratch;
    switch (note.m_nKind) {
    case ESetupDataNote::PathAccepted:
        reason = L"accepted: ";
        reason += TrimmedFieldOf(note.m_szValue, 0, m_szFieldScratch);
        reason += L" = HKEY_LOCAL_MACHINE\\";
        reason += note.m_szDetail;
        break;
    case ESetupDataNote::EntryAccepted: {
        const std::wstring_view datum = TrimmedFieldOf(note.m_szValue, 2, m_szFieldScratch);
        // A number is parsed again from the third field, while a text is shown as the note gives
        // it in m_szDetail, which can differ from what stands in the line.
        if (GetDataType(datum) == QX_REG_DWORD) {
            reason = L"accepted: number " + std::to_wstring(ParseNumber(datum));
        } else {
            reason = L"accepted: text \"";
            reason += note.m_szDetail;
            reason += L'"';
        }
        break;
    }
    case ESetupDataNote::PathOtherHive: {
        // The upper-case copy serves only to find the likely mistake. The exact spelling has
        // already failed, so a match here means that only the letter case is wrong, as in
        // "hkey_local_machine\".
        const std::wstring key =
            QxiUpperAscii(CSetupDataFile::UnquoteView(TrimmedFieldOf(note.m_szValue, 1, m_szFieldScratch)));
        reason = NoteText(note.m_nKind);
        if (key.find(L"HKEY_LOCAL_MACHINE\\") != std::wstring::npos)
            reason += L" (it is there, but not in capitals)";
        else if (key.find(L"HKLM\\") != std::wstring::npos)
            reason += L" (HKLM is not accepted)";
        break;
    }
    case ESetupDataNote::EntryConditionsFalse: {
        reason = L"dropped: none of its conditions (";
        CFieldCursor cursor(note.m_szValue);
        // Skips path name, value name and datum; the conditions start at the fourth field.
        for (size_t i = 0; i < 3; ++i)
            cursor.Next(m_szFieldScratch);
        bool fFirst = true;
        while (!cursor.IsDone()) {
            const std::wstring_view word = QxTrimView(cursor.Next(m_szFieldScratch));
            // An empty field ends the list: for p,"v",1,A,,B the reason names only A.
            if (word.empty())
                break;
            reason += fFirst ? L"" : L", ";
            reason += word;
            fFirst = false;
        }
        reason += L") holds on this platform";
        // With platform id 0 the cause may be the unknown platform and not the conditions, so the
        // reason says so.
        if (m_pFacts != nullptr && m_pFacts->m_nPlatformId == 0)
            reason += L" (the platform is unknown)";
        break;
    }
    default:
        return NoteText(note.m_nKind);
    }
    return m_texts.Keep(reason);
}

void CSetupDataInspector::AddWarning(unsigned line, const char* code, std::wstring message)
{
    CInspectWarning warning;
    warning.m_nLine = line;
    warning.m_szCode = code;
    warning.m_szMessage = std::move(message);
    m_warnings.push_back(std::move(warning));
}

// Looks for a REGENTER line that would have defined the value had it been accepted; dropped,
// replaced and unread lines all qualify. The records are in file order, so the lowest line number
// wins. The pointer leads into m_lines and holds until the next Inspect.
const CInspectLine* CSetupDataInspector::FindDroppedDefinition(const std::wstring& pathName,
                                                               const std::wstring& valueName) const
{
    std::wstring value;
    for (const CInspectLine& line : m_lines) {
        if (!line.m_fRegEnter || line.m_nVerdict == EInspectVerdict::Accepted)
            continue;
        LineValue(line).WidenInto(value);
        // Unread lines have no stored value, so it is cut from the raw text here: comment off,
        // then everything after the first equals sign. A line without one cannot define anything
        // and is passed over.
        if (line.m_nVerdict == EInspectVerdict::NotRead) {
            const std::wstring raw = LineText(line).Widen();
            const std::wstring_view text = QxTrimView(WithoutComment(raw));
            const size_t eq = text.find(L'=');
            if (eq == std::wstring_view::npos)
                continue;
            value = std::wstring(QxTrimView(text.substr(eq + 1)));
        }
        const std::vector<std::wstring> fields = QxiSplitFields(value);
        // The path name is compared as it stands, the value name without its quotes, because the
        // caller gives it unquoted. A line with fewer fields gives empty texts here.
        if (QxiEqualNoCase(QxiTrimmedField(fields, 0), pathName) &&
            QxiEqualNoCase(CSetupDataFile::UnquoteView(QxiTrimmedField(fields, 1)), valueName))
            return &line;
    }
    return nullptr;
}

// Takes the answer from the tables that Inspect loaded, so Inspect must have run before. The
// explanation does not affect the answer; it is worked out from the two records behind it.
CInspectLookup CSetupDataInspector::Lookup(const std::wstring& keyPath, const std::wstring& valueName) const
{
    CInspectLookup result;
    result.m_szKeyPath = keyPath;
    result.m_szValueName = valueName;
    result.m_szAnswer = m_reg.LookupValue(keyPath, valueName);
    const CRegPathItem* path = nullptr;
    const CRegEnterItem* entry = nullptr;
    // Asks for the records separately because the answer alone cannot tell why it is empty: no
    // path, no entry, or an entry that is not text.
    m_reg.FindLookupRecords(keyPath, valueName, path, entry);
    if (path != nullptr) {
        result.m_nPathLine = path->GetLine();
        result.m_szPathName = path->GetName();
    }
    if (entry != nullptr)
        result.m_nEntryLine = entry->GetLine();

    // Each branch relies on those before it: path may be used only once it is known not to be
    // null, and entry likewise.
    if (keyPath.empty() || valueName.empty()) {
        result.m_szExplanation = L"an empty key path or value name is never looked up";
    } else if (!m_fLoaded) {
        result.m_szExplanation = L"the program loads nothing from this file";
    } else if (path == nullptr) {
        result.m_szExplanation = L"no accepted REGPATH line names this key path (compared without regard to case)";
    } else if (entry == nullptr) {
        result.m_szExplanation = L"the key path is " + result.m_szPathName + L" (line " +
                                 std::to_wstring(result.m_nPathLine) +
                                 L"), but no accepted REGENTER line defines this value under it";
        // Adds the number and reason of a line that names this value but was not accepted, which
        // is often the one the user expected to count.
        if (const CInspectLine* dropped = FindDroppedDefinition(result.m_szPathName, valueName))
            result.m_szExplanation +=
                L"; line " + std::to_wstring(dropped->m_nLine) + L" would: " + std::wstring(dropped->m_szReason);
    } else if (entry->GetType() != QX_REG_SZ) {
        // A number does have a record, so without this branch the last one would name its line
        // beside an empty answer and give no cause.
        result.m_szExplanation = L"line " + std::to_wstring(result.m_nEntryLine) + L" defines it as the number " +
                                 std::to_wstring(entry->GetNumber()) +
                                 L"; the program asks only for text, so a number answers empty";
    } else {
        result.m_szExplanation = L"line " + std::to_wstring(result.m_nEntryLine) + L", under " + result.m_szPathName +
                                 L" (line " + std::to_wstring(result.m_nPathLine) + L")";
    }
    return result;
}
