/*
 * Checks the registry readers against real values under a scratch key of the current user. The
 * fixture makes the key anew for each test and holds it open; Store then writes one value of a
 * chosen type and size, or leaves it absent, before a reader is called. The tables vary type and
 * size independently, because the readers go by the bytes and not by the declared type. The output
 * of a failed read is checked too: a number stays as it was, a text becomes empty.
 */
#include "QxTestSupport.h"
#include "common/QxHandles_win.h"
#include "common/QxRegistry_win.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <string>
#include <vector>

namespace {

constexpr const wchar_t* kTestKey = L"Software\\QxTest\\Registry";
constexpr const wchar_t* kValue = L"Value";
// No case expects this number, so finding it afterwards shows that a failed read wrote nothing.
constexpr DWORD kUntouched = 0xDEADBEEF;

// One stored value: its type and bytes, or none at all.
struct CStored {
    bool fPresent;
    DWORD dwType;
    std::vector<BYTE> bytes;
};

// Gives the raw bytes as the registry holds them, two per character on Windows. The length comes
// from size(), so a zero inside the text is kept; abc gives 6 bytes, or 8 with the terminator.
std::vector<BYTE> TextBytes(const std::wstring& text, bool fTerminated)
{
    const BYTE* p = reinterpret_cast<const BYTE*>(text.c_str());
    std::vector<BYTE> bytes(p, p + text.size() * sizeof(wchar_t));
    if (fTerminated)
        bytes.insert(bytes.end(), sizeof(wchar_t), 0);
    return bytes;
}

const CStored kMissing = {false, REG_NONE, {}};

class Registry : public testing::Test {
protected:
    void SetUp() override
    {
        QxTestRegDeleteTree(HKEY_CURRENT_USER, kTestKey);
        ASSERT_EQ(
            RegCreateKeyExW(HKEY_CURRENT_USER, kTestKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, m_key.Put(), nullptr),
            ERROR_SUCCESS);
    }
    void TearDown() override
    {
        // The handle is let go first, so that the key is not deleted while still open here.
        m_key.Reset();
        QxTestRegDeleteTree(HKEY_CURRENT_USER, kTestKey);
    }
    void Store(const CStored& stored)
    {
        // The value of the case before must go, or a missing case would read it. The result is
        // ignored because there may be no value yet.
        RegDeleteValueW(m_key.Get(), kValue);
        if (stored.fPresent) {
            ASSERT_EQ(RegSetValueExW(m_key.Get(), kValue, 0, stored.dwType, stored.bytes.data(),
                                     static_cast<DWORD>(stored.bytes.size())),
                      ERROR_SUCCESS);
        }
    }
    CUniqueRegKey m_key;
};

}   // namespace

TEST_F(Registry, NumbersFollowTheirSizeRuleWhateverTheType)
{
    struct CCase {
        const char* what;
        CStored stored;
        bool fUpTo4;   // read under QX_REG_NUMBER_UP_TO_4_BYTES
        bool fExact;   // read under QX_REG_NUMBER_EXACTLY_4_BYTES
        DWORD dwValue;
    };
    // The lowest byte comes first: 78 56 34 12 reads as 0x12345678. A shorter value gets zero high
    // bytes, so 1 2 3 gives 0x030201 and no bytes at all give 0, but only under the rule that
    // allows fewer than four.
    const CCase cases[] = {
        {"missing", kMissing, false, false, 0},
        {"REG_DWORD", {true, REG_DWORD, {0x78, 0x56, 0x34, 0x12}}, true, true, 0x12345678},
        {"REG_DWORD of 0", {true, REG_DWORD, {0, 0, 0, 0}}, true, true, 0},
        {"REG_BINARY of 4 bytes", {true, REG_BINARY, {1, 2, 3, 4}}, true, true, 0x04030201},
        {"REG_BINARY of 3 bytes: high byte 0", {true, REG_BINARY, {1, 2, 3}}, true, false, 0x030201},
        {"REG_BINARY of 1 byte", {true, REG_BINARY, {0xFF}}, true, false, 0xFF},
        {"REG_BINARY of 0 bytes", {true, REG_BINARY, {}}, true, false, 0},
        {"REG_BINARY of 8 bytes: too long", {true, REG_BINARY, {1, 2, 3, 4, 5, 6, 7, 8}}, false, false, 0},
        {"REG_QWORD: too long", {true, REG_QWORD, {1, 0, 0, 0, 0, 0, 0, 0}}, false, false, 0},
        {"REG_SZ of 4 bytes: its bytes", {true, REG_SZ, TextBytes(L"a", true)}, true, true, 0x61},
        {"REG_SZ of 6 bytes: too long", {true, REG_SZ, TextBytes(L"ab", true)}, false, false, 0},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.what);
        Store(c.stored);
        for (const QxRegNumberSize size : {QX_REG_NUMBER_UP_TO_4_BYTES, QX_REG_NUMBER_EXACTLY_4_BYTES}) {
            SCOPED_TRACE(size == QX_REG_NUMBER_UP_TO_4_BYTES ? "up to 4 bytes" : "exactly 4 bytes");
            const bool fExpected = size == QX_REG_NUMBER_UP_TO_4_BYTES ? c.fUpTo4 : c.fExact;
            DWORD dw = kUntouched;
            EXPECT_EQ(QxReadRegDword(m_key.Get(), kValue, &dw, size), fExpected);
            EXPECT_EQ(dw, fExpected ? c.dwValue : kUntouched) << "unchanged when not read";
        }
    }
    DWORD dw = kUntouched;
    // Three bytes tell the two rules apart: the exact one would refuse them, so success shows
    // which rule is the default.
    Store({true, REG_BINARY, {7, 0, 0}});
    EXPECT_TRUE(QxReadRegDword(m_key.Get(), kValue, &dw)) << "up to 4 bytes unless told";
    EXPECT_EQ(dw, 7u);
}

TEST_F(Registry, TextIsBoundedAndEndsAtItsFirstZero)
{
    struct CCase {
        const char* what;
        CStored stored;
        bool fRead;
        std::wstring expected;
    };
    // Read with room for 8 bytes: four characters.
    const CCase cases[] = {
        {"missing", kMissing, false, L""},
        {"REG_SZ with its terminator", {true, REG_SZ, TextBytes(L"abc", true)}, true, L"abc"},
        {"REG_SZ of exactly 8 bytes without a terminator", {true, REG_SZ, TextBytes(L"abcd", false)}, true, L"abcd"},
        {"REG_SZ too long by its terminator", {true, REG_SZ, TextBytes(L"abcd", true)}, false, L""},
        {"REG_SZ far too long", {true, REG_SZ, TextBytes(L"abcdefghijklmnop", true)}, false, L""},
        {"REG_SZ empty", {true, REG_SZ, {}}, true, L""},
        {"ends at its first zero character", {true, REG_SZ, TextBytes(std::wstring(L"ab\0d", 4), false)}, true, L"ab"},
        {"REG_BINARY: its bytes as text", {true, REG_BINARY, TextBytes(L"xy", false)}, true, L"xy"},
        {"REG_DWORD: its bytes as text", {true, REG_DWORD, {'a', 0, 'b', 0}}, true, L"ab"},
        {"an odd last byte is dropped", {true, REG_BINARY, {'a', 0, 'b'}}, true, L"a"},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.what);
        Store(c.stored);
        // Five characters are 10 bytes: up to 8 may come from the registry, and the last character
        // is left for a terminator. So abcd stored without a terminator fits, while abcd stored
        // with one takes 10 bytes and is refused, not cut.
        wchar_t szText[5];
        // With no zero in the buffer beforehand, the one that ends the text must come from the
        // reader, after a failed read too.
        wmemset(szText, L'#', 5);
        EXPECT_EQ(QxReadRegText(m_key.Get(), kValue, szText), c.fRead);
        EXPECT_EQ(std::wstring(szText), c.expected);
    }
}

TEST_F(Registry, TextWithinALargerBufferKeepsTheGivenBound)
{
    Store({true, REG_SZ, TextBytes(L"abc", true)});
    std::vector<wchar_t> buffer(64, L'#');
    // The bound counts bytes, not characters, and holds although the buffer has room for 64
    // characters.
    EXPECT_FALSE(QxReadRegText(m_key.Get(), kValue, buffer.data(), 6)) << "8 bytes do not fit 6";
    EXPECT_EQ(std::wstring(buffer.data()), L"");
    EXPECT_TRUE(QxReadRegText(m_key.Get(), kValue, buffer.data(), 8));
    EXPECT_EQ(std::wstring(buffer.data()), L"abc");
}

TEST_F(Registry, StringIsReadAtItsRealSizeWithinAnOptionalBound)
{
    const std::wstring longText(300, L'x');   // 600 bytes: longer than any path-sized buffer
    struct CCase {
        const char* what;
        CStored stored;
        DWORD cbMax;   // 0: no limit
        bool fRead;
        std::wstring expected;
    };
    // The bound is compared with the stored size, terminator included: 300 characters take 600
    // bytes plus 2, so 602 lets them through and 600 does not. Unlike in QxReadRegText, an odd
    // last byte is kept, with a zero high byte. A value of 0 bytes fails without a bound but is
    // empty text within one.
    const CCase cases[] = {
        {"missing", kMissing, 0, false, L""},
        {"missing within a bound", kMissing, 20, false, L""},
        {"REG_SZ", {true, REG_SZ, TextBytes(L"abc", true)}, 0, true, L"abc"},
        {"REG_EXPAND_SZ is not expanded", {true, REG_EXPAND_SZ, TextBytes(L"%TEMP%\\a", true)}, 0, true, L"%TEMP%\\a"},
        {"REG_DWORD: its bytes as text", {true, REG_DWORD, {'B', 0, 'A', 0}}, 0, true, L"BA"},
        {"over 260 characters", {true, REG_SZ, TextBytes(longText, true)}, 0, true, longText},
        {"over 260 characters within a bound that holds it",
         {true, REG_SZ, TextBytes(longText, true)},
         602,
         true,
         longText},
        {"over 260 characters beyond the bound", {true, REG_SZ, TextBytes(longText, true)}, 600, false, L""},
        {"without a terminator", {true, REG_BINARY, TextBytes(L"ab", false)}, 0, true, L"ab"},
        {"without a terminator at exactly the bound", {true, REG_SZ, TextBytes(L"abcd", false)}, 8, true, L"abcd"},
        {"ends at its first zero character",
         {true, REG_SZ, TextBytes(std::wstring(L"ab\0d", 4), true)},
         0,
         true,
         L"ab"},
        {"an odd last byte is a character of its own", {true, REG_BINARY, {'a', 0, 'b'}}, 0, true, L"ab"},
        {"an odd size within a bound", {true, REG_BINARY, {'a', 0, 'b'}}, 3, true, L"ab"},
        {"0 bytes without a bound count as missing", {true, REG_SZ, {}}, 0, false, L""},
        {"0 bytes within a bound are empty text", {true, REG_SZ, {}}, 8, true, L""},
        {"only a terminator", {true, REG_SZ, TextBytes(L"", true)}, 0, true, L""},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.what);
        Store(c.stored);
        // Text from an earlier read must not survive a failed one.
        std::wstring text = L"previous";
        EXPECT_EQ(QxReadRegString(m_key.Get(), kValue, text, c.cbMax), c.fRead);
        EXPECT_EQ(text, c.expected);
    }
}
