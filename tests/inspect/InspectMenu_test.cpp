// The extension menu the inspector describes: which ids are entries, their kind and what they start, and
// where the separators go among the shown entries.
#include "InspectMenu.h"
#include "InspectTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace inspecttest;

namespace {

// Builds setup-data texts with a driver key and its menu key, has them inspected, and checks the
// menu that QxiDescribeMenu derives from the result. Describe joins kHead with a test's menu
// lines, inspects the text and makes the request; Entry then picks one entry by its id. The test
// of unavailable menus makes its own inspector calls and requests, because it needs several
// drivers or a file that fails to load. The last test checks QxiDriverNames, which lists the
// drivers that the accepted keys name.
const std::string kHead = "REGPATH = D, \"HKEY_LOCAL_MACHINE\\Software\\ORVEX\\KVZ3\\Driver\\Drv\"\n"
                          "REGPATH = M, \"HKEY_LOCAL_MACHINE\\Software\\ORVEX\\KVZ3\\Driver\\Drv\\Menu\"\n"
                          "REGENTER = D, \"Profile\", \"C:\\P\\M.INI\"\n"
                          "REGENTER = D, \"DepExe\", \"C:\\P\\Ink.exe\"\n"
                          "REGENTER = D, \"DriverUpdateName\", \"C:\\P\\Upd.exe\"\n";

// The request leaves the driver name empty, which works because kHead names a single driver. The
// inspector comes from the caller, and each call replaces what it held.
CMenuInfo Describe(CSetupDataInspector& inspector, const std::string& menuLines, bool fUtility = true,
                   bool fInkOrder = true)
{
    inspector.Inspect(Install(kHead + menuLines), kDriverDir, Facts());
    CMenuRequest request;
    // Whether a utility text was given is passed apart from the text itself, so that "not given"
    // can be told from an empty text.
    request.m_fUtilityGiven = fUtility;
    request.m_szUtility = fUtility ? L"QXUTY.DLL" : L"";
    request.m_fInkOrderEnabled = fInkOrder;
    return QxiDescribeMenu(inspector, request);
}

// The reference points into the menu, so the menu has to outlive it.
const CMenuEntryInfo& Entry(const CMenuInfo& menu, unsigned id)
{
    for (const CMenuEntryInfo& e : menu.m_entries) {
        if (e.m_nID == id)
            return e;
    }
    // A missing id is recorded as a failure, and the caller gets a default entry that lives on
    // after the call. The test can then go on to its other checks.
    static const CMenuEntryInfo none;
    ADD_FAILURE() << "no entry " << id;
    return none;
}

TEST(InspectMenu, TellsTheKindOfEachEntryInCommandOrder)
{
    CSetupDataInspector inspector;
    // The ids are written out of order and must come out ascending. 919 and 999 are not menu
    // commands and give no entry. UPD.EXE matches the DriverUpdateName program in kHead, Upd.exe,
    // though the case differs.
    const CMenuInfo menu = Describe(inspector, "REGENTER = M, \"921\", \"C:\\P\\QXUTY.DLL /U2\"\n"
                                               "REGENTER = M, \"930\", \"%sUPD.EXE /UPDATE /Q\"\n"
                                               "REGENTER = M, \"931\", \"%sUPD.EXE\"\n"
                                               "REGENTER = M, \"950\", \"C:\\P\\APP.EXE DEMO 1\"\n"
                                               "REGENTER = M, \"951\", \"C:\\P\\APP.EXE\"\n"
                                               "REGENTER = M, \"920\", \"C:\\P\\QXUTY.DLL /U1 UPD.EXE\"\n"
                                               "REGENTER = M, \"999\", \"C:\\P\\OUT.EXE\"\n"
                                               "REGENTER = M, \"919\", \"C:\\P\\OUT.EXE\"\n");
    ASSERT_TRUE(menu.m_fAvailable);
    // The name was not in the request; it comes from the driver key in the file.
    EXPECT_TRUE(menu.m_fDriverInferred);
    EXPECT_EQ(menu.m_szDriver, L"Drv");
    std::vector<unsigned> ids;
    for (const CMenuEntryInfo& e : menu.m_entries)
        ids.push_back(e.m_nID);
    EXPECT_EQ(ids, (std::vector<unsigned>{920, 921, 930, 931, 950, 951}));

    // A value that is both a utility call and names the driver-update program is a utility call.
    const CMenuEntryInfo& both = Entry(menu, 920);
    EXPECT_EQ(both.m_nKind, EMenuEntryKind::Utility);
    EXPECT_EQ(both.m_szLibrary, L"C:\\P\\QXUTY.DLL");
    // The number is read from /U1 in the value, and it selects the exported function checked next.
    EXPECT_EQ(both.m_nUtilityNumber, 1);
    EXPECT_EQ(both.m_szExport, L"UtPrintNozzleTestPatternW");
    EXPECT_TRUE(both.m_fUtilityCalled);

    const CMenuEntryInfo& update = Entry(menu, 930);
    EXPECT_EQ(update.m_nKind, EMenuEntryKind::DriverUpdate);
    // %s is replaced by the folder, here C:\P\. The command is then split at the first blank:
    // program C:\P\UPD.EXE, parameters /UPDATE /Q.
    EXPECT_EQ(update.m_szCommand, L"C:\\P\\UPD.EXE /UPDATE /Q");
    EXPECT_EQ(update.m_szProgram, L"C:\\P\\UPD.EXE");
    EXPECT_EQ(update.m_szParameters, L"/UPDATE /Q");
    EXPECT_TRUE(update.m_fShield);
    EXPECT_EQ(Entry(menu, 931).m_szParameters, L"");

    const CMenuEntryInfo& withArgs = Entry(menu, 950);
    EXPECT_EQ(withArgs.m_nKind, EMenuEntryKind::Program);
    // Set for 950, which has arguments, and not for 951, which is the bare program.
    EXPECT_TRUE(withArgs.m_fParamFile);
    EXPECT_EQ(withArgs.m_szProgram, L"C:\\P\\APP.EXE");
    EXPECT_EQ(withArgs.m_szParameters, L"DEMO 1");
    EXPECT_FALSE(Entry(menu, 951).m_fParamFile);
}

// Without the utility text the kind of 920 is a guess from the form of its value, so it is marked
// uncertain, though the number 2 is still read from /U2. 950 has no such form and stays certain.
TEST(InspectMenu, WithoutTheUtilityTextAUtilityValueIsMarkedUncertain)
{
    CSetupDataInspector inspector;
    const CMenuInfo menu = Describe(inspector,
                                    "REGENTER = M, \"920\", \"C:\\P\\QXUTY.DLL /U2\"\n"
                                    "REGENTER = M, \"950\", \"C:\\P\\APP.EXE\"\n",
                                    false);
    EXPECT_FALSE(Entry(menu, 920).m_fKindCertain);
    EXPECT_EQ(Entry(menu, 920).m_nUtilityNumber, 2);
    EXPECT_TRUE(Entry(menu, 950).m_fKindCertain);
}

TEST(InspectMenu, InkOrderEntryIsTheLowestMatchingIdAndCountsOnlyWhenShown)
{
    struct CCase {
        bool m_fInkOrder;
        std::vector<unsigned> m_separatorBefore;
    } cases[] = {
        // Entries 920, 940 (ink order), 941, 950; Separators 2,3.
        {true, {940, 941}},
        {false, {941, 950}},
    };
    for (const CCase& c : cases) {
        CSetupDataInspector inspector;
        const CMenuInfo menu = Describe(inspector,
                                        "REGENTER = M, \"920\", \"C:\\P\\A.EXE\"\n"
                                        "REGENTER = M, \"940\", \"C:\\P\\INK.EXE MENU\"\n"
                                        "REGENTER = M, \"941\", \"C:\\P\\INK.EXE INKMENU\"\n"
                                        "REGENTER = M, \"950\", \"C:\\P\\B.EXE\"\n"
                                        "REGENTER = M, \"Separators\",\"2,3\"\n",
                                        true, c.m_fInkOrder);
        // The id is reported even when the entry is hidden. 940 and 941 both start the DepExe
        // program of kHead, but the lower id alone is the ink order entry.
        EXPECT_EQ(menu.m_nInkOrderID, 940u);
        EXPECT_EQ(Entry(menu, 940).m_fShown, c.m_fInkOrder);
        EXPECT_FALSE(Entry(menu, 941).m_fInkOrder);
        std::vector<unsigned> before;
        for (const CMenuEntryInfo& e : menu.m_entries) {
            if (e.m_fSeparatorBefore)
                before.push_back(e.m_nID);
        }
        EXPECT_EQ(before, c.m_separatorBefore) << "ink order " << c.m_fInkOrder;
    }
}

TEST(InspectMenu, SeparatorsAreTakenInListOrder)
{
    struct CCase {
        const char* m_pszList;
        std::vector<int> m_positions;   // shown entries with a separator before them
    } cases[] = {
        {"2", {2}}, {"3,2,5", {3}}, {"x,2", {}}, {"2,4", {2, 4}}, {"6", {}}, {"", {}}, {"2,2", {2}},
    };
    for (const CCase& c : cases) {
        std::string lines;
        // Ids 920 to 924 take positions 1 to 5.
        for (int id = 920; id < 925; ++id)
            lines += "REGENTER = M, \"" + std::to_string(id) + "\", \"C:\\P\\A.EXE\"\n";
        // With an empty list this line is dropped for its empty text, so the menu then has no
        // Separators value at all.
        lines += std::string("REGENTER = M, \"Separators\",\"") + c.m_pszList + "\"\n";
        CSetupDataInspector inspector;
        const CMenuInfo menu = Describe(inspector, lines);
        std::vector<int> positions;
        for (const CMenuEntryInfo& e : menu.m_entries) {
            if (e.m_fSeparatorBefore)
                positions.push_back(e.m_nPosition);
        }
        EXPECT_EQ(positions, c.m_positions) << c.m_pszList;
    }
}

TEST(InspectMenu, NoDescriptionWhenTheDriverIsUnknownOrTheFileNotLoaded)
{
    CSetupDataInspector inspector;
    // Two is named just by its menu key, yet it counts as a driver beside One. With no name in the
    // request there is no single choice, so the menu is unavailable.
    inspector.Inspect(Install("REGPATH = A, \"HKEY_LOCAL_MACHINE\\Software\\ORVEX\\KVZ3\\Driver\\One\"\n"
                              "REGPATH = B, \"HKEY_LOCAL_MACHINE\\Software\\ORVEX\\KVZ3\\Driver\\Two\\Menu\"\n"
                              "REGENTER = B, \"920\", \"C:\\A.EXE\"\n"),
                      kDriverDir, Facts());
    CMenuRequest request;
    CMenuInfo menu = QxiDescribeMenu(inspector, request);
    EXPECT_FALSE(menu.m_fAvailable);
    EXPECT_NE(menu.m_szUnavailable.find(L"several drivers"), std::wstring::npos);
    // Naming the driver settles the choice, and the one entry under its menu key is described.
    request.m_szDriver = L"Two";
    menu = QxiDescribeMenu(inspector, request);
    ASSERT_TRUE(menu.m_fAvailable);
    EXPECT_EQ(menu.m_entries.size(), 1u);

    // The path has no entry, so nothing loads. The request still names Two, which shows that the
    // failed load is given as the reason, and that nothing of the first file is left in the
    // inspector.
    inspector.Inspect(Install("REGPATH = A, \"HKEY_LOCAL_MACHINE\\X\"\n"), kDriverDir, Facts());
    menu = QxiDescribeMenu(inspector, request);
    EXPECT_FALSE(menu.m_fAvailable);
    EXPECT_NE(menu.m_szUnavailable.find(L"loads nothing"), std::wstring::npos);
}

// The drivers that REGPATH lines name: in the order of their first key, once each whatever the case, a menu
// key naming its driver too; keys of other trees or deeper keys name none.
TEST(InspectMenu, DriverNamesAreTheDistinctDriverKeysInFileOrder)
{
    struct Case {
        const char* label;
        const char* keys;   // the key paths, one per REGPATH line
        std::vector<std::wstring> names;
    };
    // In the second row the spelling Two from the first key wins over the later two, and ONE over
    // one. In the last row the keys are in another tree, too deep, or without a name after
    // Driver\.
    const Case cases[] = {
        {"one driver and its menu", "Driver\\One|Driver\\One\\Menu", {L"One"}},
        {"case ignored, first spelling kept",
         "Driver\\Two|Driver\\ONE|driver\\one|Driver\\two\\MENU",
         {L"Two", L"ONE"}},
        {"order of first appearance", "Driver\\B|Driver\\A|Driver\\B|Driver\\C", {L"B", L"A", L"C"}},
        {"other keys name none", "Other\\One|Driver\\One\\Sub\\Key|Driver\\", {}},
    };
    for (const Case& c : cases) {
        std::string lines;
        std::string keys = c.keys;
        int n = 0;
        // Splits the list at the bars. With no bar left, min turns npos into the length, so the
        // last key is taken whole and start becomes the length plus one, which ends the loop.
        for (size_t start = 0; start <= keys.size();) {
            const size_t bar = std::min(keys.find('|', start), keys.size());
            // Each key gets a path name of its own, P0, P1 and so on, for its entry to refer to.
            const std::string name = "P" + std::to_string(n++);
            // The entry is there so that the file loads: with paths alone the tables would be
            // cleared and no driver would be found.
            lines += "REGPATH = " + name + ", \"HKEY_LOCAL_MACHINE\\Software\\ORVEX\\KVZ3\\" +
                     keys.substr(start, bar - start) + "\"\nREGENTER = " + name + ", \"V\", \"x\"\n";
            start = bar + 1;
        }
        CSetupDataInspector inspector;
        inspector.Inspect(Install(lines), kDriverDir, Facts());
        EXPECT_EQ(QxiDriverNames(inspector.GetReg()), c.names) << c.label;
    }
}

}   // namespace
