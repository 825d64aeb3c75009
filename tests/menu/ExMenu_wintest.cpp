// Building the extension menu from a real setup-data file of a test driver installed through the
// spooler, with the kit's resource and bitmap libraries.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "MenuFrameFixture.h"
#include "MenuTestSupport.h"
#include "QxTestSupport.h"
#include "common/QxHandles_win.h"
#include "setupdata/CSetupDataBatch.h"
#include "setupdata/CSetupData.h"

using menutest::CSetupValues;

namespace {

// The driver's key as the setup data spells it; the lookup test at the end uses it for the values
// written through values.driver.
const std::wstring kDriverKey = std::wstring(L"Software\\ORVEX\\KVZ3\\Driver\\") + menutest::kDriver;
const wchar_t kUpdatePath[] = L"C:\\Program Files\\ORVEX\\KVZ3\\QxDrvUpd.exe";
const wchar_t kDepExePath[] = L"C:\\Program Files\\ORVEX\\KVZ3\\QxInkOrd.exe";

// The menu as text: "-" for a separator, the id for an owner-drawn entry, "?" for anything else.
std::string Describe(HMENU hMenu)
{
    // Turns a menu into one line that can be compared, so a single check covers order, separators
    // and ids: "-,921,-,923" is two entries with a separator in front of each.
    std::string text;
    const int count = GetMenuItemCount(hMenu);
    for (int i = 0; i < count; ++i) {
        MENUITEMINFOW mii = {};
        mii.cbSize = sizeof(mii);
        // Only the fields named in this mask are filled in, and the TRUE in the call below makes i
        // a position and not a command id.
        mii.fMask = MIIM_FTYPE | MIIM_ID;
        GetMenuItemInfoW(hMenu, i, TRUE, &mii);
        if (!text.empty())
            text += ",";
        if (mii.fType & MFT_SEPARATOR)
            text += "-";
        else if (mii.fType & MFT_OWNERDRAW)
            text += std::to_string(mii.wID);
        else
            text += "?";
    }
    return text;
}

// Gives each test a frame with the test printer, the resource strings and the pictures, and with
// the machine's menu keys removed. Some tests call TearDown and SetUp in their loops to get a
// fresh frame for each row, so both must work repeatedly.
class ExMenuTest : public MenuFrameFixture {
protected:
    // Installed once for the whole suite; the single tests only rewrite the setup data.
    static void SetUpTestSuite() { ASSERT_TRUE(menutest::Install()); }
    static void TearDownTestSuite() { menutest::Uninstall(); }

    void SetUp() override
    {
        // The base class goes first because the lines below already fill in m_frame.
        MenuFrameFixture::SetUp();
        QxCopy(m_frame.m_szPrinterName, QX_MAX_PATH, menutest::kPrinter);
        QxCopy(m_frame.m_szDriverName, QX_MAX_PATH, menutest::kDriver);
        m_res.Reset(LoadLibraryW((menutest::KitAppDir() + L"\\QXRESENU.DLL").c_str()));
        m_bmp.Reset(LoadLibraryW((menutest::KitAppDir() + L"\\QXBMP.DLL").c_str()));
        ASSERT_TRUE(m_res.IsValid());
        ASSERT_TRUE(m_bmp.IsValid());
        // The frame takes over the resource library, leaving m_res empty, but only borrows the
        // bitmap library. m_bmp remains its owner and must stay loaded while the frame uses the
        // handle.
        m_frame.m_hResDll = std::move(m_res);
        m_frame.m_hBmpDll = m_bmp.Get();
        // A machine menu key takes precedence over the setup data, so a leftover key would change
        // the results of the tests.
        QxTestRegDeleteTree(HKEY_LOCAL_MACHINE, menutest::kInkOrderKey);
        QxTestRegDeleteTree(HKEY_LOCAL_MACHINE, menutest::kMenuKey);
    }
    void TearDown() override
    {
        m_frame.m_hResDll.Reset();
        // The borrowed handle is only forgotten here; m_bmp frees the library when it is reset or
        // destroyed.
        m_frame.m_hBmpDll = nullptr;
        QxTestRegDeleteTree(HKEY_LOCAL_MACHINE, menutest::kInkOrderKey);
        QxTestRegDeleteTree(HKEY_LOCAL_MACHINE, menutest::kMenuKey);
        MenuFrameFixture::TearDown();
    }
    // Builds the menu into a fresh popup and describes it.
    std::string Build(BOOL* pfResult = nullptr)
    {
        // The popup is destroyed on return, so the menu is described before that. The records in
        // m_frame remain and can be examined after Build.
        CMenuHandle menu(CreatePopupMenu());
        const BOOL fResult = m_frame.AddExMenu(menu.Get());
        if (pfResult != nullptr)
            *pfResult = fResult;
        return Describe(menu.Get());
    }

    CModuleHandle m_res, m_bmp;
};

}   // namespace

TEST_F(ExMenuTest, EntriesAndSeparatorsFollowTheSetupDataInIdOrder)
{
    // The leading "-" is there in each row, whatever the setup data holds. Entries appear by
    // rising id and not as written: 923 before 921 in the data still gives 921 first. Positions
    // count shown entries, so with 921 and 950 shown and 925 left out, position 2 falls before
    // 950. In "1,3" the position 1 adds a second separator right behind the leading one.
    struct Row {
        const char* what;
        std::vector<std::pair<std::wstring, std::wstring>> menu;
        const char* expected;
    } rows[] = {
        {"no entries: one separator all the same", {}, "-"},
        {"two entries, separator before the second",
         {{L"923", L"C:\\x\\b.exe"}, {L"921", L"C:\\x\\a.exe"}, {L"Separators", L"2"}},
         "-,921,-,923"},
        {"positions consumed in list order",
         {{L"920", L"a"}, {L"921", L"b"}, {L"922", L"c"}, {L"923", L"d"}, {L"924", L"e"}, {L"Separators", L"3,2,5"}},
         "-,920,921,-,922,923,924"},
        {"first piece without digits", {{L"920", L"a"}, {L"921", L"b"}, {L"Separators", L"x,2"}}, "-,920,921"},
        {"several positions",
         {{L"920", L"a"}, {L"921", L"b"}, {L"922", L"c"}, {L"Separators", L"1,3"}},
         "-,-,920,921,-,922"},
        {"never after the last entry", {{L"920", L"a"}, {L"921", L"b"}, {L"Separators", L"3"}}, "-,920,921"},
        {"an id without a string is not shown and not counted",
         {{L"925", L"a"}, {L"921", L"b"}, {L"950", L"c"}, {L"Separators", L"2"}},
         "-,921,-,950"},
        {"ids outside 920..998 are not read", {{L"919", L"a"}, {L"999", L"b"}, {L"930", L"c"}}, "-,930"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        CSetupValues values;
        values.menu = r.menu;
        ASSERT_TRUE(menutest::WriteSetupData(values));
        BOOL fResult = FALSE;
        EXPECT_EQ(Build(&fResult), r.expected);
        EXPECT_TRUE(fResult);
        // Starts over with a new frame, so records filled by this row cannot influence the next.
        TearDown();
        SetUp();
    }
}

TEST_F(ExMenuTest, RecordsHoldIdNameAndPictureAndAreTheItemData)
{
    CSetupValues values;
    values.menu = {{L"920", L"C:\\x\\a.exe"}, {L"921", L"C:\\x\\a.exe"}, {L"924", L"C:\\x\\a.exe"},
                   {L"930", L"C:\\x\\a.exe"}, {L"950", L"C:\\x\\b.exe"}, {L"951", L"C:\\x\\c.exe"}};
    ASSERT_TRUE(menutest::WriteSetupData(values));
    CMenuHandle menu(CreatePopupMenu());
    EXPECT_TRUE(m_frame.AddExMenu(menu.Get()));
    // Asserted and not just expected, because the loop below looks up a record for each
    // owner-drawn id.
    ASSERT_EQ(Describe(menu.Get()), "-,920,921,924,930,950,951");

    // Every owner-drawn item's data is the accessibility header that names it for a screen reader.
    int nEntries = 0;
    for (int pos = 0; pos < GetMenuItemCount(menu.Get()); ++pos) {
        MENUITEMINFOW mii = {};
        mii.cbSize = sizeof(mii);
        mii.fMask = MIIM_DATA | MIIM_ID | MIIM_FTYPE;
        ASSERT_TRUE(GetMenuItemInfoW(menu.Get(), pos, TRUE, &mii));
        // Separators have no record behind them.
        if ((mii.fType & MFT_OWNERDRAW) == 0)
            continue;
        ++nEntries;
        SCOPED_TRACE(mii.wID);
        const CExMenuItem& item = Record(mii.wID);
        EXPECT_EQ(item.m_nID, mii.wID);
        EXPECT_NE(item.m_hBitmap.Get(), nullptr);
        wchar_t szExpected[QX_MAX_PATH] = {};
        // The string's resource id equals the menu id, so the expected text comes from the library
        // itself and does not depend on its wording.
        ASSERT_GT(LoadStringW(m_frame.m_hResDll.Get(), mii.wID, szExpected, QX_MAX_PATH), 0);
        EXPECT_STREQ(item.m_szMenuName, szExpected);
        const auto* pInfo = reinterpret_cast<const MSAAMENUINFO*>(mii.dwItemData);
        ASSERT_NE(pInfo, nullptr);
        EXPECT_EQ(pInfo->dwMSAASignature, static_cast<DWORD>(MSAA_MENU_SIG));
        ASSERT_NE(pInfo->pszWText, nullptr);
        EXPECT_STREQ(pInfo->pszWText, szExpected);
        // The length leaves out the terminating zero.
        EXPECT_EQ(pInfo->cchWText, static_cast<DWORD>(lstrlenW(szExpected)));
    }
    // Makes sure the loop really checked the six entries and did not skip them as separators.
    EXPECT_EQ(nEntries, 6);
    EXPECT_EQ(Record(922).m_nID, 0u) << "records of absent entries stay untouched";
    EXPECT_STREQ(Record(922).m_szMenuName, L"");
    EXPECT_EQ(Record(922).m_MsaaInfo.pszWText, nullptr);

    // A record moved elsewhere names its own copy of the name, never the one it came from.
    CExMenuItem moved(std::move(m_frame.m_pExMenu[921 - ID_EXMENU_FIRST]));
    // EXPECT_EQ on two pointers compares addresses: the header must point into the new record, or
    // it would dangle once the old one is gone. This comes last because the menu's item data still
    // refers to the record that was moved from.
    EXPECT_EQ(moved.m_MsaaInfo.pszWText, moved.m_szMenuName);
    EXPECT_STREQ(moved.m_MsaaInfo.pszWText, L"Head Cleaning");
}

TEST_F(ExMenuTest, WithoutABitmapLibraryPictureEntriesHaveNoPicture)
{
    // A valid module that has no menu pictures. Loading a picture then fails, and the entry must
    // still be shown with its name.
    CModuleHandle noPictures(LoadLibraryW((QxTestBuildDir() + L"\\tests\\QXTESTUTY.DLL").c_str()));
    ASSERT_TRUE(noPictures.IsValid());
    // The frame does not own this handle, so noPictures has to live until the build is done.
    m_frame.m_hBmpDll = noPictures.Get();
    CSetupValues values;
    values.menu = {{L"921", L"a"}};
    ASSERT_TRUE(menutest::WriteSetupData(values));
    EXPECT_EQ(Build(), "-,921");
    EXPECT_EQ(Record(921).m_hBitmap.Get(), nullptr);
    EXPECT_STREQ(Record(921).m_szMenuName, L"Head Cleaning");
}

TEST_F(ExMenuTest, InkOrderEntryIsShownOnlyWhileInkOrderingIsEnabled)
{
    CSetupValues values;
    // DepExe names the ink-order program. Entry 940 counts as ink ordering because its value,
    // upper-cased, contains both that file name and MENU.
    values.driver = {{L"DepExe", kDepExePath}};
    values.menu = {{L"921", L"a"},
                   {L"940", L"c:\\program files\\orvex\\kvz3\\qxinkord.exe /menu"},
                   {L"950", L"b"},
                   {L"Separators", L"2"}};
    ASSERT_TRUE(menutest::WriteSetupData(values));

    // Position 2 falls before 950 while 940 is hidden, and before 940 once it is shown.
    EXPECT_EQ(Build(), "-,921,-,950") << "hidden, and the separator counts shown entries only";
    EXPECT_FALSE(m_frame.IsEnableInkOrder());

    ASSERT_TRUE(QxTestRegSetString(HKEY_LOCAL_MACHINE, menutest::kInkOrderKey, L"URL", L"x"));
    EXPECT_TRUE(m_frame.IsEnableInkOrder());
    TearDown();
    SetUp();
    // Written a second time because the SetUp just before has deleted the key.
    ASSERT_TRUE(QxTestRegSetString(HKEY_LOCAL_MACHINE, menutest::kInkOrderKey, L"URL", L"x"));
    EXPECT_EQ(Build(), "-,921,-,940,950");
}

// A string value under HKEY_LOCAL_MACHINE in one registry view (KEY_WOW64_64KEY or KEY_WOW64_32KEY).
bool SetMachineString(REGSAM samView, const wchar_t* pszKey, const wchar_t* pszValue, const std::wstring& data)
{
    // Creates the key if it is missing and closes it on return. The view flag matters because a
    // 32-bit and a 64-bit program see different keys under the same path.
    CUniqueRegKey key;
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, pszKey, 0, nullptr, 0, KEY_ALL_ACCESS | samView, nullptr, key.Put(),
                        nullptr) != ERROR_SUCCESS)
        return false;
    return RegSetValueExW(key.Get(), pszValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                          static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
}

// RegDeleteKeyExW removes a key with its values but fails if it has subkeys. A key that is not
// there is no error for the callers, so the result is dropped.
void DeleteMachineKey(REGSAM samView, const wchar_t* pszKey)
{
    RegDeleteKeyExW(HKEY_LOCAL_MACHINE, pszKey, samView, 0);
}

// A 32-bit installer writes the machine's menu keys in the 32-bit view of the registry; they count
// there as they do in the 64-bit view.
TEST_F(ExMenuTest, MachineMenuKeysAreReadInBothRegistryViews)
{
    struct Row {
        const char* what;
        REGSAM samView;
    } rows[] = {
        {"64-bit view", KEY_WOW64_64KEY},
        {"32-bit view", KEY_WOW64_32KEY},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        CSetupValues values;
        values.driver = {{L"DepExe", kDepExePath}};
        values.menu = {{L"940", L"x\\other.exe"}};
        ASSERT_TRUE(menutest::WriteSetupData(values));
        // Both views are cleared, since a leftover key in the other one would also be read and
        // hide a failure.
        for (REGSAM view : {KEY_WOW64_64KEY, KEY_WOW64_32KEY}) {
            DeleteMachineKey(view, menutest::kMenuKey);
            DeleteMachineKey(view, menutest::kInkOrderKey);
        }
        EXPECT_FALSE(m_frame.IsEnableInkOrder());
        ASSERT_TRUE(SetMachineString(r.samView, menutest::kInkOrderKey, L"URL", L"x"));
        EXPECT_TRUE(m_frame.IsEnableInkOrder());

        // The machine's menu key decides over the setup data, which names another program.
        ASSERT_TRUE(SetMachineString(r.samView, menutest::kMenuKey, L"940", L"x\\qxinkord.exe inkmenu"));
        wchar_t szName[QX_MAX_PATH] = L"";
        ASSERT_TRUE(m_frame.GetDepExeName(szName, QX_MAX_PATH));
        // The setup data names x\other.exe, which could not match, so TRUE shows that the
        // machine's value was used. The word MENU is found inside "inkmenu".
        EXPECT_TRUE(m_frame.IsInkOrderMenu(940, szName));

        DeleteMachineKey(r.samView, menutest::kMenuKey);
        DeleteMachineKey(r.samView, menutest::kInkOrderKey);
        TearDown();
        SetUp();
    }
}

TEST_F(ExMenuTest, InkOrderTestPrefersTheMachineMenuKey)
{
    const std::wstring inkValue = L"C:\\K\\QXINKORD.EXE MENU";
    // Once the machine key exists, the setup data is no longer asked. The second row shows it: the
    // key lacks value 940, and the entry is not ink ordering although its setup-data value would
    // match.
    struct Row {
        const char* what;
        const wchar_t* depExe;
        bool machineKey;
        const wchar_t* machineValue;   // value 940 in the machine key, or null
        bool inkOrder;
    } rows[] = {
        {"setup data decides without a machine key", kDepExePath, false, nullptr, true},
        {"machine key without the value: not the ink-order entry", kDepExePath, true, nullptr, false},
        {"machine key value decides", kDepExePath, true, L"x\\qxinkord.exe inkmenu", true},
        {"machine value without MENU", kDepExePath, true, L"x\\qxinkord.exe", false},
        {"DepExe without a backslash marks nothing", L"QXINKORD.EXE", false, nullptr, false},
        {"no DepExe", nullptr, false, nullptr, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        CSetupValues values;
        if (r.depExe != nullptr)
            values.driver = {{L"DepExe", r.depExe}};
        values.menu = {{L"940", inkValue}};
        ASSERT_TRUE(menutest::WriteSetupData(values));
        QxTestRegDeleteTree(HKEY_LOCAL_MACHINE, menutest::kMenuKey);
        if (r.machineKey) {
            // An unrelated value is enough to create the key while leaving 940 absent.
            ASSERT_TRUE(QxTestRegSetString(HKEY_LOCAL_MACHINE, menutest::kMenuKey, L"Other", L"1"));
        }
        if (r.machineValue != nullptr) {
            ASSERT_TRUE(QxTestRegSetString(HKEY_LOCAL_MACHINE, menutest::kMenuKey, L"940", r.machineValue));
        }

        // Starts with junk so that an empty result proves the call cleared the buffer.
        wchar_t szName[QX_MAX_PATH] = L"junk";
        const BOOL fName = m_frame.GetDepExeName(szName, QX_MAX_PATH);
        // Passes the name on even when GetDepExeName failed. It is then empty, and an empty name
        // marks no entry.
        EXPECT_EQ(m_frame.IsInkOrderMenu(940, szName), r.inkOrder ? TRUE : FALSE);
        // The name is the text behind the last backslash, so a DepExe without one gives no name at
        // all.
        if (r.depExe != nullptr && wcschr(r.depExe, L'\\') != nullptr) {
            EXPECT_TRUE(fName);
            EXPECT_STREQ(szName, L"QXINKORD.EXE") << "the file name, upper-cased";
        } else {
            EXPECT_STREQ(szName, L"");
        }
        // Without the ink-order switch key the ink-order entry is the one left out.
        EXPECT_EQ(Build(), r.inkOrder ? "-" : "-,940");
        TearDown();
        SetUp();
    }
}

TEST_F(ExMenuTest, DepExeNameFailsWhenItDoesNotFit)
{
    CSetupValues values;
    values.driver = {{L"DepExe", kDepExePath}};
    ASSERT_TRUE(menutest::WriteSetupData(values));
    wchar_t szName[13] = L"junk";
    EXPECT_TRUE(m_frame.GetDepExeName(szName, 13));   // "QXINKORD.EXE" is 12 characters
    // A size of 12 leaves no room for the terminating zero. The name is not cut short: the call
    // fails and empties the buffer.
    EXPECT_FALSE(m_frame.GetDepExeName(szName, 12));
    EXPECT_STREQ(szName, L"");
    EXPECT_FALSE(m_frame.GetDepExeName(nullptr, 13));
    EXPECT_FALSE(m_frame.GetDepExeName(szName, 0));
}

TEST_F(ExMenuTest, DriverUpdateNameAndBothMatchingForms)
{
    CSetupValues values;
    values.driver = {{L"DriverUpdateName", kUpdatePath}};
    // 930 and 931 differ only in letter case, which tells the two matching forms apart below.
    values.menu = {{L"930", L"%sqxdrvupd.exe /UPDATE"}, {L"931", L"%sQXDRVUPD.EXE /UPDATE"}, {L"932", L"other.exe"}};
    ASSERT_TRUE(menutest::WriteSetupData(values));

    wchar_t szName[QX_MAX_PATH] = L"junk";
    wchar_t szFolder[QX_MAX_PATH] = L"junk";
    // The name comes back in capitals for matching, while the folder keeps its spelling and its
    // closing backslash.
    ASSERT_TRUE(m_frame.GetDriverUpdateExeName(szName, QX_MAX_PATH, szFolder, QX_MAX_PATH));
    EXPECT_STREQ(szName, L"QXDRVUPD.EXE");
    EXPECT_STREQ(szFolder, L"C:\\Program Files\\ORVEX\\KVZ3\\");
    EXPECT_TRUE(m_frame.GetDriverUpdateExeName(szName, QX_MAX_PATH, nullptr, 0)) << "the folder is optional";
    // The name has 12 characters and needs 13 places; the folder in the next check has 28 and
    // needs 29.
    EXPECT_FALSE(m_frame.GetDriverUpdateExeName(szName, 12, nullptr, 0)) << "name does not fit";
    EXPECT_FALSE(m_frame.GetDriverUpdateExeName(szName, QX_MAX_PATH, szFolder, 10)) << "folder does not fit";

    // The first form upper-cases the setup-data value; the second takes the value as it is.
    EXPECT_TRUE(m_frame.IsDriverUpdateMenu(930u, L"QXDRVUPD.EXE"));
    EXPECT_TRUE(m_frame.IsDriverUpdateMenu(931u, L"QXDRVUPD.EXE"));
    EXPECT_FALSE(m_frame.IsDriverUpdateMenu(932u, L"QXDRVUPD.EXE"));
    EXPECT_FALSE(m_frame.IsDriverUpdateMenu(933u, L"QXDRVUPD.EXE")) << "no value";
    EXPECT_FALSE(m_frame.IsDriverUpdateMenu(930u, L""));
    // The value is compared as it stands, so small letters miss the upper-cased name. The same
    // text matched as entry 930 above.
    EXPECT_FALSE(m_frame.IsDriverUpdateMenu(L"%sqxdrvupd.exe /UPDATE", L"QXDRVUPD.EXE"));
    EXPECT_TRUE(m_frame.IsDriverUpdateMenu(L"%sQXDRVUPD.EXE /UPDATE", L"QXDRVUPD.EXE"));
    EXPECT_FALSE(m_frame.IsDriverUpdateMenu(static_cast<const wchar_t*>(nullptr), L"QXDRVUPD.EXE"));
    // This form takes only the id and fetches the program name from the setup data itself, which
    // is why it turns to 0 further down when that value is gone.
    EXPECT_EQ(m_frame.IsDriverUpdateItem(930), 1);
    EXPECT_EQ(m_frame.IsDriverUpdateItem(932), 0);

    // The build remembers the test for the entries that have a picture.
    EXPECT_EQ(Build(), "-,930");
    // The answer stays in the record after the popup is gone, so it can be read later without
    // another lookup.
    EXPECT_EQ(Record(930).m_nDriverUpdate, 1);

    // The setup data is written again without driver values. The same frame must notice the
    // change, so an answer from before may not be reused.
    values.driver.clear();
    ASSERT_TRUE(menutest::WriteSetupData(values));
    EXPECT_FALSE(m_frame.GetDriverUpdateExeName(szName, QX_MAX_PATH, szFolder, QX_MAX_PATH));
    EXPECT_STREQ(szName, L"");
    EXPECT_STREQ(szFolder, L"");
    EXPECT_EQ(m_frame.IsDriverUpdateItem(930), 0);
}

TEST_F(ExMenuTest, FailuresLeaveWhatWasAppended)
{
    CSetupValues values;
    // The leading separator is appended before the list is read. Its 300 characters then fail to
    // parse, and the build ends before entry 921 is added.
    values.menu = {{L"921", L"a"}, {L"Separators", std::wstring(300, L'1')}};
    ASSERT_TRUE(menutest::WriteSetupData(values));
    // Starts as TRUE so that FALSE can only come from the build.
    BOOL fResult = TRUE;
    EXPECT_EQ(Build(&fResult), "-") << "a separator list over 259 characters stops the build";
    EXPECT_FALSE(fResult);

    // A frame without records appends its separator and touches nothing else.
    CExMenuItem* records = m_frame.m_pExMenu;
    const int max = m_frame.m_nExMenuMax;
    m_frame.m_pExMenu = nullptr;
    m_frame.m_nExMenuMax = 0;
    EXPECT_EQ(Build(&fResult), "-");
    EXPECT_FALSE(fResult);
    // The records and their count belong together and are put back before the fixture tears the
    // frame down.
    m_frame.m_pExMenu = records;
    m_frame.m_nExMenuMax = max;
}

TEST_F(ExMenuTest, AnEmptyPrinterNameFindsNoEntries)
{
    CSetupValues values;
    values.menu = {{L"921", L"a"}};
    ASSERT_TRUE(menutest::WriteSetupData(values));
    m_frame.m_szPrinterName[0] = L'\0';
    // The port of the test printer is filled in, so the empty result shows that a known port does
    // not stand in for the missing printer name.
    QxCopy(m_frame.m_szPortName, QX_MAX_PATH, menutest::kPort);
    BOOL fResult = FALSE;
    EXPECT_EQ(Build(&fResult), "-");
    // Finding no entries is not a failure; the build succeeds with its separator alone.
    EXPECT_TRUE(fResult);
}

TEST_F(ExMenuTest, OneLoadAnswersExactlyLikeSeparateLookups)
{
    CSetupValues values;
    values.driver = {{L"DepExe", kDepExePath}, {L"DriverUpdateName", kUpdatePath}};
    // 921 is given twice to fix which value wins. "Separators" and "sep" are asked for below in
    // other letter case, and must be found without being mistaken for each other.
    values.menu = {{L"921", L"a"}, {L"921", L"later wins"}, {L"Separators", L"2,3"}, {L"sep", L"lower"}};
    ASSERT_TRUE(menutest::WriteSetupData(values));
    const std::wstring menuKey = menutest::kMenuKey;
    // Mixes values that exist with unknown and empty printers, keys and value names, so that
    // failed lookups are compared as well.
    struct Row {
        const wchar_t* printer;
        std::wstring key;
        const wchar_t* value;
    } rows[] = {
        {menutest::kPrinter, menuKey, L"921"},
        {menutest::kPrinter, menuKey, L"922"},
        {menutest::kPrinter, menuKey, L"SEPARATORS"},
        {menutest::kPrinter, menuKey, L"Sep"},
        {menutest::kPrinter, kDriverKey, L"DepExe"},
        {menutest::kPrinter, kDriverKey, L"ModelID"},
        {menutest::kPrinter, L"SOFTWARE\\orvex\\KVZ3\\Driver\\QX MENU TEST DRIVER", L"DriverUpdateName"},
        {menutest::kPrinter, L"Software\\Other", L"921"},
        {menutest::kPrinter, L"", L"921"},
        {menutest::kPrinter, menuKey, L""},
        {L"", menuKey, L"921"},
        {L"QX Menu No Such Printer", menuKey, L"921"},
    };
    // Separate lookups first, each a whole cycle; then the same inside one batch.
    CSetupData setupData;
    // These answers, taken while no batch exists, are the reference for the second pass.
    std::vector<std::wstring> separate;
    for (const Row& r : rows)
        separate.push_back(setupData.GetRegValue(r.printer, r.key, r.value));
    // The batch is not handed to the lookups; being alive is enough for them to share one load. It
    // must therefore be created after the separate pass.
    CSetupDataBatch batch;
    int nonEmpty = 0;
    for (size_t i = 0; i < std::size(rows); ++i) {
        const Row& r = rows[i];
        EXPECT_EQ(setupData.GetRegValue(r.printer, r.key, r.value), separate[i])
            << QxTestNarrow(r.printer) << " | " << QxTestNarrow(r.key) << " | " << QxTestNarrow(r.value);
        // Counts the answers with text in them. Without this count the comparison would also pass
        // if both passes returned nothing but empty strings.
        nonEmpty += separate[i].empty() ? 0 : 1;
    }
    EXPECT_EQ(batch.GetLoadCount(), 1u) << "one load for the test printer; the missing one's failed load is not kept";
    EXPECT_EQ(nonEmpty, 6) << "the table exercises found and missing values";
}
