/*
 * Checks the log's text handling without writing a file. LogWrite, LogWriteStr and LogWriteInt
 * build a body and hand it to the sink set with QxLogSetSink; here that is Capture, which keeps
 * the body in g_bodies and returns g_sinkResult as the writer's result. QxFormatLogLine separately
 * turns a process id, a tick count and a body into the bytes of a line, and one test chains both
 * stages. The last tests cover the size rule for starting a new file and the name given to the old
 * one.
 */
#include "common/DebugLogCore.h"

#include "common/DebugLog.h"

#include <gtest/gtest.h>

#include <cstdint>

#include <climits>
#include <string>
#include <vector>

// The process id is hexadecimal with at least four digits, and minutes are padded to five places.
// The largest tick, 4294967295 ms, is 71582 minutes, 47 seconds and 295 ms, which fills those five
// places exactly.
TEST(QxFormatLogLine, PrefixBodyAndLineEnd)
{
    // The literal with \x263A is split before the B because a hex escape takes in every hex digit
    // that follows, and B is one.
    struct Row {
        const char* what;
        uint32_t pid;
        uint32_t tick;
        std::wstring body;
        std::string line;
    } rows[] = {
        {"a typical line", 0xA1C, (123u * 60 + 45) * 1000 + 678, L"CTrayIconApp::InitInstance",
         "0A1C;  123:45.678; CTrayIconApp::InitInstance\r\n"},
        {"tick 0", 4, 0, L"x", "0004;    0:00.000; x\r\n"},
        {"process id above 0xFFFF in full", 0x12345, 1, L"x", "12345;    0:00.001; x\r\n"},
        {"largest process id", 0xFFFFFFFFu, 59999, L"x", "FFFFFFFF;    0:59.999; x\r\n"},
        {"largest tick count", 1, 4294967295u, L"x", "0001;71582:47.295; x\r\n"},
        {"empty body", 0xBEEF, 60000, L"", "BEEF;    1:00.000; \r\n"},
        {"line feed in the body becomes CR LF", 1, 0, L"csParam\n", "0001;    0:00.000; csParam\r\n\r\n"},
        {"characters up to 255 are single bytes", 1, 0, L"\x00E9\x00FF\x0001", "0001;    0:00.000; \xE9\xFF\x01\r\n"},
        {"characters above 255 are escaped", 1, 0,
         L"A\x263A"
         L"B\x0100",
         "0001;    0:00.000; A\\u263AB\\u0100\r\n"},
        {"surrogate pairs give two escapes", 1, 0, L"\xD83D\xDE00", "0001;    0:00.000; \\uD83D\\uDE00\r\n"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(QxFormatLogLine(r.pid, r.tick, r.body), r.line) << r.what;
}

TEST(QxFormatLogLine, WrappedTickStartsAgainFromZero)
{
    // Unsigned arithmetic wraps to 0, so the line one millisecond after 71582:47.295 shows
    // 0:00.000.
    const uint32_t wrapped = static_cast<uint32_t>(4294967295u + 1u);
    EXPECT_EQ(QxFormatLogLine(1, wrapped, L"x"), "0001;    0:00.000; x\r\n");
}

namespace {

// Used for failure messages; characters from 128 up become '?'. The text must not be null.
std::string QxTestNarrowForMessage(const wchar_t* text)
{
    std::string out;
    for (const wchar_t* p = text; *p; ++p)
        out += *p < 128 ? static_cast<char>(*p) : '?';
    return out;
}

std::vector<std::wstring> g_bodies;
int g_sinkResult = 1;
// The body is stored before the result is returned, so a line reported as lost with 0 is still
// found in g_bodies.
int Capture(const std::wstring& body)
{
    g_bodies.push_back(body);
    return g_sinkResult;
}

// The sink and both globals outlive a single test, so SetUp resets them and TearDown takes the
// sink out again.
class LogWriters : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_bodies.clear();
        g_sinkResult = 1;
        QxLogSetSink(&Capture);
    }
    void TearDown() override { QxLogSetSink(nullptr); }
};

}   // namespace

TEST_F(LogWriters, BodiesOfTheThreeWriters)
{
    EXPECT_EQ(LogWrite(L"CTrayIconApp::InitInstance"), 1);
    EXPECT_EQ(LogWriteStr(L"CmdLine", L"/P \"x\""), 1);
    EXPECT_EQ(LogWriteStr(L"label", L""), 1);
    EXPECT_EQ(LogWriteInt(L"cmdInfo.m_IconFrom", 1), 1);
    EXPECT_EQ(LogWriteInt(L"n", -42), 1);
    // The magnitude of LLONG_MIN does not fit in a long long, so a conversion that negates the
    // number first would overflow.
    EXPECT_EQ(LogWriteInt(L"min", LLONG_MIN), 1);
    EXPECT_EQ(g_bodies,
              (std::vector<std::wstring>{L"CTrayIconApp::InitInstance", L"CmdLine : /P \"x\"", L"label : ",
                                         L"cmdInfo.m_IconFrom : 1", L"n : -42", L"min : -9223372036854775808"}));
}

// A value that others control (a printer name, a path) cannot end its line or forge another; labels
// and the program's own literals stay as they are.
TEST_F(LogWriters, ControlCharactersOfAValueAreEscapedLabelsStayAsTheyAre)
{
    // Expected lines show the result of both stages. Codes up to 0x1F and from 0x7F to 0x9F are
    // escaped in a value, while space, ~, 0xA0 and 0xFF next to those ranges pass. Process id 1
    // and tick 0 keep the prefix constant.
    struct Row {
        const char* what;
        const wchar_t* label;
        std::wstring value;
        std::string line;
    } rows[] = {
        {"an ordinary path reads as before", L"PrnName", L"C:\\Temp\\Drucker \x00E9 (1)",
         "0001;    0:00.000; PrnName : C:\\Temp\\Drucker \xE9 (1)\r\n"},
        {"a forged line stays inside the value", L"PrnName", L"x\r\n0001;    0:00.000; CMainFrame::ChkDelPrn : deleted",
         "0001;    0:00.000; PrnName : x\\u000D\\u000A0001;    0:00.000; CMainFrame::ChkDelPrn : deleted\r\n"},
        {"a lone line feed", L"a", L"\n", "0001;    0:00.000; a : \\u000A\r\n"},
        {"tab, escape, first and last C0", L"a", L"\t\x1B\x01\x1F",
         "0001;    0:00.000; a : \\u0009\\u001B\\u0001\\u001F\r\n"},
        {"delete and the C1 range (next line, 0x9F)", L"a", L"\x7F\x0085\x009F",
         "0001;    0:00.000; a : \\u007F\\u0085\\u009F\r\n"},
        {"the neighbours of the ranges pass", L"a", L" ~\x00A0\x00FF", "0001;    0:00.000; a :  ~\xA0\xFF\r\n"},
        {"line and paragraph separators are above 255 and escaped", L"a", L"\x2028\x2029",
         "0001;    0:00.000; a : \\u2028\\u2029\r\n"},
        {"a label ending in a line feed keeps its empty line", L"csParam\n", L"x\ny",
         "0001;    0:00.000; csParam\r\n : x\\u000Ay\r\n"},
    };
    for (const Row& r : rows) {
        g_bodies.clear();
        EXPECT_EQ(LogWriteStr(r.label, r.value.c_str()), 1) << r.what;
        ASSERT_EQ(g_bodies.size(), 1u) << r.what;
        EXPECT_EQ(QxFormatLogLine(1, 0, g_bodies[0]), r.line) << r.what;
    }
    g_bodies.clear();
    EXPECT_EQ(LogWrite(L"csParam\n"), 1);
    EXPECT_EQ(g_bodies, (std::vector<std::wstring>{L"csParam\n"})) << "the program's own text is not escaped";
}

TEST_F(LogWriters, NullArgumentsWriteNothing)
{
    // The sink would return 1, so a 0 here shows that the null was caught before it. An empty
    // value differs from null: it is written as "label : ".
    EXPECT_EQ(LogWrite(nullptr), 0);
    EXPECT_EQ(LogWriteStr(nullptr, L"x"), 0);
    EXPECT_EQ(LogWriteStr(L"x", nullptr), 0);
    EXPECT_EQ(LogWriteInt(nullptr, 1), 0);
    EXPECT_TRUE(g_bodies.empty());
}

TEST_F(LogWriters, ALostLineIsReportedAndOffMeansNothingIsAsked)
{
    g_sinkResult = 0;
    EXPECT_EQ(LogWrite(L"lost"), 0);
    QxLogSetSink(nullptr);
    EXPECT_FALSE(QxLogIsOn());
    EXPECT_EQ(LogWrite(L"off"), 0);
    EXPECT_EQ(LogWriteStr(L"off", L"x"), 0);
    EXPECT_EQ(LogWriteInt(L"off", 1), 0);
    // A writer returns 0 both when the sink fails and when there is none; the single body shows
    // that the sink was reached just in the first case.
    EXPECT_EQ(g_bodies, (std::vector<std::wstring>{L"lost"}));
}

// A new file is due when size plus line exceeds the cap, except that an empty file takes a line of
// any length, as a fresh file would not help. The last row catches a plain sum: 10 + UINT64_MAX
// wraps to 9, which looks far below the cap.
TEST(QxLogCap, ANewFileBeforeTheCapWouldBePassed)
{
    const uint64_t cap = QX_LOG_CAP_BYTES;
    EXPECT_EQ(cap, 16u * 1024u * 1024u);
    struct Row {
        const char* what;
        uint64_t cbFile;
        uint64_t cbLine;
        bool fNew;
    } rows[] = {
        {"empty file", 0, 100, false},
        {"empty file, a line larger than the cap", 0, cap + 1, false},
        {"small file", 1000, 100, false},
        {"the line ends exactly at the cap", cap - 100, 100, false},
        {"one byte past the cap", cap - 100, 101, true},
        {"at the cap", cap, 1, true},
        {"beyond the cap (grown by others)", cap + 5000, 1, true},
        {"largest sizes do not wrap", UINT64_MAX, UINT64_MAX, true},
        {"a huge line after a small file", 10, UINT64_MAX, true},
    };
    for (const Row& r : rows)
        EXPECT_EQ(QxLogNeedsNewFile(r.cbFile, r.cbLine), r.fNew) << r.what;
}

// Just the last dot after the last separator starts the extension: a.b.log becomes a.b.OLD, and
// the dot in dir.d is left alone, with either kind of slash. A name without an extension gains
// .OLD, while an empty path stays empty.
TEST(QxLogCap, OldLogPathReplacesTheExtension)
{
    struct Row {
        const wchar_t* log;
        const wchar_t* old;
    } rows[] = {
        {L"C:\\Users\\u\\Temp\\Q_S40IC.LOG", L"C:\\Users\\u\\Temp\\Q_S40IC.OLD"},
        {L"C:\\Q_S40IC.LOG", L"C:\\Q_S40IC.OLD"},
        {L"C:\\dir.d\\test.log", L"C:\\dir.d\\test.OLD"},
        {L"C:\\dir.d\\noext", L"C:\\dir.d\\noext.OLD"},
        {L"C:/dir.d/a.b.log", L"C:/dir.d/a.b.OLD"},
        {L"C:name", L"C:name.OLD"},
        {L"", L""},
    };
    for (const Row& r : rows)
        EXPECT_EQ(QxLogOldPath(r.log), r.old) << QxTestNarrowForMessage(r.log);
}
