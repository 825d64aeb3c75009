#include "SettingsTestSupport.h"

#include "QxSpoolerAnswers.h"
#include "QxTestSupport.h"
#include "common/CRegKeyHandle_win.h"
#include "common/QxHandles_win.h"
#include "common/QxString.h"
#include "settings/PrinterPresence_win.h"
#include "common/RegLayout.h"
#include "settings/TargetReg_win.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <string>
#include <vector>

namespace {

constexpr const wchar_t* kMissingPrinter = L"QX Printer That Is Not There";

std::wstring EntryPath(BOOL fPortEntry, int nNumber)
{
    wchar_t szKey[32] = {};
    swprintf(szKey, 32, L"\\P%016d", nNumber);
    return std::wstring(fPortEntry ? QX_REG_QXNTARGET : QX_REG_QXLTARGET) + szKey;
}

// An entry key made by hand; pszName null leaves it without "Name".
void MakeEntry(BOOL fPortEntry, int nNumber, const wchar_t* pszName)
{
    const std::wstring path = EntryPath(fPortEntry, nNumber);
    if (pszName != nullptr)
        ASSERT_TRUE(QxTestRegSetString(HKEY_CURRENT_USER, path.c_str(), QX_VAL_NAME, pszName));
    else
        ASSERT_TRUE(QxTestRegSetDword(HKEY_CURRENT_USER, path.c_str(), QX_VAL_TIMER, 10));
}

bool KeyExists(const std::wstring& path)
{
    return CRegKeyHandle(HKEY_CURRENT_USER, path.c_str(), FALSE, KEY_READ).IsOpen() != FALSE;
}

std::vector<std::wstring> SubkeysOf(const wchar_t* pszPath)
{
    std::vector<std::wstring> names;
    CUniqueRegKey key;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, pszPath, 0, KEY_READ, key.Put()) != ERROR_SUCCESS)
        return names;
    wchar_t szName[260];
    for (DWORD i = 0;; ++i) {
        DWORD cch = 260;
        if (RegEnumKeyExW(key.Get(), i, szName, &cch, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        names.emplace_back(szName);
    }
    return names;
}

// A child key that the deletion cannot take: its name is so long that its full path exceeds the 259
// characters of a key path, which the deletion never cuts.
class CLongChildKey {
public:
    explicit CLongChildKey(const std::wstring& parent) : m_path(parent + L"\\" + std::wstring(250, L'x'))
    {
        m_fMade = QxTestRegSetDword(HKEY_CURRENT_USER, m_path.c_str(), L"x", 1);
    }
    ~CLongChildKey() { QxtClearKvzData(); }
    bool IsMade() const { return m_fMade; }
    const std::wstring& Path() const { return m_path; }

private:
    std::wstring m_path;
    bool m_fMade = false;
};

class TargetReg : public testing::Test {
protected:
    void SetUp() override { QxtClearKvzData(); }
    void TearDown() override { QxtClearKvzData(); }
};

}   // namespace

TEST_F(TargetReg, MissingTargetIsReportedAndTheFirstEntryIsNumberZero)
{
    wchar_t szPath[QX_MAX_PATH] = {};
    EXPECT_EQ(FindTargetReg(QX_TEST_PRINTER_A, FALSE, szPath, QX_MAX_PATH), 4);
    ASSERT_EQ(AddTargetReg(QX_TEST_PRINTER_A, FALSE, szPath, QX_MAX_PATH), 0);
    EXPECT_EQ(std::wstring(szPath), std::wstring(QX_REG_QXLTARGET) + L"\\P0000000000000000");

    std::wstring name;
    DWORD dwSetting = 99, dwTimer = 99;
    EXPECT_TRUE(QxTestRegGetString(HKEY_CURRENT_USER, szPath, QX_VAL_NAME, &name));
    EXPECT_EQ(name, QX_TEST_PRINTER_A);
    EXPECT_TRUE(QxTestRegGetDword(HKEY_CURRENT_USER, szPath, QX_VAL_SETTING, &dwSetting));
    EXPECT_TRUE(QxTestRegGetDword(HKEY_CURRENT_USER, szPath, QX_VAL_TIMER, &dwTimer));
    EXPECT_EQ(dwSetting, 0u);
    EXPECT_EQ(dwTimer, 10u);

    wchar_t szFound[QX_MAX_PATH] = {};
    EXPECT_EQ(FindTargetReg(QX_TEST_PRINTER_A, FALSE, szFound, QX_MAX_PATH), 0);
    EXPECT_STREQ(szFound, szPath);
    EXPECT_EQ(FindTargetReg(QX_TEST_PRINTER_B, FALSE, szFound, QX_MAX_PATH), 1);
}

TEST_F(TargetReg, AddTakesTheLowestFreeNumber)
{
    MakeEntry(FALSE, 0, L"zero");
    MakeEntry(FALSE, 2, L"two");
    wchar_t szPath[QX_MAX_PATH] = {};
    ASSERT_EQ(AddTargetReg(L"one", FALSE, szPath, QX_MAX_PATH), 0);
    EXPECT_EQ(std::wstring(szPath), EntryPath(FALSE, 1));
    ASSERT_EQ(AddTargetReg(L"three", FALSE, szPath, QX_MAX_PATH), 0);
    EXPECT_EQ(std::wstring(szPath), EntryPath(FALSE, 3));
}

TEST_F(TargetReg, FindIgnoresCaseAndTakesTheFirstInEnumerationOrder)
{
    MakeEntry(FALSE, 0, nullptr);   // no "Name": never matches
    MakeEntry(FALSE, 1, L"Printer Mixed");
    MakeEntry(FALSE, 2, L"PRINTER MIXED");
    for (const wchar_t* pszWanted : {L"printer mixed", L"PRINTER MIXED", L"Printer Mixed"}) {
        wchar_t szPath[QX_MAX_PATH] = {};
        EXPECT_EQ(FindTargetReg(pszWanted, FALSE, szPath, QX_MAX_PATH), 0) << QxTestNarrow(pszWanted);
        EXPECT_EQ(std::wstring(szPath), EntryPath(FALSE, 1)) << QxTestNarrow(pszWanted);
    }
    wchar_t szPath[QX_MAX_PATH] = {};
    EXPECT_EQ(FindTargetReg(L"Printer Mixed", TRUE, szPath, QX_MAX_PATH), 4) << "port entries are apart";
}

TEST_F(TargetReg, BuffersTooSmallForTheEntryPath)
{
    const int cchShort = static_cast<int>(wcslen(QX_REG_QXLTARGET)) + 5;
    std::vector<wchar_t> shortBuffer(cchShort, L'#');
    EXPECT_EQ(AddTargetReg(QX_TEST_PRINTER_A, FALSE, shortBuffer.data(), cchShort), 5);
    // The numbered key stays behind with its name, as the failed creation left it.
    std::wstring name;
    EXPECT_TRUE(QxTestRegGetString(HKEY_CURRENT_USER, EntryPath(FALSE, 0).c_str(), QX_VAL_NAME, &name));
    EXPECT_EQ(FindTargetReg(QX_TEST_PRINTER_A, FALSE, shortBuffer.data(), cchShort), 1);

    // Exactly one character short of the terminator, and exactly enough.
    const int cchExact = static_cast<int>(EntryPath(FALSE, 0).size()) + 1;
    std::vector<wchar_t> buffer(cchExact, L'#');
    EXPECT_EQ(FindTargetReg(QX_TEST_PRINTER_A, FALSE, buffer.data(), cchExact - 1), 1);
    EXPECT_EQ(FindTargetReg(QX_TEST_PRINTER_A, FALSE, buffer.data(), cchExact), 0);
    EXPECT_EQ(std::wstring(buffer.data()), EntryPath(FALSE, 0));
}

TEST_F(TargetReg, GetTargetRegChoosesPrinterOrPortEntries)
{
    struct Row {
        const char* name;
        const wchar_t* printer;
        const wchar_t* port;
        BOOL portEntry;
        const wchar_t* storedName;
    } rows[] = {
        {"printer name", QX_TEST_PRINTER_A, L"FILE:", FALSE, QX_TEST_PRINTER_A},
        {"empty printer name, port", L"", L"USB001", TRUE, L"USB001"},
        {"no printer name, port", nullptr, L"USB002", TRUE, L"USB002"},
        {"both empty", L"", L"", FALSE, L""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QxtClearKvzData();
        BOOL fPort = 7, fCreated = 7;
        wchar_t szPath[QX_MAX_PATH] = {};
        // The plain test driver names no printer library, so the defaults cannot be applied (4); the
        // entry is made all the same.
        EXPECT_EQ(GetTargetReg(row.printer, row.port, QX_TEST_MODEL, &fPort, szPath, QX_MAX_PATH, &fCreated), 4);
        EXPECT_EQ(fPort, row.portEntry);
        EXPECT_EQ(fCreated, FALSE);
        EXPECT_EQ(std::wstring(szPath), EntryPath(row.portEntry, 0));
        std::wstring stored = L"?";
        EXPECT_TRUE(QxTestRegGetString(HKEY_CURRENT_USER, szPath, QX_VAL_NAME, &stored));
        EXPECT_EQ(stored, row.storedName);

        // A second call finds the same entry and creates nothing.
        wchar_t szAgain[QX_MAX_PATH] = {};
        EXPECT_EQ(GetTargetReg(row.printer, row.port, QX_TEST_MODEL, &fPort, szAgain, QX_MAX_PATH, &fCreated), 0);
        EXPECT_STREQ(szAgain, szPath);
        EXPECT_EQ(fCreated, FALSE);
        EXPECT_EQ(SubkeysOf(row.portEntry ? QX_REG_QXNTARGET : QX_REG_QXLTARGET).size(), 1u);
    }
}

TEST_F(TargetReg, CleanUpRemovesStaleEntriesAndKeepsTheRest)
{
    MakeEntry(FALSE, 0, kMissingPrinter);   // stale, followed by another stale one
    MakeEntry(FALSE, 1, L"QX Another Missing Printer");
    MakeEntry(FALSE, 2, QX_TEST_PRINTER_A);   // live
    MakeEntry(FALSE, 3, L"");                 // empty name
    MakeEntry(FALSE, 4, nullptr);             // no name
    MakeEntry(FALSE, 5, QX_TEST_PRINTER_B);   // live, after three deletions in a row
    MakeEntry(TRUE, 0, L"");                  // port entry without a name
    MakeEntry(TRUE, 1, L"NOSUCHPORT99:");     // ports are not checked against the spooler
    MakeEntry(TRUE, 2, nullptr);

    EXPECT_EQ(CleanTargetReg(), 0);
    EXPECT_EQ(SubkeysOf(QX_REG_QXLTARGET), (std::vector<std::wstring>{L"P0000000000000002", L"P0000000000000005"}));
    EXPECT_EQ(SubkeysOf(QX_REG_QXNTARGET), (std::vector<std::wstring>{L"P0000000000000001"}));
}

// An entry is removed only when its printer is proven gone; any other answer of the spooler keeps it,
// and the pass goes on with the entries after it.
TEST_F(TargetReg, CleanUpRemovesOnlyPrintersProvenGone)
{
    const std::wstring printer = L"QX Printer The Spooler Answers For";
    for (const CSpoolerFailure& row : QxSpoolerFailures()) {
        SCOPED_TRACE(row.what);
        QxtClearKvzData();
        MakeEntry(FALSE, 0, printer.c_str());
        MakeEntry(FALSE, 1, QX_TEST_PRINTER_A);   // live
        MakeEntry(FALSE, 2, L"");                 // stale by its name alone
        MakeEntry(TRUE, 0, nullptr);              // port entry without a name
        CSpoolerAnswers spooler;
        spooler.Fail(printer, row);

        EXPECT_EQ(CleanTargetReg(), 0);
        EXPECT_EQ(KeyExists(EntryPath(FALSE, 0)), !row.fGone);
        EXPECT_EQ(spooler.OpenCount(printer), 1);
        EXPECT_TRUE(KeyExists(EntryPath(FALSE, 1)));
        EXPECT_FALSE(KeyExists(EntryPath(FALSE, 2))) << "the pass went on";
        EXPECT_FALSE(KeyExists(EntryPath(TRUE, 0))) << "and so did the port entries";
    }
}

TEST_F(TargetReg, CleanUpMarksEachStaleEntryBeforeDeletingIt)
{
    // Two stale entries in a row; the second cannot be deleted (a child key stays), so the mark it
    // received before the attempt stays visible, and it shows the entry after a deletion was examined.
    MakeEntry(FALSE, 0, kMissingPrinter);
    MakeEntry(FALSE, 1, kMissingPrinter);
    MakeEntry(FALSE, 2, QX_TEST_PRINTER_A);
    ASSERT_TRUE(QxTestRegSetDword(HKEY_CURRENT_USER, EntryPath(FALSE, 1).c_str(), QX_VAL_SETTING, 0));
    CLongChildKey stuck(EntryPath(FALSE, 1));
    ASSERT_TRUE(stuck.IsMade());
    MakeEntry(TRUE, 0, L"USB001");

    EXPECT_EQ(CleanTargetReg(), 0);
    EXPECT_FALSE(KeyExists(EntryPath(FALSE, 0)));
    DWORD dwSetting = 0;
    ASSERT_TRUE(QxTestRegGetDword(HKEY_CURRENT_USER, EntryPath(FALSE, 1).c_str(), QX_VAL_SETTING, &dwSetting));
    EXPECT_EQ(dwSetting, 255u);
    EXPECT_TRUE(KeyExists(EntryPath(FALSE, 2)));
}

TEST_F(TargetReg, CleanUpWithoutTargetKeys)
{
    EXPECT_EQ(CleanTargetReg(), -1);
    MakeEntry(FALSE, 0, kMissingPrinter);
    EXPECT_EQ(CleanTargetReg(), -1) << "no port target key";
    EXPECT_FALSE(KeyExists(EntryPath(FALSE, 0))) << "the printer target was cleaned before that";
}

TEST_F(TargetReg, RemoveAndDeleteTrees)
{
    const std::wstring entry = EntryPath(FALSE, 0);
    MakeEntry(FALSE, 0, QX_TEST_PRINTER_A);
    ASSERT_TRUE(QxTestRegSetDword(HKEY_CURRENT_USER, (entry + L"\\Child\\Grandchild").c_str(), L"x", 1));
    ASSERT_TRUE(QxTestRegSetDword(HKEY_CURRENT_USER, (entry + L"\\Sibling").c_str(), L"x", 1));
    EXPECT_EQ(RemoveTargetReg(entry.c_str()), 0);
    EXPECT_FALSE(KeyExists(entry));
    EXPECT_TRUE(KeyExists(QX_REG_QXLTARGET));

    EXPECT_EQ(RemoveTargetReg(entry.c_str()), -1);
    EXPECT_EQ(DeleteRegTree(entry.c_str()), -1);
    EXPECT_EQ(DeleteRegTree(L""), -1);

    MakeEntry(FALSE, 1, QX_TEST_PRINTER_A);
    CLongChildKey stuck(EntryPath(FALSE, 1) + L"\\A");
    ASSERT_TRUE(stuck.IsMade());
    EXPECT_EQ(DeleteRegTree(EntryPath(FALSE, 1).c_str()), -1) << "a child that stays ends the deletion";
    EXPECT_TRUE(KeyExists(EntryPath(FALSE, 1) + L"\\A"));
    // A failed deletion still counts as done for the removal, which reports only the open.
    EXPECT_EQ(RemoveTargetReg(EntryPath(FALSE, 1).c_str()), 0);
}

TEST_F(TargetReg, OpenPrinterForUse)
{
    HANDLE h = nullptr;
    ASSERT_NE(QX_OpenPrinter(QX_TEST_PRINTER_A, &h, nullptr), 0);
    ClosePrinter(h);
    PRINTER_DEFAULTSW defaults = {nullptr, nullptr, PRINTER_ACCESS_ADMINISTER};
    ASSERT_NE(QX_OpenPrinter(QX_TEST_PRINTER_A, &h, &defaults), 0);
    ClosePrinter(h);
    EXPECT_EQ(QX_OpenPrinter(kMissingPrinter, &h, nullptr), 0);
}
