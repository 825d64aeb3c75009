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

#include "common/QxString.h"
#include "setupdata/CSetupDataFile.h"

#include <memory>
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

bool EqualsUpperAscii(std::wstring_view text, std::wstring_view upperWord)
{
    if (text.size() != upperWord.size())
        return false;
    for (size_t i = 0; i < text.size(); ++i) {
        if (QxToUpperAscii(text[i]) != upperWord[i])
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
    if (ReadRegPath(file))
        ReadRegEnter(file, driverDir, facts);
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
    std::wstring value;
    std::wstring scratch[2];
    try {
        while (file.FindKey(kRegPath, value)) {
            const unsigned line = file.GetLineNumber();
            CFieldCursor fields(value);
            const std::wstring_view name = NextTrimmed(fields, scratch[0]);
            if (name.empty()) {
                Note(ESetupDataNote::PathNoName, line, value);
                continue;
            }
            const std::wstring_view quotedKey = NextTrimmed(fields, scratch[1]);
            const std::wstring_view key = CSetupDataFile::UnquoteView(quotedKey);
            if (key.empty()) {
                Note(IsQuoted(quotedKey) ? ESetupDataNote::PathKeyEmpty : ESetupDataNote::PathKeyNotQuoted, line,
                     value);
                continue;
            }
            const size_t hive = key.find(kMachineHive);
            if (hive == std::wstring_view::npos) {
                Note(ESetupDataNote::PathOtherHive, line, value);
                continue;
            }
            const std::wstring_view path = key.substr(hive + kMachineHive.size());
            if (path.empty()) {
                Note(ESetupDataNote::PathNoKeyPath, line, value);
                continue;
            }
            auto item = std::make_unique<CRegPathItem>();
            item->m_szName.assign(name);
            item->m_szPath.assign(path);
            item->m_nLine = line;
            if (!m_pathTable.Append(std::move(item)))
                break;
            Note(ESetupDataNote::PathAccepted, line, value, path);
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
    std::wstring value;
    std::wstring scratch[4];
    try {
        while (file.FindKey(kRegEnter, value)) {
            const unsigned line = file.GetLineNumber();
            CFieldCursor fields(value);
            const std::wstring_view name = NextTrimmed(fields, scratch[0]);
            if (name.empty()) {
                Note(ESetupDataNote::EntryNoName, line, value);
                continue;
            }
            const std::wstring_view quotedValueName = NextTrimmed(fields, scratch[1]);
            const std::wstring_view valueName = CSetupDataFile::UnquoteView(quotedValueName);
            if (valueName.empty()) {
                Note(IsQuoted(quotedValueName) ? ESetupDataNote::EntryValueNameEmpty
                                               : ESetupDataNote::EntryValueNameNotQuoted,
                     line, value);
                continue;
            }
            const std::wstring_view datum = NextTrimmed(fields, scratch[2]);
            if (datum.empty()) {
                Note(ESetupDataNote::EntryNoDatum, line, value);
                continue;
            }
            auto item = std::make_unique<CRegEnterItem>();
            item->m_nType = GetDataType(datum);
            if (item->m_nType == QX_REG_SZ) {
                item->m_szString = ExpandPath(datum, driverDir, facts.m_szSystemDir);
                if (item->m_szString.empty()) {
                    Note(ESetupDataNote::EntryEmptyString, line, value);
                    continue;
                }
            } else {
                item->m_nNumber = ParseNumber(datum);
            }

            bool fAnyCondition = false;
            bool fMatch = false;
            for (;;) {
                const std::wstring_view word = NextTrimmed(fields, scratch[3]);
                if (word.empty())
                    break;
                fAnyCondition = true;
                if (IsPlatformMatch(word, facts))
                    fMatch = true;
            }
            if (fAnyCondition && !fMatch) {
                Note(ESetupDataNote::EntryConditionsFalse, line, value);
                continue;
            }

            item->m_szName.assign(name);
            item->m_szValueName.assign(valueName);
            item->m_nLine = line;
            const CRegEnterItem* last = m_entryTable.GetLast();
            if (last != nullptr && last->m_szName == item->m_szName && last->m_szValueName == item->m_szValueName) {
                Note(ESetupDataNote::EntryReplaced, last->m_nLine, {}, {}, line);
                m_entryTable.Remove(last);
            }
            const CRegEnterItem& added = *item;
            if (!m_entryTable.Append(std::move(item)))
                break;
            Note(ESetupDataNote::EntryAccepted, line, value, added.m_szString);
        }
    } catch (const std::bad_alloc&) {
        // Keep what was built so far.
    }
    return m_entryTable.GetCount() > 0;
}

std::wstring CSetupDataReg::LookupValue(const std::wstring& keyPath, const std::wstring& valueName) const
{
    if (keyPath.empty() || valueName.empty())
        return std::wstring();
    const CRegPathItem* path =
        m_pathTable.FindFirst([&](const CRegPathItem& p) { return QxEqualNoCaseAscii(p.m_szPath, keyPath); });
    if (path == nullptr)
        return std::wstring();
    const CRegEnterItem* entry = m_entryTable.FindFirst([&](const CRegEnterItem& e) {
        return QxEqualNoCaseAscii(e.m_szName, path->m_szName) && QxEqualNoCaseAscii(e.m_szValueName, valueName);
    });
    if (entry == nullptr || entry->m_nType != QX_REG_SZ)
        return std::wstring();
    try {
        return entry->m_szString;
    } catch (const std::bad_alloc&) {
        return std::wstring();
    }
}

std::wstring CSetupDataReg::ExpandPath(std::wstring_view datum, std::wstring_view driverDir,
                                       std::wstring_view systemDir)
{
    if (datum.empty() || driverDir.empty())
        return std::wstring();
    if (EqualsUpperAscii(datum, kDriverDir))
        return std::wstring(driverDir);
    if (EqualsUpperAscii(datum, kSystemDir))
        return std::wstring(systemDir);

    std::wstring_view directory = driverDir;
    size_t word = datum.find(kDriverDir);
    if (word == std::wstring_view::npos) {
        word = datum.find(kSystemDir);
        directory = systemDir;
    }
    if (word == std::wstring_view::npos)
        return std::wstring(CSetupDataFile::UnquoteView(datum));

    std::wstring_view rest = datum.substr(word + kDriverDir.size());
    if (rest.empty() || rest.front() != L'+')
        return std::wstring();
    rest.remove_prefix(1);
    const std::wstring_view suffix = CSetupDataFile::TrimView(CSetupDataFile::UnquoteView(rest));
    // An unknown system directory must not turn the suffix into a path of its own.
    if (suffix.empty() || directory.empty())
        return std::wstring();
    std::wstring result;
    result.reserve(directory.size() + suffix.size());
    result.append(directory).append(suffix);
    return result;
}
