#include "CSetupDataInspector.h"

#include "InspectText.h"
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
    return trimmed.size() >= 2 && trimmed.front() == L'[' && trimmed.back() == L']';
}

// REGPATH or REGENTER at the start of a trimmed line, followed by its end, a blank or "=".
bool StartsWithKeyword(std::wstring_view trimmed, std::wstring_view keyword)
{
    if (!QxiStartsWithNoCase(trimmed, keyword))
        return false;
    if (trimmed.size() == keyword.size())
        return true;
    const wchar_t next = trimmed[keyword.size()];
    return next == L'=' || CSetupDataFile::IsBlank(next);
}

bool IsLineNote(ESetupDataNote kind)
{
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

std::vector<std::wstring> QxiSplitFields(const std::wstring& value)
{
    std::vector<std::wstring> fields;
    fields.reserve(8);   // a REGENTER line has three fields and a few conditions
    CFieldCursor cursor(value);
    std::wstring scratch;
    while (!cursor.IsDone()) {
        fields.emplace_back(cursor.Next(scratch));
    }
    return fields;
}

std::wstring QxiTrimmedField(const std::vector<std::wstring>& fields, size_t index)
{
    return index < fields.size() ? std::wstring(CSetupDataFile::TrimView(fields[index])) : std::wstring();
}

bool CSetupDataInspector::Inspect(const std::string& bytes, const std::wstring& driverDir, const CPlatformFacts& facts)
{
    m_fileNotes.clear();
    m_lines.clear();
    m_warnings.clear();
    SplitRawLines(bytes);
    FindSectionBounds(bytes);

    m_lines.reserve(m_rawLines.size());
    m_reg.SetObserver(this);
    m_fLoaded = m_reg.LoadBytes(bytes.data(), bytes.size(), driverDir, facts);
    m_reg.SetObserver(nullptr);

    AddUnreadLines();
    m_bytes = std::string_view();
    m_rawLines.clear();
    m_rawLines.shrink_to_fit();
    std::stable_sort(m_lines.begin(), m_lines.end(),
                     [](const CInspectLine& a, const CInspectLine& b) { return a.m_nLine < b.m_nLine; });
    for (CInspectLine& line : m_lines) {
        if (line.m_nVerdict == EInspectVerdict::Replaced)
            line.m_szReason = L"replaced by line " + std::to_wstring(line.m_nOtherLine) +
                              L", the next accepted line for the same path name and value name";
        else if (line.m_nVerdict != EInspectVerdict::NotRead)
            line.m_szReason = DescribeLine(line, facts);
    }
    CheckLines();
    CheckPathTable();
    CheckEntryTable();
    SortWarnings();
    return m_fLoaded;
}

void CSetupDataInspector::SortWarnings()
{
    std::stable_sort(m_warnings.begin(), m_warnings.end(),
                     [](const CInspectWarning& a, const CInspectWarning& b) { return a.m_nLine < b.m_nLine; });
}

void CSetupDataInspector::SplitRawLines(const std::string& bytes)
{
    m_bytes = bytes;
    m_rawLines.clear();
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find('\n', start);
        const size_t next = end == std::string::npos ? bytes.size() : end + 1;
        if (end == std::string::npos)
            end = bytes.size();
        if (end > start && bytes[end - 1] == '\r')
            --end;
        m_rawLines.push_back({start, end - start});
        start = next;
    }
}

void CSetupDataInspector::RawLineInto(size_t index, std::wstring& out) const
{
    out.clear();
    CSetupDataFile::AppendBytes(out, m_bytes.substr(m_rawLines[index].m_nStart, m_rawLines[index].m_nLength));
}

std::wstring CSetupDataInspector::RawLine(size_t index) const
{
    std::wstring line;
    RawLineInto(index, line);
    return line;
}

void CSetupDataInspector::FindSectionBounds(const std::string& bytes)
{
    m_nSectionLine = 0;
    m_nSectionEndLine = 0;
    CSetupDataFile file;
    if (!file.LoadView(bytes) || !file.FindSection(L"Install"))
        return;
    m_nSectionLine = file.GetLineNumber();
    // No key line can have "=" in its key, so this reads up to the next header or the end.
    std::wstring value;
    file.FindKey(L"=", value);
    const unsigned last = file.GetLineNumber();
    if (last > m_nSectionLine && last <= m_rawLines.size() &&
        IsHeader(CSetupDataFile::TrimView(WithoutComment(RawLine(last - 1)))))
        m_nSectionEndLine = last;
}

void CSetupDataInspector::OnNote(const CSetupDataNote& note)
{
    if (!IsLineNote(note.m_nKind)) {
        m_fileNotes.push_back(note.m_nKind);
        return;
    }
    if (note.m_nKind == ESetupDataNote::EntryReplaced) {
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
    line.m_szValue = note.m_szValue;
    line.m_szDetail = note.m_szDetail;
    if (note.m_nLine >= 1 && note.m_nLine <= m_rawLines.size())
        RawLineInto(note.m_nLine - 1, line.m_szRaw);
    m_lines.push_back(std::move(line));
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
        const std::wstring_view text = CSetupDataFile::TrimView(WithoutComment(raw));
        const bool fRegPath = StartsWithKeyword(text, kRegPath);
        const bool fRegEnter = StartsWithKeyword(text, kRegEnter);
        if (!fRegPath && !fRegEnter)
            continue;
        CInspectLine line;
        line.m_nLine = number;
        line.m_fRegEnter = fRegEnter;
        line.m_nVerdict = EInspectVerdict::NotRead;
        line.m_szRaw = raw;
        line.m_szReason = NotReadReason(number, text, fRegEnter);
        m_lines.push_back(std::move(line));
    }
}

bool CSetupDataInspector::HasFileNote(ESetupDataNote kind) const
{
    return std::find(m_fileNotes.begin(), m_fileNotes.end(), kind) != m_fileNotes.end();
}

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
            const std::wstring_view header = CSetupDataFile::TrimView(WithoutComment(raw));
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
    const size_t eq = text.find(L'=');
    if (eq == std::wstring_view::npos)
        return L"not read: no equals sign before the end of the line or a // comment, so it is no key line";
    const std::wstring_view key = CSetupDataFile::TrimView(text.substr(0, eq));
    if (CSetupDataFile::TrimView(text.substr(eq + 1)).empty())
        return L"not read: nothing follows the equals sign (a // comment may have cut the line)";
    if (!QxiEqualNoCase(key, kRegPath) && !QxiEqualNoCase(key, kRegEnter))
        return L"not read: its key is " + Quoted(key) + L", not " + std::wstring(fRegEnter ? kRegEnter : kRegPath);
    if (fRegEnter && HasFileNote(ESetupDataNote::NoDriverDirectory))
        return L"not evaluated: the driver folder is unknown";
    if (fRegEnter)
        return L"not evaluated: REGENTER lines are read only when at least one REGPATH line is accepted";
    return L"not read";
}

std::wstring CSetupDataInspector::DescribeNote(ESetupDataNote kind)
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
    return L"";
}

std::wstring CSetupDataInspector::DescribeLine(const CInspectLine& line, const CPlatformFacts& facts) const
{
    const std::vector<std::wstring> fields = QxiSplitFields(line.m_szValue);
    switch (line.m_nNote) {
    case ESetupDataNote::PathAccepted:
        return L"accepted: " + QxiTrimmedField(fields, 0) + L" = HKEY_LOCAL_MACHINE\\" + line.m_szDetail;
    case ESetupDataNote::EntryAccepted: {
        const std::wstring datum = QxiTrimmedField(fields, 2);
        if (GetDataType(datum) == QX_REG_DWORD)
            return L"accepted: number " + std::to_wstring(ParseNumber(datum));
        return L"accepted: text " + Quoted(line.m_szDetail);
    }
    case ESetupDataNote::PathOtherHive: {
        const std::wstring key = QxiUpperAscii(CSetupDataFile::UnquoteView(QxiTrimmedField(fields, 1)));
        std::wstring reason = DescribeNote(line.m_nNote);
        if (key.find(L"HKEY_LOCAL_MACHINE\\") != std::wstring::npos)
            reason += L" (it is there, but not in capitals)";
        else if (key.find(L"HKLM\\") != std::wstring::npos)
            reason += L" (HKLM is not accepted)";
        return reason;
    }
    case ESetupDataNote::EntryConditionsFalse: {
        std::wstring words;
        for (size_t i = 3; i < fields.size(); ++i) {
            const std::wstring word = QxiTrimmedField(fields, i);
            if (word.empty())
                break;
            words += (words.empty() ? L"" : L", ") + word;
        }
        return L"dropped: none of its conditions (" + words + L") holds on this platform" +
               (facts.m_nPlatformId == 0 ? L" (the platform is unknown)" : L"");
    }
    default:
        return DescribeNote(line.m_nNote);
    }
}

void CSetupDataInspector::AddWarning(unsigned line, const char* code, std::wstring message)
{
    CInspectWarning warning;
    warning.m_nLine = line;
    warning.m_szCode = code;
    warning.m_szMessage = std::move(message);
    m_warnings.push_back(std::move(warning));
}

const CInspectLine* CSetupDataInspector::FindDroppedDefinition(const std::wstring& pathName,
                                                               const std::wstring& valueName) const
{
    for (const CInspectLine& line : m_lines) {
        if (!line.m_fRegEnter || line.m_nVerdict == EInspectVerdict::Accepted)
            continue;
        std::wstring value = line.m_szValue;
        if (line.m_nVerdict == EInspectVerdict::NotRead) {
            const std::wstring_view text = CSetupDataFile::TrimView(WithoutComment(line.m_szRaw));
            const size_t eq = text.find(L'=');
            if (eq == std::wstring_view::npos)
                continue;
            value = std::wstring(CSetupDataFile::TrimView(text.substr(eq + 1)));
        }
        const std::vector<std::wstring> fields = QxiSplitFields(value);
        if (QxiEqualNoCase(QxiTrimmedField(fields, 0), pathName) &&
            QxiEqualNoCase(CSetupDataFile::UnquoteView(QxiTrimmedField(fields, 1)), valueName))
            return &line;
    }
    return nullptr;
}

CInspectLookup CSetupDataInspector::Lookup(const std::wstring& keyPath, const std::wstring& valueName) const
{
    CInspectLookup result;
    result.m_szKeyPath = keyPath;
    result.m_szValueName = valueName;
    result.m_szAnswer = m_reg.LookupValue(keyPath, valueName);
    const CRegPathItem* path = nullptr;
    const CRegEnterItem* entry = nullptr;
    m_reg.FindLookupRecords(keyPath, valueName, path, entry);
    if (path != nullptr) {
        result.m_nPathLine = path->GetLine();
        result.m_szPathName = path->GetName();
    }
    if (entry != nullptr)
        result.m_nEntryLine = entry->GetLine();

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
        if (const CInspectLine* dropped = FindDroppedDefinition(result.m_szPathName, valueName))
            result.m_szExplanation +=
                L"; line " + std::to_wstring(dropped->m_nLine) + L" would: " + dropped->m_szReason;
    } else if (entry->GetType() != QX_REG_SZ) {
        result.m_szExplanation = L"line " + std::to_wstring(result.m_nEntryLine) + L" defines it as the number " +
                                 std::to_wstring(entry->GetNumber()) +
                                 L"; the program asks only for text, so a number answers empty";
    } else {
        result.m_szExplanation = L"line " + std::to_wstring(result.m_nEntryLine) + L", under " + result.m_szPathName +
                                 L" (line " + std::to_wstring(result.m_nPathLine) + L")";
    }
    return result;
}
