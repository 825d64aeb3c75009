/*
 * Checks how the bytes of a setup data file become lines, sections, values and fields, mostly with
 * tables of inputs and expected answers. The line, section and key calls of CSetupDataFile share
 * one read position: a found section leaves it just below the header, and each key search goes on
 * after the last match. The values are then cut into fields by static functions or by
 * CFieldCursor, which need no loaded file. Small helpers load a string and repeat one reading call
 * until it fails.
 */
#include "setupdata/CSetupDataFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string Printable(const std::wstring& text)
{
    std::string out;
    for (wchar_t c : text) {
        if (c == L'\n')
            out += "\\n";
        else if (c == L'\r')
            out += "\\r";
        else if (c >= 0x20 && c < 0x7F)
            out += static_cast<char>(c);
        else
            out += "\\x" + std::to_string(static_cast<unsigned>(c));
    }
    return out;
}

// EXPECT_TRUE, not ASSERT_TRUE: a fatal assertion returns without a value, which does not compile
// in a function with a result. After a failed load the test goes on.
CSetupDataFile Loaded(const std::string& bytes)
{
    CSetupDataFile file;
    EXPECT_TRUE(file.Load(bytes.data(), bytes.size()));
    return file;
}

std::vector<std::wstring> AllRawLines(const std::string& bytes)
{
    CSetupDataFile file;
    std::vector<std::wstring> lines;
    if (!file.Load(bytes.data(), bytes.size()))
        return lines;
    std::wstring line;
    while (file.ReadLine(line))
        lines.push_back(line);
    // The failing call must clear its output, so that no text of the last line stays behind for a
    // caller who ignores the result.
    EXPECT_TRUE(line.empty());
    return lines;
}

std::vector<std::wstring> AllNextLines(const std::string& bytes)
{
    CSetupDataFile file;
    std::vector<std::wstring> lines;
    if (!file.Load(bytes.data(), bytes.size()))
        return lines;
    std::wstring line;
    while (file.ReadNextLine(line))
        lines.push_back(line);
    EXPECT_TRUE(line.empty());
    return lines;
}

// Takes the file by reference because the loop lives on its read position. Call FindSection first,
// and again before collecting a second time, since the position ends behind the section's matches.
std::vector<std::wstring> AllValues(CSetupDataFile& file, const wchar_t* key)
{
    std::vector<std::wstring> values;
    std::wstring value;
    while (file.FindKey(key, value))
        values.push_back(value);
    EXPECT_TRUE(value.empty());
    return values;
}

}   // namespace

TEST(CSetupDataFile, ReadLineCutsLinesAndComments)
{
    struct Row {
        std::string input;
        // Line ends stay in the result, CR included. A line cut at // ends in a line feed even if
        // the input had none, so a lone comment at the end reads as "\n", whereas "ab/" gets
        // nothing added.
        std::vector<std::wstring> lines;
    } rows[] = {
        {"a\nb", {L"a\n", L"b"}},
        {"a\r\n\r\nb\n", {L"a\r\n", L"\r\n", L"b\n"}},
        {"x // comment\ny", {L"x \n", L"y"}},
        {"//only a comment\n", {L"\n"}},
        {"//comment at the end without line feed", {L"\n"}},
        {"k=\"a//b\",c\nz", {L"k=\"a\n", L"z"}},   // quotes do not protect
        {"a/b/\n", {L"a/b/\n"}},
        {"ab/", {L"ab/"}},   // a last slash has no partner
        {"///x\n", {L"\n"}},
        {"a/\n/b\n", {L"a/\n", L"/b\n"}},   // slashes on two lines are no comment
        {"\n\n", {L"\n", L"\n"}},
    };
    for (const Row& r : rows)
        EXPECT_EQ(AllRawLines(r.input), r.lines) << r.input;
}

TEST(CSetupDataFile, ReadNextLineTrimsAndSkipsEmptyLines)
{
    struct Row {
        std::string input;
        // The comment goes first, then the blanks at both ends, and only then is a line judged
        // empty. Blanks inside the text stay, as in "a b".
        std::vector<std::wstring> lines;
    } rows[] = {
        {"  \n// only comment\n\t a b \r\n", {L"a b"}},
        {"\v\f x\v\f\n", {L"x"}},
        {"first\n\n\nsecond", {L"first", L"second"}},
        {"   // c\n  \r\n", {}},
        {"x=1 // why\n", {L"x=1"}},
    };
    for (const Row& r : rows)
        EXPECT_EQ(AllNextLines(r.input), r.lines) << r.input;
}

TEST(CSetupDataFile, FindSectionMatchesTheWholeHeaderIgnoringCase)
{
    // A header must stand alone on its line once the comment and outer blanks are gone. Blanks
    // inside the brackets belong to the name, and an empty name finds nothing, not even "[]".
    struct Row {
        std::string input;
        const wchar_t* name;
        bool found;
        const wchar_t* nextLine;   // what follows the header
    } rows[] = {
        {"[Install]\nx=1", L"Install", true, L"x=1"},
        {"[install]\nx=1", L"Install", true, L"x=1"},
        {"[INSTALL]\nx=1", L"Install", true, L"x=1"},
        {"[ Install]\nx=1", L"Install", false, L""},
        {"[Install ]\nx=1", L"Install", false, L""},
        {"[My Section]\nx=1", L"my section", true, L"x=1"},
        {"[Install] // the main one\nx=1", L"Install", true, L"x=1"},
        {"  \t[Install]  \r\nx=1", L"Install", true, L"x=1"},
        {"[Other]\ny=2\n[Install]\nx=1", L"Install", true, L"x=1"},
        {"x=[Install]\n", L"Install", false, L""},
        {"[Install]x\n", L"Install", false, L""},
        {"[Installer]\n", L"Install", false, L""},
        {"// [Install]\n\n// end\n", L"Install", false, L""},
        {"[]\nx=1", L"", false, L""},
        {"[Install]", L"Install", true, L""},
    };
    for (const Row& r : rows) {
        CSetupDataFile file = Loaded(r.input);
        EXPECT_EQ(file.FindSection(r.name), r.found) << r.input;
        std::wstring line;
        // Shows where the search stopped. After a match the line below the header comes next;
        // after a miss nothing is left to read, even in "[ Install]\nx=1".
        file.ReadNextLine(line);
        EXPECT_EQ(line, r.nextLine) << r.input;
    }
}

TEST(CSetupDataFile, FindSectionRewinds)
{
    CSetupDataFile file = Loaded("[A]\nk=1\n[B]\nk=2\n");
    ASSERT_TRUE(file.FindSection(L"B"));
    // A lies before B, so this works only if each search starts at the top of the file, wherever
    // the last one ended.
    ASSERT_TRUE(file.FindSection(L"A"));
    EXPECT_EQ(AllValues(file, L"k"), std::vector<std::wstring>{L"1"});
}

TEST(CSetupDataFile, FindKeyReturnsTheSectionsMatchingLinesInOrder)
{
    struct Row {
        std::string input;
        const wchar_t* key;
        // A line counts only if key and value are both non-empty after trimming, so "k=", "=v" and
        // "k" are passed over. The first "=" splits, which keeps "a=b==" whole. A line in
        // brackets, even "[]" or "[x=1]", closes the section.
        std::vector<std::wstring> values;
    } rows[] = {
        {"[S]\nk=1\nK = 2 \n  k\t=\t3\n", L"k", {L"1", L"2", L"3"}},
        {"[S]\nREGPATH=a\nRegPath=b\nREGENTER=c\n", L"REGPATH", {L"a", L"b"}},
        {"[S]\nk=a=b==\n", L"k", {L"a=b=="}},
        {"[S]\nk=\n=v\nk\nk = \nk=ok\n", L"k", {L"ok"}},
        {"[S]\nk=1\n[T]\nk=2\n", L"k", {L"1"}},
        {"[S]\nk=1\n[]\nk=2\n", L"k", {L"1"}},
        {"[S]\nk=1\n[ x ] // next\nk=2\n", L"k", {L"1"}},
        {"[S]\nk=1 // one\n// k=2\nk=3//three", L"k", {L"1", L"3"}},
        {"[S]\nkey=1\nk=2\n", L"k", {L"2"}},
        {"[S]\nk=[x]\nk=2\n", L"k", {L"[x]", L"2"}},   // a value in brackets is no header
        {"[S]\n[x=1]\nk=2\n", L"k", {}},               // but a bracketed line is, even with "="
        {"[S]\nk=1\n", L"", {}},
    };
    for (const Row& r : rows) {
        CSetupDataFile file = Loaded(r.input);
        ASSERT_TRUE(file.FindSection(L"S")) << r.input;
        EXPECT_EQ(AllValues(file, r.key), r.values) << r.input;
    }
}

TEST(CSetupDataFile, FindKeyStaysInsideItsSection)
{
    CSetupDataFile file = Loaded("[S]\nk=1\n[T]\nk=2\nj=3\n");
    ASSERT_TRUE(file.FindSection(L"S"));
    std::wstring value;
    EXPECT_TRUE(file.FindKey(L"k", value));
    // This search meets "[T]" and closes the section. The next two fail as well, though j=3 and
    // k=2 lie further on, until FindSection is called again.
    EXPECT_FALSE(file.FindKey(L"k", value));
    EXPECT_FALSE(file.FindKey(L"j", value)) << "the next section's lines are never searched";
    EXPECT_FALSE(file.FindKey(L"k", value));
    ASSERT_TRUE(file.FindSection(L"T"));
    EXPECT_TRUE(file.FindKey(L"j", value));
    EXPECT_EQ(value, L"3");
}

TEST(CSetupDataFile, LineNumberOfTheAnswerCountsEveryPhysicalLine)
{
    CSetupDataFile file = Loaded("// head\n\n[S] // c\n\nk=1\n// skip\n  \nk=2 // c\nk=3");
    ASSERT_TRUE(file.FindSection(L"S"));
    // Lines count from 1, blank and comment lines included. The number belongs to the line just
    // answered, not to the next one to be read.
    EXPECT_EQ(file.GetLineNumber(), 3u);
    std::vector<unsigned> lines;
    std::wstring value;
    while (file.FindKey(L"k", value))
        lines.push_back(file.GetLineNumber());
    EXPECT_EQ(lines, (std::vector<unsigned>{5, 8, 9}));
}

TEST(CSetupDataFile, SplitKeyValue)
{
    struct Row {
        const wchar_t* line;
        bool ok;
        const wchar_t* key;
        const wchar_t* value;
    } rows[] = {
        {L"k=v", true, L"k", L"v"},     {L"  k \t=  v w  ", true, L"k", L"v w"},
        {L"k=a=b", true, L"k", L"a=b"}, {L"k", false, L"", L""},
        {L"=v", false, L"", L"v"},      {L"k=", false, L"k", L""},
        {L" = ", false, L"", L""},
    };
    for (const Row& r : rows) {
        // The old text shows that both outputs are overwritten even when the call returns false. A
        // failed split still hands out the half it has: "=v" gives an empty key and the value v.
        std::wstring key = L"old";
        std::wstring value = L"old";
        EXPECT_EQ(CSetupDataFile::SplitKeyValue(r.line, key, value), r.ok) << Printable(r.line);
        EXPECT_EQ(key, r.key) << Printable(r.line);
        EXPECT_EQ(value, r.value) << Printable(r.line);
    }
}

namespace {

struct FieldRow {
    const wchar_t* value;
    std::vector<std::wstring> fields;   // fields 0, 1, ...; every later index gives empty
};

// Fields keep their blanks and enclosing quotes, while doubled quotes shrink to one. Only a quote
// at the very start of a field shields commas, and only up to the next quote: in "a"",b",c the
// quote after a ends the shield, the comma splits, and the raw field "a"" shrinks to "a".
const FieldRow kFieldRows[] = {
    {L"", {}},
    {L"a", {L"a"}},
    {L"a,b,c", {L"a", L"b", L"c"}},
    {L"a,,b", {L"a", L"", L"b"}},
    {L"a,", {L"a", L""}},
    {L",a", {L"", L"a"}},
    {L" a , b ", {L" a ", L" b "}},
    {L"\"x,y\",z", {L"\"x,y\"", L"z"}},
    {L"\"x\"tail,z", {L"\"x\"tail", L"z"}},
    {L"\"\"", {L"\""}},
    {L"\"\"\"\"", {L"\"\""}},
    {L"\"a\"\"b\"", {L"\"a\"b\""}},
    {L"\"a\"\",b\",c", {L"\"a\"", L"b\"", L"c"}},   // the comma after a doubled quote splits
    {L"\"open,b,c", {L""}},                         // unterminated: nothing can be read
    {L"a,\"open,b", {L"a", L""}},
    {L" \"x,y\",z", {L" \"x", L"y\"", L"z"}},   // a blank before the quote makes it plain
    {L"P,\"Name\",\"text\",WINNT,ALL", {L"P", L"\"Name\"", L"\"text\"", L"WINNT", L"ALL"}},
    {L"a,b,c,d", {L"a", L"b", L"c", L"d"}},
    {L"x\"y,z", {L"x\"y", L"z"}},
};

}   // namespace

TEST(CSetupDataFile, GetFieldSplitsAtCommasOutsideQuotes)
{
    for (const FieldRow& r : kFieldRows) {
        // Also asks for three indexes past the last field. A missing field reads as empty, so
        // GetField cannot tell "a" from "a,": field 1 is empty in both.
        for (size_t i = 0; i < r.fields.size() + 3; ++i) {
            const std::wstring expected = i < r.fields.size() ? r.fields[i] : L"";
            EXPECT_EQ(CSetupDataFile::GetField(r.value, i), expected) << Printable(r.value) << " field " << i;
        }
    }
    EXPECT_EQ(CSetupDataFile::GetField(L"a,b", static_cast<size_t>(-1)), L"");
}

TEST(CFieldCursor, GivesTheSameFieldsAsGetFieldInOnePass)
{
    for (const FieldRow& r : kFieldRows) {
        CFieldCursor cursor(r.value);
        std::wstring scratch;
        for (size_t i = 0; i < r.fields.size() + 3; ++i) {
            const std::wstring expected = i < r.fields.size() ? r.fields[i] : L"";
            EXPECT_EQ(std::wstring(cursor.Next(scratch)), expected) << Printable(r.value) << " field " << i;
        }
        // Asked only after reading past the end, so the test leaves open whether IsDone is already
        // true right after the last field.
        EXPECT_TRUE(cursor.IsDone()) << Printable(r.value);
    }
}

TEST(CSetupDataFile, UnquoteNeedsEnclosingQuotes)
{
    // Two separate quotes must enclose the whole text, so a single one gives empty. Text without
    // quotes gives empty too, which a caller cannot tell from an empty quoted text.
    struct Row {
        const wchar_t* text;
        const wchar_t* result;
    } rows[] = {
        {L"\"abc\"", L"abc"}, {L"\"a\"b\"", L"a\"b"}, {L"\"\"", L""}, {L"\"", L""},       {L"abc", L""},
        {L"\"abc", L""},      {L"abc\"", L""},        {L"", L""},     {L" \"abc\"", L""}, {L"\" a \"", L" a "},
    };
    for (const Row& r : rows)
        EXPECT_EQ(CSetupDataFile::Unquote(r.text), r.result) << Printable(r.text);
}

TEST(CSetupDataFile, EveryByteBecomesOneCharacter)
{
    // Bytes 0x80 to 0x9F follow Windows-1252, so 0x80 becomes the euro sign. One that has no
    // character there, such as 0x81, keeps its own value.
    struct Row {
        unsigned char byte;
        wchar_t ch;
    } rows[] = {
        {0x00, 0x0000}, {0x41, L'A'},   {0x7F, 0x007F}, {0x80, 0x20AC}, {0x81, 0x0081}, {0x8A, 0x0160},
        {0x9F, 0x0178}, {0xA0, 0x00A0}, {0xE9, 0x00E9}, {0xFC, 0x00FC}, {0xFF, 0x00FF},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(CSetupDataFile::ByteToChar(r.byte), r.ch) << int(r.byte);
        std::wstring out;
        CSetupDataFile::AppendBytes(out, std::string(1, static_cast<char>(r.byte)));
        EXPECT_EQ(out, std::wstring(1, r.ch)) << int(r.byte);
    }
}

TEST(CSetupDataFile, LoadFailsOnNothingAndCloseEmpties)
{
    CSetupDataFile file;
    EXPECT_FALSE(file.Load("", 0));
    EXPECT_FALSE(file.Load(nullptr, 5));
    EXPECT_FALSE(file.Load(std::string()));
    EXPECT_FALSE(file.IsLoaded());
    std::wstring line = L"x";
    EXPECT_FALSE(file.ReadLine(line));
    EXPECT_TRUE(line.empty());
    EXPECT_FALSE(file.FindSection(L"Install"));

    ASSERT_TRUE(file.Load("[Install]\n", 10));
    EXPECT_TRUE(file.FindSection(L"Install"));
    file.Close();
    EXPECT_FALSE(file.IsLoaded());
    EXPECT_EQ(file.GetSize(), 0u);
    EXPECT_FALSE(file.FindSection(L"Install"));
}

TEST(CSetupDataFile, OddBytesGiveAnswersNotFailures)
{
    // NUL and high bytes are ordinary characters.
    const std::string withNul("[Install]\nk=a\0b\nj\0=1\n[\0]\nk=2\n", 29);
    // The bytes above are given with their length, 29, because a plain literal would end at the
    // first NUL. The header holding just a NUL still closes the section, so k=2 is not among the
    // values.
    CSetupDataFile file = Loaded(withNul);
    ASSERT_TRUE(file.FindSection(L"Install"));
    EXPECT_EQ(AllValues(file, L"k"), std::vector<std::wstring>{std::wstring(L"a\0b", 3)});
    ASSERT_TRUE(file.FindSection(L"Install"));
    EXPECT_EQ(AllValues(file, L"j"), std::vector<std::wstring>{}) << "the key is j plus a NUL";

    // The literal is split after \xFC because a hex escape takes in every hex digit that follows,
    // and the c of "cker" is one.
    CSetupDataFile high = Loaded("[Install]\nk=\"Dr\xFC"
                                 "cker \x80\"\n");
    ASSERT_TRUE(high.FindSection(L"install"));
    EXPECT_EQ(AllValues(high, L"K"), std::vector<std::wstring>{L"\"Dr\u00FCcker \u20AC\""});

    CSetupDataFile section = Loaded("[Inst\xE4ll]\nk=1\n");
    EXPECT_TRUE(section.FindSection(L"INST\u00E4LL")) << "only ASCII letters fold";
    EXPECT_FALSE(section.FindSection(L"INST\u00C4LL"));

    CSetupDataFile comments = Loaded("// one\n\n   // two\n");
    EXPECT_FALSE(comments.FindSection(L"Install"));

    CSetupDataFile unterminated = Loaded("[Install]\nk=\"never closed, a, b");
    ASSERT_TRUE(unterminated.FindSection(L"Install"));
    EXPECT_EQ(AllValues(unterminated, L"k"), std::vector<std::wstring>{L"\"never closed, a, b"});
    EXPECT_EQ(CSetupDataFile::GetField(L"\"never closed, a, b", 0), L"");
    EXPECT_EQ(CSetupDataFile::GetField(L"\"never closed, a, b", 2), L"");
}

TEST(CSetupDataFile, TenMegabyteSingleLine)
{
    std::string bytes = "[Install]\nk=";
    // Adds 10,485,760 letters. The comment cut applies inside the quotes as well and leaves three
    // more characters, ,"a, so the value has 10,485,763.
    bytes.append(10u << 20, 'x');
    bytes += ",\"a//b\"";
    CSetupDataFile file = Loaded(bytes);
    ASSERT_TRUE(file.FindSection(L"Install"));
    std::wstring value;
    ASSERT_TRUE(file.FindKey(L"k", value));
    EXPECT_EQ(value.size(), (10u << 20) + 3);
    EXPECT_EQ(value.substr(value.size() - 3), L",\"a");
    EXPECT_FALSE(file.FindKey(L"k", value));
}
