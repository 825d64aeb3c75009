/*
 * Checks how the [Install] section of a setup data file becomes a table of key paths and a table
 * of registry values, and how lookups answer from them. A load makes two passes, first over the
 * REGPATH lines, then over the REGENTER lines, whose conditions are judged against given platform
 * facts. A lookup goes from the key path to that path's name, and from the name to the entry. If
 * either table ends up empty, the load fails and clears both. An observer hears what became of the
 * lines.
 */
#include "setupdata/CSetupDataReg.h"

#include "setupdata/CSetupDataFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const std::wstring kDrv = L"C:\\spool\\drivers\\x64\\3";
// Must stay above kNt10 and k9x. Objects in one file are initialised in the order of their
// definitions, and Facts copies this string while building those two.
const std::wstring kSys = L"C:\\windows\\system32";

CPlatformFacts Facts(uint32_t platformId, uint32_t major, uint32_t minor, bool build64 = true)
{
    CPlatformFacts facts;
    facts.m_nPlatformId = platformId;
    facts.m_nMajorVersion = major;
    facts.m_nMinorVersion = minor;
    facts.m_szSystemDir = kSys;
    facts.m_fBuild64 = build64;
    return facts;
}

// Here the conditions WINNT and BUILD64 hold, while WIN9X and WINNT40 do not. On k9x WIN9X holds
// and WINNT does not.
const CPlatformFacts kNt10 = Facts(2, 10, 0);
const CPlatformFacts k9x = Facts(1, 4, 10, false);

// Characters outside printable ASCII all become '?', so a dump cannot tell them apart. Tests of
// such characters compare wide strings instead.
std::string Narrow(std::wstring_view text)
{
    std::string out;
    for (wchar_t c : text)
        out.push_back(c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?');
    return out;
}

// Both tables as text, one record per line.
std::string Dump(const CSetupDataReg& reg)
{
    std::string out;
    // GetAt returns null past the last record, which ends both loops. The line numbers in the dump
    // show which of several similar lines was kept.
    for (size_t i = 0; const CRegPathItem* p = reg.GetPathTable().GetAt(i); ++i)
        out +=
            "PATH " + std::to_string(p->GetLine()) + " " + Narrow(p->GetName()) + " = " + Narrow(p->GetPath()) + "\n";
    for (size_t i = 0; const CRegEnterItem* e = reg.GetEntryTable().GetAt(i); ++i) {
        out += "ENTER " + std::to_string(e->GetLine()) + " " + Narrow(e->GetName()) + " [" + Narrow(e->GetValueName()) +
               "] ";
        // An entry holds either a string or a number, and the type says which getter applies.
        // Numbers keep their sign, so the datum -1 prints as DWORD -1.
        if (e->GetType() == QX_REG_SZ)
            out += "SZ " + Narrow(e->GetString()) + "\n";
        else
            out += "DWORD " + std::to_string(e->GetNumber()) + "\n";
    }
    return out;
}

// Takes the facts before the directory, the reverse of LoadBytes, so that a test can change the
// platform alone. An empty directory makes the load fail.
bool LoadText(CSetupDataReg& reg, const std::string& text, const CPlatformFacts& facts = kNt10,
              const std::wstring& driverDir = kDrv)
{
    return reg.LoadBytes(text.data(), text.size(), driverDir, facts);
}

const char kDriverFile[] = "Signature=\"$Windows NT$\"\n"                                                         // 1
                           "[Version]\n"                                                                          // 2
                           "REGPATH = OTHER, \"HKEY_LOCAL_MACHINE\\Software\\Elsewhere\"\n"                       // 3
                           "\n"                                                                                   // 4
                           "[Install]   // the driver's values\n"                                                 // 5
                           "REGPATH = DRV, \"HKEY_LOCAL_MACHINE\\Software\\ORVEX\\KVZ3\\Driver\\Demo\"\n"         // 6
                           "REGPATH=MENU,\"HKEY_LOCAL_MACHINE\\Software\\ORVEX\\KVZ3\\Driver\\Demo\\Menu\",x\n"   // 7
                           "REGPATH = USER, \"HKEY_CURRENT_USER\\Software\\ORVEX\"\n"                             // 8
                           "REGPATH = LOWER, \"hkey_local_machine\\Software\\x\"\n"                               // 9
                           "REGPATH = BARE, HKEY_LOCAL_MACHINE\\Software\\bare\n"                                 // 10
                           "REGPATH = , \"HKEY_LOCAL_MACHINE\\Software\\noname\"\n"                               // 11
                           "REGPATH = EMPTY, \"HKEY_LOCAL_MACHINE\\\"\n"                                          // 12
                           "REGPATH = PRE, \"Computer\\HKEY_LOCAL_MACHINE\\Software\\pre\"\n"                     // 13
                           "  // a comment line\n"                                                                // 14
                           "REGENTER = DRV, \"ModelID\", \"KVZDEMO1\"\n"                                          // 15
                           "REGENTER = DRV, \"Q_SRUN\", DRIVERDIR+\"\\Q_S20RN1.EXE\", WINNT\n"                    // 16
                           "REGENTER = DRV, \"Q_SRUN\", \"C:\\old9x.exe\", WIN9X\n"                               // 17
                           "REGENTER = DRV, \"Helper\", SYSTEMDIR+\"\\helper.dll\", WIN9X, BUILD64\n"             // 18
                           "REGENTER = DRV, \"Count\", 0x10\n"                                                    // 19
                           "REGENTER = DRV, \"Profile\", \"a.ini\", WINNT40\n"                                    // 20
                           "REGENTER = DRV, \"Profile\", \"b.ini\" , , WIN9X\n"                                   // 21
                           "REGENTER = DRV, Unquoted, \"x\"\n"                                                    // 22
                           "REGENTER = DRV, \"Empty\", \"\"\n"                                                    // 23
                           "REGENTER = DRV, \"NoDatum\",\n"                                                       // 24
                           "REGENTER = DRV,\"Url\",\"http://example\"\n"                                          // 25
                           "REGENTER = MENU, \"Name920\", \"Say \"\"hi\"\"\"\n"                                   // 26
                           "REGENTER = MENU, \"Name920\", \"Replaced\"\n"                                         // 27
                           "REGENTER = MENU, \"Exe920\", DRIVERDIR\n"                                             // 28
                           "regenter = menu, \"Exe921\", driverdir+\"\\x\"\n"                                     // 29
                           "REGENTER = MENU, \"Dir\", SYSTEMDIR, all\n"                                           // 30
                           "OTHERKEY = MENU, \"Ignored\", \"x\"\n"                                                // 31
                           "[Strings]\n"                                                                          // 32
                           "REGENTER = DRV, \"Late\", \"never\"\n";                                               // 33

}   // namespace

TEST(CSetupDataReg, GoldenTablesOfADriverFile)
{
    struct Row {
        const char* system;
        CPlatformFacts facts;
        std::string tables;
    } rows[] = {
        {"NT 10.0, 64-bit", kNt10,
         "PATH 6 DRV = Software\\ORVEX\\KVZ3\\Driver\\Demo\n"
         "PATH 7 MENU = Software\\ORVEX\\KVZ3\\Driver\\Demo\\Menu\n"
         "PATH 13 PRE = Software\\pre\n"
         "ENTER 15 DRV [ModelID] SZ KVZDEMO1\n"
         "ENTER 16 DRV [Q_SRUN] SZ C:\\spool\\drivers\\x64\\3\\Q_S20RN1.EXE\n"
         "ENTER 18 DRV [Helper] SZ C:\\windows\\system32\\helper.dll\n"
         "ENTER 19 DRV [Count] DWORD 16\n"
         "ENTER 21 DRV [Profile] SZ b.ini\n"
         "ENTER 27 MENU [Name920] SZ Replaced\n"
         "ENTER 28 MENU [Exe920] SZ C:\\spool\\drivers\\x64\\3\n"
         "ENTER 30 MENU [Dir] SZ C:\\windows\\system32\n"},
        {"9x, 32-bit", k9x,
         "PATH 6 DRV = Software\\ORVEX\\KVZ3\\Driver\\Demo\n"
         "PATH 7 MENU = Software\\ORVEX\\KVZ3\\Driver\\Demo\\Menu\n"
         "PATH 13 PRE = Software\\pre\n"
         "ENTER 15 DRV [ModelID] SZ KVZDEMO1\n"
         "ENTER 17 DRV [Q_SRUN] SZ C:\\old9x.exe\n"
         "ENTER 18 DRV [Helper] SZ C:\\windows\\system32\\helper.dll\n"
         "ENTER 19 DRV [Count] DWORD 16\n"
         "ENTER 21 DRV [Profile] SZ b.ini\n"
         "ENTER 27 MENU [Name920] SZ Replaced\n"
         "ENTER 28 MENU [Exe920] SZ C:\\spool\\drivers\\x64\\3\n"
         "ENTER 30 MENU [Dir] SZ C:\\windows\\system32\n"},
    };
    for (const Row& r : rows) {
        CSetupDataReg reg;
        EXPECT_TRUE(LoadText(reg, kDriverFile, r.facts)) << r.system;
        EXPECT_EQ(Dump(reg), r.tables) << r.system;
    }
}

TEST(CSetupDataReg, GoldenTablesOfQuotingAndComments)
{
    // A blank before an opening quote makes a field plain, so a comma inside those quotes splits it.
    const char file[] = "[install]\n"                                          // 1
                        "REGPATH = P, \"HKEY_LOCAL_MACHINE\\K\"\n"             // 2
                        "REGENTER = P, \"Quote\", \"Say \"\"hi\"\"\"\n"        // 3
                        "REGENTER = P,\"Comma\",\"a,b\"\n"                     // 4
                        "REGENTER = P, \"BlankComma\", \"a,b\"\n"              // 5
                        "REGENTER = P, \"  Spaced  \", \"  x  \"  \n"          // 6
                        "REGENTER = \"P\", \"Quoted name\", \"x\"\n"           // 7
                        "REGENTER = P, \"\"\"\", \"one quote\"\n"              // 8
                        "REGENTER = P, \"Neg\", -1\n"                          // 9
                        "REGENTER = P, \"Word\", letters\n"                    // 10
                        "REGENTER = P,\"Open\",\"never closed\n"               // 11
                        "REGENTER = P, \"Cond\", \"x\", \"WINNT\"\n"           // 12
                        "REGENTER = P, \"Blank\", \"x\",  WINNT  , WIN9X\n";   // 13
    CSetupDataReg reg;
    ASSERT_TRUE(LoadText(reg, file));
    EXPECT_EQ(Dump(reg), "PATH 2 P = K\n"
                         "ENTER 3 P [Quote] SZ Say \"hi\"\n"
                         "ENTER 4 P [Comma] SZ a,b\n"
                         "ENTER 6 P [  Spaced  ] SZ   x  \n"
                         "ENTER 7 \"P\" [Quoted name] SZ x\n"
                         "ENTER 9 P [Neg] DWORD -1\n"
                         "ENTER 10 P [Word] DWORD 0\n"
                         "ENTER 13 P [Blank] SZ x\n");
}

TEST(CSetupDataReg, LookupAnswersByTheRules)
{
    // Only the first path with the wanted key counts, and only entries under its name are
    // searched. When A and B share a key and the value exists under B alone, the answer is empty,
    // because A comes first.
    struct Row {
        const char* what;
        std::string file;
        CPlatformFacts facts;
        const wchar_t* keyPath;
        const wchar_t* valueName;
        // Empty stands for no answer, whatever the cause. With the number 5 stored for V and a
        // string for V further on, the search stops at the number and the string is not tried.
        const wchar_t* answer;
    } rows[] = {
        {"key path in other letter case", "REGPATH=P,\"HKEY_LOCAL_MACHINE\\Soft\\Key\"\nREGENTER=P,\"V\",\"a\"\n",
         kNt10, L"SOFT\\key", L"v", L"a"},
        {"entry name in other letter case", "REGPATH=P,\"HKEY_LOCAL_MACHINE\\K\"\nREGENTER=p,\"V\",\"a\"\n", kNt10,
         L"K", L"V", L"a"},
        {"first of two paths with one key wins",
         "REGPATH=A,\"HKEY_LOCAL_MACHINE\\K\"\nREGPATH=B,\"HKEY_LOCAL_MACHINE\\K\"\n"
         "REGENTER=B,\"V\",\"b\"\nREGENTER=A,\"V\",\"a\"\n",
         kNt10, L"K", L"V", L"a"},
        {"first path's name has no such value",
         "REGPATH=A,\"HKEY_LOCAL_MACHINE\\K\"\nREGPATH=B,\"HKEY_LOCAL_MACHINE\\K\"\nREGENTER=B,\"V\",\"b\"\n", kNt10,
         L"K", L"V", L""},
        {"entry under an undefined path", "REGPATH=A,\"HKEY_LOCAL_MACHINE\\K\"\nREGENTER=X,\"V\",\"x\"\n", kNt10, L"K",
         L"V", L""},
        {"9x/NT pair on NT",
         "REGPATH=A,\"HKEY_LOCAL_MACHINE\\K\"\nREGENTER=A,\"V\",\"9x\",WIN9X\nREGENTER=A,\"V\",\"nt\",WINNT\n", kNt10,
         L"K", L"V", L"nt"},
        {"9x/NT pair on 9x",
         "REGPATH=A,\"HKEY_LOCAL_MACHINE\\K\"\nREGENTER=A,\"V\",\"9x\",WIN9X\nREGENTER=A,\"V\",\"nt\",WINNT\n", k9x,
         L"K", L"V", L"9x"},
        {"adjacent duplicate: the later answers",
         "REGPATH=A,\"HKEY_LOCAL_MACHINE\\K\"\nREGENTER=A,\"V\",\"1\"\nREGENTER=A,\"V\",\"2\"\n", kNt10, L"K", L"V",
         L"2"},
        {"duplicate with a line between: the earlier answers",
         "REGPATH=A,\"HKEY_LOCAL_MACHINE\\K\"\nREGENTER=A,\"V\",\"1\"\nREGENTER=A,\"W\",\"w\"\nREGENTER=A,\"V\","
         "\"2\"\n",
         kNt10, L"K", L"V", L"1"},
        {"dropped line between duplicates does not separate them",
         "REGPATH=A,\"HKEY_LOCAL_MACHINE\\K\"\nREGENTER=A,\"V\",\"1\"\nREGENTER=A,\"W\",\"w\",WIN9X\nREGENTER=A,\"V\","
         "\"2\"\n",
         kNt10, L"K", L"V", L"2"},
        {"duplicate differing in case of the value name: the first answers",
         "REGPATH=A,\"HKEY_LOCAL_MACHINE\\K\"\nREGENTER=A,\"V\",\"1\"\nREGENTER=A,\"v\",\"2\"\n", kNt10, L"K", L"V",
         L"1"},
        {"a number hides a later string",
         "REGPATH=A,\"HKEY_LOCAL_MACHINE\\K\"\nREGENTER=A,\"V\",5\nREGENTER=A,\"W\",\"w\"\nREGENTER=A,\"V\",\"s\"\n",
         kNt10, L"K", L"V", L""},
        {"an adjacent string replaces a number",
         "REGPATH=A,\"HKEY_LOCAL_MACHINE\\K\"\nREGENTER=A,\"V\",5\nREGENTER=A,\"V\",\"s\"\n", kNt10, L"K", L"V", L"s"},
        {"unknown key path", "REGPATH=A,\"HKEY_LOCAL_MACHINE\\K\"\nREGENTER=A,\"V\",\"a\"\n", kNt10, L"K\\Sub", L"V",
         L""},
        {"unknown value", "REGPATH=A,\"HKEY_LOCAL_MACHINE\\K\"\nREGENTER=A,\"V\",\"a\"\n", kNt10, L"K", L"W", L""},
        {"empty key path", "REGPATH=A,\"HKEY_LOCAL_MACHINE\\K\"\nREGENTER=A,\"V\",\"a\"\n", kNt10, L"", L"V", L""},
        {"empty value name", "REGPATH=A,\"HKEY_LOCAL_MACHINE\\K\"\nREGENTER=A,\"V\",\"a\"\n", kNt10, L"K", L"", L""},
    };
    for (const Row& r : rows) {
        // Replacing happens during the load, looks only at the last stored entry and compares
        // value names by exact case, while lookups ignore case. So V and v stay two entries, and
        // the first answers 1. V, a dropped W and V leave one entry with 2. V, a stored W and V
        // leave three, and the first answers 1.
        CSetupDataReg reg;
        const std::string file = "[Install]\n" + r.file;
        EXPECT_TRUE(LoadText(reg, file, r.facts)) << r.what;
        EXPECT_EQ(reg.LookupValue(r.keyPath, r.valueName), r.answer) << r.what;
    }
}

// The tables keep the file's bytes and a reference to the directory of a string datum; every answer is
// widened when it is given.
TEST(CSetupDataReg, AnswersWidenTheFilesBytesAndTheDirectory)
{
    struct Ask {
        const wchar_t* keyPath;
        const wchar_t* valueName;
        std::wstring answer;
    };
    // A text added to a directory is trimmed inside its quotes, so " \s.dll " joins the directory
    // without a blank. A plain quoted string keeps its blanks, as "  x  " does in the quoting
    // test.
    struct Row {
        const char* what;
        std::string lines;
        // Doubled quotes shrink in unquoted fields too, so A""B, a""b and A"B name the same path.
        // Letter case is ignored for ASCII only: asking for U+00C9 does not find the value named
        // by byte 0xE9.
        std::vector<Ask> asks;
    } rows[] = {
        {"one directory for many records",
         "REGPATH=A,\"HKEY_LOCAL_MACHINE\\K\"\nREGENTER=A,\"D\",DRIVERDIR\nREGENTER=A,\"E\",DRIVERDIR+\"\\e.exe\"\n"
         "REGENTER=A,\"F\",driverdir\nREGENTER=A,\"S\",SYSTEMDIR+\" \\s.dll \"\nREGENTER=A,\"T\",SYSTEMDIR\n"
         "REGENTER=A,\"N\",7\n",
         {{L"K", L"D", kDrv},
          {L"K", L"E", kDrv + L"\\e.exe"},
          {L"K", L"F", kDrv},
          {L"K", L"S", kSys + L"\\s.dll"},
          {L"K", L"T", kSys},
          {L"K", L"N", L""}}},
        {"doubled quotes reduced in every text",
         "REGPATH=A\"\"B,\"HKEY_LOCAL_MACHINE\\K\"\"1\"\nREGENTER=a\"\"b,\"V\"\"W\",\"x\"\"y\"\n"
         "REGENTER=A\"B,\"D\",DRIVERDIR+\"\\a\"\"b\"\n",
         {{L"k\"1", L"v\"w", L"x\"y"}, {L"K\"1", L"D", kDrv + L"\\a\"b"}}},
        {"bytes 0x80-0x9F as their characters, other bytes as their own value",
         "REGPATH=A,\"HKEY_LOCAL_MACHINE\\Soft\\\x80\x8A\"\nREGENTER=A,\"\x9F\",\"\x80\x8D\xE9\xFF\"\n"
         "REGENTER=A,\"\xE9\",DRIVERDIR+\"\\\x99\"\n",
         {{L"SOFT\\\u20AC\u0160", L"\u0178", L"\u20AC\u008D\u00E9\u00FF"},
          {L"soft\\\u20AC\u0160", L"\u00E9", kDrv + L"\\\u2122"},
          {L"Soft\\\u0080\u008A", L"\u0178", L""},
          {L"Soft\\\u20AC\u0160", L"\u009F", L""},
          {L"Soft\\\u20AC\u0160", L"\u00C9", L""}}},
        {"a replaced record's texts stay behind in the table",
         "REGPATH=A,\"HKEY_LOCAL_MACHINE\\K\"\nREGENTER=A,\"V\",DRIVERDIR+\"\\old.exe\"\nREGENTER=A,\"V\",\"new\"\n"
         "REGENTER=A,\"W\",\"w\"\nREGENTER=A,\"X\",\"x\"\nREGENTER=A,\"X\",SYSTEMDIR\n",
         {{L"K", L"V", L"new"}, {L"K", L"W", L"w"}, {L"K", L"X", kSys}}},
    };
    for (const Row& r : rows) {
        CSetupDataReg reg;
        EXPECT_TRUE(LoadText(reg, "[Install]\n" + r.lines)) << r.what;
        for (const Ask& ask : r.asks)
            EXPECT_EQ(reg.LookupValue(ask.keyPath, ask.valueName), ask.answer)
                << r.what << " " << Narrow(ask.valueName);
    }
}

TEST(CSetupDataReg, ACopiedRecordKeepsItsTextsAfterTheTableIsGone)
{
    const std::string lines = "[Install]\nREGPATH=A,\"HKEY_LOCAL_MACHINE\\K\"\nREGENTER=A,\"V\",DRIVERDIR+\"\\v\"\n"
                              "REGENTER=A,\"S\",SYSTEMDIR\n";
    CSetupDataReg reg;
    ASSERT_TRUE(LoadText(reg, lines));
    // Copies are taken because GetAt points to records the table owns, and those go with the next
    // load or Clear.
    const CRegPathItem path = *reg.GetPathTable().GetAt(0);
    const CRegEnterItem driverEntry = *reg.GetEntryTable().GetAt(0);
    // Built empty and then assigned, so that copy assignment is covered besides copy construction.
    CRegEnterItem systemEntry;
    systemEntry = *reg.GetEntryTable().GetAt(1);

    // The second load gets other directories than the first. A copy that still depended on the
    // table would now answer with D:\drv or D:\sys, or with nothing after Clear.
    CPlatformFacts otherFacts = kNt10;
    otherFacts.m_szSystemDir = L"D:\\sys";
    ASSERT_TRUE(LoadText(reg, lines, otherFacts, L"D:\\drv"));
    EXPECT_EQ(reg.LookupValue(L"K", L"V"), L"D:\\drv\\v") << "the new load's directory";
    EXPECT_EQ(reg.LookupValue(L"K", L"S"), L"D:\\sys");
    reg.Clear();

    EXPECT_EQ(path.GetName(), L"A");
    EXPECT_EQ(path.GetPath(), L"K");
    EXPECT_EQ(driverEntry.GetName(), L"A");
    EXPECT_EQ(driverEntry.GetValueName(), L"V");
    EXPECT_EQ(driverEntry.GetString(), kDrv + L"\\v");
    EXPECT_EQ(systemEntry.GetString(), kSys);
    std::wstring appended = L">";
    // The result is the number of characters added, not the new length: 22 for the directory and 2
    // for \v make 24, while the string with its ">" has 25.
    EXPECT_EQ(driverEntry.AppendString(appended), kDrv.size() + 2);
    EXPECT_EQ(appended, L">" + kDrv + L"\\v");
}

TEST(CSetupDataReg, LoadFailsAndEmptiesBothTablesWhenOneIsEmpty)
{
    // Each row leaves at least one table without records. In the first row the REGPATH line is
    // good, yet its record must not remain once the entries turn out empty.
    struct Row {
        const char* what;
        std::string file;
        std::wstring driverDir;
    } rows[] = {
        {"every REGENTER line dropped",
         "[Install]\nREGPATH=A,\"HKEY_LOCAL_MACHINE\\K\"\nREGENTER=A,\"V\",\"x\",WIN9X\n", kDrv},
        {"no REGPATH line", "[Install]\nREGENTER=A,\"V\",\"x\"\n", kDrv},
        {"no driver directory", "[Install]\nREGPATH=A,\"HKEY_LOCAL_MACHINE\\K\"\nREGENTER=A,\"V\",\"x\"\n", L""},
        {"no Install section", "[Setup]\nREGPATH=A,\"HKEY_LOCAL_MACHINE\\K\"\nREGENTER=A,\"V\",\"x\"\n", kDrv},
        {"only comments", "// nothing\n\n   // here\n", kDrv},
        {"empty file", "", kDrv},
        {"lines after the section", "[Install]\n[Other]\nREGPATH=A,\"HKEY_LOCAL_MACHINE\\K\"\nREGENTER=A,\"V\",\"x\"\n",
         kDrv},
    };
    for (const Row& r : rows) {
        CSetupDataReg reg;
        EXPECT_FALSE(LoadText(reg, r.file, kNt10, r.driverDir)) << r.what;
        EXPECT_EQ(reg.GetPathTable().GetCount(), 0u) << r.what;
        EXPECT_EQ(reg.GetEntryTable().GetCount(), 0u) << r.what;
        EXPECT_EQ(reg.LookupValue(L"K", L"V"), L"") << r.what;
    }
}

TEST(CSetupDataReg, ALaterLoadReplacesEverything)
{
    CSetupDataReg reg;
    ASSERT_TRUE(LoadText(reg, "[Install]\nREGPATH=A,\"HKEY_LOCAL_MACHINE\\K\"\nREGENTER=A,\"V\",\"first\"\n"));
    // Uses the same path name with another key. If the first load's records stayed, K would still
    // lead to name A and get an answer.
    ASSERT_TRUE(LoadText(reg, "[Install]\nREGPATH=A,\"HKEY_LOCAL_MACHINE\\J\"\nREGENTER=A,\"V\",\"second\"\n"));
    EXPECT_EQ(reg.LookupValue(L"K", L"V"), L"");
    EXPECT_EQ(reg.LookupValue(L"J", L"V"), L"second");
    // A failed load drops the earlier tables as well; they are not kept as a fallback.
    EXPECT_FALSE(LoadText(reg, "[Install]\n"));
    EXPECT_EQ(reg.LookupValue(L"J", L"V"), L"");
}

TEST(CSetupDataReg, ReadersRunOnAnOpenedFile)
{
    const std::string text = "[Install]\nREGPATH=A,\"HKEY_LOCAL_MACHINE\\K\"\nREGENTER=A,\"V\",DRIVERDIR\n";
    CSetupDataFile file;
    ASSERT_TRUE(file.Load(text.data(), text.size()));
    CSetupDataReg reg;
    // Reads through the section, yet ReadRegEnter then works on the same file, because each reader
    // looks for [Install] anew. The caller need not rewind.
    EXPECT_TRUE(reg.ReadRegPath(file));
    // Fails without a driver directory. Unlike a whole load, a single reader that fails leaves the
    // other table as it is.
    EXPECT_FALSE(reg.ReadRegEnter(file, L"", kNt10));
    EXPECT_EQ(reg.GetPathTable().GetCount(), 1u) << "each reader builds only its own table";
    EXPECT_TRUE(reg.ReadRegEnter(file, kDrv, kNt10));
    EXPECT_EQ(reg.LookupValue(L"K", L"V"), kDrv);
    EXPECT_TRUE(reg.ReadRegPath(file)) << "a second build starts afresh";
    EXPECT_EQ(reg.GetPathTable().GetCount(), 1u);
}

TEST(CSetupDataReg, HugeLinesStayLinear)
{
    // One REGENTER line of two megabytes with 200000 condition words, the last one true: reading the
    // conditions by index would take hours.
    std::string text = "[Install]\nREGPATH=A,\"HKEY_LOCAL_MACHINE\\K\"\nREGENTER=A,\"V\",\"x\"";
    // Each word takes nine characters and is false on kNt10, so the answer depends on reaching the
    // word after the loop. Rescanning from the start for every index would pass over about 180
    // billion characters.
    for (int i = 0; i < 200000; ++i)
        text += ",WIN9X   ";
    text += ",WINNT\n";
    CSetupDataReg reg;
    ASSERT_TRUE(LoadText(reg, text));
    EXPECT_EQ(reg.LookupValue(L"K", L"V"), L"x");
}

namespace {

// Leaves out the note's texts to keep the expected lists short. In those lists, line is 0 for
// notes about the load as a whole, and otherLine is 0 except for EntryReplaced.
struct CRecordedNote {
    ESetupDataNote kind;
    unsigned line;
    unsigned otherLine;
    bool operator==(const CRecordedNote& o) const
    {
        return kind == o.kind && line == o.line && otherLine == o.otherLine;
    }
};

// GoogleTest finds this operator through the argument's namespace and uses it to print notes when
// two lists differ, so it must stay beside CRecordedNote.
std::ostream& operator<<(std::ostream& os, const CRecordedNote& n)
{
    return os << "{" << static_cast<int>(n.kind) << ", line " << n.line << ", other " << n.otherLine << "}";
}

// The three vectors grow together, so one index means the same note in each. The texts are copied
// and outlive the note.
class CRecorder : public CSetupDataObserver {
public:
    void OnNote(const CSetupDataNote& note) override
    {
        notes.push_back({note.m_nKind, note.m_nLine, note.m_nOtherLine});
        details.push_back(std::wstring(note.m_szDetail));
        values.push_back(std::wstring(note.m_szValue));
    }
    std::vector<CRecordedNote> notes;
    std::vector<std::wstring> details;
    std::vector<std::wstring> values;
};

}   // namespace

TEST(CSetupDataObserver, HearsWhyEachLineWasTakenOrDropped)
{
    CRecorder recorder;
    CSetupDataReg reg;
    // The recorder is declared before reg and is therefore destroyed after it, so the pointer
    // stays valid for as long as reg exists.
    reg.SetObserver(&recorder);
    EXPECT_TRUE(LoadText(reg, kDriverFile));
    using N = ESetupDataNote;
    const std::vector<CRecordedNote> expected = {
        {N::PathAccepted, 6, 0},          {N::PathAccepted, 7, 0},
        {N::PathOtherHive, 8, 0},         {N::PathOtherHive, 9, 0},
        {N::PathKeyNotQuoted, 10, 0},     {N::PathNoName, 11, 0},
        {N::PathNoKeyPath, 12, 0},        {N::PathAccepted, 13, 0},
        {N::EntryAccepted, 15, 0},        {N::EntryAccepted, 16, 0},
        {N::EntryConditionsFalse, 17, 0}, {N::EntryAccepted, 18, 0},
        {N::EntryAccepted, 19, 0},        {N::EntryConditionsFalse, 20, 0},
        {N::EntryAccepted, 21, 0},        {N::EntryValueNameNotQuoted, 22, 0},
        {N::EntryEmptyString, 23, 0},     {N::EntryNoDatum, 24, 0},
        {N::EntryNoDatum, 25, 0},         {N::EntryAccepted, 26, 0},
        {N::EntryReplaced, 26, 27},       {N::EntryAccepted, 27, 0},
        {N::EntryAccepted, 28, 0},        {N::EntryEmptyString, 29, 0},
        {N::EntryAccepted, 30, 0},
    };
    EXPECT_EQ(recorder.notes, expected);
    // Fatal, because the fixed indexes below would run past the end of a shorter list.
    ASSERT_EQ(recorder.details.size(), expected.size());
    EXPECT_EQ(recorder.details[0], L"Software\\ORVEX\\KVZ3\\Driver\\Demo");
    EXPECT_EQ(recorder.values[2], L"USER, \"HKEY_CURRENT_USER\\Software\\ORVEX\"");
    EXPECT_EQ(recorder.details[9], kDrv + L"\\Q_S20RN1.EXE");
}

TEST(CSetupDataObserver, HearsWhyALoadFailed)
{
    using N = ESetupDataNote;
    struct Row {
        const char* what;
        std::string file;
        std::wstring driverDir;
        std::vector<CRecordedNote> notes;
    } rows[] = {
        {"empty file", "", kDrv, {{N::FileNotRead, 0, 0}}},
        {"no section", "x=1\n", kDrv, {{N::NoInstallSection, 0, 0}, {N::TablesCleared, 0, 0}}},
        {"no driver directory",
         "[Install]\nREGPATH=A,\"HKEY_LOCAL_MACHINE\\K\"\n",
         L"",
         {{N::PathAccepted, 2, 0}, {N::NoDriverDirectory, 0, 0}, {N::TablesCleared, 0, 0}}},
        {"empty quoted names",
         "[Install]\nREGPATH=A,\"\"\nREGENTER=A,\"\",\"x\"\n",
         kDrv,
         {{N::PathKeyEmpty, 2, 0}, {N::TablesCleared, 0, 0}}},
        {"empty value name",
         "[Install]\nREGPATH=A,\"HKEY_LOCAL_MACHINE\\K\"\nREGENTER=,\"V\",\"x\"\nREGENTER=A,\"\",\"x\"\n",
         kDrv,
         {{N::PathAccepted, 2, 0}, {N::EntryNoName, 3, 0}, {N::EntryValueNameEmpty, 4, 0}, {N::TablesCleared, 0, 0}}},
    };
    for (const Row& r : rows) {
        CRecorder recorder;
        CSetupDataReg reg;
        reg.SetObserver(&recorder);
        EXPECT_FALSE(LoadText(reg, r.file, kNt10, r.driverDir)) << r.what;
        EXPECT_EQ(recorder.notes, r.notes) << r.what;
    }
}

TEST(CItemList, OwnsItsRecordsInOrder)
{
    CItemList<CRegPathItem> list;
    EXPECT_EQ(list.GetLast(), nullptr);
    for (unsigned i = 0; i < 3; ++i)
        EXPECT_TRUE(list.Append(CRegPathItem("name", std::to_string(i), i)));
    EXPECT_EQ(list.GetCount(), 3u);
    EXPECT_EQ(list.GetAt(0)->GetLine(), 0u);
    EXPECT_EQ(list.GetAt(0)->GetName(), L"name");
    EXPECT_EQ(list.GetAt(0)->GetPath(), L"0");
    EXPECT_EQ(list.GetLast()->GetLine(), 2u);
    EXPECT_EQ(list.GetAt(3), nullptr);
    // Takes the record's address. The records behind it move up, so index 1 then gives what was
    // index 2, and indexes taken earlier no longer fit.
    EXPECT_TRUE(list.Remove(list.GetAt(1)));
    EXPECT_EQ(list.GetCount(), 2u);
    EXPECT_EQ(list.GetAt(1)->GetPath(), L"2");
    const CRegPathItem outside("x", "y", 9);
    // A record that is not in the list gives false and changes nothing, and the same holds for an
    // empty list.
    EXPECT_FALSE(list.Remove(&outside));
    EXPECT_TRUE(list.Remove(list.GetLast()));
    EXPECT_EQ(list.GetLast()->GetPath(), L"0");
    list.Clear();
    EXPECT_EQ(list.GetCount(), 0u);
    EXPECT_EQ(list.GetAt(0), nullptr);
    EXPECT_FALSE(list.Remove(&outside));
}
