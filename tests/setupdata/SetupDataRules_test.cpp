/*
 * Each rule of the setup data is checked here with tables of inputs and expected results, since
 * the functions under test depend on nothing but their arguments. The rules cover platform words,
 * the registry type of a datum, macro expansion, number parsing and path building. No file,
 * registry key or real Windows version is read: version facts and directories are passed in as
 * made-up values. A failing row names its input through Narrow, so a table can grow without new
 * messages.
 */
#include "setupdata/CSetupDataReg.h"
#include "setupdata/SetupDataPaths.h"
#include "setupdata/SetupDataRules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Platform id 1 is the 9x family and 2 the NT family. The build width is separate from the
// version, so a row can pair any system with either width.
CPlatformFacts Facts(uint32_t platformId, uint32_t major, uint32_t minor, bool build64 = true)
{
    CPlatformFacts facts;
    facts.m_nPlatformId = platformId;
    facts.m_nMajorVersion = major;
    facts.m_nMinorVersion = minor;
    facts.m_fBuild64 = build64;
    return facts;
}

std::string Narrow(const std::wstring& text)
{
    std::string out;
    // Tabs and characters outside printable ASCII become '?', so the row for U+0660 is reported as
    // "?".
    for (wchar_t c : text)
        out.push_back(c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?');
    return out;
}

}   // namespace

TEST(IsPlatformMatch, WordsHoldByPlatformFamilyAndVersion)
{
    // WIN2000 holds from 5.0 on, while WIN2KLATER needs more than 5.0, so NT 5.0 matches the first
    // only. WINNT40 means exactly 4.0: neither 3.51 nor 5.0 matches it. The empty word holds
    // everywhere, and WIN95 holds in none of these rows, not even on 9x.
    const std::vector<const wchar_t*> words = {L"ALL",        L"WIN9X",   L"WINNT",   L"WINNT40", L"WIN2000",
                                               L"WIN2KLATER", L"BUILD32", L"BUILD64", L"WIN95",   L""};
    struct Row {
        const char* system;
        CPlatformFacts facts;
        // Needs exactly one answer for each word, because the loop uses the same index for both
        // lists.
        std::vector<bool> holds;   // in the order of words
    } rows[] = {
        {"9x 4.10", Facts(1, 4, 10, false), {true, true, false, false, false, false, true, false, false, true}},
        {"NT 4.0", Facts(2, 4, 0, false), {true, false, true, true, false, false, true, false, false, true}},
        {"NT 5.0", Facts(2, 5, 0, false), {true, false, true, false, true, false, true, false, false, true}},
        {"NT 5.1", Facts(2, 5, 1, false), {true, false, true, false, true, true, true, false, false, true}},
        {"NT 6.0", Facts(2, 6, 0, false), {true, false, true, false, true, true, true, false, false, true}},
        {"NT 10.0 64-bit", Facts(2, 10, 0, true), {true, false, true, false, true, true, false, true, false, true}},
        {"unknown", Facts(0, 0, 0, true), {true, false, false, false, false, false, false, true, false, true}},
        {"NT 3.51", Facts(2, 3, 51, true), {true, false, true, false, false, false, false, true, false, true}},
    };
    for (const Row& r : rows) {
        for (size_t i = 0; i < words.size(); ++i)
            EXPECT_EQ(IsPlatformMatch(words[i], r.facts), r.holds[i]) << r.system << " " << Narrow(words[i]);
    }
}

TEST(IsPlatformMatch, WordsIgnoreCaseButNotSpelling)
{
    // On this system WINNT, WIN2KLATER, ALL and BUILD64 all hold, so a false row can only come
    // from the spelling. A trailing blank or quotation marks are enough to spoil a word.
    const CPlatformFacts nt = Facts(2, 6, 1);
    struct Row {
        const wchar_t* word;
        bool holds;
    } rows[] = {
        {L"winnt", true},   {L"Win2kLater", true}, {L"all", true},     {L"build64", true},
        {L"WINNT ", false}, {L"WIN NT", false},    {L"WINNTX", false}, {L"\"WINNT\"", false},
    };
    for (const Row& r : rows)
        EXPECT_EQ(IsPlatformMatch(r.word, nt), r.holds) << Narrow(r.word);
}

TEST(IsPlatformMatch, BuildWidthDefaultsToThisBuild)
{
    // Facts nobody filled in take the width of the running build, so the expectation is derived
    // from the pointer size and the test holds in 32-bit and 64-bit builds alike.
    const CPlatformFacts facts;
    EXPECT_EQ(IsPlatformMatch(L"BUILD64", facts), sizeof(void*) == 8);
    EXPECT_EQ(IsPlatformMatch(L"BUILD32", facts), sizeof(void*) == 4);
}

TEST(GetDataType, StringWhenQuotedOrMentioningAMacro)
{
    // A datum is a string when, without its outer blanks, it begins and ends with a quotation
    // mark, or when it contains a macro word in any case, even inside other text. A lone quotation
    // mark counts as both ends. Everything else is a number, including empty text and plain words.
    struct Row {
        const wchar_t* datum;
        uint32_t type;
    } rows[] = {
        {L"\"text\"", QX_REG_SZ},
        {L"\"\"", QX_REG_SZ},
        {L"\"", QX_REG_SZ},
        {L"  \"12\"  ", QX_REG_SZ},
        {L"DRIVERDIR", QX_REG_SZ},
        {L"driverdir", QX_REG_SZ},
        {L"xSystemDirx", QX_REG_SZ},
        {L"DriverDir+\"\\a\"", QX_REG_SZ},
        {L"12", QX_REG_DWORD},
        {L"0x10", QX_REG_DWORD},
        {L"", QX_REG_DWORD},
        {L"   ", QX_REG_DWORD},
        {L"text", QX_REG_DWORD},
        {L"\"open", QX_REG_DWORD},
        {L"DRIVER DIR", QX_REG_DWORD},
    };
    for (const Row& r : rows)
        EXPECT_EQ(GetDataType(r.datum), r.type) << Narrow(r.datum);
}

TEST(ExpandPath, MacrosAndQuotedTexts)
{
    // Neither directory ends with a backslash, so the results show that a separator comes only
    // from the quoted suffix.
    const std::wstring drv = L"C:\\drv\\3";
    const std::wstring sys = L"C:\\windows\\system32";
    // An empty result stands both for a datum that cannot be evaluated and for one that is really
    // empty. A macro standing alone matches in any case, but with a suffix it must be upper case
    // and be followed directly by +" without blanks. Outer blanks inside a suffix are dropped,
    // whereas a plain quoted text keeps them. In "DRIVERDIR+"\a"" the suffix is everything after
    // the plus sign, "\a"", and losing its first and last quotation mark leaves \a" behind the
    // directory.
    struct Row {
        const wchar_t* datum;
        std::wstring result;
    } rows[] = {
        {L"DRIVERDIR", drv},
        {L"driverdir", drv},
        {L"SystemDir", sys},
        {L"DRIVERDIR+\"\\QXUTY.DLL\"", drv + L"\\QXUTY.DLL"},
        {L"SYSTEMDIR+\"\\x.dll\"", sys + L"\\x.dll"},
        {L"DRIVERDIR+\"  \\spaced.exe  \"", drv + L"\\spaced.exe"},
        {L"DRIVERDIR+\"plain\"", drv + L"plain"},                 // no separator is added
        {L"junk DRIVERDIR+\"\\a\"", drv + L"\\a"},                // text before the word is ignored
        {L"DRIVERDIR+\"\\a\"SYSTEMDIR", L""},                     // the suffix must be one quoted text
        {L"SYSTEMDIR+\"\\a\" DRIVERDIR+\"\\b\"", drv + L"\\b"},   // DRIVERDIR is looked for first
        {L"Driverdir+\"\\a\"", L""},                              // mixed case: a string, but empty
        {L"DRIVERDIR +\"\\a\"", L""},
        {L"DRIVERDIR+ \"\\a\"", L""},
        {L"DRIVERDIR+", L""},
        {L"DRIVERDIR+\\a", L""},
        {L"DRIVERDIR+\"\"", L""},
        {L"DRIVERDIR+\"  \"", L""},
        {L"DRIVERDIR\\a", L""},
        {L"\"DRIVERDIR\"", L""},                      // quoted macro word: not unquoted
        {L"\"DRIVERDIR+\"\\a\"\"", drv + L"\\a\""},   // step by step, not unquoted
        {L"\"text\"", L"text"},
        {L"\" spaced \"", L" spaced "},
        {L"\"\"", L""},
        {L"\"", L""},
        {L"text", L""},
        {L"\"driverdir\\x\"", L"driverdir\\x"},   // lower case is no macro for evaluation
    };
    for (const Row& r : rows)
        EXPECT_EQ(CSetupDataReg::ExpandPath(r.datum, drv, sys), r.result) << Narrow(r.datum);
}

TEST(ExpandPath, EmptyInputsAndDirectories)
{
    // Without a driver directory even a plain quoted text gives nothing, whereas a missing system
    // directory only matters to a datum that uses SYSTEMDIR, as the last check shows.
    EXPECT_EQ(CSetupDataReg::ExpandPath(L"\"text\"", L"", L"C:\\sys"), L"") << "no driver directory";
    EXPECT_EQ(CSetupDataReg::ExpandPath(L"", L"C:\\drv", L"C:\\sys"), L"");
    EXPECT_EQ(CSetupDataReg::ExpandPath(L"SYSTEMDIR", L"C:\\drv", L""), L"") << "unknown system directory";
    EXPECT_EQ(CSetupDataReg::ExpandPath(L"SYSTEMDIR+\"\\x.dll\"", L"C:\\drv", L""), L"")
        << "no relative path from an unknown system directory";
    EXPECT_EQ(CSetupDataReg::ExpandPath(L"DRIVERDIR+\"\\x\"", L"C:\\drv", L""), L"C:\\drv\\x");
}

TEST(ParseNumber, DecimalAndHexadecimalWithSaturation)
{
    // Parsing skips leading blanks, takes one sign and stops at the first character that is no
    // digit, so 12abc gives 12 and --1 gives 0. The sign may also follow the 0x prefix, and the
    // prefix is accepted once: 0x0x5 reads the 0 and stops at the second x. A leading zero does
    // not mean octal. Values out of range are clamped, not wrapped, so 0xFFFFFFFF is 2147483647
    // and not -1.
    struct Row {
        const wchar_t* datum;
        int32_t value;
    } rows[] = {
        {L"0", 0},
        {L"42", 42},
        {L"0x10", 16},
        {L"0X1f", 31},
        {L"0xAbC", 0xABC},
        {L"-1", -1},
        {L"+7", 7},
        {L"  12", 12},
        {L"\t-3", -3},
        {L"abc", 0},
        {L"", 0},
        {L"12abc", 12},
        {L"1 2", 1},
        {L"0x", 0},
        {L"0xg1", 0},
        {L"0x-5", -5},
        {L"0x0x5", 0},
        {L"-", 0},
        {L"--1", 0},
        {L"2147483647", 2147483647},
        {L"2147483648", 2147483647},
        {L"-2147483648", INT32_MIN},
        {L"-2147483649", INT32_MIN},
        {L"99999999999999999999999999", 2147483647},
        {L"0xFFFFFFFF", 2147483647},
        {L"0x7FFFFFFF", 2147483647},
        {L"0x80000000", 2147483647},
        {L"0x-80000000", INT32_MIN},
        {L"010", 10},
        {L"\"5\"", 0},
        {L"\x0660", 0},   // a non-ASCII digit is no digit
    };
    for (const Row& r : rows)
        EXPECT_EQ(ParseNumber(r.datum), r.value) << Narrow(r.datum);
}

TEST(SetupDataPaths, DriverFactsBecomePaths)
{
    // The cut is made at the last backslash, so a file in the root leaves an empty directory.
    EXPECT_EQ(DriverDirFromDriverPath(L"C:\\spool\\x64\\3\\DRV.DLL"), L"C:\\spool\\x64\\3");
    EXPECT_EQ(DriverDirFromDriverPath(L"DRV.DLL"), L"DRV.DLL") << "no backslash: taken whole";
    EXPECT_EQ(DriverDirFromDriverPath(L"\\DRV.DLL"), L"");

    // A data file with a full path of its own keeps it, an empty directory adds no backslash, and
    // an empty file name stays empty instead of yielding the directory.
    struct Row {
        const wchar_t* dir;
        const wchar_t* dataFile;
        const wchar_t* path;
    } rows[] = {
        {L"C:\\d", L"DATA.INI", L"C:\\d\\DATA.INI"},
        {L"C:\\d", L"D:\\other\\DATA.INI", L"D:\\other\\DATA.INI"},
        {L"", L"DATA.INI", L"DATA.INI"},
        {L"C:\\d", L"", L""},
    };
    for (const Row& r : rows)
        EXPECT_EQ(DataFilePathIn(r.dir, r.dataFile), r.path) << Narrow(r.dataFile);

    EXPECT_EQ(SetupDataPathIn(L"C:\\d", L"SETUP.INF"), L"C:\\d\\SETUP.INF");
    EXPECT_EQ(SetupDataPathIn(L"C:\\d", L"E:\\full\\SETUP.INF"), L"C:\\d\\E:\\full\\SETUP.INF")
        << "the name always counts as relative";
    EXPECT_EQ(SetupDataPathIn(L"", L"SETUP.INF"), L"SETUP.INF");
    EXPECT_EQ(SetupDataPathIn(L"C:\\d", L""), L"");

    // Only the text before the first comma counts, so a leading comma leaves an empty name.
    EXPECT_EQ(CutAtFirstComma(L"SETUP.INF,1,2"), L"SETUP.INF");
    EXPECT_EQ(CutAtFirstComma(L"SETUP.INF"), L"SETUP.INF");
    EXPECT_EQ(CutAtFirstComma(L",x"), L"");
}
