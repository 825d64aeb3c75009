/*
 * Checks the conversion between wide text and the UTF-16LE bytes of a parameter file in both
 * directions. Decoding stops at the first zero character or at the end of the bytes, and encoding
 * adds one zero character.
 */
#include "launch/ParamFileText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::wstring Decode(const std::string& bytes)
{
    return QxDecodeParamFileText(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

}   // namespace

TEST(QxDecodeParamFileText, TextUpToTheFirstZeroCharacter)
{
    // The byte strings carry explicit lengths because a plain literal would end at its first zero
    // byte. The low byte comes first: 3A 26 reads as U+263A.
    struct Row {
        const char* what;
        std::string bytes;
        std::wstring text;
    } rows[] = {
        {"empty file", std::string(), L""},
        {"terminated text", std::string("/\0P\0\0\0", 6), L"/P"},
        {"no terminating zero: read to the end", std::string("/\0P\0", 4), L"/P"},
        {"stops at the first zero character", std::string("a\0\0\0b\0", 6), L"a"},
        {"zero bytes inside characters do not stop it", std::string("\0\x01\x01\0", 4), L"\x0100\x0001"},
        {"odd byte count drops the last byte", std::string("a\0b", 3), L"a"},
        {"a single byte", std::string("a", 1), L""},
        {"byte-order mark stays as a character", std::string("\xFF\xFE/\0E\0", 6), L"\xFEFF/E"},
        {"characters above 255", std::string("\x3A\x26\x3D\xD8\x00\xDE", 6), L"\x263A\xD83D\xDE00"},
    };
    for (const auto& r : rows)
        EXPECT_EQ(Decode(r.bytes), r.text) << r.what;
    // A null pointer gives empty text whatever length is claimed.
    EXPECT_EQ(QxDecodeParamFileText(nullptr, 10), L"");
}

TEST(QxEncodeParamFileText, WritesUtf16LeWithOneZeroCharacterAndReadsBack)
{
    const std::wstring text = L"/P12 \"Say \"hi\" \x263A\"\n/O3 \"a/b\"\n";
    const std::string bytes = QxEncodeParamFileText(text);
    // Two bytes for each character plus two for the zero.
    ASSERT_EQ(bytes.size(), 2 * (text.size() + 1));
    EXPECT_EQ(bytes.substr(0, 4), std::string("/\0P\0", 4));
    EXPECT_EQ(bytes.substr(bytes.size() - 2), std::string("\0\0", 2));
    EXPECT_EQ(Decode(bytes), text);
    EXPECT_EQ(QxEncodeParamFileText(L""), std::string("\0\0", 2));
}
