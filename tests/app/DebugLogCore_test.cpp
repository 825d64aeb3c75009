/*
 * Checks the log in two stages. The first tests pass process id, tick and body straight to
 * QxFormatLogLine and compare whole lines. The fixture's tests call the writers and look only at
 * the bodies, which a recording sink collects before any prefix is added. The sink is shared by
 * the whole process, so the fixture installs it before each test and removes it afterwards.
 */
#include "app/DebugLogCore.h"

#include "app/DebugLog.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

TEST(QxFormatLogLine, PrefixBodyAndLineEnd)
{
    // Minutes are right-aligned to five places: 7425678 ms is 123 min, 45 s and 678 ms, so two
    // blanks precede 123. The largest tick, 4294967295, is 71582 min and 47295 ms, which fills the
    // field.
    struct Row {
        const char* what;
        uint32_t pid;
        uint32_t tick;
        std::wstring body;
        std::string line;
    } rows[] = {
        {"the documented example", 0xA1C, (123u * 60 + 45) * 1000 + 678, L"CTrayIconApp::InitInstance",
         "0A1C;  123:45.678; CTrayIconApp::InitInstance\r\n"},
        {"tick 0", 4, 0, L"x", "0004;    0:00.000; x\r\n"},
        {"process id above 0xFFFF in full", 0x12345, 1, L"x", "12345;    0:00.001; x\r\n"},
        {"largest process id", 0xFFFFFFFFu, 59999, L"x", "FFFFFFFF;    0:59.999; x\r\n"},
        {"largest tick count", 1, 4294967295u, L"x", "0001;71582:47.295; x\r\n"},
        {"empty body", 0xBEEF, 60000, L"", "BEEF;    1:00.000; \r\n"},
        {"line feed in the body becomes CR LF", 1, 0, L"csParam\n", "0001;    0:00.000; csParam\r\n\r\n"},
        {"characters up to 255 are single bytes", 1, 0, L"\x00E9\x00FF\x0001",
         "0001;    0:00.000; \xE9\xFF\x01\r\n"},
        {"characters above 255 are escaped", 1, 0, L"A\x263A" L"B\x0100",
         "0001;    0:00.000; A\\u263AB\\u0100\r\n"},
        {"surrogate pairs give two escapes", 1, 0, L"\xD83D\xDE00", "0001;    0:00.000; \\uD83D\\uDE00\r\n"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(QxFormatLogLine(r.pid, r.tick, r.body), r.line) << r.what;
}

TEST(QxFormatLogLine, WrappedTickStartsAgainFromZero)
{
    // Unsigned arithmetic wraps, so the sum is 0.
    const uint32_t wrapped = static_cast<uint32_t>(4294967295u + 1u);
    EXPECT_EQ(QxFormatLogLine(1, wrapped, L"x"), "0001;    0:00.000; x\r\n");
}

namespace {

// Capture gets nothing but the body, so its record and its answer have to be globals.
std::vector<std::wstring> g_bodies;
int g_sinkResult = 1;
int Capture(const std::wstring& body)
{
    g_bodies.push_back(body);
    return g_sinkResult;
}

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
    // The lowest value has no positive counterpart, so printing a sign and then the negated number
    // would overflow.
    EXPECT_EQ(LogWriteInt(L"min", LLONG_MIN), 1);
    EXPECT_EQ(g_bodies, (std::vector<std::wstring>{L"CTrayIconApp::InitInstance", L"CmdLine : /P \"x\"",
                                                   L"label : ", L"cmdInfo.m_IconFrom : 1", L"n : -42",
                                                   L"min : -9223372036854775808"}));
}

TEST_F(LogWriters, NullArgumentsWriteNothing)
{
    // The sink would answer 1 here, so each 0 shows that the writer returned without calling it.
    EXPECT_EQ(LogWrite(nullptr), 0);
    EXPECT_EQ(LogWriteStr(nullptr, L"x"), 0);
    EXPECT_EQ(LogWriteStr(L"x", nullptr), 0);
    EXPECT_EQ(LogWriteInt(nullptr, 1), 0);
    EXPECT_TRUE(g_bodies.empty());
}

TEST_F(LogWriters, ALostLineIsReportedAndOffMeansNothingIsAsked)
{
    // Capture records before it answers, so "lost" is in g_bodies although its write reports 0.
    g_sinkResult = 0;
    EXPECT_EQ(LogWrite(L"lost"), 0);
    QxLogSetSink(nullptr);
    EXPECT_FALSE(QxLogIsOn());
    EXPECT_EQ(LogWrite(L"off"), 0);
    EXPECT_EQ(LogWriteStr(L"off", L"x"), 0);
    EXPECT_EQ(LogWriteInt(L"off", 1), 0);
    EXPECT_EQ(g_bodies, (std::vector<std::wstring>{L"lost"}));
}
