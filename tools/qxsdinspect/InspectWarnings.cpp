// Pitfalls of setup-data lines that the interpreter accepts or drops without a word: each check looks at
// a line or at the finished tables and says what the program will make of it.
#include "CSetupDataInspector.h"

#include "InspectPlatforms.h"
#include "InspectText.h"
#include "common/QxString.h"
#include "setupdata/CSetupDataFile.h"

#include <algorithm>
#include <cstdint>
#include <cstddef>
#include <unordered_map>
#include <vector>

namespace {

constexpr std::wstring_view kDriverDir = L"DRIVERDIR";
constexpr std::wstring_view kSystemDir = L"SYSTEMDIR";
constexpr std::wstring_view kMachineHive = L"HKEY_LOCAL_MACHINE\\";

std::wstring Quoted(std::wstring_view text)
{
    return L"\"" + std::wstring(text) + L"\"";
}

std::wstring LineRef(unsigned line)
{
    return L"line " + std::to_wstring(line);
}

bool IsDecimalDigit(wchar_t c)
{
    return c >= L'0' && c <= L'9';
}

bool IsHexDigit(wchar_t c)
{
    return IsDecimalDigit(c) || (c >= L'a' && c <= L'f') || (c >= L'A' && c <= L'F');
}

// Where the suffix after a capitalised macro word and its plus sign starts: that text is taken as written,
// whatever words it holds. The size of datum when there is no such suffix.
size_t SuffixStart(std::wstring_view datum)
{
    size_t pos = datum.find(kDriverDir);
    if (pos == std::wstring_view::npos)
        pos = datum.find(kSystemDir);
    if (pos == std::wstring_view::npos)
        return datum.size();
    const size_t plus = pos + kDriverDir.size();
    return plus < datum.size() && datum[plus] == L'+' ? plus + 1 : datum.size();
}

// The first occurrence, before an accepted suffix, of a macro word in another letter case than capitals,
// or npos.
size_t FindMixedCaseMacro(std::wstring_view datum, std::wstring_view& word)
{
    const size_t end = SuffixStart(datum);
    for (const std::wstring_view candidate : {kDriverDir, kSystemDir}) {
        for (size_t pos = 0; pos < end && pos + candidate.size() <= datum.size(); ++pos) {
            if ((datum[pos] | 0x20) != (candidate.front() | 0x20))
                continue;   // not even the first letter
            const std::wstring_view here = datum.substr(pos, candidate.size());
            if (QxiEqualNoCase(here, candidate) && here != candidate) {
                word = here;
                return pos;
            }
        }
    }
    return std::wstring_view::npos;
}

constexpr uint64_t kHashStart = 14695981039346656037ULL;

// FNV-1a over a record's text as the file's bytes with ASCII letters upper-cased, and a separator after it,
// continuing from hash: texts equal as CompareNoCase has them hash alike.
uint64_t HashNoCase(std::string_view bytes, uint64_t hash)
{
    for (const char c : bytes) {
        hash ^= static_cast<unsigned char>(QxToUpperAscii(c));
        hash *= 1099511628211ULL;
    }
    return (hash ^ 0x100) * 1099511628211ULL;
}

// Two records' texts as the file's bytes compared with ASCII letters upper-cased: the order and the
// equality their characters have without regard to case (QxiEqualNoCase), as each byte is one character, no
// two bytes the same one, and none above 0x7F an ASCII letter. Negative, 0 or positive.
int CompareNoCase(std::string_view a, std::string_view b)
{
    const auto upper = [](char c) { return static_cast<unsigned char>(QxToUpperAscii(c)); };
    const size_t common = std::min(a.size(), b.size());
    for (size_t i = 0; i < common; ++i) {
        const unsigned char x = upper(a[i]);
        const unsigned char y = upper(b[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

}   // namespace

void CSetupDataInspector::CheckLines()
{
    std::vector<std::wstring>& fields = m_fields;
    for (const CInspectLine& line : m_lines) {
        if (line.m_nVerdict == EInspectVerdict::NotRead)
            continue;
        LineValue(line).WidenInto(m_szValueScratch);
        QxiSplitFieldsInto(m_szValueScratch, fields, m_szFieldScratch);
        // Fields from a broken one on are consequences of the break, already warned about.
        const size_t broken = CheckLineText(line, m_szValueScratch, fields);
        if (broken < fields.size())
            fields.resize(broken);
        if (!line.m_fRegEnter) {
            CheckRegPath(line, fields);
            continue;
        }
        const std::wstring_view datum = QxiTrimmedField(fields, 2);
        if (!datum.empty()) {
            if (GetDataType(datum) == QX_REG_SZ)
                CheckDatum(line, datum);
            else
                CheckNumber(line, datum);
        }
        CheckConditions(line, fields);
    }
}

size_t CSetupDataInspector::CheckLineText(const CInspectLine& line, std::wstring_view value,
                                          const std::vector<std::wstring>& fields)
{
    // "//" starts a comment even between double quotes. The line's bytes are its characters one for one, and
    // no byte but '/' and '"' themselves reads as either.
    const std::string_view raw = LineText(line).m_bytes;
    const size_t comment = raw.find("//");
    const bool fCommentInQuotes =
        comment != std::string_view::npos && std::count(raw.begin(), raw.begin() + comment, '"') % 2 == 1;
    if (fCommentInQuotes)
        AddWarning(line.m_nLine, "comment-in-quotes",
                   L"the // at column " + std::to_wstring(comment + 1) +
                       L" lies inside double quotes but still starts a comment: the line is read as " + Quoted(value));

    for (size_t i = 0; i < fields.size(); ++i) {
        const std::wstring_view field = fields[i];
        const std::wstring_view trimmed = QxTrimView(field);
        // A lone quote is what a field written "" reads as once its doubled quote is reduced: a closed field.
        if (trimmed.empty() || trimmed.front() != L'"' || trimmed.size() == 1 || trimmed.back() == L'"')
            continue;
        if (fCommentInQuotes && i + 1 == fields.size())
            return i;   // the comment cut it; said above
        if (QxIsBlank(field.front()))
            AddWarning(line.m_nLine, "quoted-field-split",
                       L"field " + std::to_wstring(i + 1) +
                           L" has a blank before its opening quote, so the quotes do not protect it and the "
                           L"comma inside them split it: write the quote right after the comma");
        else
            AddWarning(line.m_nLine, "quoted-field-split",
                       L"field " + std::to_wstring(i + 1) +
                           L" opens a double quote that does not close before the next comma (a doubled quote "
                           L"inside a quoted text ends it early)");
        return i;
    }
    return fCommentInQuotes && !fields.empty() ? fields.size() - 1 : fields.size();
}

void CSetupDataInspector::CheckRegPath(const CInspectLine& line, const std::vector<std::wstring>& fields)
{
    if (line.m_nVerdict != EInspectVerdict::Accepted)
        return;
    const std::wstring_view quotedKey = QxiTrimmedField(fields, 1);
    const std::wstring_view key = CSetupDataFile::UnquoteView(quotedKey);
    const size_t hive = key.find(kMachineHive);
    if (hive != std::wstring_view::npos && hive > 0)
        AddWarning(line.m_nLine, "hive-prefix-ignored",
                   L"the text " + Quoted(key.substr(0, hive)) + L" before HKEY_LOCAL_MACHINE\\ is ignored");
}

void CSetupDataInspector::CheckDatum(const CInspectLine& line, std::wstring_view datum)
{
    const bool fDropped = line.m_nNote == ESetupDataNote::EntryEmptyString;
    if (QxiEqualNoCase(datum, kDriverDir) || QxiEqualNoCase(datum, kSystemDir))
        return;   // the word alone names the folder in any letter case

    std::wstring_view mixed;
    if (FindMixedCaseMacro(datum, mixed) != std::wstring_view::npos)
        AddWarning(line.m_nLine, "macro-mixed-case",
                   Quoted(mixed) +
                       L" is not in capitals: a macro word is replaced only when written in capitals "
                       L"(or when it is the whole datum), " +
                       (fDropped ? std::wstring(L"so the datum evaluates to empty and the line is dropped")
                                 : std::wstring(L"so it stays in the value as written")));

    std::wstring_view word = kDriverDir;
    size_t pos = datum.find(kDriverDir);
    if (pos == std::wstring_view::npos) {
        word = kSystemDir;
        pos = datum.find(kSystemDir);
    }
    if (pos == std::wstring_view::npos)
        return;
    if (pos > 0 && datum.front() == L'"')
        AddWarning(line.m_nLine, "macro-in-quotes",
                   std::wstring(word) +
                       L" inside a quoted text is still a macro word and what stands before it "
                       L"is ignored: write " +
                       std::wstring(word) + L"+\"\\file\"");
    else if (pos > 0)
        AddWarning(line.m_nLine, "macro-prefix-ignored",
                   L"the text " + Quoted(datum.substr(0, pos)) + L" before " + std::wstring(word) + L" is ignored");

    const std::wstring_view rest = datum.substr(pos + word.size());
    const std::wstring_view afterBlanks = QxTrimView(rest);
    if (!rest.empty() && QxIsBlank(rest.front()) && !afterBlanks.empty() && afterBlanks.front() == L'+') {
        AddWarning(line.m_nLine, "blank-before-plus",
                   L"a blank stands between " + std::wstring(word) +
                       L" and the plus sign, so the datum evaluates to empty");
        return;
    }
    if (rest.empty() || rest.front() != L'+')
        return;
    const std::wstring_view suffix = rest.substr(1);
    if (!suffix.empty() && QxIsBlank(suffix.front())) {
        AddWarning(line.m_nLine, "blank-after-plus",
                   L"a blank stands between the plus sign and the quoted suffix, so the datum evaluates to empty");
        return;
    }
    if (!suffix.empty() && CSetupDataFile::UnquoteView(suffix).empty() && !(suffix.size() == 2 && suffix == L"\"\""))
        AddWarning(line.m_nLine, "macro-suffix-not-quoted",
                   L"the suffix after the plus sign must be enclosed in double quotes; this one is not, so the "
                   L"datum evaluates to empty");
}

void CSetupDataInspector::CheckNumber(const CInspectLine& line, std::wstring_view datum)
{
    // A plain number is 0x with hexadecimal digits, or an optional sign with decimal digits.
    bool fPlain = false;
    int64_t magnitude = 0;
    bool fNegative = false;
    const bool fHex = datum.size() > 2 && datum[0] == L'0' && (datum[1] == L'x' || datum[1] == L'X');
    size_t i = fHex ? 2 : 0;
    if (!fHex && i < datum.size() && (datum[i] == L'+' || datum[i] == L'-'))
        fNegative = datum[i++] == L'-';
    const size_t first = i;
    for (; i < datum.size() && (fHex ? IsHexDigit(datum[i]) : IsDecimalDigit(datum[i])); ++i) {
        const wchar_t c = datum[i];
        const int digit = IsDecimalDigit(c) ? c - L'0' : (c | 0x20) - L'a' + 10;
        if (magnitude <= INT64_C(0xFFFFFFFFFF))
            magnitude = magnitude * (fHex ? 16 : 10) + digit;
    }
    fPlain = i > first && i == datum.size();
    const int32_t value = ParseNumber(datum);
    if (!fPlain) {
        AddWarning(line.m_nLine, "number-not-plain",
                   L"the datum " + Quoted(datum) +
                       L" is neither quoted nor a macro, so it is a number, but not a plain one; it reads as " +
                       std::to_wstring(value) + L" (enclose a text in double quotes)");
        return;
    }
    const int64_t exact = fNegative ? -magnitude : magnitude;
    if (exact != value)
        AddWarning(line.m_nLine, "number-out-of-range",
                   L"the number " + std::wstring(datum) + L" lies outside the signed 32-bit range and reads as " +
                       std::to_wstring(value));
}

void CSetupDataInspector::CheckConditions(const CInspectLine& line, const std::vector<std::wstring>& fields)
{
    for (size_t i = 3; i < fields.size(); ++i) {
        const std::wstring_view word = QxiTrimmedField(fields, i);
        if (word.empty()) {
            std::wstring ignored;
            for (size_t j = i + 1; j < fields.size(); ++j) {
                const std::wstring_view later = QxiTrimmedField(fields, j);
                if (!later.empty()) {
                    ignored += ignored.empty() ? L"" : L", ";
                    ignored += later;
                }
            }
            if (!ignored.empty())
                AddWarning(line.m_nLine, "empty-condition-field",
                           L"condition field " + std::to_wstring(i + 1) +
                               L" is empty, so the words after it are not read: " + ignored);
            return;
        }
        if (!QxiIsKnownCondition(word))
            AddWarning(line.m_nLine, "unknown-condition",
                       Quoted(word) + L" is no condition word and never holds (the words are ALL, WIN9X, WINNT, "
                                      L"WINNT40, WIN2000, WIN2KLATER, BUILD32, BUILD64)");
    }
}

namespace {

// Earlier path records that share one text (a key path, or a name, case ignored): the first of them, and
// the first of them whose other text (name, or key path) differs from the first one's.
struct CFirstTwo {
    size_t m_nFirst = 0;
    size_t m_nOther = SIZE_MAX;
};

// The first earlier record that shares the text but differs in the other one from other: given the first
// two of the group as above, and whether the first one's other text equals other. SIZE_MAX when none.
size_t FirstDiffering(const CFirstTwo& group, bool fFirstSameOther)
{
    return fFirstSameOther ? group.m_nOther : group.m_nFirst;
}

}   // namespace

void CSetupDataInspector::CheckPathTable()
{
    // For each record, the first earlier one with the same key path and another name, or with the same name
    // and another key path, whichever comes first: found through maps of the groups' first records, so
    // the pass stays linear in the number of records.
    std::vector<const CRegPathItem*> paths;
    m_reg.GetPathTable().ForEach([&](const CRegPathItem& p) { paths.push_back(&p); });
    std::unordered_map<std::wstring, CFirstTwo> byPath;
    std::unordered_map<std::wstring, CFirstTwo> byName;
    for (size_t i = 0; i < paths.size(); ++i) {
        const CRegPathItem* later = paths[i];
        const std::wstring upperPath = QxiUpperAscii(later->GetPath());
        const std::wstring upperName = QxiUpperAscii(later->GetName());
        size_t otherName = SIZE_MAX;   // same key path, another name
        size_t otherPath = SIZE_MAX;   // same name, another key path
        const auto pathGroup = byPath.find(upperPath);
        if (pathGroup != byPath.end())
            otherName = FirstDiffering(pathGroup->second,
                                       QxiEqualNoCase(paths[pathGroup->second.m_nFirst]->GetName(), later->GetName()));
        const auto nameGroup = byName.find(upperName);
        if (nameGroup != byName.end())
            otherPath = FirstDiffering(nameGroup->second,
                                       QxiEqualNoCase(paths[nameGroup->second.m_nFirst]->GetPath(), later->GetPath()));
        if (otherName != SIZE_MAX && otherName < otherPath) {
            const CRegPathItem* earlier = paths[otherName];
            AddWarning(later->GetLine(), "unreachable-path",
                       L"this key path is already named " + std::wstring(earlier->GetName()) + L" by " +
                           LineRef(earlier->GetLine()) +
                           L"; lookups use that name only, so REGENTER lines "
                           L"under " +
                           std::wstring(later->GetName()) + L" are never found for it");
        } else if (otherPath != SIZE_MAX) {
            const CRegPathItem* earlier = paths[otherPath];
            AddWarning(later->GetLine(), "path-name-reused",
                       L"the name " + std::wstring(later->GetName()) + L" already names " + Quoted(earlier->GetPath()) +
                           L" (" + LineRef(earlier->GetLine()) +
                           L"); REGENTER lines under it answer for both key paths");
        }

        CFirstTwo& samePath = byPath.try_emplace(upperPath, CFirstTwo{i, SIZE_MAX}).first->second;
        if (samePath.m_nOther == SIZE_MAX && !QxiEqualNoCase(paths[samePath.m_nFirst]->GetName(), later->GetName()))
            samePath.m_nOther = i;
        CFirstTwo& sameName = byName.try_emplace(upperName, CFirstTwo{i, SIZE_MAX}).first->second;
        if (sameName.m_nOther == SIZE_MAX && !QxiEqualNoCase(paths[sameName.m_nFirst]->GetPath(), later->GetPath()))
            sameName.m_nOther = i;
    }
}

void CSetupDataInspector::CheckEntryTable()
{
    // One walk of each table under its lock; then every entry is checked against the first entry of its
    // name and value name (case ignored), found through a table of places: no text made and nothing
    // allocated per entry. The records' bytes stay in place while the tables are not
    // changed.
    std::vector<std::string_view> pathNames;
    pathNames.reserve(m_reg.GetPathTable().GetCount());
    m_reg.GetPathTable().ForEach([&](const CRegPathItem& p) { pathNames.push_back(p.GetNameBytes()); });
    const auto less = [](std::string_view a, std::string_view b) { return CompareNoCase(a, b) < 0; };
    std::sort(pathNames.begin(), pathNames.end(), less);
    std::vector<const CRegEnterItem*> entries;
    entries.reserve(m_reg.GetEntryTable().GetCount());
    m_reg.GetEntryTable().ForEach([&](const CRegEnterItem& e) { entries.push_back(&e); });

    // Each entry's value (name and value name) looked up among the values seen so far, in a table of
    // places addressed by the texts' hash (open addressing): the first entry of a value is the one that
    // was put there.
    size_t slots = 16;
    while (slots < 2 * entries.size())
        slots *= 2;
    std::vector<size_t> places(slots, SIZE_MAX);
    std::vector<size_t> firstOfValue(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        const std::string_view name = entries[i]->GetNameBytes();
        const std::string_view valueName = entries[i]->GetValueNameBytes();
        size_t slot = static_cast<size_t>(HashNoCase(valueName, HashNoCase(name, kHashStart))) & (slots - 1);
        while (places[slot] != SIZE_MAX && !(QxEqualNoCaseAscii(entries[places[slot]]->GetNameBytes(), name) &&
                                             QxEqualNoCaseAscii(entries[places[slot]]->GetValueNameBytes(), valueName)))
            slot = (slot + 1) & (slots - 1);
        if (places[slot] == SIZE_MAX)
            places[slot] = i;
        firstOfValue[i] = places[slot];
    }

    for (size_t i = 0; i < entries.size(); ++i) {
        const CRegEnterItem* entry = entries[i];
        if (!std::binary_search(pathNames.begin(), pathNames.end(), entry->GetNameBytes(), less))
            AddWarning(entry->GetLine(), "unknown-path",
                       L"no accepted REGPATH line is named " + entry->GetName() +
                           L", so lookups never find this value");
        if (firstOfValue[i] == i)
            continue;
        const CRegEnterItem* first = entries[firstOfValue[i]];
        const std::wstring what = Quoted(entry->GetValueName()) + L" under " + std::wstring(entry->GetName());
        if (first->GetType() == QX_REG_DWORD && entry->GetType() == QX_REG_SZ) {
            AddWarning(entry->GetLine(), "number-hides-text",
                       LineRef(first->GetLine()) + L" defines " + what +
                           L" as a number first; lookups stop there and answer empty, so this text is "
                           L"never answered");
        } else if (first->GetNameBytes() == entry->GetNameBytes() &&
                   first->GetValueNameBytes() == entry->GetValueNameBytes()) {
            AddWarning(entry->GetLine(), "duplicate-not-adjacent",
                       L"defines " + what + L" again, but " + LineRef(entries[i - 1]->GetLine()) +
                           L" stands between it and " + LineRef(first->GetLine()) +
                           L": only the next accepted line replaces a definition, so " + LineRef(first->GetLine()) +
                           L" answers lookups");
        } else {
            AddWarning(entry->GetLine(), "duplicate-case",
                       L"differs from " + LineRef(first->GetLine()) +
                           L" only in letter case, so it replaced nothing; lookups ignore case and use " +
                           LineRef(first->GetLine()));
        }
    }
}
