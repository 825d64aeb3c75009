#include "common/QxString.h"

#include <gtest/gtest.h>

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
        wchar_t buf[260];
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
    EXPECT_FALSE(QxAppend(buf, 6, L"f"));
    EXPECT_STREQ(buf, L"abcde");
}

TEST(QxAscii, CaseAndTrim)
{
    EXPECT_EQ(QxUpperAscii(L"abz\u00e9Q"), L"ABZ\u00e9Q");
    EXPECT_TRUE(QxEqualNoCaseAscii(L"Install", L"INSTALL"));
    EXPECT_FALSE(QxEqualNoCaseAscii(L"\u00e9", L"\u00c9")) << "only ASCII letters fold";
    EXPECT_EQ(QxTrim(L" \t\r\n\v\fa b\f\v\n\r\t "), L"a b");
    EXPECT_EQ(QxTrim(L"   "), L"");
}
