/*
 * Exercises bounded copy and append, and ASCII-only upper case, comparison and trimming. The
 * bounded calls take a size in characters that includes the terminator, and they report a text
 * that does not fit instead of cutting it. The ASCII helpers must give the same answer for bytes,
 * wide characters and code points, so their tables hold one form of each text or code and the
 * loops convert it to the other widths.
 */
#include "common/QxString.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>

TEST(QxCopy, FitsOrFailsWithoutCutting)
{
    struct Row {
        const wchar_t* src;
        size_t cch;
        bool fits;
    } rows[] = {
        {L"", 1, true}, {L"abc", 4, true}, {L"abcd", 4, false}, {L"abc", 1, false}, {L"abc", 260, true},
    };
    for (const Row& r : rows) {
        // The buffer has 260 characters in each row, so a refusal at cch 4 comes from the size
        // passed in and not from the array.
        wchar_t buf[260];
        // A failed copy has to write the terminator itself to pass the check for empty text.
        buf[0] = L'x';
        EXPECT_EQ(QxCopy(buf, r.cch, r.src), r.fits) << "cch=" << r.cch;
        if (r.fits)
            EXPECT_STREQ(buf, r.src);
        else
            EXPECT_STREQ(buf, L"") << "a failed copy leaves no partial text";
    }
}

TEST(QxCopy, StringWithEmbeddedNulDoesNotFit)
{
    wchar_t buf[16];
    // The length 3 keeps the zero inside. A copy would read back as just a, which is a cut text,
    // so it is refused.
    EXPECT_FALSE(QxCopy(buf, 16, std::wstring(L"a\0b", 3)));
    EXPECT_TRUE(QxCopy(buf, 16, std::wstring(L"ab")));
    EXPECT_STREQ(buf, L"ab");
}

TEST(QxCopy, ExactlyTwoHundredFiftyNineCharactersFitAPathBuffer)
{
    wchar_t buf[QX_MAX_PATH];
    EXPECT_TRUE(QxCopy(buf, QX_MAX_PATH, std::wstring(259, L'a')));
    EXPECT_FALSE(QxCopy(buf, QX_MAX_PATH, std::wstring(260, L'a')));
}

TEST(QxAppend, KeepsTargetWhenTheWholeDoesNotFit)
{
    wchar_t buf[6] = L"ab";
    EXPECT_TRUE(QxAppend(buf, 6, L"cde"));
    EXPECT_STREQ(buf, L"abcde");
    // The five characters and the terminator already fill all 6 places. Unlike QxCopy, which
    // empties its target on failure, a failed append leaves the text as it was.
    EXPECT_FALSE(QxAppend(buf, 6, L"f"));
    EXPECT_STREQ(buf, L"abcde");
}

TEST(QxAscii, CaseAndTrim)
{
    EXPECT_EQ(QxUpperAscii(L"abz\u00e9Q"), L"ABZ\u00e9Q");
    EXPECT_TRUE(QxEqualNoCaseAscii(L"Install", L"INSTALL"));
    EXPECT_FALSE(QxEqualNoCaseAscii(L"\u00e9", L"\u00c9")) << "only ASCII letters fold";
    EXPECT_TRUE(QxEqualNoCaseAscii(std::string_view("Install"), std::string_view("INSTALL")));
    EXPECT_FALSE(QxEqualNoCaseAscii(std::string_view("\xe9"), std::string_view("\xc9")))
        << "bytes beyond ASCII do not fold";
    EXPECT_FALSE(QxEqualNoCaseAscii(std::string_view("ab"), std::string_view("abc")));
    EXPECT_EQ(QxTrim(L" \t\r\n\v\fa b\f\v\n\r\t "), L"a b");
    EXPECT_EQ(QxTrim(L"   "), L"");
}

// One row per code: its upper-case form and whether it is a blank, the same for a byte of a file (as
// char), a UTF-16 code unit and a code point. Bytes above 0x7F are negative chars.
TEST(QxAscii, UpperAndBlankAlikeInEveryUnitWidth)
{
    // The codes just outside each range catch a limit that is off by one: @ and [ around the
    // capitals, the grave accent and { around the small letters, 0x08 and 0x0E around the blanks
    // 0x09 to 0x0D.
    struct Row {
        unsigned code;
        unsigned upper;
        bool blank;
    } rows[] = {
        {'a', 'A', false},   {'z', 'Z', false},   {'m', 'M', false},   {'A', 'A', false},   {'Z', 'Z', false},
        {'`', '`', false},   {'{', '{', false},   {'@', '@', false},   {'[', '[', false},   {'0', '0', false},
        {' ', ' ', true},    {'\t', '\t', true},  {'\n', '\n', true},  {'\v', '\v', true},  {'\f', '\f', true},
        {'\r', '\r', true},  {0x08, 0x08, false}, {0x0E, 0x0E, false}, {0x00, 0x00, false}, {0x85, 0x85, false},
        {0xA0, 0xA0, false}, {0xE9, 0xE9, false}, {0xFF, 0xFF, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.code);
        const char byte = static_cast<char>(r.code);
        EXPECT_EQ(QxToUpperAscii(byte), static_cast<char>(r.upper));
        EXPECT_EQ(QxIsBlank(byte), r.blank);
        EXPECT_EQ(QxToUpperAscii(static_cast<wchar_t>(r.code)), static_cast<wchar_t>(r.upper));
        EXPECT_EQ(QxIsBlank(static_cast<wchar_t>(r.code)), r.blank);
        EXPECT_EQ(QxToUpperAscii(static_cast<uint32_t>(r.code)), r.upper);
        EXPECT_EQ(QxIsBlank(static_cast<uint32_t>(r.code)), r.blank);
    }
    // Beyond one byte: only ASCII letters fold, and no character outside ASCII is a blank.
    for (const wchar_t c : {L'\u00e9', L'\u0161', L'\u00a0', L'\u2028', L'\u3000', L'\uff41'}) {
        EXPECT_EQ(QxToUpperAscii(c), c);
        EXPECT_FALSE(QxIsBlank(c));
    }
}

TEST(QxAscii, TrimCutsBlanksAtBothEndsOfBytesAndCharacters)
{
    struct Row {
        const char* text;
        const char* trimmed;
    } rows[] = {
        {"", ""},
        {" \t\r\n\v\f", ""},
        {"a", "a"},
        {"  a b  ", "a b"},
        {"\ta\tb\t", "a\tb"},
        {"\x85x\xA0", "\x85x\xA0"},
        {"\x08x\x0E", "\x08x\x0E"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        EXPECT_EQ(QxTrimView(std::string_view(r.text)), std::string_view(r.trimmed));
        std::wstring wide;
        std::wstring wideTrimmed;
        // The step through unsigned char keeps 0x85 at 0x0085; a negative char widened directly
        // would become 0xFF85.
        for (const char* p = r.text; *p != '\0'; ++p)
            wide += static_cast<wchar_t>(static_cast<unsigned char>(*p));
        for (const char* p = r.trimmed; *p != '\0'; ++p)
            wideTrimmed += static_cast<wchar_t>(static_cast<unsigned char>(*p));
        EXPECT_EQ(QxTrimView(std::wstring_view(wide)), std::wstring_view(wideTrimmed));
        EXPECT_EQ(QxTrim(wide), wideTrimmed);
    }
}

TEST(QxAscii, UpperInPlaceStopsAtTheTerminator)
{
    wchar_t text[] = {L'a', L'\u00e9', L'z', L'\0', L'q'};
    QxMakeUpperAscii(text);
    EXPECT_STREQ(text, L"A\u00e9Z");
    // A pass that ran on beyond the terminator would have made this a capital Q.
    EXPECT_EQ(text[4], L'q');
}
