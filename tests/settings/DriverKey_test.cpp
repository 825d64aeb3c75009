/*
 * Checks how the registry key of a driver is put together, as a string of any length and in a
 * caller's buffer of fixed size. Both forms start from the same prefix, so the expected texts are
 * built from it. The buffer form must either hold the whole key or report false and leave an empty
 * string, and the table has cases on both sides of that limit.
 */
#include "settings/DriverKey.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>

#include "common/QxString.h"
#include "common/RegLayout.h"

namespace {

const std::wstring kPrefix = L"Software\\ORVEX\\KVZ3\\Driver\\";   // 27 characters

TEST(DriverKey, PathOfAnyLength)
{
    EXPECT_EQ(QxDriverKeyPath(L"ORVEX QX-40"), L"Software\\ORVEX\\KVZ3\\Driver\\ORVEX QX-40");
    EXPECT_EQ(QxDriverKeyPath(L""), kPrefix);
    const std::wstring longName(400, L'd');
    EXPECT_EQ(QxDriverKeyPath(longName), kPrefix + longName);
}

TEST(DriverKey, FormattedIntoABufferOnlyWhenItFits)
{
    // The prefix takes 27 characters and the menu suffix 5, so 27 + 227 + 5 = 259 leaves room for
    // the terminator and one more driver character does not.
    struct Row {
        const char* what;
        std::wstring driver;
        const wchar_t* suffix;
        bool fits;
        std::wstring expected;
    } rows[] = {
        {"driver key", L"ORVEX QX-40", nullptr, true, kPrefix + L"ORVEX QX-40"},
        {"menu key", L"ORVEX QX-40", QX_REG_MENU_SUFFIX, true, kPrefix + L"ORVEX QX-40\\Menu"},
        {"empty driver", L"", nullptr, true, kPrefix},
        {"259 characters", std::wstring(232, L'd'), nullptr, true, kPrefix + std::wstring(232, L'd')},
        {"260 characters", std::wstring(233, L'd'), nullptr, false, L""},
        {"259 with the suffix", std::wstring(227, L'd'), QX_REG_MENU_SUFFIX, true,
         kPrefix + std::wstring(227, L'd') + L"\\Menu"},
        {"260 with the suffix", std::wstring(228, L'd'), QX_REG_MENU_SUFFIX, false, L""},
    };
    for (const Row& row : rows) {
        wchar_t szKey[QX_MAX_PATH];
        // This leaves no terminator in the buffer, so a failing call has to write the empty string
        // itself.
        std::fill(std::begin(szKey), std::end(szKey), L'x');
        EXPECT_EQ(QxFormatDriverKey(szKey, QX_MAX_PATH, row.driver.c_str(), row.suffix), row.fits) << row.what;
        EXPECT_EQ(std::wstring(szKey), row.expected) << row.what;
    }
}

TEST(DriverKey, NullDriverCountsAsEmptyAndNoBufferIsAFailure)
{
    wchar_t szKey[QX_MAX_PATH] = {};
    EXPECT_TRUE(QxFormatDriverKey(szKey, QX_MAX_PATH, nullptr));
    EXPECT_EQ(std::wstring(szKey), kPrefix);
    EXPECT_FALSE(QxFormatDriverKey(nullptr, QX_MAX_PATH, L"ORVEX QX-40"));
    EXPECT_FALSE(QxFormatDriverKey(szKey, 0, L"ORVEX QX-40"));
    wchar_t szShort[8] = {};
    EXPECT_FALSE(QxFormatDriverKey(szShort, 8, L"ORVEX QX-40"));
    EXPECT_STREQ(szShort, L"");
}

}   // namespace
