/*
 * Checks how language lines of an INI section are parsed and how one of them is chosen for a
 * Windows language id. Helpers turn a list of lines into section text and parse it, and the
 * resulting entries go on to QxPickLanguageEntry, which answers with an index. The buffer tests
 * bypass those helpers and pass raw text, so that the position of each NUL and the given length
 * are under their control.
 */
#include "settings/LanguageTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Builds the NUL-separated, NUL-ended text that the profile functions return for a section.
std::wstring SectionText(const std::vector<std::wstring>& lines)
{
    // An empty list gives a single NUL, which is how the table without entries is made; {"A", "B"}
    // gives A, NUL, B, NUL, NUL.
    std::wstring text;
    for (const std::wstring& line : lines) {
        text += line;
        text += L'\0';
    }
    text += L'\0';
    return text;
}

std::vector<CLanguageEntry> Parse(const std::vector<std::wstring>& lines)
{
    const std::wstring text = SectionText(lines);
    // The size counts the embedded NULs and the closing one, so the parser sees the whole section
    // and not just its first line.
    return QxParseLanguageTable(text.data(), text.size());
}

uint16_t LangId(uint16_t primary, uint16_t sub)
{
    // The primary language takes the low ten bits and the sub-language the six above: primary 0x0A
    // with sub 3 gives 0x0C00 | 0x0A = 0x0C0A.
    return static_cast<uint16_t>((sub << 10) | primary);
}

}   // namespace

TEST(LanguageTable, LinesSplitIntoSectionAndHexadecimalParts)
{
    struct Row {
        const wchar_t* line;
        const wchar_t* section;
        uint16_t primary;
        uint16_t sub;
    } rows[] = {
        {L"ENU=09,01", L"ENU", 0x09, 0x01},
        {L"JPN=11,1", L"JPN", 0x11, 0x01},
        {L"ESM=0x0A,0X03", L"ESM", 0x0A, 0x03},   // "x" is skipped like any other non-digit
        {L"DEU=07,01,German,extra", L"DEU", 0x07, 0x01},
        {L"FRA=0c , 01", L"FRA", 0x0C, 0x01},   // blanks are skipped
        {L"KOR=12", L"KOR", 0x12, 0},           // missing sub-language reads 0
        {L"NONE=", L"NONE", 0, 0},
        {L"BARE", L"BARE", 0, 0},   // no "=": the whole line names the section
        {L"=09,01", L"", 0x09, 0x01},
        {L"A=B=C,1", L"A", 0xBC, 0x01},             // only the first "=" separates; B and C are digits
        {L"W=12345,fffff", L"W", 0x2345, 0xFFFF},   // kept in 16 bits
        {L"Q=zz,yy", L"Q", 0, 0},                   // no digits
    };
    for (const Row& row : rows) {
        const CLanguageEntry entry = QxParseLanguageLine(row.line);
        SCOPED_TRACE(testing::Message() << "line " << testing::PrintToString(std::wstring(row.line)));
        EXPECT_EQ(entry.m_szSection, row.section);
        EXPECT_EQ(entry.m_nPrimary, row.primary);
        EXPECT_EQ(entry.m_nSub, row.sub);
    }
}

TEST(LanguageTable, TableKeepsFileOrderAndStopsAtTheEmptyLine)
{
    // The length must be explicit, because a construction from the pointer alone would stop at the
    // first NUL. The 36 characters are 10 + 10 for the two lines with their NULs, 1 for the empty
    // line, and 15 for the text behind it.
    const std::wstring text = std::wstring(L"ENU=09,01\0JPN=11,01\0\0IGNORED=07,01\0\0", 36);
    const std::vector<CLanguageEntry> table = QxParseLanguageTable(text.data(), text.size());
    ASSERT_EQ(table.size(), 2u);
    EXPECT_EQ(table[0].m_szSection, L"ENU");
    EXPECT_EQ(table[1].m_szSection, L"JPN");
    EXPECT_EQ(table[1].m_szPrimary, L"11");
    EXPECT_EQ(table[1].m_szSub, L"01");
}

TEST(LanguageTable, ReadsNoFurtherThanTheGivenLength)
{
    // No terminator at all: the last line runs to the end of the buffer, and nothing past it is read.
    const wchar_t text[] = {L'E', L'=', L'9', L'\0', L'J', L'=', L'1', L'1'};
    // The length is in characters, not bytes: 8 here, ending right after "J=11".
    const std::vector<CLanguageEntry> table = QxParseLanguageTable(text, sizeof text / sizeof text[0]);
    ASSERT_EQ(table.size(), 2u);
    EXPECT_EQ(table[1].m_szSection, L"J");
    EXPECT_EQ(table[1].m_nPrimary, 0x11);
    EXPECT_TRUE(QxParseLanguageTable(nullptr, 10).empty());
    EXPECT_TRUE(QxParseLanguageTable(text, 0).empty());
}

TEST(LanguageTable, LongSectionKeepsEveryLine)
{
    std::vector<std::wstring> lines;
    for (int i = 0; i < 200; ++i)
        lines.push_back(L"SECTION" + std::to_wstring(i) + L"=" + std::to_wstring(i % 10) + L",01");
    // The section comes to 3091 characters, and its last entry must still arrive whole.
    const std::vector<CLanguageEntry> table = Parse(lines);
    ASSERT_EQ(table.size(), 200u);
    EXPECT_EQ(table[199].m_szSection, L"SECTION199");
}

TEST(LanguageTable, PickRule)
{
    struct Row {
        const char* name;
        std::vector<std::wstring> lines;
        uint16_t langId;
        // Index into the parsed table, or -1 when there is no entry to pick.
        int expected;
    } rows[] = {
        {"exact match wins over an earlier English line", {L"ENU=09,01", L"JPN=11,01"}, LangId(0x11, 1), 1},
        {"primary-only match", {L"ENU=09,01", L"ESN=0A,01"}, LangId(0x0A, 3), 1},
        {"first primary match, not a later one", {L"ESN=0A,01", L"ESM=0A,02"}, LangId(0x0A, 3), 0},
        {"exact match after a primary match", {L"ESN=0A,01", L"ESM=0A,03"}, LangId(0x0A, 3), 1},
        {"English before the first line", {L"DEU=07,01", L"ENU=09,01", L"ENG=09,02"}, LangId(0x11, 1), 1},
        {"first line when nothing matches", {L"DEU=07,01", L"FRA=0C,01"}, LangId(0x11, 1), 0},
        {"English US itself", {L"DEU=07,01", L"ENG=09,02", L"ENU=09,01"}, LangId(0x09, 1), 2},
        {"empty table", {}, LangId(0x09, 1), -1},
        {"sub-language in the high six bits", {L"A=04,01", L"B=04,02"}, 0x0804, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(QxPickLanguageEntry(Parse(row.lines), row.langId), row.expected);
    }
}
