/* The "Install" section of a setup-data file, as the interpreter reads it.

   REGPATH  = name, "HKEY_LOCAL_MACHINE\key\path" [, ignored...]
   REGENTER = name, "value name", datum [, condition]...

   name       plain text, trimmed, kept as written (quotes included)
   key        must be quoted; the text after the first "HKEY_LOCAL_MACHINE\" (exact case) is the key path
   value name must be quoted
   datum      "text"                     a string, unquoted
              DRIVERDIR | SYSTEMDIR      a directory itself (any case)
              DRIVERDIR+"\suffix"        the directory followed by the trimmed suffix (macro in capitals)
              number                     decimal or 0x hexadecimal
   condition  one word per field, up to the first empty field; the line counts when there is none or
              at least one holds (see IsPlatformMatch)

   A line that breaks a rule is dropped. Of adjacent accepted REGENTER lines for the same name and value
   name (exact case) only the last stays.
*/
#include "setupdata/CSetupDataReg.h"

#include "setupdata/CSetupDataFile.h"

#include <new>

namespace {

const std::wstring kInstall = L"Install";
const std::wstring kRegPath = L"REGPATH";
const std::wstring kRegEnter = L"REGENTER";
constexpr std::wstring_view kMachineHive = L"HKEY_LOCAL_MACHINE\\";
constexpr std::wstring_view kDriverDir = L"DRIVERDIR";
constexpr std::wstring_view kSystemDir = L"SYSTEMDIR";

bool IsQuoted(std::wstring_view text)
{
    return !text.empty() && text.front() == L'"' && text.back() == L'"';
}

inline wchar_t UpperAscii(wchar_t c)
{
    return (c >= L'a' && c <= L'z') ? static_cast<wchar_t>(c - (L'a' - L'A')) : c;
}

bool EqualsUpperAscii(std::wstring_view text, std::wstring_view upperWord)
{
    if (text.size() != upperWord.size())
        return false;
    for (size_t i = 0; i < text.size(); ++i) {
        if (UpperAscii(text[i]) != upperWord[i])
            return false;
    }
    return true;
}

bool EqualsNoCaseAscii(std::wstring_view a, std::wstring_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i] && UpperAscii(a[i]) != UpperAscii(b[i]))
            return false;
    }
    return true;
}

// The next field of a line, trimmed; its storage is scratch when quotes had to be un-doubled.
std::wstring_view NextTrimmed(CFieldCursor& fields, std::wstring& scratch)
{
    return CSetupDataFile::TrimView(fields.Next(scratch));
}

}  // namespace

CRegPathItem::CRegPathItem(std::wstring_view name, std::wstring_view path, unsigned line)
    : m_nNameLength(name.size()), m_nLine(line)
{
    m_szText.reserve(name.size() + path.size());
    m_szText.append(name).append(path);
}

CSetupDataReg::~CSetupDataReg()
{
    Clear();
}

void CSetupDataReg::Clear()
{
    m_pathTable.Clear();
    m_entryTable.Clear();
}

void CSetupDataReg::Note(ESetupDataNote kind, unsigned line, std::wstring_view value, std::wstring_view detail,
                         unsigned otherLine) const
{
    if (m_pObserver == nullptr)
        return;
    CSetupDataNote note{kind, line, otherLine, value, detail};
    m_pObserver->OnNote(note);
}

bool CSetupDataReg::KeepOnlyComplete()
{
    if (m_pathTable.GetCount() > 0 && m_entryTable.GetCount() > 0)
        return true;
    Clear();
    Note(ESetupDataNote::TablesCleared, 0, {});
    return false;
}

bool CSetupDataReg::LoadFile(CSetupDataFile& file, const std::wstring& driverDir, const CPlatformFacts& facts)
{
    Clear();
    if (m_pObserver != nullptr) {
        // The two builds one after the other, so that an observer hears the notes in the documented order.
        if (ReadRegPath(file))
            ReadRegEnter(file, driverDir, facts);
        return KeepOnlyComplete();
    }
    // Both tables in one pass over the section: the same tables as the two builds give, since neither
    // kind of line depends on the other, and a load without a driver directory fails anyway.
    if (driverDir.empty() || !file.FindSection(kInstall))
        return KeepOnlyComplete();
    CLineScratch scratch;
    std::wstring value;
    bool fRegEnter = false;
    try {
        while (file.FindEitherKey(kRegPath, kRegEnter, fRegEnter, value)) {
            const bool fStored = fRegEnter ? TakeRegEnterLine(value, file.GetLineNumber(), driverDir, facts, scratch)
                                           : TakeRegPathLine(value, file.GetLineNumber(), scratch);
            if (!fStored)
                break;
        }
    } catch (const std::bad_alloc&) {
        // Keep what was built so far.
    }
    return KeepOnlyComplete();
}

bool CSetupDataReg::LoadBytes(const char* data, size_t size, const std::wstring& driverDir,
                              const CPlatformFacts& facts)
{
    Clear();
    CSetupDataFile file;
    if (!file.Load(data, size)) {
        Note(ESetupDataNote::FileNotRead, 0, {});
        return false;
    }
    return LoadFile(file, driverDir, facts);
}

bool CSetupDataReg::ReadRegPath(CSetupDataFile& file)
{
    m_pathTable.Clear();
    if (!file.FindSection(kInstall)) {
        Note(ESetupDataNote::NoInstallSection, 0, {});
        return false;
    }
    CLineScratch scratch;
    std::wstring value;
    try {
        while (file.FindKey(kRegPath, value)) {
            if (!TakeRegPathLine(value, file.GetLineNumber(), scratch))
                break;
        }
    } catch (const std::bad_alloc&) {
        // Keep what was built so far.
    }
    return m_pathTable.GetCount() > 0;
}

bool CSetupDataReg::ReadRegEnter(CSetupDataFile& file, const std::wstring& driverDir, const CPlatformFacts& facts)
{
    m_entryTable.Clear();
    if (driverDir.empty()) {
        Note(ESetupDataNote::NoDriverDirectory, 0, {});
        return false;
    }
    if (!file.FindSection(kInstall)) {
        Note(ESetupDataNote::NoInstallSection, 0, {});
        return false;
    }
    CLineScratch scratch;
    std::wstring value;
    try {
        while (file.FindKey(kRegEnter, value)) {
            if (!TakeRegEnterLine(value, file.GetLineNumber(), driverDir, facts, scratch))
                break;
        }
    } catch (const std::bad_alloc&) {
        // Keep what was built so far.
    }
    return m_entryTable.GetCount() > 0;
}

bool CSetupDataReg::TakeRegPathLine(std::wstring_view value, unsigned line, CLineScratch& scratch)
{
    CFieldCursor fields(value);
    const std::wstring_view name = NextTrimmed(fields, scratch.m_fields[0]);
    if (name.empty()) {
        Note(ESetupDataNote::PathNoName, line, value);
        return true;
    }
    const std::wstring_view quotedKey = NextTrimmed(fields, scratch.m_fields[1]);
    const std::wstring_view key = CSetupDataFile::UnquoteView(quotedKey);
    if (key.empty()) {
        Note(IsQuoted(quotedKey) ? ESetupDataNote::PathKeyEmpty : ESetupDataNote::PathKeyNotQuoted, line, value);
        return true;
    }
    const size_t hive = key.find(kMachineHive);
    if (hive == std::wstring_view::npos) {
        Note(ESetupDataNote::PathOtherHive, line, value);
        return true;
    }
    const std::wstring_view path = key.substr(hive + kMachineHive.size());
    if (path.empty()) {
        Note(ESetupDataNote::PathNoKeyPath, line, value);
        return true;
    }
    if (!m_pathTable.Append(CRegPathItem(name, path, line)))
        return false;
    Note(ESetupDataNote::PathAccepted, line, value, path);
    return true;
}

bool CSetupDataReg::TakeRegEnterLine(std::wstring_view value, unsigned line, const std::wstring& driverDir,
                                     const CPlatformFacts& facts, CLineScratch& scratch)
{
    CFieldCursor fields(value);
    const std::wstring_view name = NextTrimmed(fields, scratch.m_fields[0]);
    if (name.empty()) {
        Note(ESetupDataNote::EntryNoName, line, value);
        return true;
    }
    const std::wstring_view quotedValueName = NextTrimmed(fields, scratch.m_fields[1]);
    const std::wstring_view valueName = CSetupDataFile::UnquoteView(quotedValueName);
    if (valueName.empty()) {
        Note(IsQuoted(quotedValueName) ? ESetupDataNote::EntryValueNameEmpty : ESetupDataNote::EntryValueNameNotQuoted,
             line, value);
        return true;
    }
    const std::wstring_view datum = NextTrimmed(fields, scratch.m_fields[2]);
    if (datum.empty()) {
        Note(ESetupDataNote::EntryNoDatum, line, value);
        return true;
    }

    // The record's texts are gathered in a reused buffer and copied once the line is accepted.
    std::wstring& text = scratch.m_text;
    text.assign(name).append(valueName);
    const uint32_t type = GetDataType(datum);
    int32_t number = 0;
    if (type == QX_REG_SZ) {
        if (AppendExpandedPath(text, datum, driverDir, facts.m_szSystemDir) == 0) {
            Note(ESetupDataNote::EntryEmptyString, line, value);
            return true;
        }
    } else {
        number = ParseNumber(datum);
    }

    bool fAnyCondition = false;
    bool fMatch = false;
    for (;;) {
        const std::wstring_view word = NextTrimmed(fields, scratch.m_fields[3]);
        if (word.empty())
            break;
        fAnyCondition = true;
        if (IsPlatformMatch(word, facts))
            fMatch = true;
    }
    if (fAnyCondition && !fMatch) {
        Note(ESetupDataNote::EntryConditionsFalse, line, value);
        return true;
    }

    const CRegEnterItem* last = m_entryTable.GetLast();
    if (last != nullptr && last->GetName() == name && last->GetValueName() == valueName) {
        Note(ESetupDataNote::EntryReplaced, last->m_nLine, {}, {}, line);
        m_entryTable.Remove(last);
    }
    CRegEnterItem item;
    item.m_szText = text;
    item.m_nNameLength = name.size();
    item.m_nValueNameLength = valueName.size();
    item.m_nType = type;
    item.m_nNumber = number;
    item.m_nLine = line;
    if (!m_entryTable.Append(std::move(item)))
        return false;
    if (m_pObserver != nullptr)
        Note(ESetupDataNote::EntryAccepted, line, value, m_entryTable.GetLast()->GetString());
    return true;
}

void CSetupDataReg::FindLookupRecords(const std::wstring& keyPath, const std::wstring& valueName,
                                      const CRegPathItem*& path, const CRegEnterItem*& entry) const
{
    path = nullptr;
    entry = nullptr;
    if (keyPath.empty() || valueName.empty())
        return;
    path = m_pathTable.FindFirst([&](const CRegPathItem& p) { return EqualsNoCaseAscii(p.GetPath(), keyPath); });
    if (path == nullptr)
        return;
    const std::wstring_view pathName = path->GetName();
    entry = m_entryTable.FindFirst([&](const CRegEnterItem& e) {
        return EqualsNoCaseAscii(e.GetName(), pathName) && EqualsNoCaseAscii(e.GetValueName(), valueName);
    });
}

std::wstring CSetupDataReg::LookupValue(const std::wstring& keyPath, const std::wstring& valueName) const
{
    const CRegPathItem* path = nullptr;
    const CRegEnterItem* entry = nullptr;
    FindLookupRecords(keyPath, valueName, path, entry);
    if (entry == nullptr || entry->GetType() != QX_REG_SZ)
        return std::wstring();
    try {
        return std::wstring(entry->GetString());
    } catch (const std::bad_alloc&) {
        return std::wstring();
    }
}

std::wstring CSetupDataReg::ExpandPath(std::wstring_view datum, std::wstring_view driverDir,
                                       std::wstring_view systemDir)
{
    std::wstring result;
    AppendExpandedPath(result, datum, driverDir, systemDir);
    return result;
}

size_t CSetupDataReg::AppendExpandedPath(std::wstring& out, std::wstring_view datum, std::wstring_view driverDir,
                                         std::wstring_view systemDir)
{
    if (datum.empty() || driverDir.empty())
        return 0;
    if (EqualsUpperAscii(datum, kDriverDir)) {
        out.append(driverDir);
        return driverDir.size();
    }
    if (EqualsUpperAscii(datum, kSystemDir)) {
        out.append(systemDir);
        return systemDir.size();
    }

    std::wstring_view directory = driverDir;
    size_t word = datum.find(kDriverDir);
    if (word == std::wstring_view::npos) {
        word = datum.find(kSystemDir);
        directory = systemDir;
    }
    if (word == std::wstring_view::npos) {
        const std::wstring_view text = CSetupDataFile::UnquoteView(datum);
        out.append(text);
        return text.size();
    }

    std::wstring_view rest = datum.substr(word + kDriverDir.size());
    if (rest.empty() || rest.front() != L'+')
        return 0;
    rest.remove_prefix(1);
    const std::wstring_view suffix = CSetupDataFile::TrimView(CSetupDataFile::UnquoteView(rest));
    // An unknown system directory must not turn the suffix into a path of its own.
    if (suffix.empty() || directory.empty())
        return 0;
    out.append(directory).append(suffix);
    return directory.size() + suffix.size();
}
