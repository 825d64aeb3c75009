/*
 * Checks GetToken of CTrayCmdTokenizer, which cuts the option with a given index out of a text and
 * returns the length of its value, or -1 when there is no such option or it does not fit. Rows of
 * text and expected outcome go through ExpectToken. A value is either plain, ended by the next
 * quote or line feed, or in length form such as /P3 "abc", where the count decides the end.
 */
#include "launch/CTrayCmdInfo.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The index starts at 0. A result of 0 means an option without a value or with an empty one, while
// -1 goes with an empty name and value in these tables.
struct CTokenRow {
    const char* what;
    std::wstring text;
    int index;
    int result;
    std::wstring name;
    std::wstring value;
};

void ExpectToken(const CTokenRow& row, int cchName = 260, int cchValue = 260)
{
    CTrayCmdTokenizer tokenizer;
    tokenizer.m_strCmdLine = row.text;
    wchar_t name[260];
    wchar_t value[260];
    // The marks make sure that GetToken itself writes both buffers: on -1 they must come back
    // empty, not with # in them.
    name[0] = L'#';
    value[0] = L'#';
    EXPECT_EQ(tokenizer.GetToken(row.index, name, cchName, value, cchValue), row.result) << row.what;
    EXPECT_EQ(std::wstring(name), row.name) << row.what;
    EXPECT_EQ(std::wstring(value), row.value) << row.what;
}

}   // namespace

TEST(CTrayCmdTokenizer, CutsOptionsAsTheSyntaxSays)
{
    // Digits between the option letter and the quote are joined into one number: /P1 2 gives 12,
    // so twelve letters are taken. A number larger than what is left gives an empty value and uses
    // up the rest of the text, which is why the option after it cannot be found.
    const CTokenRow rows[] = {
        {"empty text", L"", 0, -1, L"", L""},
        {"no option at all", L"plain words \"quoted\"", 0, -1, L"", L""},
        {"negative index", L"/R", -1, -1, L"", L""},
        {"plain form", L"/P \"abc\"", 0, 3, L"P", L"abc"},
        {"flag", L"/R", 0, 0, L"R", L""},
        {"second option", L"/R /P \"x y\"", 1, 3, L"P", L"x y"},
        {"past the last option", L"/R /P \"x\"", 2, -1, L"", L""},
        {"text outside quotes is no value", L"/EF HKCU", 0, 0, L"EF", L""},
        {"empty quotes", L"/P \"\"", 0, 0, L"P", L""},
        {"quote right after the name", L"/P\"abc\"", 0, 3, L"P", L"abc"},
        {"tab ends a name", L"/P\t\"a\"", 0, 1, L"P", L"a"},
        {"slash inside a value starts no option", L"/R /P \"a/b\" /I", 2, 0, L"I", L""},
        {"slash inside a value is kept", L"/R /P \"a/b\" /I", 1, 3, L"P", L"a/b"},
        {"R/P is the option R alone", L"/R/P \"x\"", 0, 0, L"R", L""},
        {"R/P hides P", L"/R/P \"x\"", 1, -1, L"", L""},
        {"stray slashes: an empty name", L"//", 0, 0, L"", L""},
        {"stray slashes: nothing after", L"//", 1, -1, L"", L""},
        {"trailing slash", L"/P \"a\" /", 1, 0, L"", L""},
        {"plain value ends at a line feed", L"/P \"ab\ncd\" /O \"z\"", 0, 2, L"P", L"ab"},
        {"options after a line feed in a value", L"/P \"ab\ncd\" /O \"z\"", 1, 1, L"O", L"z"},
        {"unclosed quote right after the name is empty", L"/P\"abc", 0, 0, L"P", L""},
        {"unclosed quote after a blank runs to the end", L"/P \"abc", 0, 3, L"P", L"abc"},
        {"slash before the opening quote: empty value", L"/P x/\"abc\"", 0, 0, L"P", L""},
        {"quoted text before options is skipped", L"\"/X\" /P \"a\"", 0, 1, L"P", L"a"},
        {"a stray quote after a plain value hides later options", L"/P \"a\" \" /O \"z\"", 1, -1, L"", L""},
        // Length form.
        {"length form", L"/P3 \"abc\"", 0, 3, L"P", L"abc"},
        {"length shorter than the quoted text", L"/P3 \"abcdef\" /O \"z\"", 0, 3, L"P", L"abc"},
        {"option after a short length", L"/P3 \"abcdef\" /O \"z\"", 1, 1, L"O", L"z"},
        {"quotes inside a length-form value", L"/P5 \"ab\"c\"\" /O \"z\"", 0, 5, L"P", L"ab\"c\""},
        {"option after quotes inside a length-form value", L"/P5 \"ab\"c\"\" /O \"z\"", 1, 1, L"O", L"z"},
        {"slashes inside a length-form value", L"/P3 \"/R/\" /I", 0, 3, L"P", L"/R/"},
        {"length past the end: empty", L"/P30 \"abc\" /O \"z\"", 0, 0, L"P", L""},
        {"length past the end hides the rest", L"/P30 \"abc\" /O \"z\"", 1, -1, L"", L""},
        {"digits anywhere before the quote", L"/P1 2 \"abcdefghijklmn\"", 0, 12, L"P", L"abcdefghijkl"},
        {"digits and letters in the prefix", L"/P 1x2 \"abcdefghijklmn\"", 0, 12, L"P", L"abcdefghijkl"},
        {"length 0 is the plain form", L"/P0 \"abc\"", 0, 3, L"P", L"abc"},
        {"HWND123: a length, no value", L"/HWND123", 0, 0, L"HWND", L""},
        {"HWND with a quoted value", L"/HWND \"123\"", 0, 3, L"HWND", L"123"},
        {"length form without a quote", L"/P3 ab/cdefgh", 0, -1, L"", L""},
        {"length form finds a later quote", L"/P2 x/\"yz\" ", 0, 2, L"P", L"yz"},
        {"value shorter than declared at the end", L"/P4 \"ab", 0, 0, L"P", L""},
        {"quotes after a length-form value do not toggle", L"/P1 \"a\" \" /O \"z\"", 1, 1, L"O", L"z"},
        {"huge length", L"/P99999999999999999999999 \"a\" /O \"z\"", 0, 0, L"P", L""},
        {"huge length hides the rest", L"/P99999999999999999999999 \"a\" /O \"z\"", 1, -1, L"", L""},
        {"CR LF separated lines", L"/P3 \"a b\"\r\n/O6 \"USB001\"\r\n/M3 \"K\"Z\"", 2, 3, L"M", L"K\"Z"},
    };
    // In the plain form quotes open and close, so a stray one hides the options behind it; behind
    // a length-form value they do not, and /P1 "a" " /O "z" still yields O at index 1.
    for (const CTokenRow& row : rows)
        ExpectToken(row);
}

TEST(CTrayCmdTokenizer, ValuesOfTwoHundredSixtyCharactersStopTheWalk)
{
    // 259 characters and the terminating zero fill the buffer of 260. One more gives -1 for that
    // option, yet index 1 still finds the O behind it.
    const std::wstring fits(259, L'v');
    const std::wstring tooLong(260, L'v');
    const CTokenRow rows[] = {
        {"259 characters plain", L"/P \"" + fits + L"\"", 0, 259, L"P", fits},
        {"259 characters length form", L"/P259 \"" + fits + L"\"", 0, 259, L"P", fits},
        {"260 characters plain", L"/P \"" + tooLong + L"\" /O \"z\"", 0, -1, L"", L""},
        {"260 characters length form", L"/P260 \"" + tooLong + L"\" /O \"z\"", 0, -1, L"", L""},
        {"option after a long value is still counted", L"/P \"" + tooLong + L"\" /O \"z\"", 1, 1, L"O", L"z"},
    };
    for (const CTokenRow& row : rows)
        ExpectToken(row);
}

TEST(CTrayCmdTokenizer, LongNamesAreCutAndDoNotHideLaterOptions)
{
    // Names are cut to 79 characters, but the scan goes on to the real end of the name: the 7
    // after 200 letters still counts as a length, and since fewer than 7 characters follow the
    // quote the value is empty.
    const std::wstring name79(79, L'N');
    const std::wstring name200(200, L'N');
    const CTokenRow rows[] = {
        {"79 characters", L"/" + name79 + L" \"v\"", 0, 1, name79, L"v"},
        {"80 characters", L"/" + name79 + L"X \"v\"", 0, 1, name79, L"v"},
        {"200 characters", L"/" + name200 + L"7 \"v\"", 0, 0, name79, L""},
        {"after a long name", L"/" + name200 + L" \"v\" /O \"z\"", 1, 1, L"O", L"z"},
    };
    for (const CTokenRow& row : rows)
        ExpectToken(row);
}

TEST(CTrayCmdTokenizer, SmallBuffersFailWithBothOutputsEmpty)
{
    // The sizes count the terminating zero: PS needs 3 places and has 2, abc needs 4 and has 3,
    // while P and ab fit exactly in 2 and 3.
    ExpectToken({"name does not fit", L"/PS \"ab\"", 0, -1, L"", L""}, 2, 260);
    ExpectToken({"value does not fit", L"/P \"abc\"", 0, -1, L"", L""}, 260, 3);
    ExpectToken({"value fits exactly", L"/P \"ab\"", 0, 2, L"P", L"ab"}, 2, 3);

    CTrayCmdTokenizer tokenizer;
    tokenizer.m_strCmdLine = L"/P \"a\"";
    wchar_t value[8];
    // A null name buffer, or one of size 0, is refused even though the option itself exists.
    EXPECT_EQ(tokenizer.GetToken(0, nullptr, 8, value, 8), -1);
    EXPECT_EQ(tokenizer.GetToken(0, value, 0, value, 8), -1);
}
