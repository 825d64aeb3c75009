// The command line as a user meets it: options, exit codes for missing, unreadable and empty files, and
// both output forms.
#include "InspectMain.h"
#include "InspectPosixHost.h"
#include "InspectTestSupport.h"
#include "InspectText.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

using namespace inspecttest;

namespace {

// Runs the inspector in process through QxiRunInspector, with argument lists like those of a
// command line, on files made in a fresh temporary folder. A test passes its bytes to Write, hands
// the path it gets back to Run, then compares the exit code with what is expected and searches
// m_out and m_err. Run clears both texts first, so they describe the latest run and must be read,
// or copied, before the next one. The folder and the list of written files belong to the fixture,
// which removes them after the test. QxiToUtf8 and QxiJsonString are tested without the fixture,
// from tables of text and expected bytes.
class InspectCliTest : public testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the chosen name over the six X characters, so this must be a writable
        // array and not a pointer to a literal.
        char pattern[] = "/tmp/qxsdinspect-test-XXXXXX";
        // A fatal failure here makes the framework skip the test body, so no test writes files
        // under an empty m_dir.
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_dir = pattern;
    }
    void TearDown() override
    {
        // rmdir removes only an empty folder, so the files go first. A name written twice is
        // listed twice; its second remove fails and that result is ignored.
        for (const std::string& file : m_files)
            std::remove(file.c_str());
        ::rmdir(m_dir.c_str());
    }
    // Puts the bytes in the test's folder unchanged, notes the path for TearDown and returns it in
    // the wide form that the argument lists take.
    std::wstring Write(const std::string& name, const std::string& bytes)
    {
        const std::string path = m_dir + "/" + name;
        // "wb" truncates, so a loop that writes one name again and again gives each run just its
        // own bytes.
        FILE* file = std::fopen(path.c_str(), "wb");
        EXPECT_NE(file, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
        m_files.push_back(path);
        return QxiFromUtf8(path);
    }
    // Returns the exit code and leaves the two outputs in m_out and m_err. Clearing them keeps
    // text of an earlier run from satisfying a later search, and each run has a host of its own.
    int Run(const std::vector<std::wstring>& args)
    {
        m_out.clear();
        m_err.clear();
        CPosixHost host;
        return QxiRunInspector(args, host, m_out, m_err);
    }

    std::string m_dir;
    // Full paths in the order written, with repeats when a test reuses a name.
    std::vector<std::string> m_files;
    std::string m_out;
    std::string m_err;
};

const std::string kGood = Install("REGPATH = D, \"HKEY_LOCAL_MACHINE\\Software\\ORVEX\\KVZ3\\Driver\\Drv\"\n"
                                  "REGPATH = M, \"HKEY_LOCAL_MACHINE\\Software\\ORVEX\\KVZ3\\Driver\\Drv\\Menu\"\n"
                                  "REGENTER = D, \"Q_SRUN\", DRIVERDIR+\"\\Q.EXE\"\n"
                                  "REGENTER = M, \"920\", \"C:\\A.EXE\"\n");

// The order of checks matters as much as the codes. An unknown platform together with a missing
// file gives the usage code, so options are judged before the file is opened. A file with a
// warning exits with the OK code until --strict is given, while a file that loads nothing exits
// with the findings code even without it.
TEST_F(InspectCliTest, ExitCodesAndMessages)
{
    const std::wstring good = Write("good.inf", kGood);
    // The "//" starts a comment even inside quotes, so the value is cut after "a. That is the
    // finding --strict reports.
    const std::wstring warned = Write("warned.inf", kGood + "REGENTER = D, \"P\", \"a//b\"\r\n");
    // HKLM is not accepted as a hive name, so this file has no accepted REGPATH line and nothing
    // loads.
    const std::wstring notLoaded = Write("none.inf", "[Install]\r\nREGPATH = D, \"HKLM\\X\"\r\n");
    const std::wstring empty = Write("empty.inf", "");
    const std::wstring missing = QxiFromUtf8(m_dir + "/missing.inf");
    // The folder exists, so it must give the unreadable code and not the code for a missing file.
    const std::wstring folder = QxiFromUtf8(m_dir);
    struct CCase {
        std::vector<std::wstring> m_args;
        int m_nCode;
        const char* m_pszErr;   // a part of the error text; empty: no error text
    } cases[] = {
        {{good}, QX_INSPECT_EXIT_OK, ""},
        {{warned}, QX_INSPECT_EXIT_OK, ""},
        {{L"--strict", warned}, QX_INSPECT_EXIT_FINDINGS, ""},
        {{L"--strict", good}, QX_INSPECT_EXIT_OK, ""},
        {{notLoaded}, QX_INSPECT_EXIT_FINDINGS, ""},
        {{missing}, QX_INSPECT_EXIT_NOT_FOUND, "no such file"},
        {{folder}, QX_INSPECT_EXIT_UNREADABLE, "it is a folder"},
        {{empty}, QX_INSPECT_EXIT_UNREADABLE, "the file is empty"},
        {{}, QX_INSPECT_EXIT_USAGE, "give a setup-data file"},
        {{good, good}, QX_INSPECT_EXIT_USAGE, "one setup-data file"},
        {{L"--bogus", good}, QX_INSPECT_EXIT_USAGE, "unknown option --bogus"},
        {{L"--build", L"16", good}, QX_INSPECT_EXIT_USAGE, "32 or 64"},
        {{L"--platform", L"win7", good}, QX_INSPECT_EXIT_USAGE, "unknown platform win7"},
        {{L"--platform", L"win7", missing}, QX_INSPECT_EXIT_USAGE, "unknown platform"},
        {{L"--lookup", L"Software\\X"}, QX_INSPECT_EXIT_USAGE, "needs a key path and a value name"},
        {{L"--json=1", good}, QX_INSPECT_EXIT_USAGE, "takes no value"},
        {{L"--installed", L"Drv"}, QX_INSPECT_EXIT_USAGE, "Windows only"},
        {{L"--get", L"Software\\ORVEX\\KVZ3\\Driver\\Drv", L"Q_SRUN", good}, QX_INSPECT_EXIT_OK, ""},
        {{L"--get", L"Software\\ORVEX\\KVZ3\\Driver\\Drv", L"Nothing", good}, QX_INSPECT_EXIT_FINDINGS, ""},
        {{L"--help"}, QX_INSPECT_EXIT_OK, ""},
        {{L"--version"}, QX_INSPECT_EXIT_OK, ""},
    };
    for (const CCase& c : cases) {
        // The arguments joined by blanks name the case in a failure message, since the loop goes
        // on after one.
        std::string label;
        for (const std::wstring& a : c.m_args)
            label += QxiToUtf8(a) + " ";
        EXPECT_EQ(Run(c.m_args), c.m_nCode) << label;
        // An empty expectation needs its own branch: searching for an empty text succeeds in any
        // string, so it would not notice an unwanted message.
        if (*c.m_pszErr == '\0')
            EXPECT_EQ(m_err, "") << label;
        else
            EXPECT_NE(m_err.find(c.m_pszErr), std::string::npos) << label << ": " << m_err;
    }
}

// The codes are listed by hand here, so a new one has to be added to the loop to be covered. The
// pattern is a line start, two blanks, the number and two blanks, as in "\n  0  " for the OK code;
// the blanks keep a digit inside a longer number or a sentence from matching.
TEST_F(InspectCliTest, HelpDocumentsEveryExitCode)
{
    ASSERT_EQ(Run({L"--help"}), 0);
    for (int code : {QX_INSPECT_EXIT_OK, QX_INSPECT_EXIT_FINDINGS, QX_INSPECT_EXIT_USAGE, QX_INSPECT_EXIT_NOT_FOUND,
                     QX_INSPECT_EXIT_UNREADABLE})
        EXPECT_NE(m_out.find("\n  " + std::to_string(code) + "  "), std::string::npos) << code;
}

// Comparing the whole output proves that --get prints the value and a line end with no report
// around it.
TEST_F(InspectCliTest, GetPrintsOnlyTheAnswerWithTheChosenFolders)
{
    const std::wstring good = Write("good.inf", kGood);
    // The key and value name are in lower case though the file has capitals, so the lookup must
    // ignore case. DRIVERDIR becomes D:\Drivers, and adding "\Q.EXE" gives the answer.
    ASSERT_EQ(Run({L"--driver-dir", L"D:\\Drivers", L"--get", L"software\\orvex\\kvz3\\driver\\drv", L"q_srun", good}),
              0);
    EXPECT_EQ(m_out, "D:\\Drivers\\Q.EXE\n");
    // Without --driver-dir the folder follows from platform and build: nt5.1 with 32 gives the
    // w32x86 folder. --build=32 also covers the form with an equals sign, where the usage cases
    // give the number as a separate argument.
    ASSERT_EQ(
        Run({L"--platform", L"nt5.1", L"--build=32", L"--get", L"Software\\ORVEX\\KVZ3\\Driver\\Drv", L"Q_SRUN", good}),
        0);
    EXPECT_EQ(m_out, "C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\Q.EXE\n");
}

TEST_F(InspectCliTest, JsonIsWellFormedForEveryKindOfFile)
{
    // The path may be empty; the list then takes kGood again in the kit file's place and the test
    // still runs.
    const std::string kit = KitSetupDataPath();
    std::string kitBytes;
    if (!kit.empty())
        ReadBytes(kit, kitBytes);
    // The second text puts a tab, a quote, a backslash, a high byte and a control character into a
    // value, which JSON must escape or encode. The third and fourth load nothing, and their report
    // must be well formed too.
    const std::vector<std::string> files = {
        kGood,
        kGood + "REGENTER = D, \"Tab\", \"a\tb \\\" \xe9 \x01\"\r\nREGENTER = D, \"P\", \"a//b\"\r\n",
        "[Install]\r\nREGPATH = D, \"HKLM\\X\"\r\n",
        "no section at all",
        kitBytes.empty() ? kGood : kitBytes,
    };
    for (const std::string& bytes : files) {
        const std::wstring path = Write("f.inf", bytes);
        // The exit code is left unchecked because it differs between these files; what counts here
        // is the form of the output.
        Run({L"--json", L"--lookup", L"Software\\ORVEX\\KVZ3\\Driver\\Drv", L"Q_SRUN", L"--utility", L"QXUTY.DLL",
             path});
        EXPECT_TRUE(IsWellFormedJson(m_out)) << m_out;
        EXPECT_NE(m_out.find("\"lines\": "), std::string::npos);
        // --get with --json must also print valid JSON where the value is not found.
        Run({L"--json", L"--get", L"Software\\ORVEX\\KVZ3\\Driver\\Drv", L"Q_SRUN", path});
        EXPECT_TRUE(IsWellFormedJson(m_out)) << m_out;
    }
}

TEST_F(InspectCliTest, TextNamesTheVerdictsTheWarningsAndTheMenu)
{
    const std::wstring path = Write("t.inf", kGood + "REGENTER = D, \"P\", DriverDir+\"\\x\"\r\n");
    ASSERT_EQ(Run({L"--platform", L"9x", path}), 0);
    for (const char* part :
         {"Platform    Windows 9x (4.10)", "line 4     REGENTER  accepted: text \"C:\\WINDOWS\\SYSTEM\\Q.EXE\"",
          "line 6     REGENTER  dropped: the text datum evaluates to empty", "[macro-mixed-case]",
          "Extension menu of \"Drv\"", "920 #1", "UTILITY       not given"})
        EXPECT_NE(m_out.find(part), std::string::npos) << part << "\n" << m_out;
}

// Report texts go out as UTF-8: ASCII byte for unit, other characters encoded, a pair of surrogates as one
// character, a lone surrogate as U+FFFD.
TEST(InspectText, Utf8OfEveryKindOfText)
{
    struct Case {
        std::wstring text;
        std::string utf8;
    };
    // Some expected texts are split in two literals because a hex escape takes in each hex digit
    // that follows: "\xa9ab" would be one escape. Surrogates are added as separate units since a
    // literal cannot name them. D83D and DE00 make U+1F600, which is f0 9f 98 80, and must be
    // joined even where wchar_t is 32 bits wide. The last text has an explicit length so that its
    // zero character stays in.
    const Case cases[] = {
        {L"", ""},
        {L"C:\\Windows\\a \"b\"", "C:\\Windows\\a \"b\""},
        {L"ab\u00e9", "ab\xc3\xa9"},
        {L"\u00e9ab", "\xc3\xa9"
                      "ab"},
        {L"x\u20acy", "x\xe2\x82\xacy"},
        {std::wstring(L"a") + wchar_t(0xD83D) + wchar_t(0xDE00) + L"b", "a\xf0\x9f\x98\x80"
                                                                        "b"},
        {std::wstring(L"a") + wchar_t(0xD83D) + L"b", "a\xef\xbf\xbd"
                                                      "b"},
        {std::wstring(1, wchar_t(0xDE00)), "\xef\xbf\xbd"},
        {std::wstring(L"a\0b", 3), std::string("a\0b", 3)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QxiToUtf8(c.text), c.utf8) << c.utf8;
}

}   // namespace

// JSON string literals: the characters JSON cannot hold as they are written as escapes, in runs of plain text
// or alone, everything else as its UTF-8.
TEST(InspectText, JsonStringOfEveryKindOfText)
{
    struct Case {
        std::wstring text;
        std::string json;
    };
    const Case cases[] = {
        {L"", "\"\""},
        {L"C:\\Windows\\a \"b\"", "\"C:\\\\Windows\\\\a \\\"b\\\"\""},
        {L"\"\\", "\"\\\"\\\\\""},
        {L"a\tb\r\nc", "\"a\\tb\\r\\nc\""},
        {std::wstring(L"\x01x\x1f", 3) + wchar_t(0), "\"\\u0001x\\u001f\\u0000\""},
        {L"\u00e9\"\u20ac", "\"\xc3\xa9\\\"\xe2\x82\xac\""},
        {std::wstring(L"a") + wchar_t(0xD83D) + wchar_t(0xDE00) + L"\\", "\"a\xf0\x9f\x98\x80\\\\\""},
        {std::wstring(L"\"") + wchar_t(0xD83D) + L"b", "\"\\\"\xef\xbf\xbd"
                                                       "b\""},
        {L"x\x7f", "\"x\x7f\""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QxiJsonString(c.text), c.json) << c.json;
}

// The report gives a line's own bytes as UTF-8, reading them as the interpreter does (code page 1252 in
// 0x80 to 0x9F), in the text and in JSON alike.
TEST_F(InspectCliTest, LineBytesAreReportedAsTheirCharacters)
{
    struct Case {
        std::string bytes;
        std::string utf8;
    };
    // 0x80 reads as U+20AC and 0x9f as U+0178, by the code page. From 0xa0 up the byte is the
    // character number, so 0xe9 is U+00E9, written c3 a9.
    const Case cases[] = {
        {"plain", "plain"},
        {"\x80\x9f", "\xe2\x82\xac\xc5\xb8"},
        {"caf\xe9", "caf\xc3\xa9"},
        {"\xa0\xff", "\xc2\xa0\xc3\xbf"},
    };
    for (const Case& c : cases) {
        const std::wstring path =
            Write("b.inf", kGood + "REGENTER = D, \"B\", \"" + c.bytes + "\" // x\r\nREGENTER = D, \"" + c.bytes +
                               "\", \"" + c.bytes + "\"\r\n");
        Run({path});
        // The line end right after the closing quote shows that the comment is not part of the
        // value.
        EXPECT_NE(m_out.find("             D, \"B\", \"" + c.utf8 + "\"\n"), std::string::npos) << c.utf8 << m_out;
        EXPECT_NE(m_out.find("  line 7  D \"" + c.utf8 + "\" = \"" + c.utf8 + "\"\n"), std::string::npos)
            << c.utf8 << m_out;
        Run({L"--json", path});
        const size_t line = m_out.find("\"value\": \"D, \\\"B\\\", \\\"");
        ASSERT_NE(line, std::string::npos) << m_out;
        size_t pos = line;
        EXPECT_EQ(JsonStringAfter(m_out, "\"value\": ", pos), "D, \"B\", \"" + c.utf8 + "\"") << m_out;
        EXPECT_EQ(JsonStringAfter(m_out, "\"text\": ", pos), "REGENTER = D, \"B\", \"" + c.utf8 + "\" // x") << m_out;
        pos = m_out.find("\"entries\": ");
        ASSERT_NE(m_out.find("\"line\": 7, \"name\": \"D\"", pos), std::string::npos) << m_out;
        pos = m_out.find("\"line\": 7, \"name\": \"D\"", pos);
        EXPECT_EQ(JsonStringAfter(m_out, "\"valueName\": ", pos), c.utf8) << m_out;
        EXPECT_EQ(JsonStringAfter(m_out, "\"text\": ", pos), c.utf8) << m_out;
    }
}

// The tool gives a report to its output in pieces as it is made: together they are the report made whole,
// in text and JSON, for a report smaller than a piece and for one of many pieces.
TEST_F(InspectCliTest, ReportGivenInPiecesIsTheWholeReport)
{
    // Joins the pieces in the order they come and counts them; the view is copied into m_szText
    // during the call.
    class CPieces : public CInspectOutput {
    public:
        void Write(std::string_view text) override
        {
            m_szText += text;
            ++m_nPieces;
        }
        std::string m_szText;
        int m_nPieces = 0;
    };
    std::string many = kGood;
    // The 3000 lines make an input of well over 100 KB, enough for a report of several pieces.
    for (int i = 0; i < 3000; ++i)
        many += "REGENTER = D, \"V" + std::to_string(i) + "\", \"C:\\value " + std::to_string(i) + "\", WINXP\r\n";
    for (const std::string& bytes : {kGood, many}) {
        const std::wstring path = Write("p.inf", bytes);
        for (const std::vector<std::wstring>& args :
             {std::vector<std::wstring>{path}, std::vector<std::wstring>{L"--json", path}}) {
            // This run has no piece output, so m_out holds the entire report to compare with. The
            // second run fills its own strings, which leaves m_err as the first run set it.
            const int whole = Run(args);
            const std::string report = m_out;
            CPieces pieces;
            std::string out;
            std::string err;
            CPosixHost host;
            EXPECT_EQ(QxiRunInspector(args, host, out, err, &pieces), whole);
            // Text may still be left in out when the call returns, so the whole is the pieces
            // followed by out.
            EXPECT_EQ(pieces.m_szText + out, report);
            EXPECT_EQ(err, m_err);
            // Compares contents, because the loop list holds copies. The small report may come in
            // one piece or none.
            if (bytes == many)
                EXPECT_GT(pieces.m_nPieces, 1) << "a report of " << report.size() << " bytes";
        }
    }
}
