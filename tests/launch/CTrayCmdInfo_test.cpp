/*
 * Checks how CTrayCmdInfo turns option text into fields. Whole texts go through Parse, which fills
 * m_strCmdLine and calls ParseOptions to walk the options, while single names and values are
 * handed straight to ParseParam. Both ways end in the same fields, which are compared with
 * expected values or with a default-constructed record. Log lines reach the tests through a global
 * list that CLogCapture clears and connects to the log.
 */
#include "launch/CTrayCmdInfo.h"

#include "common/DebugLogCore.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

namespace {

// Parses options only (no parameter file is followed and nothing is completed).
CTrayCmdInfo Parse(const std::wstring& text, int fTakeParamFile = 1)
{
    CTrayCmdInfo info;
    // The text is set by hand on a default object because the constructor that takes a text would
    // also open and use a /FU file.
    info.m_strCmdLine = text;
    info.ParseOptions(fTakeParamFile);
    return info;
}

std::vector<std::wstring> g_logBodies;
int CaptureLog(const std::wstring& body)
{
    g_logBodies.push_back(body);
    return 1;
}

std::wstring Lower(const wchar_t* psz)
{
    std::wstring text(psz);
    for (wchar_t& c : text)
        c = (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c - L'A' + L'a') : c;
    return text;
}

// Every field of the record as text, in declaration order (numbers in decimal).
std::vector<std::wstring> Fields(const CTrayCmdInfo& i)
{
    // A new field of the record has to be added here, or the Reset test will not notice it.
    // Indexes 0 to 14 are the texts and 15 onwards the numbers, so a failure at field 21 means
    // m_IconFrom. m_strCmdLine is left out because Reset keeps it.
    std::vector<std::wstring> f = {i.m_szTempDir,   i.m_szPrinterName, i.m_szDriverName, i.m_szPortName, i.m_szModelID,
                                   i.m_szParamFile, i.m_szJ,           i.m_szQXM,        i.m_szT,        i.m_szL,
                                   i.m_szN,         i.m_szIC,          i.m_szX,          i.m_szPS,       i.m_szRP};
    for (int n : {i.m_fRemove, i.m_fS, i.m_fPref, i.m_fC, i.m_fU, i.m_fIconInstall, i.m_IconFrom, i.m_fSPL, i.m_nHWND,
                  i.m_fDP, i.m_fA, i.m_fPPOP, i.m_fBSR, i.m_fTD})
        f.push_back(std::to_wstring(n));
    return f;
}

// Has to be constructed before the parsing whose lines are wanted; its destructor takes the sink
// away again, so later tests add nothing to the list.
class CLogCapture {
public:
    CLogCapture()
    {
        g_logBodies.clear();
        QxLogSetSink(&CaptureLog);
    }
    ~CLogCapture() { QxLogSetSink(nullptr); }
};

}   // namespace

TEST(CTrayCmdInfoParse, IdentityOptionsOfACommandLine)
{
    const CTrayCmdInfo info = Parse(L"/P \"Printer 1\" /D \"Drv X\" /O \"USB001\" /M \"KVZDEMO1\" /EF \"HKCU\"");
    EXPECT_EQ(info.m_szPrinterName, L"Printer 1");
    EXPECT_EQ(info.m_szDriverName, L"Drv X");
    EXPECT_EQ(info.m_szPortName, L"USB001");
    EXPECT_EQ(info.m_szModelID, L"KVZDEMO1");
    EXPECT_EQ(info.m_IconFrom, 1);
}

TEST(CTrayCmdInfoParse, MonitorProgramFileFormatGivesEveryNameBack)
{
    // The writer's format: "/P%d \"%s\"\n/O%d \"%s\"\n/M%d \"%s\"\n%s", here with CR LF line ends too.
    const std::wstring printer = L"He said \"hi\" /R";
    const std::wstring port = L"USB001";
    const std::wstring model = L"K/Z";
    for (const wchar_t* eol : {L"\n", L"\r\n"}) {
        // The printer name has 15 characters, so the text starts with /P15 and exactly 15
        // characters are taken, inner quotes and /R included, before the next option is looked
        // for.
        const std::wstring text = L"/P" + std::to_wstring(printer.size()) + L" \"" + printer + L"\"" + eol + L"/O" +
                                  std::to_wstring(port.size()) + L" \"" + port + L"\"" + eol + L"/M" +
                                  std::to_wstring(model.size()) + L" \"" + model + L"\"" + eol + L"/E";
        const CTrayCmdInfo info = Parse(text);
        EXPECT_EQ(info.m_szPrinterName, printer);
        EXPECT_EQ(info.m_szPortName, port);
        EXPECT_EQ(info.m_szModelID, model);
        EXPECT_EQ(info.m_fPref, 1);
        EXPECT_EQ(info.m_fRemove, 0) << "a slash inside a length-form value starts no option";
    }
}

TEST(CTrayCmdInfoParse, EdgeCasesOfTheOptionSyntax)
{
    struct Row {
        const char* what;
        std::wstring text;
        std::function<void(const CTrayCmdInfo&)> check;
    };
    const std::vector<Row> rows = {
        {"quotes inside a length-form value", L"/P5 \"ab\"c\"\" /O \"z\"",
         [](const CTrayCmdInfo& i) {
             // The five characters after the opening quote are a, b, quote, c, quote; the sixth is
             // the closing quote, and the walk goes on behind it.
             EXPECT_EQ(i.m_szPrinterName, L"ab\"c\"");
             EXPECT_EQ(i.m_szPortName, L"z");
         }},
        {"declared length shorter than the value", L"/P3 \"abcdef\" /O \"z\"",
         [](const CTrayCmdInfo& i) {
             EXPECT_EQ(i.m_szPrinterName, L"abc");
             EXPECT_EQ(i.m_szPortName, L"z");
         }},
        {"declared length past the end", L"/P30 \"abc\" /O \"z\"",
         [](const CTrayCmdInfo& i) {
             // The length claims 30 characters where 11 are left, so the value is empty and /O is
             // swallowed with it.
             EXPECT_EQ(i.m_szPrinterName, L"");
             EXPECT_EQ(i.m_szPortName, L"");
         }},
        {"HWND123 is a length", L"/HWND123", [](const CTrayCmdInfo& i) { EXPECT_EQ(i.m_nHWND, 0); }},
        {"HWND with a quoted value", L"/HWND \"123\"", [](const CTrayCmdInfo& i) { EXPECT_EQ(i.m_nHWND, 123); }},
        {"lower-case names", L"/p \"x\" /ef \"hklm\"",
         [](const CTrayCmdInfo& i) {
             EXPECT_EQ(i.m_szPrinterName, L"x");
             EXPECT_EQ(i.m_IconFrom, 2);
         }},
        {"R, P with a slash, I", L"/R /P \"a/b\" /I",
         [](const CTrayCmdInfo& i) {
             EXPECT_EQ(i.m_fRemove, 1);
             EXPECT_EQ(i.m_szPrinterName, L"a/b");
             EXPECT_EQ(i.m_fIconInstall, 1);
         }},
        {"empty quotes", L"/P \"\"", [](const CTrayCmdInfo& i) { EXPECT_EQ(i.m_szPrinterName, L""); }},
        {"unknown option is skipped", L"/Z \"zz\" /P \"p\"",
         [](const CTrayCmdInfo& i) { EXPECT_EQ(i.m_szPrinterName, L"p"); }},
        {"EF value outside quotes", L"/EF HKCU", [](const CTrayCmdInfo& i) { EXPECT_EQ(i.m_IconFrom, 0); }},
        {"R/P gives R only", L"/R/P \"x\"",
         [](const CTrayCmdInfo& i) {
             EXPECT_EQ(i.m_fRemove, 1);
             EXPECT_EQ(i.m_szPrinterName, L"");
         }},
        {"a 260-character value stops the walk", L"/O \"o\" /P \"" + std::wstring(260, L'p') + L"\" /I",
         [](const CTrayCmdInfo& i) {
             // The walk ends at the option that is too long: /O before it has been stored, /P is
             // not stored, and /I behind it is not reached.
             EXPECT_EQ(i.m_szPortName, L"o");
             EXPECT_EQ(i.m_szPrinterName, L"");
             EXPECT_EQ(i.m_fIconInstall, 0);
         }},
        {"a long unknown name hides nothing", L"/" + std::wstring(120, L'P') + L" \"x\" /P \"p\"",
         [](const CTrayCmdInfo& i) { EXPECT_EQ(i.m_szPrinterName, L"p"); }},
        {"later value wins, flags stay set", L"/P \"a\" /R /P \"b\" /R \"0\"",
         [](const CTrayCmdInfo& i) {
             EXPECT_EQ(i.m_szPrinterName, L"b");
             EXPECT_EQ(i.m_fRemove, 1);
         }},
        {"unclosed quote", L"/P \"abc /O \"z",
         [](const CTrayCmdInfo& i) {
             // The quote before z closes the value opened after /P, so the value is abc, a blank,
             // /O and a blank, and the z left over is no option.
             EXPECT_EQ(i.m_szPrinterName, L"abc /O ");
             EXPECT_EQ(i.m_szPortName, L"");
         }},
        {"byte-order mark before the options", L"\xFEFF/P1 \"x\"\n/E",
         [](const CTrayCmdInfo& i) {
             EXPECT_EQ(i.m_szPrinterName, L"x");
             EXPECT_EQ(i.m_fPref, 1);
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        row.check(Parse(row.text));
    }
}

TEST(CTrayCmdInfoParse, ParamFileOptionIsTakenOnlyWhenAsked)
{
    CTrayCmdInfo outer = Parse(L"/fu \"C:\\x\\Q_S1F.TMP\" /P \"p\"", 1);
    EXPECT_EQ(outer.m_szParamFile, L"C:\\x\\Q_S1F.TMP");
    EXPECT_EQ(outer.m_szPrinterName, L"p");

    // With the argument 0 a path already stored stays, so options read this way cannot lead on to
    // a second parameter file; the other options, here /O, are still taken.
    CTrayCmdInfo nested;
    nested.m_szParamFile = L"outer.tmp";
    nested.m_strCmdLine = L"/FU \"inner.tmp\" /O \"o\"";
    EXPECT_EQ(nested.ParseOptions(0), 0);
    EXPECT_EQ(nested.m_szParamFile, L"outer.tmp");
    EXPECT_EQ(nested.m_szPortName, L"o");

    CTrayCmdInfo none;
    none.m_strCmdLine = L"/P \"p\"";
    EXPECT_EQ(none.ParseOptions(1), 0);
}

TEST(CTrayCmdInfoParseParam, EveryOptionOfTheTable)
{
    // Exactly one of flag and text is set in a row, and the loop below picks its checks by whether
    // flag is present. EF, HWND and FU follow rules of their own and are tested apart from this
    // table.
    struct Row {
        const wchar_t* name;
        std::function<int(const CTrayCmdInfo&)> flag;            // for flag options
        std::function<std::wstring(const CTrayCmdInfo&)> text;   // for value options
    };
    using I = const CTrayCmdInfo&;
    const std::vector<Row> rows = {
        {L"P", nullptr, [](I i) { return i.m_szPrinterName; }},
        {L"D", nullptr, [](I i) { return i.m_szDriverName; }},
        {L"O", nullptr, [](I i) { return i.m_szPortName; }},
        {L"M", nullptr, [](I i) { return i.m_szModelID; }},
        {L"R", [](I i) { return i.m_fRemove; }, nullptr},
        {L"S", [](I i) { return i.m_fS; }, nullptr},
        {L"U", [](I i) { return i.m_fU; }, nullptr},
        {L"C", [](I i) { return i.m_fC; }, nullptr},
        {L"E", [](I i) { return i.m_fPref; }, nullptr},
        {L"J", nullptr, [](I i) { return i.m_szJ; }},
        {L"QXM", nullptr, [](I i) { return i.m_szQXM; }},
        {L"I", [](I i) { return i.m_fIconInstall; }, nullptr},
        {L"SPL", [](I i) { return i.m_fSPL; }, nullptr},
        {L"DP", [](I i) { return i.m_fDP; }, nullptr},
        {L"A", [](I i) { return i.m_fA; }, nullptr},
        {L"T", nullptr, [](I i) { return i.m_szT; }},
        {L"L", nullptr, [](I i) { return i.m_szL; }},
        {L"N", nullptr, [](I i) { return i.m_szN; }},
        {L"IC", nullptr, [](I i) { return i.m_szIC; }},
        {L"PPOP", [](I i) { return i.m_fPPOP; }, nullptr},
        {L"X", nullptr, [](I i) { return i.m_szX; }},
        {L"PS", nullptr, [](I i) { return i.m_szPS; }},
        {L"BSR", [](I i) { return i.m_fBSR; }, nullptr},
        {L"RP", nullptr, [](I i) { return i.m_szRP; }},
        {L"TD", [](I i) { return i.m_fTD; }, nullptr},
    };
    const CTrayCmdInfo defaults;
    for (const Row& row : rows) {
        for (const std::wstring& spelling : {std::wstring(row.name), Lower(row.name)}) {
            SCOPED_TRACE(std::string(spelling.begin(), spelling.end()));
            CTrayCmdInfo info;
            // The same value goes to flags and to text options: a flag is set by its name whatever
            // the value, and even the value 0 leaves it at 1.
            info.ParseParam(spelling.c_str(), L"Val ue");
            if (row.flag) {
                EXPECT_EQ(row.flag(info), 1);
                EXPECT_EQ(row.flag(defaults), 0);
                info.ParseParam(spelling.c_str(), L"0");
                EXPECT_EQ(row.flag(info), 1) << "nothing clears a flag";
            } else {
                EXPECT_EQ(row.text(info), L"Val ue");
                EXPECT_EQ(row.text(defaults), L"");
                info.ParseParam(spelling.c_str(), L"");
                EXPECT_EQ(row.text(info), L"") << "a later empty value wins";
            }
        }
    }
}

TEST(CTrayCmdInfoParseParam, NamesMatchWholeAndFuIsLeftToTheWalk)
{
    // One record takes all the calls, so a single name that wrongly matched would show up in the
    // checks. A blank after the P makes it a different name, and U+0130, which some case mappings
    // turn into i, must not match I.
    CTrayCmdInfo info;
    for (const wchar_t* name : {L"PR", L"", L"FU", L"P ", L"QX", L"HWNDX", L"\x0130"})
        info.ParseParam(name, L"v");
    info.ParseParam(nullptr, L"v");
    info.ParseParam(L"P", nullptr);
    CTrayCmdInfo expected;
    EXPECT_EQ(info.m_szPrinterName, expected.m_szPrinterName);
    EXPECT_EQ(info.m_szParamFile, L"");
    EXPECT_EQ(info.m_nHWND, 0);
    EXPECT_EQ(info.m_szQXM, L"");
    EXPECT_EQ(info.m_fIconInstall, 0);
    EXPECT_EQ(info.m_IconFrom, 0);
}

TEST(CTrayCmdInfoParseParam, IconOriginTakesOnlyItsTwoWords)
{
    // The case of the value is ignored but the word must match whole: HKCR keeps a former 2, an
    // empty value keeps a former 1, and HKCU with a trailing blank leaves 0.
    struct Row {
        const wchar_t* value;
        int before;
        int after;
    } rows[] = {
        {L"HKCU", 0, 1}, {L"hkcu", 2, 1}, {L"HKLM", 0, 2},  {L"HkLm", 1, 2},
        {L"", 1, 1},     {L"HKCR", 2, 2}, {L"HKCU ", 0, 0}, {L"1", 0, 0},
    };
    for (const Row& r : rows) {
        CTrayCmdInfo info;
        info.m_IconFrom = r.before;
        info.ParseParam(L"EF", r.value);
        EXPECT_EQ(info.m_IconFrom, r.after) << "value " << std::string(r.value, r.value + wcslen(r.value));
    }
}

TEST(CTrayCmdInfoParseParam, WindowHandleIsASignedDecimal)
{
    // Leading white space and one sign are accepted, then digits up to the first other character,
    // so "  -45x9" gives -45 while "- 5" gives 0. Numbers too large stop at INT_MAX or INT_MIN
    // instead of wrapping.
    struct Row {
        const wchar_t* value;
        int result;
    } rows[] = {
        {L"123", 123},
        {L"  -45x9", -45},
        {L"+7", 7},
        {L"\t\r\n 8", 8},
        {L"abc", 0},
        {L"", 0},
        {L"-", 0},
        {L"- 5", 0},
        {L"2147483647", INT_MAX},
        {L"99999999999999999999", INT_MAX},
        {L"-2147483648", INT_MIN},
        {L"-99999999999999999999", INT_MIN},
    };
    for (const Row& r : rows) {
        CTrayCmdInfo info;
        // Starting at 99 shows that a value without digits stores 0 instead of keeping the former
        // number.
        info.m_nHWND = 99;
        info.ParseParam(L"hwnd", r.value);
        EXPECT_EQ(info.m_nHWND, r.result) << std::string(r.value, r.value + wcslen(r.value));
    }
}

TEST(CTrayCmdInfoParseParam, WindowHandleAndSpoolerOptionsWriteTheirLogLines)
{
    CLogCapture capture;
    // A repeated option logs again even though its flag is already 1, and /P leaves no line.
    CTrayCmdInfo info = Parse(L"/HWND \"5\" /P \"p\" /SPL /spl");
    EXPECT_EQ(info.m_fSPL, 1);
    EXPECT_EQ(g_logBodies, (std::vector<std::wstring>{L"/HWND", L"/SPL", L"/SPL"}));
}

TEST(CTrayCmdInfo, ResetRestoresEveryDefaultAndKeepsTheText)
{
    CTrayCmdInfo info = Parse(L"/P \"p\" /D \"d\" /O \"o\" /M \"m\" /FU \"f\" /J \"j\" /QXM \"q\" /R /S /U /C /E /I "
                              L"/EF \"HKLM\" /SPL /HWND \"9\" /DP /A /T \"t\" /L \"l\" /N \"n\" /IC \"ic\" /PPOP "
                              L"/X \"x\" /PS \"ps\" /BSR /RP \"rp\" /TD");
    // This is the one listed field that no option in the text sets; left alone it would equal its
    // default and fail the loop below at field 0.
    info.m_szTempDir = L"C:\\t\\";
    const std::vector<std::wstring> defaults = Fields(CTrayCmdInfo());
    const std::vector<std::wstring> parsed = Fields(info);
    ASSERT_EQ(parsed.size(), defaults.size());
    // A field still at its default would pass the check after Reset even if Reset forgot it, so
    // this loop first makes sure that none is.
    for (size_t n = 0; n < parsed.size(); ++n)
        EXPECT_NE(parsed[n], defaults[n]) << "field " << n << " was not set by the text";

    const std::wstring text = info.m_strCmdLine;
    info.Reset();
    EXPECT_EQ(Fields(info), defaults);
    EXPECT_EQ(info.m_strCmdLine, text);
}
