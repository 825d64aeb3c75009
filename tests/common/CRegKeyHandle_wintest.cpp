/*
 * Checks CRegKeyHandle against a real key under HKEY_CURRENT_USER: creating and opening, the
 * access rights a handle gets, and reading, listing and deleting values. The fixture removes the
 * key around a test, and SetRaw stores values through the Windows API with an exact type and byte
 * count, so that odd data such as text without a terminator can be set up independently of the
 * class under test. A wrapper is then opened on the same key and its results are compared with
 * what was stored. Values have to be stored before a wrapper is opened with FALSE, because SetRaw
 * is what creates the key there.
 */
#include "QxTestSupport.h"
#include "common/QxHandles_win.h"
#include "regredirect/RegRedirect_win.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

constexpr const wchar_t* kTestKey = L"Software\\QxTest\\KeyHandle";

class RegKeyHandle : public testing::Test {
protected:
    // Deleting beforehand as well covers a run that stopped before TearDown: a key left over would
    // make the first Create return 0 instead of 1 and would add values to the enumeration.
    void SetUp() override { QxTestRegDeleteTree(HKEY_CURRENT_USER, kTestKey); }
    void TearDown() override { QxTestRegDeleteTree(HKEY_CURRENT_USER, kTestKey); }

    // RegCreateKeyExW opens the key if it exists, so repeated calls add values to one key. A
    // failed ASSERT leaves this function but not the calling test. cb is in bytes and decides
    // whether a terminator is stored.
    static void SetRaw(const wchar_t* pszValue, DWORD dwType, const void* pData, DWORD cb)
    {
        CUniqueRegKey key;
        ASSERT_EQ(
            RegCreateKeyExW(HKEY_CURRENT_USER, kTestKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, key.Put(), nullptr),
            ERROR_SUCCESS);
        ASSERT_EQ(RegSetValueExW(key.Get(), pszValue, 0, dwType, static_cast<const BYTE*>(pData), cb), ERROR_SUCCESS);
    }
};

}   // namespace

TEST_F(RegKeyHandle, CreateReportsOnlyANewKeyButOpensAnExistingOne)
{
    CRegKeyHandle key;
    EXPECT_FALSE(key.IsOpen());
    EXPECT_EQ(key.Create(HKEY_CURRENT_USER, kTestKey, nullptr, 0), 1);
    EXPECT_TRUE(key.IsOpen());
    // The return value tells new from existing, not success from failure: 0 here still leaves the
    // wrapper open.
    EXPECT_EQ(key.Create(HKEY_CURRENT_USER, kTestKey, nullptr, 0), 0);
    EXPECT_TRUE(key.IsOpen());
    EXPECT_NE(key.GetKey(), nullptr);
    key.Close();
    EXPECT_FALSE(key.IsOpen());
    EXPECT_EQ(key.GetKey(), nullptr);

    // Close left the key in the registry, so TRUE opens an existing key here, while FALSE below
    // must not create the missing one.
    CRegKeyHandle created(HKEY_CURRENT_USER, kTestKey, TRUE, 0);
    EXPECT_TRUE(created.IsOpen());
    CRegKeyHandle missing(HKEY_CURRENT_USER, L"Software\\QxTest\\KeyHandle\\Missing", FALSE, 0);
    EXPECT_FALSE(missing.IsOpen());
    EXPECT_EQ(missing.GetKey(), nullptr);
    EXPECT_EQ(missing.Open(HKEY_CURRENT_USER, kTestKey, 0), 1) << "a wrapper can be reopened";
}

TEST_F(RegKeyHandle, DefaultAccessIsReadForOpenAndAllForCreate)
{
    const DWORD one = 1;
    SetRaw(L"A", REG_DWORD, &one, sizeof one);
    SetRaw(L"B", REG_DWORD, &one, sizeof one);
    CRegKeyHandle reader(HKEY_CURRENT_USER, kTestKey, FALSE, 0);
    ASSERT_TRUE(reader.IsOpen());
    // A has to survive this refused delete, or the writer's first DeleteValue below could not
    // return 1.
    EXPECT_EQ(reader.DeleteValue(L"A"), 0) << "opened for reading only";
    CRegKeyHandle writer(HKEY_CURRENT_USER, kTestKey, TRUE, 0);
    EXPECT_EQ(writer.DeleteValue(L"A"), 1);
    EXPECT_EQ(writer.DeleteValue(L"A"), 0) << "already gone";
    CRegKeyHandle opened(HKEY_CURRENT_USER, kTestKey, FALSE, KEY_ALL_ACCESS);
    EXPECT_EQ(opened.DeleteValue(L"B"), 1);
    CRegKeyHandle closed;
    EXPECT_EQ(closed.DeleteValue(L"B"), 0);
}

TEST_F(RegKeyHandle, QueryStringReadsWithTheGivenSize)
{
    const wchar_t abcd[] = L"abcd";      // 10 bytes with the terminator
    const wchar_t ab[] = {L'a', L'b'};   // stored without a terminator
    const DWORD dword = 0x00410042;      // the type is not looked at: bytes "B\0A\0"
    SetRaw(L"Text", REG_SZ, abcd, sizeof abcd);
    SetRaw(L"Bare", REG_BINARY, ab, sizeof ab);
    SetRaw(L"Number", REG_DWORD, &dword, sizeof dword);
    SetRaw(L"Empty", REG_SZ, L"", sizeof(wchar_t));
    SetRaw(L"Nothing", REG_SZ, nullptr, 0);

    // The size is in bytes and includes the terminator: "abcd" takes (4 + 1) * 2 = 10, so 10 and
    // 100 succeed while 9 and 4 give the default.
    struct Row {
        const wchar_t* value;
        DWORD size;
        const wchar_t* expected;
    } rows[] = {
        {L"Text", 0, L"abcd"},   // asks for the size first
        {L"Text", 10, L"abcd"},      {L"Text", 100, L"abcd"},      {L"Text", 4, L"default"},   // the read fails for lack of room
        {L"Text", 9, L"default"},    {L"Bare", 0, L"ab"},          {L"Number", 0, L"BA"},    {L"Empty", 0, L""},
        {L"Nothing", 0, L"default"},   // size 0 gives the default
        {L"Missing", 0, L"default"}, {L"Missing", 20, L"default"},
    };
    CRegKeyHandle key(HKEY_CURRENT_USER, kTestKey, FALSE, 0);
    ASSERT_TRUE(key.IsOpen());
    for (const Row& row : rows)
        EXPECT_EQ(key.QueryString(row.value, L"default", row.size), row.expected)
            << QxTestNarrow(row.value) << " size " << row.size;
    EXPECT_EQ(key.QueryString(L"Missing", nullptr, 0), L"");
    CRegKeyHandle closed;
    EXPECT_EQ(closed.QueryString(L"Text", L"default", 0), L"default");
}

TEST_F(RegKeyHandle, EnumValueGivesNamesAndDataOfAnySizeAndStopsPastTheEnd)
{
    const std::wstring tooLong(300, L'x');   // 602 bytes: more than the data buffer holds
    SetRaw(L"First", REG_SZ, L"one", 8);
    SetRaw(L"Middle", REG_SZ, L"", 2);
    SetRaw(L"Last", REG_SZ, L"three", 12);
    CRegKeyHandle key(HKEY_CURRENT_USER, kTestKey, FALSE, 0);
    ASSERT_TRUE(key.IsOpen());

    // Keyed by name because the registry promises no order for enumerated values.
    std::map<std::wstring, std::wstring> seen;
    for (DWORD index = 0; index < 3; ++index) {
        std::wstring name = L"unchanged";
        const std::wstring data = key.EnumValue(index, name);
        EXPECT_NE(name, L"unchanged") << index;
        seen[name] = data;
    }
    EXPECT_EQ(seen, (std::map<std::wstring, std::wstring>{{L"First", L"one"}, {L"Middle", L""}, {L"Last", L"three"}}));

    // Three values occupy indexes 0 to 2, so 3 is the first one past the end, and the caller's
    // name must stay untouched.
    std::wstring name = L"unchanged";
    EXPECT_EQ(key.EnumValue(3, name), L"");
    EXPECT_EQ(name, L"unchanged");

    LONG lResult = ERROR_SUCCESS;
    EXPECT_EQ(key.EnumValue(3, name, &lResult), L"");
    EXPECT_EQ(lResult, ERROR_NO_MORE_ITEMS);

    // Values longer than any fixed buffer, and values that are not text, are read (or passed over)
    // where they stand; only the end of the key ends the walk.
    const std::wstring longName(400, L'n');
    const DWORD dwNumber = 7;
    SetRaw(L"Long", REG_SZ, tooLong.c_str(), static_cast<DWORD>((tooLong.size() + 1) * sizeof(wchar_t)));
    SetRaw(longName.c_str(), REG_SZ, L"named", 12);
    SetRaw(L"Number", REG_DWORD, &dwNumber, sizeof(dwNumber));
    // 6 bytes are the three characters without a terminator, so the end of the text has to come
    // from the stored length.
    SetRaw(L"Unterminated", REG_SZ, L"abc", 6);
    std::map<std::wstring, std::wstring> all;
    DWORD index = 0;
    for (;; ++index) {
        name = L"unchanged";
        const std::wstring data = key.EnumValue(index, name, &lResult);
        if (lResult != ERROR_SUCCESS)
            break;
        all[name] = data;
    }
    EXPECT_EQ(lResult, ERROR_NO_MORE_ITEMS);
    // Three earlier values plus four new ones. The count also shows that Number was passed as an
    // entry of its own, since looking up an absent name in the map would give an empty string too.
    EXPECT_EQ(index, 7u);
    EXPECT_EQ(all[L"Long"], tooLong);
    EXPECT_EQ(all[longName], L"named");
    EXPECT_EQ(all[L"Number"], L"") << "not text";
    EXPECT_EQ(all[L"Unterminated"], L"abc");
    EXPECT_EQ(all[L"First"], L"one");

    CRegKeyHandle closed;
    name = L"unchanged";
    EXPECT_EQ(closed.EnumValue(0, name, &lResult), L"");
    EXPECT_EQ(name, L"unchanged");
    EXPECT_NE(lResult, ERROR_SUCCESS);
}
