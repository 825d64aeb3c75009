/*
 * Checks how a language section of the profile is chosen and how the resource library it names is
 * found. The [Language] table gives each section a primary and a sub-language; the pick goes by
 * the table alone, while the full choice also asks which resource files lie beside the profile.
 * GetLanguageString then reads a value from the chosen section. The fixture writes the profile and
 * the resource files into a temporary folder, so a case is described by its table lines and its
 * present files.
 */
#include "QxTestSupport.h"
#include "common/QxString.h"
#include "settings/DriverSettings.h"
#include "settings/LanguageSection_win.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The low ten bits hold the primary language, 0x09, and the bits above them the sub-language,
// 0x01, so this is the table entry 09,01.
constexpr LANGID kUserLanguage = 0x0409;   // the test prefix's user language

// A profile with a language table in a folder of its own; resource files exist only where asked.
class LanguageSection : public testing::Test {
protected:
    // Also called by a test itself, once per row, to get a new empty folder; m_dir and m_profile
    // then point to that one.
    void SetUp() override
    {
        ASSERT_EQ(GetUserDefaultLangID(), kUserLanguage) << "the cases below assume an English (US) user";
        m_dir = QxTestMakeTempFolder(L"qxlang");
        ASSERT_FALSE(m_dir.empty());
        m_profile = m_dir + L"\\KVZSET1.INI";
    }

    // lines: the [Language] lines; each section named there gets "ResDll=<section>.DLL", and that file
    // exists when the section is in present.
    void WriteProfile(const std::vector<std::wstring>& lines, const std::vector<std::wstring>& present)
    {
        // The section name is the part of a line before the equals sign, so ENU=09,01 gives a
        // section ENU that names ENU.DLL. Files from an earlier call stay in the folder, and
        // present only adds to them.
        std::string text = "[KVZSET1]\r\nPrnDll=QXPRN.DLL\r\n[Language]\r\n";
        for (const std::wstring& line : lines)
            text += QxTestNarrow(line) + "\r\n";
        for (const std::wstring& line : lines) {
            const std::wstring section = line.substr(0, line.find(L'='));
            text += "[" + QxTestNarrow(section) + "]\r\nResDll=" + QxTestNarrow(section) + ".DLL\r\n";
        }
        ASSERT_TRUE(QxTestWriteFile(m_profile, text));
        for (const std::wstring& section : present)
            ASSERT_TRUE(QxTestWriteFile(m_dir + L"\\" + section + L".DLL", "resources"));
    }

    std::wstring Chosen()
    {
        wchar_t szSection[QX_MAX_PATH] = {L'?'};
        // The size goes in and comes out in bytes. On return it covers the text and its
        // terminator, so ENU gives 4 * 2 = 8, and an empty section gives 2. Having no section to
        // choose is not an error here: the result is still not negative and the text is empty.
        DWORD cb = sizeof szSection;
        const int r = GetLanguageSection(szSection, &cb, m_profile.c_str());
        EXPECT_GE(r, 0);
        EXPECT_EQ(cb, (wcslen(szSection) + 1) * sizeof(wchar_t));
        return szSection;
    }

    std::wstring m_dir;
    std::wstring m_profile;
};

}   // namespace

TEST_F(LanguageSection, PickFollowsTheTableForAGivenLanguage)
{
    // ENG stands before ENU on purpose: an exact match has to beat an earlier line that shares
    // only the primary language. No resource file is present, as this pick does not look at them.
    // The numbers are hexadecimal with or without 0x.
    WriteProfile({L"DEU=07,01", L"ENG=09,02", L"JPN=0x11,0x01", L"ESN=0A,01", L"ENU=09,01"}, {});
    struct Row {
        LANGID langId;
        const wchar_t* expected;
    } rows[] = {
        {MAKELANGID(0x11, 1), L"JPN"},   // exact
        {MAKELANGID(0x0A, 3), L"ESN"},   // primary language only
        {MAKELANGID(0x09, 1), L"ENU"},   // exact beats the earlier English line
        {MAKELANGID(0x0C, 1), L"ENG"},   // first English line
    };
    for (const Row& row : rows) {
        wchar_t szSection[QX_MAX_PATH] = {};
        DWORD cb = sizeof szSection;
        EXPECT_EQ(PickLanguageSection(szSection, &cb, m_profile.c_str(), row.langId), 0) << row.langId;
        EXPECT_STREQ(szSection, row.expected) << row.langId;
    }
    // With neither the language asked for nor English in the table, the first line is what
    // remains.
    WriteProfile({L"DEU=07,01", L"FRA=0C,01"}, {});
    wchar_t szSection[QX_MAX_PATH] = {};
    DWORD cb = sizeof szSection;
    EXPECT_EQ(PickLanguageSection(szSection, &cb, m_profile.c_str(), MAKELANGID(0x11, 1)), 0);
    EXPECT_STREQ(szSection, L"DEU") << "first line";
}

TEST_F(LanguageSection, ChoiceFallsBackToAPresentResourceLibrary)
{
    struct Row {
        const char* name;
        std::vector<std::wstring> lines;
        std::vector<std::wstring> present;
        const wchar_t* expected;
    } rows[] = {
        {"user language present", {L"DEU=07,01", L"ENU=09,01"}, {L"DEU", L"ENU"}, L"ENU"},
        {"primary language present", {L"DEU=07,01", L"ENG=09,02"}, {L"DEU", L"ENG"}, L"ENG"},
        {"user's file missing: first present", {L"DEU=07,01", L"ENU=09,01", L"FRA=0C,01"}, {L"FRA"}, L"FRA"},
        {"no file present", {L"DEU=07,01", L"ENU=09,01"}, {}, L""},
        {"no table", {}, {}, L""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Files of the row before would change the result: with its ENU.DLL still there, the third
        // row would choose ENU and not FRA.
        SetUp();
        WriteProfile(row.lines, row.present);
        EXPECT_EQ(Chosen(), row.expected);
        wchar_t szResDll[QX_MAX_PATH] = {L'?'};
        // The size is in bytes, as for GetLanguageSection. An empty choice has no section to read
        // from, so the result is then -1.
        const int r = GetLanguageString(L"ResDll", szResDll, sizeof szResDll, m_profile.c_str());
        if (row.expected[0] != L'\0') {
            EXPECT_EQ(r, 0);
            EXPECT_EQ(std::wstring(szResDll), std::wstring(row.expected) + L".DLL");
        } else {
            EXPECT_EQ(r, -1);
        }
    }
}

TEST_F(LanguageSection, LongTableIsReadWhole)
{
    std::vector<std::wstring> lines;
    // The 60 names alone take 10 * 16 + 50 * 17 = 1010 characters before ENU is reached. None of
    // them has a resource file, so a table that was cut short would give an empty choice.
    for (int i = 0; i < 60; ++i)
        lines.push_back(L"LANGUAGESECTION" + std::to_wstring(i) + L"=07,01");
    lines.push_back(L"ENU=09,01");   // the one match, far beyond the first 128 characters
    WriteProfile(lines, {L"ENU"});
    EXPECT_EQ(Chosen(), L"ENU");
}

TEST_F(LanguageSection, ValueAndArgumentFailures)
{
    WriteProfile({L"ENU=09,01"}, {L"ENU"});
    wchar_t szValue[QX_MAX_PATH] = {};
    EXPECT_EQ(GetLanguageString(L"NoSuchValue", szValue, sizeof szValue, m_profile.c_str()), -1);
    EXPECT_EQ(GetLanguageString(L"ResDll", szValue, sizeof szValue, L""), -1);
    EXPECT_EQ(GetLanguageString(L"ResDll", szValue, sizeof szValue, (m_dir + L"\\MISSING.INI").c_str()), -1);

    wchar_t szSection[QX_MAX_PATH] = {};
    DWORD cb = sizeof szSection;
    EXPECT_EQ(GetLanguageSection(nullptr, &cb, m_profile.c_str()), QX_LANG_BAD_ARGUMENT);
    EXPECT_EQ(GetLanguageSection(szSection, nullptr, m_profile.c_str()), QX_LANG_BAD_ARGUMENT);
    EXPECT_EQ(GetLanguageSection(szSection, &cb, L""), QX_LANG_BAD_ARGUMENT);
    // Three characters are 6 bytes and four are 8, so this size fails by the terminator alone and
    // the next one fits exactly. It is set again before each call because the function writes to
    // it.
    cb = 3 * sizeof(wchar_t);   // "ENU" needs four characters with its terminator
    EXPECT_EQ(GetLanguageSection(szSection, &cb, m_profile.c_str()), QX_LANG_NO_ROOM);
    cb = 4 * sizeof(wchar_t);
    EXPECT_EQ(GetLanguageSection(szSection, &cb, m_profile.c_str()), 0);
    EXPECT_STREQ(szSection, L"ENU");
}

TEST_F(LanguageSection, ResourceLibraryBesideTheProfile)
{
    ASSERT_TRUE(QxTestWriteFile(m_dir + L"\\QXRESENU.DLL", "resources"));
    ASSERT_TRUE(CreateDirectoryW((m_dir + L"\\Res").c_str(), nullptr));
    ASSERT_TRUE(QxTestWriteFile(m_dir + L"\\Res\\QXRESDEU.DLL", "resources"));
    // QXRESENU.DLL lies beside the profile, so the refusals of names that lead to it by a detour,
    // a drive or a stream come from the form of the name and not from a missing file. Letter case
    // does not matter, and a name too long for a path counts as not present.
    struct Row {
        std::wstring file;
        std::wstring profile;
        int expected;
    } rows[] = {
        {L"QXRESENU.DLL", m_profile, 1},
        {L"qxresenu.dll", m_profile, 1},
        {L"QXRESJPN.DLL", m_profile, 0},
        {L"", m_profile, 0},
        {L"QXRESENU.DLL", L"KVZSET1.INI", 0},   // no directory in the profile path
        {std::wstring(300, L'A'), m_profile, 0},
        // A sub-folder of the profile's folder is part of it; a way out of it is not.
        {L"Res\\QXRESDEU.DLL", m_profile, 1},
        {L"Res/QXRESDEU.DLL", m_profile, 1},
        {L"Res\\..\\QXRESENU.DLL", m_profile, 0},
        {L"\\QXRESENU.DLL", m_profile, 0},
        {L"C:QXRESENU.DLL", m_profile, 0},
        {L"QXRESENU.DLL:x", m_profile, 0},
    };
    for (const Row& row : rows)
        EXPECT_EQ(IsResDllPresent(row.file.c_str(), row.profile.c_str()), row.expected)
            << QxTestNarrow(row.file) << " beside " << QxTestNarrow(row.profile);
}
