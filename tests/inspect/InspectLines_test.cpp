// The verdict the inspector gives every REGPATH and REGENTER line, and why.
#include "CSetupDataInspector.h"
#include "InspectTestSupport.h"

#include "setupdata/CSetupDataFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

using namespace inspecttest;

namespace {

const std::string kPath = "REGPATH = D, \"HKEY_LOCAL_MACHINE\\Software\\K\"\n";
const std::string kEntry = "REGENTER = D, \"V\", \"x\"\n";

struct CLineCase {
    // Also becomes the test name, so two names must still differ once their other characters are
    // turned into underscores.
    const char* m_pszName;
    std::string m_szFile;
    // Counts from 1 over the whole file, section lines included.
    unsigned m_nLine;
    EInspectVerdict m_nVerdict;
    const wchar_t* m_pszReason;   // a part of the reason
    // Handed to Facts; it decides which conditions such as WIN9X hold.
    const wchar_t* m_pszPlatform;
};

const CLineCase kLineCases[] = {
    {"path accepted", Install(kPath + kEntry), 2, EInspectVerdict::Accepted, L"D = HKEY_LOCAL_MACHINE\\Software\\K",
     L"nt10"},
    {"entry text", Install(kPath + kEntry), 3, EInspectVerdict::Accepted, L"text \"x\"", L"nt10"},
    {"entry number", Install(kPath + "REGENTER = D, \"N\", 0x10\n" + kEntry), 3, EInspectVerdict::Accepted,
     L"number 16", L"nt10"},
    {"entry macro", Install(kPath + "REGENTER = D, \"P\", DRIVERDIR+\"\\a.exe\"\n"), 3, EInspectVerdict::Accepted,
     L"text \"C:\\Drv\\a.exe\"", L"nt10"},
    {"path without name",
     Install(", \"HKEY_LOCAL_MACHINE\\X\"\n"
             "REGPATH = , \"HKEY_LOCAL_MACHINE\\X\"\n" +
             kPath + kEntry),
     3, EInspectVerdict::Dropped, L"path name (first field) is empty", L"nt10"},
    {"key not quoted", Install("REGPATH = E, HKEY_LOCAL_MACHINE\\X\n" + kPath + kEntry), 2, EInspectVerdict::Dropped,
     L"not enclosed in double quotes", L"nt10"},
    {"key empty", Install("REGPATH = E, \"\"\n" + kPath + kEntry), 2, EInspectVerdict::Dropped, L"empty quoted text",
     L"nt10"},
    {"other hive", Install("REGPATH = E, \"HKEY_CURRENT_USER\\X\"\n" + kPath + kEntry), 2, EInspectVerdict::Dropped,
     L"HKEY_LOCAL_MACHINE\\ spelt exactly", L"nt10"},
    {"hive in lower case", Install("REGPATH = E, \"hkey_local_machine\\X\"\n" + kPath + kEntry), 2,
     EInspectVerdict::Dropped, L"not in capitals", L"nt10"},
    {"hive abbreviated", Install("REGPATH = E, \"HKLM\\X\"\n" + kPath + kEntry), 2, EInspectVerdict::Dropped,
     L"HKLM is not accepted", L"nt10"},
    {"no key path", Install("REGPATH = E, \"HKEY_LOCAL_MACHINE\\\"\n" + kPath + kEntry), 2, EInspectVerdict::Dropped,
     L"nothing follows", L"nt10"},
    {"entry without name", Install(kPath + "REGENTER = , \"V\", \"x\"\n" + kEntry), 3, EInspectVerdict::Dropped,
     L"path name (first field) is empty", L"nt10"},
    {"value name not quoted", Install(kPath + "REGENTER = D, V, \"x\"\n" + kEntry), 3, EInspectVerdict::Dropped,
     L"value name (second field) is not enclosed", L"nt10"},
    {"value name empty", Install(kPath + "REGENTER = D, \"\", \"x\"\n" + kEntry), 3, EInspectVerdict::Dropped,
     L"value name (second field) is an empty", L"nt10"},
    {"no datum", Install(kPath + "REGENTER = D, \"V\"\n" + kEntry), 3, EInspectVerdict::Dropped,
     L"datum (third field) is empty", L"nt10"},
    {"empty text", Install(kPath + "REGENTER = D, \"V\", \"\"\n" + kEntry), 3, EInspectVerdict::Dropped,
     L"evaluates to empty", L"nt10"},
    {"conditions false", Install(kPath + "REGENTER = D, \"V\", \"x\", WIN9X, WINNT40\n" + kEntry), 3,
     EInspectVerdict::Dropped, L"(WIN9X, WINNT40) holds", L"nt10"},
    {"condition holds on 9x", Install(kPath + "REGENTER = D, \"W\", \"x\", WIN9X\n" + kEntry), 3,
     EInspectVerdict::Accepted, L"accepted", L"9x"},
    {"replaced by the next accepted line", Install(kPath + kEntry + "REGENTER = D, \"V\", \"y\", WIN9X\n" + kEntry), 3,
     EInspectVerdict::Replaced, L"replaced by line 5", L"nt10"},
    {"before the section", "REGPATH = D, \"HKEY_LOCAL_MACHINE\\A\"\r\n" + Install(kPath + kEntry), 1,
     EInspectVerdict::NotRead, L"before the [Install] section (line 2)", L"nt10"},
    {"in another section", Install(kPath + kEntry) + "[Other]\r\nREGENTER = D, \"W\", \"x\"\r\n", 5,
     EInspectVerdict::NotRead, L"in the section [Other] (line 4)", L"nt10"},
    {"in a second Install section", Install(kPath + kEntry) + "[install]\r\nREGENTER = D, \"W\", \"x\"\r\n", 5,
     EInspectVerdict::NotRead, L"second [Install] section (line 4)", L"nt10"},
    {"comment before the equals sign", Install(kPath + kEntry + "REGENTER // = D, \"W\", \"x\"\n"), 4,
     EInspectVerdict::NotRead, L"no equals sign", L"nt10"},
    {"nothing after the equals sign", Install(kPath + kEntry + "REGENTER = // D, \"W\", \"x\"\n"), 4,
     EInspectVerdict::NotRead, L"nothing follows the equals sign", L"nt10"},
    {"key with a blank", Install(kPath + kEntry + "REGENTER X = D, \"W\", \"x\"\n"), 4, EInspectVerdict::NotRead,
     L"its key is \"REGENTER X\"", L"nt10"},
    {"entries without an accepted path", Install("REGPATH = E, \"HKLM\\X\"\n" + kEntry), 3, EInspectVerdict::NotRead,
     L"only when at least one REGPATH line is accepted", L"nt10"},
    {"no Install section", "[Instal]\r\n" + kPath, 2, EInspectVerdict::NotRead, L"no [Install] section", L"nt10"},
};

class InspectLineTest : public testing::TestWithParam<CLineCase> {};

TEST_P(InspectLineTest, GivesVerdictAndReason)
{
    const CLineCase& c = GetParam();
    CSetupDataInspector inspector;
    // The result is not checked: a file without an [Install] section fails to load, and its lines
    // must get a verdict all the same.
    inspector.Inspect(c.m_szFile, kDriverDir, Facts(c.m_pszPlatform));
    const CInspectLine* found = nullptr;
    for (const CInspectLine& line : inspector.GetLines()) {
        // The loop does not stop at a match, so the last one would win; that a line has just one
        // verdict is tested separately below.
        if (line.m_nLine == c.m_nLine)
            found = &line;
    }
    // Ends the case before a null pointer is read when the line got no verdict.
    ASSERT_NE(found, nullptr) << "no verdict for line " << c.m_nLine;
    EXPECT_EQ(found->m_nVerdict, c.m_nVerdict);
    // A part of the reason is enough, so wording around it can change. The narrowing below is for
    // the failure message and suits ASCII reasons.
    EXPECT_NE(found->m_szReason.find(c.m_pszReason), std::wstring::npos)
        << std::string(found->m_szReason.begin(), found->m_szReason.end());
}

INSTANTIATE_TEST_SUITE_P(Lines, InspectLineTest, testing::ValuesIn(kLineCases),
                         [](const testing::TestParamInfo<CLineCase>& info) {
                             // The framework takes letters, digits and underscores in a test name,
                             // so "no key path" becomes no_key_path.
                             std::string name = info.param.m_pszName;
                             for (char& c : name)
                                 c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

TEST(InspectLines, EveryRegLineGetsExactlyOneVerdictInFileOrder)
{
    const std::string file = "REGENTER = D, \"Early\", \"x\"\r\n" +
                             Install(kPath + "REGPATH = E, HKEY_LOCAL_MACHINE\\X\n" + kEntry +
                                     "NotAKey = 1\nREGENTER = D, \"V\", \"y\"\n// REGENTER = D, \"C\", \"z\"\n") +
                             "[Other]\r\nREGPATH = F, \"HKEY_LOCAL_MACHINE\\Y\"\r\n";
    CSetupDataInspector inspector;
    inspector.Inspect(file, kDriverDir, Facts());
    std::vector<unsigned> lines;
    for (const CInspectLine& line : inspector.GetLines())
        lines.push_back(line.m_nLine);
    // Comparing the full list checks three things at once: no line is missing, none comes twice,
    // and they are in file order.
    EXPECT_EQ(lines, (std::vector<unsigned>{1, 3, 4, 5, 7, 10}));
}

TEST(InspectLines, FailedLoadsAreNamedAndLeaveEmptyTables)
{
    struct CCase {
        std::string m_szFile;
        std::wstring m_szDriverDir;
        ESetupDataNote m_nFirstNote;
    } cases[] = {
        {"[Version]\r\nX=1\r\n", kDriverDir, ESetupDataNote::NoInstallSection},
        {Install(kPath + kEntry), L"", ESetupDataNote::NoDriverDirectory},
        {Install(kPath + "REGENTER = D, \"V\", \"x\", BUILD64\n"), kDriverDir, ESetupDataNote::TablesCleared},
        {"", kDriverDir, ESetupDataNote::FileNotRead},
    };
    for (const CCase& c : cases) {
        CSetupDataInspector inspector;
        EXPECT_FALSE(inspector.Inspect(c.m_szFile, c.m_szDriverDir, Facts(L"nt10", 32)));
        // A fatal check, because front() on an empty list is undefined.
        ASSERT_FALSE(inspector.GetFileNotes().empty()) << c.m_szFile;
        // Later notes may follow; the first one has to name the cause.
        EXPECT_EQ(inspector.GetFileNotes().front(), c.m_nFirstNote) << c.m_szFile;
        EXPECT_EQ(inspector.GetReg().GetPathTable().GetCount(), 0u);
        EXPECT_EQ(inspector.GetReg().GetEntryTable().GetCount(), 0u);
        // A lookup after a failed load has to explain that nothing was loaded, and not that this
        // one value is missing.
        EXPECT_NE(inspector.Lookup(L"Software\\K", L"V").m_szExplanation.find(L"loads nothing"), std::wstring::npos);
    }
}

TEST(InspectLines, LookupNamesTheRecordsOrTheDroppedLine)
{
    const std::string file = Install(kPath + "REGENTER = D, \"A\", \"a\"\nREGENTER = D, \"B\", \"b\", WIN9X\n"
                                             "REGENTER = D, \"N\", 7\n");
    CSetupDataInspector inspector;
    ASSERT_TRUE(inspector.Inspect(file, kDriverDir, Facts()));
    struct CCase {
        const wchar_t* m_pszKey;
        const wchar_t* m_pszValue;
        const wchar_t* m_pszAnswer;
        // The line of the accepted entry, or 0 when no record was found.
        unsigned m_nEntryLine;
        const wchar_t* m_pszWhy;
    } cases[] = {
        {L"software\\k", L"a", L"a", 3, L"line 3, under D (line 2)"},
        {L"Software\\K", L"B", L"", 0, L"line 4 would: dropped: none of its conditions (WIN9X)"},
        {L"Software\\K", L"N", L"", 5, L"number 7"},
        {L"Software\\Other", L"A", L"", 0, L"no accepted REGPATH line names this key path"},
        {L"", L"A", L"", 0, L"never looked up"},
    };
    for (const CCase& c : cases) {
        const CInspectLookup lookup = inspector.Lookup(c.m_pszKey, c.m_pszValue);
        EXPECT_EQ(lookup.m_szAnswer, c.m_pszAnswer);
        // The inspector's answer must agree with the interpreter's own lookup, not just with the
        // table.
        EXPECT_EQ(lookup.m_szAnswer, inspector.GetReg().LookupValue(c.m_pszKey, c.m_pszValue));
        EXPECT_EQ(lookup.m_nEntryLine, c.m_nEntryLine);
        EXPECT_NE(lookup.m_szExplanation.find(c.m_pszWhy), std::wstring::npos)
            << std::string(lookup.m_szExplanation.begin(), lookup.m_szExplanation.end());
    }
}

// The inspector keeps a line's texts as pieces of the file's bytes and widens them when asked: what it gives
// must be the physical line and exactly the value the interpreter read, whatever bytes, blanks, line ends
// and comments the line holds.
class CValueRecorder : public CSetupDataObserver {
public:
    void OnNote(const CSetupDataNote& note) override
    {
        if (note.m_nLine != 0 && note.m_nKind != ESetupDataNote::EntryReplaced)
            m_values[note.m_nLine] = std::wstring(note.m_szValue);
    }
    // Keyed by line number; a later note for the same line overwrites the earlier value.
    std::map<unsigned, std::wstring> m_values;
};

TEST(InspectLines, LineTextsAreThePhysicalLineAndTheValueTheInterpreterRead)
{
    const std::string kCases[] = {
        "REGENTER = D, \"V\", \"\x80\x8d\x9f\xa0\xe9\xff\"",   // code page 1252 and the rest of the high bytes
        "REGENTER=D,\"V\",\"x\"  \t ",                         // no blanks around "=", blanks at the end
        "  REGENTER \t=\t D, \"V\", \"a\tb\"",                 // tabs inside and around
        "REGENTER = D, \"V\", \"a\rb\"",                       // a lone carriage return inside
        "REGENTER = D, \"V\", \"x\" // a comment",
        "REGENTER = D, \"V\", \"http://x\"",   // a "//" inside quotes still cuts the value
        "REGENTER = D, \"V\", \"a=b\", ALL",   // an equals sign in the value
        "REGENTER = D, \"\", \"x\"",           // dropped lines keep their value too
        "REGENTER = D, \"V\", \"\"\"q\"\"\"",
    };
    for (const std::string& entry : kCases) {
        // The empty line end makes the entry the last bytes of the file, where the line has to end
        // without a terminator.
        for (const char* lineEnd : {"\r\n", "\n", ""}) {
            const std::string file = "[Install]\r\n" + kPath + entry + lineEnd;
            // The line end is named by its length, 2, 1 or 0, as the characters themselves would
            // not show in a message.
            const std::string label = entry + " / line end of " + std::to_string(std::strlen(lineEnd));
            CSetupDataInspector inspector;
            inspector.Inspect(file, kDriverDir, Facts());
            CValueRecorder recorder;
            CSetupDataReg reg;
            // The observer has to be set before the load, since the notes are sent while the bytes
            // are read.
            reg.SetObserver(&recorder);
            reg.LoadBytes(file.data(), file.size(), kDriverDir, Facts());

            // The path and the entry are the two reported lines, so index 1 is the entry. The size
            // is checked before it is indexed.
            ASSERT_EQ(inspector.GetLines().size(), 2u) << label;
            const CInspectLine& line = inspector.GetLines()[1];
            std::wstring physical;
            // Widens the bytes with the interpreter's own function, so both sides read high bytes
            // alike. The entry is passed without its line end, which LineText must leave out too.
            CSetupDataFile::AppendBytes(physical, entry);
            EXPECT_EQ(inspector.LineText(line).Widen(), physical) << label;
            // Needed before the lookup below: operator[] would insert an empty value for a line
            // that was never reported.
            ASSERT_EQ(recorder.m_values.count(3), 1u) << label;
            EXPECT_EQ(inspector.LineValue(line).Widen(), recorder.m_values[3]) << label;
        }
    }
}

}   // namespace
