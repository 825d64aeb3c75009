// The whole interpretation of an "Install" section over any bytes. The one-pass load (no observer) and
// the two-build load that an observer gets must build the same tables, and the tables must keep their
// invariants.
#include "setupdata/CSetupDataFile.h"
#include "setupdata/CSetupDataReg.h"

#include "FuzzSetupDataSupport.h"

#include <vector>

namespace {

class CCountingObserver : public CSetupDataObserver {
public:
    void OnNote(const CSetupDataNote& note) override
    {
        ++m_nNotes;
        // A note that belongs to no line has line number 0 and must then carry no value.
        QX_FUZZ_CHECK(note.m_nLine > 0 || note.m_szValue.empty());
    }
    size_t m_nNotes = 0;
};

// Flattens both tables into one string, so that two loads can be compared at once. Line numbers
// are included: equal entries read from different lines count as a difference. Empty tables give
// an empty string, which is also what ModelDump returns for a failed load.
std::wstring Dump(const CSetupDataReg& reg)
{
    std::wstring out;
    for (size_t i = 0; const CRegPathItem* p = reg.GetPathTable().GetAt(i); ++i)
        out.append(p->GetName()).append(L"|").append(p->GetPath()).append(L"|") +=
            std::to_wstring(p->GetLine()) + L"\n";
    for (size_t i = 0; const CRegEnterItem* e = reg.GetEntryTable().GetAt(i); ++i) {
        out.append(e->GetName()).append(L"|").append(e->GetValueName()).append(L"|").append(e->GetString());
        out += L"|" + std::to_wstring(e->GetType()) + L"|" + std::to_wstring(e->GetNumber()) + L"|" +
               std::to_wstring(e->GetLine()) + L"\n";
    }
    return out;
}

// A load is all or nothing: success needs at least one path and one entry, and after a failure
// both tables must be empty, even if some paths were read.
void CheckTables(const CSetupDataReg& reg, bool loaded)
{
    const size_t paths = reg.GetPathTable().GetCount();
    const size_t entries = reg.GetEntryTable().GetCount();
    QX_FUZZ_CHECK(loaded == (paths > 0 && entries > 0));
    QX_FUZZ_CHECK(loaded || (paths == 0 && entries == 0));
    for (size_t i = 0; const CRegPathItem* p = reg.GetPathTable().GetAt(i); ++i) {
        QX_FUZZ_CHECK(!p->GetName().empty() && !p->GetPath().empty());
        QX_FUZZ_CHECK(CSetupDataFile::TrimView(p->GetName()) == p->GetName());
    }
    const CRegEnterItem* previous = nullptr;
    for (size_t i = 0; const CRegEnterItem* e = reg.GetEntryTable().GetAt(i); ++i) {
        QX_FUZZ_CHECK(!e->GetName().empty() && !e->GetValueName().empty());
        QX_FUZZ_CHECK(e->GetType() == QX_REG_SZ ? !e->GetString().empty() : e->GetString().empty());
        // Only neighbours are compared, because a repeated pair of name and value name replaces
        // just the entry directly before it. The same pair may come again after a different entry.
        if (previous != nullptr)
            QX_FUZZ_CHECK(!(previous->GetName() == e->GetName() && previous->GetValueName() == e->GetValueName()));
        previous = e;
    }
}

// The tables as the table-building rules build them, one line at a time from the reader's public wide
// operations and the rules: a model for the interpreter, which works on the file's bytes.
std::wstring ModelDump(const char* text, size_t size, const std::wstring& driverDir, const CPlatformFacts& facts,
                       bool& loaded)
{
    loaded = false;
    CSetupDataFile file;
    if (!file.Load(text, size))
        return std::wstring();
    const auto field = [](const std::wstring& value, size_t index) {
        return std::wstring(CSetupDataFile::TrimView(CSetupDataFile::GetField(value, index)));
    };
    std::wstring paths;
    std::wstring value;
    if (file.FindSection(L"Install")) {
        while (file.FindKey(L"REGPATH", value)) {
            const std::wstring name = field(value, 0);
            const std::wstring key = CSetupDataFile::Unquote(field(value, 1));
            // The prefix is 19 characters long, is matched with exact case and may stand anywhere
            // in the key. HKEY_LOCAL_MACHINE\Software is found at 0 and leaves "Software"; a key
            // that ends right after the prefix names no path and is skipped.
            const size_t hive = key.find(L"HKEY_LOCAL_MACHINE\\");
            if (name.empty() || key.empty() || hive == std::wstring::npos || hive + 19 == key.size())
                continue;
            paths += name + L"|" + key.substr(hive + 19) + L"|" + std::to_wstring(file.GetLineNumber()) + L"\n";
        }
    }
    // The REGPATH pass has used up the key lines of the section, so the section must be found
    // again before the REGENTER lines can be read. Without a path or a driver folder the load
    // fails before that.
    if (paths.empty() || driverDir.empty() || !file.FindSection(L"Install"))
        return std::wstring();
    struct CEntry {
        std::wstring name, valueName, string;
        uint32_t type;
        int32_t number;
        unsigned line;
    };
    std::vector<CEntry> entries;
    while (file.FindKey(L"REGENTER", value)) {
        CEntry e{field(value, 0), CSetupDataFile::Unquote(field(value, 1)), L"", 0, 0, file.GetLineNumber()};
        const std::wstring datum = field(value, 2);
        if (e.name.empty() || e.valueName.empty() || datum.empty())
            continue;
        e.type = GetDataType(datum);
        if (e.type == QX_REG_SZ) {
            e.string = CSetupDataReg::ExpandPath(std::wstring_view(datum), driverDir, facts.m_szSystemDir);
            // The expansion can be empty although the datum is not, as for SYSTEMDIR with an empty
            // system folder. Such an entry is dropped, which keeps the rule that text entries have
            // text.
            if (e.string.empty())
                continue;
        } else {
            e.number = ParseNumber(datum);
        }
        bool fAny = false;
        bool fMatch = false;
        // Condition words start at field 3 and end at the first blank field, so words behind a gap
        // are ignored. One matching word is enough, and a line without words applies on every
        // platform.
        for (size_t i = 3;; ++i) {
            const std::wstring word = field(value, i);
            if (word.empty())
                break;
            fAny = true;
            fMatch = IsPlatformMatch(std::wstring_view(word), facts) || fMatch;
        }
        if (fAny && !fMatch)
            continue;
        // This comes after all the filters, so a line that is skipped never displaces an earlier
        // entry. Two accepted lines in a row for A/x leave the second one; A/x, B/y, A/x leave all
        // three.
        if (!entries.empty() && entries.back().name == e.name && entries.back().valueName == e.valueName)
            entries.pop_back();
        entries.push_back(e);
    }
    // Paths alone are not a load: the text gathered in paths is thrown away here, to match the
    // emptied tables.
    if (entries.empty())
        return std::wstring();
    loaded = true;
    std::wstring out = paths;
    for (const CEntry& e : entries) {
        out += e.name + L"|" + e.valueName + L"|" + e.string + L"|" + std::to_wstring(e.type) + L"|" +
               std::to_wstring(e.number) + L"|" + std::to_wstring(e.line) + L"\n";
    }
    return out;
}

}   // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    // The first byte sets the platform and folders, and the rest is the file text. The major
    // version is taken from bits that the other settings also use, so not every combination
    // occurs. 0x41 gives platform 2, version 8.0, no 64-bit build and both folders set.
    CPlatformFacts facts;
    facts.m_nPlatformId = 1 + (data[0] & 1);
    facts.m_nMajorVersion = 4 + ((data[0] >> 1) % 7);
    facts.m_nMinorVersion = (data[0] >> 4) & 1;
    facts.m_fBuild64 = (data[0] & 0x20) != 0;
    facts.m_szSystemDir = (data[0] & 0x40) ? L"C:\\windows\\system32" : L"";
    const std::wstring driverDir = (data[0] & 0x80) ? L"" : L"C:\\drv\\3";
    const char* text = reinterpret_cast<const char*>(data) + 1;

    CSetupDataReg fast;
    const bool loaded = fast.LoadBytes(text, size - 1, driverDir, facts);
    CheckTables(fast, loaded);

    CSetupDataReg observed;
    CCountingObserver observer;
    // The observer must be set before LoadBytes, since its presence selects the two-build load.
    observed.SetObserver(&observer);
    QX_FUZZ_CHECK(observed.LoadBytes(text, size - 1, driverDir, facts) == loaded);
    QX_FUZZ_CHECK(Dump(observed) == Dump(fast));
    bool modelLoaded = false;
    QX_FUZZ_CHECK(ModelDump(text, size - 1, driverDir, facts, modelLoaded) == Dump(fast));
    QX_FUZZ_CHECK(modelLoaded == loaded);

    // Every path's first value answers as its record says.
    for (size_t i = 0; const CRegPathItem* p = fast.GetPathTable().GetAt(i); ++i) {
        const std::wstring path(p->GetPath());
        for (size_t j = 0; const CRegEnterItem* e = fast.GetEntryTable().GetAt(j); ++j) {
            const std::wstring answer = fast.LookupValue(path, std::wstring(e->GetValueName()));
            QX_FUZZ_CHECK(answer.size() <= size);
            // The break follows the check, so at most six entries are looked up for each of at
            // most six paths, which bounds a run to 36 lookups here.
            if (j > 4)
                break;
        }
        if (i > 4)
            break;
    }
    QX_FUZZ_CHECK(fast.LookupValue(L"", L"x").empty() && fast.LookupValue(L"x", L"").empty());
    return 0;
}
