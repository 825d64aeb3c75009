// Pitfalls the inspector warns about, each with the line it names, and silence on a clean file.
#include "CSetupDataInspector.h"
#include "InspectMenu.h"
#include "InspectTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace inspecttest;

namespace {

const std::string kDrv = "REGPATH = D, \"HKEY_LOCAL_MACHINE\\Software\\ORVEX\\KVZ3\\Driver\\Drv\"\n";
const std::string kMenu = "REGPATH = M, \"HKEY_LOCAL_MACHINE\\Software\\ORVEX\\KVZ3\\Driver\\Drv\\Menu\"\n";
// Included in the utility rows and left out of the no-profile row, which gets its warning from the
// absence of this line.
const std::string kProfile = "REGENTER = D, \"Profile\", \"C:\\P\\M.INI\"\n";

struct CWarningCase {
    const char* m_pszCode;
    std::string m_szFile;
    // 0 stands for the file as a whole, as in the no-profile row, where no single line is the
    // cause.
    unsigned m_nLine;
    const wchar_t* m_pszMessage;   // a part of the message
};

// Line 1 is "[Install]", so the lines given start at 2.
const CWarningCase kWarningCases[] = {
    {"comment-in-quotes", Install(kDrv + "REGENTER = D, \"U\", \"http://x\"\n"), 3, L"column 26"},
    {"quoted-field-split", Install(kDrv + kMenu + "REGENTER = M, \"Separators\", \"6,7\"\n"), 4,
     L"blank before its opening quote"},
    {"quoted-field-split", Install(kDrv + "REGENTER = D, \"V\",\"a\"\"b,c\"\n"), 3,
     L"does not close before the next comma"},
    {"macro-mixed-case", Install(kDrv + "REGENTER = D, \"P\", DriverDir+\"\\a.exe\"\n"), 3, L"line is dropped"},
    {"macro-mixed-case", Install(kDrv + "REGENTER = D, \"P\", \"C:\\SystemDir\\a\"\n"), 3,
     L"stays in the value as written"},
    {"macro-in-quotes", Install(kDrv + "REGENTER = D, \"P\", \"DRIVERDIR\\a.exe\"\n"), 3, L"DRIVERDIR+\"\\file\""},
    {"macro-prefix-ignored", Install(kDrv + "REGENTER = D, \"P\", C:DRIVERDIR+\"\\a\"\n"), 3,
     L"\"C:\" before DRIVERDIR"},
    {"blank-before-plus", Install(kDrv + "REGENTER = D, \"P\", SYSTEMDIR +\"\\a\"\n"), 3,
     L"SYSTEMDIR and the plus sign"},
    {"blank-after-plus", Install(kDrv + "REGENTER = D, \"P\", DRIVERDIR+ \"\\a\"\n"), 3,
     L"plus sign and the quoted suffix"},
    {"macro-suffix-not-quoted", Install(kDrv + "REGENTER = D, \"P\", DRIVERDIR+\\a.exe\n"), 3,
     L"enclosed in double quotes"},
    {"number-not-plain", Install(kDrv + "REGENTER = D, \"N\", QXUTY.DLL\n"), 3, L"reads as 0"},
    {"number-not-plain", Install(kDrv + "REGENTER = D, \"N\", 12ab\n"), 3, L"reads as 12"},
    {"number-out-of-range", Install(kDrv + "REGENTER = D, \"N\", 0xFFFFFFFF\n"), 3, L"reads as 2147483647"},
    {"empty-condition-field", Install(kDrv + "REGENTER = D, \"V\", \"x\", , WIN9X\n"), 3, L"not read: WIN9X"},
    {"unknown-condition", Install(kDrv + "REGENTER = D, \"V\", \"x\", WINXP, ALL\n"), 3,
     L"\"WINXP\" is no condition word"},
    {"hive-prefix-ignored",
     Install("REGPATH = D, \"Key: HKEY_LOCAL_MACHINE\\Software\\K\"\nREGENTER = D, \"V\", \"x\"\n"), 2, L"\"Key: \""},
    {"unreachable-path",
     Install(kDrv + "REGPATH = D2, \"HKEY_LOCAL_MACHINE\\software\\orvex\\kvz3\\driver\\drv\"\n" +
             "REGENTER = D, \"V\", \"x\"\n"),
     3, L"already named D by line 2"},
    {"unreachable-path",
     Install(kDrv + "REGPATH = D2, \"HKEY_LOCAL_MACHINE\\Software\\ORVEX\\KVZ3\\Driver\\Drv\"\n" + kDrv +
             "REGENTER = D, \"V\", \"x\"\n"),
     4, L"already named D2 by line 3"},
    {"path-name-reused",
     Install(kDrv + "REGPATH = D, \"HKEY_LOCAL_MACHINE\\Software\\Other\"\nREGENTER = D, \"V\", \"x\"\n"), 3,
     L"answer for both key paths"},
    {"unknown-path", Install(kDrv + "REGENTER = D, \"V\", \"x\"\nREGENTER = DRIVER, \"V\", \"x\"\n"), 4,
     L"no accepted REGPATH line is named DRIVER"},
    {"number-hides-text",
     Install(kDrv + "REGENTER = D, \"V\", 1\nREGENTER = D, \"W\", \"w\"\nREGENTER = D, \"V\", \"x\"\n"), 5,
     L"line 3 defines \"V\" under D as a number first"},
    {"duplicate-not-adjacent",
     Install(kDrv + "REGENTER = D, \"V\", \"x\"\nREGENTER = D, \"W\", \"w\"\nREGENTER = D, \"V\", \"y\"\n"), 5,
     L"line 4 stands between it and line 3"},
    {"duplicate-case", Install(kDrv + "REGENTER = D, \"V\", \"x\"\nREGENTER = D, \"v\", \"y\"\n"), 4,
     L"only in letter case"},
    // Against the first definition of all, however many came between.
    {"duplicate-case",
     Install(kDrv + "REGENTER = D, \"V\", \"x\"\nREGENTER = D, \"W\", \"w\"\nREGENTER = D, \"V\", \"y\"\n"
                    "REGENTER = D, \"v\", \"z\"\n"),
     6, L"differs from line 3 only in letter case"},
    // The menu's pitfalls.
    {"utility-not-called", Install(kDrv + kMenu + kProfile + "REGENTER = M, \"920\", \"C:\\U.DLL /U4\"\n"), 5,
     L"utility 4"},
    {"utility-no-marker", Install(kDrv + kMenu + kProfile + "REGENTER = M, \"920\", \"C:\\U.DLL /u2\"\n"), 5,
     L"no \" /U\""},
    {"shield-mismatch",
     Install(kDrv + kMenu +
             "REGENTER = D, \"DriverUpdateName\", \"C:\\P\\UPD.EXE\"\n"
             "REGENTER = M, \"930\", \"%supd.exe /X\"\n"),
     5, L"(UPD.EXE)"},
    {"program-split-at-blank", Install(kDrv + kMenu + "REGENTER = M, \"950\", \"C:\\Program Files\\A.EXE\"\n"), 4,
     L"\"C:\\Program\""},
    {"separator-first",
     Install(kDrv + kMenu + "REGENTER = M, \"920\", \"A.EXE\"\nREGENTER = M, \"Separators\", \"1\"\n"), 5,
     L"before the first entry"},
    {"separator-ignored",
     Install(kDrv + kMenu +
             "REGENTER = M, \"920\", \"A.EXE\"\nREGENTER = M, \"921\", \"B.EXE\"\n"
             "REGENTER = M, \"Separators\",\"x,2\"\n"),
     6, L"position 0 (piece 1"},
    {"separator-ignored",
     Install(kDrv + kMenu + "REGENTER = M, \"920\", \"A.EXE\"\nREGENTER = M, \"Separators\",\"5\"\n"), 5,
     L"beyond the last of the 1 shown"},
    {"separators-too-long",
     Install(kDrv + kMenu + "REGENTER = M, \"920\", \"A.EXE\"\nREGENTER = M, \"Separators\", \"" +
             std::string(260, '1') + "\"\n"),
     5, L"longer than 259"},
    {"number-never-answered",
     Install(kDrv + kMenu + "REGENTER = M, \"920\", \"A.EXE\"\nREGENTER = M, \"Separators\", 2\n"), 5,
     L"\"Separators\" is defined as a number"},
    {"no-profile", Install(kDrv + kMenu + "REGENTER = M, \"920\", \"C:\\U.DLL /U1\"\n"), 0,
     L"entries 920 look like utility"},
};

class InspectWarningTest : public testing::TestWithParam<CWarningCase> {};

TEST_P(InspectWarningTest, NamesTheLineAndTheCause)
{
    const CWarningCase& c = GetParam();
    CSetupDataInspector inspector;
    inspector.Inspect(c.m_szFile, kDriverDir, Facts(L"nt10", 32));
    // Names U.DLL as the utility, the file that the /U4, /u2 and /U1 entries of the table call.
    CMenuRequest request;
    request.m_fUtilityGiven = true;
    request.m_szUtility = L"U.DLL";
    // Must run between Inspect and GetWarnings: it works on the inspected file, and its own result
    // is dropped because the test wants the warnings the menu adds to the inspector.
    QxiDescribeMenu(inspector, request);
    bool fFound = false;
    std::string all;
    for (const CInspectWarning& w : inspector.GetWarnings()) {
        // Collected for the failure text alone. Each wide character is cut to one char, which
        // keeps ASCII readable and does not touch the comparison below, made on the wide message.
        all += w.m_szCode + " @" + std::to_string(w.m_nLine) + ": " +
               std::string(w.m_szMessage.begin(), w.m_szMessage.end()) + "\n";
        // Code, line and message part must match in the same warning; the right code on a wrong
        // line does not count.
        if (w.m_szCode == c.m_pszCode && w.m_nLine == c.m_nLine &&
            w.m_szMessage.find(c.m_pszMessage) != std::wstring::npos)
            fFound = true;
    }
    EXPECT_TRUE(fFound) << "wanted " << c.m_pszCode << " @" << c.m_nLine << "; got:\n" << all;
}

INSTANTIATE_TEST_SUITE_P(Warnings, InspectWarningTest, testing::ValuesIn(kWarningCases),
                         [](const testing::TestParamInfo<CWarningCase>& info) {
                             // Test names must be unique and made of letters, digits and
                             // underscores. The index keeps rows with the same code apart, and the
                             // loop replaces the hyphens: the third row becomes
                             // quoted_field_split_2.
                             std::string name = info.param.m_pszCode + std::string("_") + std::to_string(info.index);
                             for (char& c : name)
                                 c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

// A field broken by a "//" or a split quote is warned about once, not again for what follows from it.
TEST(InspectWarnings, BrokenFieldIsWarnedOnce)
{
    // The comma in "1,3" leaves 3" as a fourth field, where a condition would stand, and // cuts
    // off the closing quote and, in the last case, WINNT. None of these leftovers may add a code
    // of its own.
    struct CCase {
        std::string m_szLine;
        const char* m_pszCode;
    } cases[] = {
        {"REGENTER = M, \"Separators\", \"1,3\"\n", "quoted-field-split"},
        {"REGENTER = D, \"Help\", \"http://acme/help\"\n", "comment-in-quotes"},
        {"REGENTER = D, \"Help\",\"http://acme/help\", WINNT\n", "comment-in-quotes"},
    };
    for (const CCase& c : cases) {
        CSetupDataInspector inspector;
        inspector.Inspect(Install(kDrv + kMenu + c.m_szLine), kDriverDir, Facts());
        std::vector<std::string> codes;
        for (const CInspectWarning& w : inspector.GetWarnings())
            codes.push_back(w.m_szCode);
        // The whole list is compared, so a second warning fails the case even when it repeats the
        // expected code.
        EXPECT_EQ(codes, std::vector<std::string>{c.m_pszCode}) << c.m_szLine;
    }
}

// A warning is given only where the line does something else than its author wrote: a field written ""
// is closed, and macro-like words inside an accepted suffix are text.
TEST(InspectWarnings, WarnsOnlyWhatIsTrue)
{
    // An empty list asks for silence. The escapes \xe9 and \xc9 put single bytes into the file,
    // not UTF-8 sequences. In "\xe9V" the escape ends at V; a hex digit in that place, such as A,
    // would be read as part of the escape.
    struct CCase {
        std::string m_szLine;
        std::vector<std::string> m_codes;
    } cases[] = {
        {"REGENTER = D, \"V\", \"\", WINXP\n", {"unknown-condition"}},
        {"REGENTER = D, \"V\", \"x\", \"\", ALL\n", {"unknown-condition"}},
        {"REGENTER = D, \"Log\", DRIVERDIR+\"\\driverdir.log\"\n", {}},
        {"REGENTER = D, \"Log\", SYSTEMDIR+\"\\SystemDir\\DriverDir.log\"\n", {}},
        {"REGENTER = D, \"Log\", DriverDir+\"\\driverdir.log\"\n", {"macro-mixed-case"}},
        {"REGENTER = D, \"Log\", \"C:\\driverdir.log\"\n", {"macro-mixed-case"}},
        {"REGENTER = D, \"Log\", \"C:\\x\\sYSTEMDIR\"\n", {"macro-mixed-case"}},
        // Only ASCII letters are the same in either case: e acute and E acute are two values.
        {"REGENTER = D, \"\xe9\", \"x\"\nREGENTER = D, \"\xc9\", \"y\"\n", {}},
        {"REGENTER = D, \"\xe9V\", \"x\"\nREGENTER = D, \"\xe9v\", \"y\"\n", {"duplicate-case"}},
        {"REGENTER = d, \"V\", \"x\"\n", {}},   // the path's name in another letter case
    };
    for (const CCase& c : cases) {
        CSetupDataInspector inspector;
        inspector.Inspect(Install(kDrv + c.m_szLine), kDriverDir, Facts());
        std::vector<std::string> codes;
        for (const CInspectWarning& w : inspector.GetWarnings())
            codes.push_back(w.m_szCode);
        EXPECT_EQ(codes, c.m_codes) << c.m_szLine;
    }
}

// Lines that follow every rule give no warning, whatever the platform drops.
TEST(InspectWarnings, CleanFileGivesNone)
{
    // Several lines sit just on the right side of a pitfall. 0x7fffffff is 2147483647, the value
    // that larger numbers are cut to. "2,3" has no blank before its opening quote, so its comma
    // does not split the field, and the three entries 920, 930 and 940 cover both positions.
    // %sUPD.EXE matches DriverUpdateName in letter case too. Q_SRUN is defined twice, but under
    // WINNT and WIN9X, which do not hold together. A line added here must be free of pitfalls on
    // each platform tested below.
    const std::string file =
        Install(kDrv + kMenu + kProfile +
                "REGENTER = D, \"DriverUpdateName\", \"C:\\P\\UPD.EXE\"  // a comment after the line\n"
                "REGENTER = D, \"DepExe\", \"C:\\P\\INK.EXE\"\n"
                "REGENTER = D, \"Q_SRUN\", DRIVERDIR+\"\\Q.EXE\", WINNT\n"
                "REGENTER = D, \"Q_SRUN\", SYSTEMDIR+\"\\Q.EXE\", WIN9X\n"
                "REGENTER = D, \"Dir\", driverdir\n"
                "REGENTER = D, \"Count\", -12\n"
                "REGENTER = D, \"Mask\", 0x7fffffff\n"
                "REGENTER = D, \"Quote\", \"a\"\"b\"\n"
                "REGENTER = M, \"920\", \"C:\\P\\U.DLL /U1\", WIN9X, WINNT\n"
                "REGENTER = M, \"930\", \"%sUPD.EXE /UPDATE\"\n"
                "REGENTER = M, \"940\", DRIVERDIR+\"\\INK.EXE INKMENU\", BUILD32, BUILD64\n"
                "REGENTER = M, \"Separators\",\"2,3\"\n");
    for (const wchar_t* platform : {L"9x", L"nt4", L"nt5.0", L"nt5.1", L"nt6", L"nt10"}) {
        CSetupDataInspector inspector;
        // Asserted, because a file that failed to be inspected might give no warnings and pass
        // unnoticed.
        ASSERT_TRUE(inspector.Inspect(file, kDriverDir, Facts(platform, 32)));
        CMenuRequest request;
        request.m_fUtilityGiven = true;
        request.m_szUtility = L"U.DLL";
        QxiDescribeMenu(inspector, request);
        for (const CInspectWarning& w : inspector.GetWarnings())
            ADD_FAILURE() << "on " << std::string(platform, platform + wcslen(platform)) << ": " << w.m_szCode << " @"
                          << w.m_nLine;
    }
}

}   // namespace
