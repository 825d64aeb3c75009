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

#include <cstring>
#include <new>

namespace {

const std::wstring kInstall = L"Install";
const std::wstring kRegPath = L"REGPATH";
const std::wstring kRegEnter = L"REGENTER";
constexpr std::wstring_view kMachineHive = L"HKEY_LOCAL_MACHINE\\";
constexpr std::wstring_view kDriverDir = L"DRIVERDIR";
constexpr std::wstring_view kSystemDir = L"SYSTEMDIR";

bool IsQuoted(std::string_view text)
{
    return !text.empty() && text.front() == '"' && text.back() == '"';
}

// A byte of the file, or a character, for a compare with an ASCII character: a byte below 0x80 is that
// character, and every other byte becomes a character beyond ASCII.
inline wchar_t CharOf(char byte)
{
    return static_cast<wchar_t>(static_cast<unsigned char>(byte));
}
inline wchar_t CharOf(wchar_t c)
{
    return c;
}

// The words the interpreter looks for, in bytes and in characters.
template <class TChar>
struct CWords;
template <>
struct CWords<char> {
    static constexpr std::string_view kDriverDir = "DRIVERDIR";
    static constexpr std::string_view kSystemDir = "SYSTEMDIR";
    static constexpr std::string_view kMachineHive = "HKEY_LOCAL_MACHINE\\";
};
template <>
struct CWords<wchar_t> {
    static constexpr std::wstring_view kDriverDir = L"DRIVERDIR";
    static constexpr std::wstring_view kSystemDir = L"SYSTEMDIR";
};

// The next field of a line, trimmed; its storage is scratch when quotes had to be un-doubled.
std::string_view NextTrimmed(CByteFieldCursor& fields, std::string& scratch)
{
    return QxTrimView(fields.Next(scratch));
}

void AppendText(std::wstring& out, std::wstring_view text)
{
    out.append(text);
}

void AppendText(std::wstring& out, std::string_view bytes)
{
    CSetupDataFile::AppendBytes(out, bytes);
}

template <class TChar>
bool EqualsUpperWord(std::basic_string_view<TChar> text, std::wstring_view upperWord)
{
    if (text.size() != upperWord.size())
        return false;
    for (size_t i = 0; i < text.size(); ++i) {
        if (QxToUpperAscii(CharOf(text[i])) != upperWord[i])
            return false;
    }
    return true;
}

// The value of a string datum as a directory followed by a tail of the datum; both empty when it
// evaluates to empty (see CSetupDataReg::ExpandPath).
template <class TChar>
void ExpandParts(std::basic_string_view<TChar> datum, std::wstring_view driverDir, std::wstring_view systemDir,
                 std::wstring_view& directory, std::basic_string_view<TChar>& tail)
{
    using View = std::basic_string_view<TChar>;
    directory = std::wstring_view();
    tail = View();
    if (datum.empty() || driverDir.empty())
        return;
    if (EqualsUpperWord(datum, kDriverDir)) {
        directory = driverDir;
        return;
    }
    if (EqualsUpperWord(datum, kSystemDir)) {
        directory = systemDir;
        return;
    }

    std::wstring_view macroDir = driverDir;
    size_t word = datum.find(CWords<TChar>::kDriverDir);
    if (word == View::npos) {
        word = datum.find(CWords<TChar>::kSystemDir);
        macroDir = systemDir;
    }
    if (word == View::npos) {
        tail = CSetupDataFile::UnquoteText(datum);
        return;
    }

    View rest = datum.substr(word + kDriverDir.size());
    if (rest.empty() || rest.front() != TChar('+'))
        return;
    rest.remove_prefix(1);
    const View suffix = QxTrimView(CSetupDataFile::UnquoteText(rest));
    // An unknown system directory must not turn the suffix into a path of its own.
    if (suffix.empty() || macroDir.empty())
        return;
    directory = macroDir;
    tail = suffix;
}

// A record's text length, which must fit its 32 bits: a longer one is not stored.
uint32_t RecordLength(size_t length)
{
    if (length > UINT32_MAX)
        throw std::bad_alloc();
    return static_cast<uint32_t>(length);
}

std::wstring Widened(std::string_view bytes)
{
    std::wstring text;
    CSetupDataFile::AppendBytes(text, bytes);
    return text;
}

// Copies bytes to dst; the number of bytes copied.
size_t CopyBytes(char* dst, std::string_view bytes)
{
    if (!bytes.empty())
        std::memcpy(dst, bytes.data(), bytes.size());
    return bytes.size();
}

// A block of its own holding a copy of bytes; null for none.
std::unique_ptr<char[]> OwnedCopy(std::string_view bytes)
{
    if (bytes.empty())
        return nullptr;
    std::unique_ptr<char[]> copy(new char[bytes.size()]);
    CopyBytes(copy.get(), bytes);
    return copy;
}

template <class TChar>
size_t AppendExpanded(std::wstring& out, std::basic_string_view<TChar> datum, std::wstring_view driverDir,
                      std::wstring_view systemDir)
{
    std::wstring_view directory;
    std::basic_string_view<TChar> tail;
    ExpandParts(datum, driverDir, systemDir, directory, tail);
    out.append(directory);
    AppendText(out, tail);
    return directory.size() + tail.size();
}

}   // namespace

char* CRecordTexts::Allocate(size_t count)
{
    if (count <= m_nFree) {
        char* room = m_pFree;
        m_pFree += count;
        m_nFree -= count;
        return room;
    }
    // A long text gets a block of its own, so that the shared block's rest is not wasted.
    const bool fOwnBlock = count > kBlockBytes / 4;
    std::unique_ptr<char[]> block(new char[fOwnBlock ? count : kBlockBytes]);
    m_blocks.push_back(std::move(block));
    char* room = m_blocks.back().get();
    if (!fOwnBlock) {
        m_pFree = room + count;
        m_nFree = kBlockBytes - count;
    }
    return room;
}

void CRecordTexts::Clear()
{
    m_blocks.clear();
    m_blocks.shrink_to_fit();
    m_pFree = nullptr;
    m_nFree = 0;
}

CRegPathItem::CRegPathItem(std::string_view name, std::string_view path, unsigned line)
    : m_nNameLength(RecordLength(name.size())), m_nLine(line)
{
    m_nTextLength = RecordLength(name.size() + path.size());
    if (m_nTextLength > 0) {
        m_pOwned.reset(new char[m_nTextLength]);
        CopyBytes(m_pOwned.get() + CopyBytes(m_pOwned.get(), name), path);
    }
    m_pText = m_pOwned.get();
}

CRegPathItem::CRegPathItem(const CRegPathItem& other)
    : m_pOwned(OwnedCopy(other.Texts())), m_nTextLength(other.m_nTextLength), m_nNameLength(other.m_nNameLength),
      m_nLine(other.m_nLine)
{
    m_pText = m_pOwned.get();
}

CRegPathItem& CRegPathItem::operator=(const CRegPathItem& other)
{
    if (this != &other)
        *this = CRegPathItem(other);
    return *this;
}

std::wstring CRegPathItem::GetName() const
{
    return Widened(GetNameBytes());
}

std::wstring CRegPathItem::GetPath() const
{
    return Widened(GetPathBytes());
}

CRegEnterItem::CRegEnterItem(const CRegEnterItem& other)
    : m_nTextLength(other.m_nTextLength), m_nNameLength(other.m_nNameLength),
      m_nValueNameLength(other.m_nValueNameLength), m_nType(other.m_nType), m_nNumber(other.m_nNumber),
      m_nLine(other.m_nLine)
{
    m_pOwned.reset(new COwned);
    if (other.m_pDirectory != nullptr) {
        m_pOwned->m_szDirectory = *other.m_pDirectory;
        m_pDirectory = &m_pOwned->m_szDirectory;
    }
    m_pOwned->m_szBytes.assign(other.Texts());
    m_pText = m_pOwned->m_szBytes.data();
}

CRegEnterItem& CRegEnterItem::operator=(const CRegEnterItem& other)
{
    if (this != &other)
        *this = CRegEnterItem(other);
    return *this;
}

std::wstring CRegEnterItem::GetName() const
{
    return Widened(GetNameBytes());
}

std::wstring CRegEnterItem::GetValueName() const
{
    return Widened(GetValueNameBytes());
}

std::wstring CRegEnterItem::GetString() const
{
    std::wstring text;
    text.reserve((m_pDirectory != nullptr ? m_pDirectory->size() : 0) + GetTailBytes().size());
    AppendString(text);
    return text;
}

size_t CRegEnterItem::AppendString(std::wstring& out) const
{
    const size_t start = out.size();
    if (m_pDirectory != nullptr)
        out.append(*m_pDirectory);
    CSetupDataFile::AppendBytes(out, GetTailBytes());
    return out.size() - start;
}

CSetupDataReg::~CSetupDataReg()
{
    Clear();
}

void CSetupDataReg::Clear()
{
    ClearPathTable();
    ClearEntryTable();
}

void CSetupDataReg::ClearPathTable()
{
    m_pathTable.Clear();
    m_pathTexts.Clear();
}

void CSetupDataReg::ClearEntryTable()
{
    m_entryTable.Clear();
    m_entryTexts.Clear();
}

void CSetupDataReg::Note(ESetupDataNote kind, unsigned line, std::wstring_view value, std::wstring_view detail,
                         unsigned otherLine) const
{
    if (m_pObserver == nullptr)
        return;
    CSetupDataNote note{kind, line, otherLine, value, detail};
    m_pObserver->OnNote(note);
}

void CSetupDataReg::NoteLine(ESetupDataNote kind, unsigned line, std::string_view value, std::wstring_view detail) const
{
    if (m_pObserver == nullptr)
        return;
    // One buffer for the notes of a whole load: an observer hears of every line.
    try {
        m_szNoteText.clear();
        CSetupDataFile::AppendBytes(m_szNoteText, value);
    } catch (const std::bad_alloc&) {
        m_szNoteText.clear();   // the note still goes out, without the line's text
    }
    Note(kind, line, m_szNoteText, detail);
}

void CSetupDataReg::NoteAccepted(ESetupDataNote kind, unsigned line, std::string_view value,
                                 const std::wstring* directory, std::string_view bytes) const
{
    if (m_pObserver == nullptr)
        return;
    try {
        m_szNoteDetail.clear();
        if (directory != nullptr)
            m_szNoteDetail.append(*directory);
        CSetupDataFile::AppendBytes(m_szNoteDetail, bytes);
    } catch (const std::bad_alloc&) {
        m_szNoteDetail.clear();
    }
    NoteLine(kind, line, value, m_szNoteDetail);
}

void CSetupDataReg::KeepDirectories(const std::wstring& driverDir, const CPlatformFacts& facts)
{
    m_szDriverDir = driverDir;
    m_szSystemDir = facts.m_szSystemDir;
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
        // The two builds one after the other, so that an observer hears the notes in the order
        // CSetupDataObserver.h gives.
        if (ReadRegPath(file))
            ReadRegEnter(file, driverDir, facts);
        return KeepOnlyComplete();
    }
    // Both tables in one pass over the section: the same tables as the two builds give, since neither
    // kind of line depends on the other, and a load without a driver directory fails anyway.
    if (driverDir.empty() || !file.FindSection(kInstall))
        return KeepOnlyComplete();
    CLineScratch scratch;
    std::string_view value;
    bool fRegEnter = false;
    try {
        KeepDirectories(driverDir, facts);
        CPathBuild paths(m_pathTable);
        CEntryBuild entries(m_entryTable);
        while (file.FindEitherKeyBytes(kRegPath, kRegEnter, fRegEnter, value)) {
            const bool fStored = fRegEnter ? TakeRegEnterLine(value, file.GetLineNumber(), facts, scratch, entries)
                                           : TakeRegPathLine(value, file.GetLineNumber(), scratch, paths);
            if (!fStored)
                break;
        }
    } catch (const std::bad_alloc&) {
        // Keep what was built so far.
    }
    return KeepOnlyComplete();
}

bool CSetupDataReg::LoadBytes(const char* data, size_t size, const std::wstring& driverDir, const CPlatformFacts& facts)
{
    Clear();
    CSetupDataFile file;
    // The bytes outlive the load: read them in place.
    if (data == nullptr || !file.LoadView(std::string_view(data, size))) {
        Note(ESetupDataNote::FileNotRead, 0, {});
        return false;
    }
    return LoadFile(file, driverDir, facts);
}

bool CSetupDataReg::ReadRegPath(CSetupDataFile& file)
{
    ClearPathTable();
    if (!file.FindSection(kInstall)) {
        Note(ESetupDataNote::NoInstallSection, 0, {});
        return false;
    }
    CLineScratch scratch;
    std::string_view value;
    try {
        CPathBuild paths(m_pathTable);
        while (file.FindKeyBytes(kRegPath, value)) {
            if (!TakeRegPathLine(value, file.GetLineNumber(), scratch, paths))
                break;
        }
    } catch (const std::bad_alloc&) {
        // Keep what was built so far.
    }
    return m_pathTable.GetCount() > 0;
}

bool CSetupDataReg::ReadRegEnter(CSetupDataFile& file, const std::wstring& driverDir, const CPlatformFacts& facts)
{
    ClearEntryTable();
    if (driverDir.empty()) {
        Note(ESetupDataNote::NoDriverDirectory, 0, {});
        return false;
    }
    if (!file.FindSection(kInstall)) {
        Note(ESetupDataNote::NoInstallSection, 0, {});
        return false;
    }
    CLineScratch scratch;
    std::string_view value;
    try {
        KeepDirectories(driverDir, facts);
        CEntryBuild entries(m_entryTable);
        while (file.FindKeyBytes(kRegEnter, value)) {
            if (!TakeRegEnterLine(value, file.GetLineNumber(), facts, scratch, entries))
                break;
        }
    } catch (const std::bad_alloc&) {
        // Keep what was built so far.
    }
    return m_entryTable.GetCount() > 0;
}

bool CSetupDataReg::TakeRegPathLine(std::string_view value, unsigned line, CLineScratch& scratch, CPathBuild& paths)
{
    CByteFieldCursor fields(value);
    const std::string_view name = NextTrimmed(fields, scratch.m_fields[0]);
    if (name.empty()) {
        NoteLine(ESetupDataNote::PathNoName, line, value);
        return true;
    }
    const std::string_view quotedKey = NextTrimmed(fields, scratch.m_fields[1]);
    const std::string_view key = CSetupDataFile::UnquoteText(quotedKey);
    if (key.empty()) {
        NoteLine(IsQuoted(quotedKey) ? ESetupDataNote::PathKeyEmpty : ESetupDataNote::PathKeyNotQuoted, line, value);
        return true;
    }
    const size_t hive = key.find(CWords<char>::kMachineHive);
    if (hive == std::string_view::npos) {
        NoteLine(ESetupDataNote::PathOtherHive, line, value);
        return true;
    }
    const std::string_view path = key.substr(hive + kMachineHive.size());
    if (path.empty()) {
        NoteLine(ESetupDataNote::PathNoKeyPath, line, value);
        return true;
    }
    CRegPathItem item;
    const size_t length = name.size() + path.size();
    item.m_nTextLength = RecordLength(length);
    item.m_nNameLength = RecordLength(name.size());
    char* const text = m_pathTexts.Allocate(length);
    CopyBytes(text + CopyBytes(text, name), path);
    item.m_pText = text;
    item.m_nLine = line;
    if (!paths.Append(std::move(item)))
        return false;
    NoteAccepted(ESetupDataNote::PathAccepted, line, value, nullptr, path);
    return true;
}

bool CSetupDataReg::TakeRegEnterLine(std::string_view value, unsigned line, const CPlatformFacts& facts,
                                     CLineScratch& scratch, CEntryBuild& entries)
{
    CByteFieldCursor fields(value);
    CEnterLine entry;
    if (!CutEnterFields(fields, value, line, scratch, entry) || !EvaluateDatum(value, line, entry) ||
        !ConditionsHold(fields, value, line, facts, scratch))
        return true;
    return StoreEntry(entry, value, line, entries);
}

bool CSetupDataReg::CutEnterFields(CByteFieldCursor& fields, std::string_view value, unsigned line,
                                   CLineScratch& scratch, CEnterLine& entry) const
{
    entry.m_name = NextTrimmed(fields, scratch.m_fields[0]);
    if (entry.m_name.empty()) {
        NoteLine(ESetupDataNote::EntryNoName, line, value);
        return false;
    }
    const std::string_view quotedValueName = NextTrimmed(fields, scratch.m_fields[1]);
    entry.m_valueName = CSetupDataFile::UnquoteText(quotedValueName);
    if (entry.m_valueName.empty()) {
        NoteLine(IsQuoted(quotedValueName) ? ESetupDataNote::EntryValueNameEmpty
                                           : ESetupDataNote::EntryValueNameNotQuoted,
                 line, value);
        return false;
    }
    entry.m_datum = NextTrimmed(fields, scratch.m_fields[2]);
    if (entry.m_datum.empty()) {
        NoteLine(ESetupDataNote::EntryNoDatum, line, value);
        return false;
    }
    return true;
}

bool CSetupDataReg::EvaluateDatum(std::string_view value, unsigned line, CEnterLine& entry) const
{
    entry.m_nType = GetDataType(entry.m_datum);
    if (entry.m_nType != QX_REG_SZ) {
        entry.m_nNumber = ParseNumber(entry.m_datum);
        return true;
    }
    std::wstring_view directory;
    ExpandParts(entry.m_datum, std::wstring_view(m_szDriverDir), std::wstring_view(m_szSystemDir), directory,
                entry.m_tail);
    // A directory given is one of the two kept, whole: the record refers to it instead of a copy.
    if (!directory.empty())
        entry.m_pDirectory = directory.data() == m_szDriverDir.data() ? &m_szDriverDir : &m_szSystemDir;
    if (directory.empty() && entry.m_tail.empty()) {
        NoteLine(ESetupDataNote::EntryEmptyString, line, value);
        return false;
    }
    return true;
}

bool CSetupDataReg::ConditionsHold(CByteFieldCursor& fields, std::string_view value, unsigned line,
                                   const CPlatformFacts& facts, CLineScratch& scratch) const
{
    // Every word is evaluated, as the notes of an observer list them.
    bool fAnyCondition = false;
    bool fMatch = false;
    for (;;) {
        const std::string_view word = NextTrimmed(fields, scratch.m_fields[3]);
        if (word.empty())
            break;
        fAnyCondition = true;
        if (IsPlatformMatch(word, facts))
            fMatch = true;
    }
    if (fAnyCondition && !fMatch) {
        NoteLine(ESetupDataNote::EntryConditionsFalse, line, value);
        return false;
    }
    return true;
}

bool CSetupDataReg::StoreEntry(const CEnterLine& entry, std::string_view value, unsigned line, CEntryBuild& entries)
{
    // The record's texts go straight into the table's store, as the file's bytes.
    CRegEnterItem item;
    const size_t length = entry.m_name.size() + entry.m_valueName.size() + entry.m_tail.size();
    item.m_nTextLength = RecordLength(length);
    item.m_nNameLength = RecordLength(entry.m_name.size());
    item.m_nValueNameLength = RecordLength(entry.m_valueName.size());
    char* const stored = m_entryTexts.Allocate(length);
    char* out = stored;
    out += CopyBytes(out, entry.m_name);
    out += CopyBytes(out, entry.m_valueName);
    CopyBytes(out, entry.m_tail);
    item.m_pText = stored;
    item.m_pDirectory = entry.m_pDirectory;
    item.m_nType = entry.m_nType;
    item.m_nNumber = entry.m_nNumber;
    item.m_nLine = line;
    const std::string_view itemName = item.GetNameBytes();
    const std::string_view itemValueName = item.GetValueNameBytes();
    const auto sameValue = [&](const CRegEnterItem& last) {
        return last.GetNameBytes() == itemName && last.GetValueNameBytes() == itemValueName;
    };
    if (m_pObserver != nullptr) {
        const CRegEnterItem* last = entries.GetLast();
        if (last != nullptr && sameValue(*last))
            Note(ESetupDataNote::EntryReplaced, last->m_nLine, {}, {}, line);
    }
    if (!entries.AppendReplacingLast(std::move(item), sameValue))
        return false;
    NoteAccepted(ESetupDataNote::EntryAccepted, line, value, entry.m_pDirectory, entry.m_tail);
    return true;
}

void CSetupDataReg::FindLookupRecords(const std::wstring& keyPath, const std::wstring& valueName,
                                      const CRegPathItem*& path, const CRegEnterItem*& entry) const
{
    path = nullptr;
    entry = nullptr;
    if (keyPath.empty() || valueName.empty())
        return;
    path = m_pathTable.FindFirst(
        [&](const CRegPathItem& p) { return CSetupDataFile::EqualsNoCase(p.GetPathBytes(), keyPath); });
    if (path == nullptr)
        return;
    const std::string_view pathName = path->GetNameBytes();
    entry = m_entryTable.FindFirst([&](const CRegEnterItem& e) {
        return QxEqualNoCaseAscii(e.GetNameBytes(), pathName) &&
               CSetupDataFile::EqualsNoCase(e.GetValueNameBytes(), valueName);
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
        return entry->GetString();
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
    return AppendExpanded(out, datum, driverDir, systemDir);
}

size_t CSetupDataReg::AppendExpandedPath(std::wstring& out, std::string_view datum, std::wstring_view driverDir,
                                         std::wstring_view systemDir)
{
    return AppendExpanded(out, datum, driverDir, systemDir);
}
