/*
 * Pins the text rules behind the menu commands: how parameter texts are written, how a value
 * splits into program and arguments, and where a relative program is looked for. Tables of inputs
 * go through free functions and whole strings are compared, so a changed blank or line feed shows
 * up. No process is started and no disk is read; the program search asks a callback. Some output
 * arguments are preset to junk, which proves they are written on failure too.
 */
#include "commands/CommandCore.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

// Keeps only the low byte of each unit, so 0xD83D prints as 0x3D, an equals sign. Good enough for
// failure messages; comparisons must stay on the wide strings.
std::string Narrow(const std::wstring& text)
{
    return std::string(text.begin(), text.end());
}

}   // namespace

// The digits after an option letter are the length of its value: LPT1: gives /O5, an empty port
// /O0. A reader can take the value by count, whatever it contains. The /E for preferences has no
// line feed after it.
TEST(MonitorParams, LengthFormWithOrWithoutPreferences)
{
    struct Row {
        const wchar_t* printer;
        const wchar_t* port;
        const wchar_t* model;
        bool pref;
        const wchar_t* expected;
    } rows[] = {
        {L"Abc", L"LPT1:", L"KVZDEMO1", false, L"/P3 \"Abc\"\n/O5 \"LPT1:\"\n/M8 \"KVZDEMO1\"\n"},
        {L"Abc", L"LPT1:", L"KVZDEMO1", true, L"/P3 \"Abc\"\n/O5 \"LPT1:\"\n/M8 \"KVZDEMO1\"\n/E"},
        {L"P", L"", L"", false, L"/P1 \"P\"\n/O0 \"\"\n/M0 \"\"\n"},
        // quotes pass unchanged: the length says where the value ends
        {L"a \"q\" b", L"FILE:", L"M", false, L"/P7 \"a \"q\" b\"\n/O5 \"FILE:\"\n/M1 \"M\"\n"},
        // one count per UTF-16 unit, also for a surrogate pair
        {L"\u00e9\xd83d\xde00", L"X", L"M", false, L"/P3 \"\u00e9\xd83d\xde00\"\n/O1 \"X\"\n/M1 \"M\"\n"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(QxFormatMonitorParams(r.printer, r.port, r.model, r.pref), r.expected) << Narrow(r.printer);
}

// Without lengths a value ends at its closing quote. The caller's arguments come first and
// unquoted; if they are empty, the text still starts with their line feed.
TEST(ExtensionParams, PlainFormInFieldOrder)
{
    EXPECT_EQ(QxFormatExtensionParams(L"/x \"y\"", L"Prn", L"KVZDEMO1", L"ORVEX KVZ3 Demo", L"LPT1:"),
              L"/x \"y\"\n/P \"Prn\"\n/M \"KVZDEMO1\"\n/D \"ORVEX KVZ3 Demo\"\n/O \"LPT1:\"");
    EXPECT_EQ(QxFormatExtensionParams(L"", L"", L"", L"", L""), L"\n/P \"\"\n/M \"\"\n/D \"\"\n/O \"\"");
    // Only the file is quoted, so the first blank of this line need not be the end of the program.
    EXPECT_EQ(QxFormatFuCommandLine(L"C:\\a b\\m.exe", L"C:\\t\\Q_S1.tmp"), L"C:\\a b\\m.exe /FU \"C:\\t\\Q_S1.tmp\"");
}

// The result tells whether a blank was found. A path that contains blanks is cut short, and a
// trailing blank gives true with empty arguments.
TEST(ProgramValue, SplitAtTheFirstBlank)
{
    struct Row {
        const wchar_t* value;
        bool split;
        const wchar_t* program;
        const wchar_t* args;
    } rows[] = {
        {L"C:\\Tools\\app.exe", false, L"C:\\Tools\\app.exe", L""},
        {L"C:\\Tools\\app.exe /a /b", true, L"C:\\Tools\\app.exe", L"/a /b"},
        {L"C:\\Program Files\\app.exe /a", true, L"C:\\Program", L"Files\\app.exe /a"},
        {L"app.exe ", true, L"app.exe", L""},
        {L"app.exe\t/a", false, L"app.exe\t/a", L""},   // only U+0020 splits
    };
    for (const Row& r : rows) {
        std::wstring program = L"old", args = L"old";
        EXPECT_EQ(QxSplitAtFirstBlank(r.value, program, args), r.split) << Narrow(r.value);
        EXPECT_EQ(program, r.program) << Narrow(r.value);
        EXPECT_EQ(args, r.args) << Narrow(r.value);
    }
}

// A program started again through the shell gets the arguments its command line gave it.
TEST(ProgramValue, ArgumentsOfTheCommandLineAfterItsProgram)
{
    // The given program tells where the unquoted path of the first row ends; a split at the first
    // blank would put Files\Q\mon.exe into the arguments. If the line does not start with that
    // program, its end is the closing quote or the first blank. An unclosed quote takes the rest
    // of the line.
    struct Row {
        const wchar_t* cmdLine;
        const wchar_t* program;   // given by the caller
        const wchar_t* args;
        const wchar_t* programOut;
    } rows[] = {
        {L"C:\\Program Files\\Q\\mon.exe /FU \"C:\\T\\Q_S1.tmp\"", L"C:\\Program Files\\Q\\mon.exe",
         L"/FU \"C:\\T\\Q_S1.tmp\"", L"C:\\Program Files\\Q\\mon.exe"},
        {L"app.exe /FU \"x y\"", L"C:\\D\\app.exe", L"/FU \"x y\"", L"C:\\D\\app.exe"},
        {L"\"C:\\A B\\app.exe\"  /a", L"C:\\A B\\app.exe", L"/a", L"C:\\A B\\app.exe"},
        {L"app.exe", L"C:\\D\\app.exe", L"", L"C:\\D\\app.exe"},
        {L"app.exe.bak /a", L"app.exe", L"/a", L"app.exe"},   // a longer name is not the program
        {L"\"C:\\A B\\app.exe\" /a", L"", L"/a", L"C:\\A B\\app.exe"},
        {L"app.exe /a", L"", L"/a", L"app.exe"},
        {L"\"unclosed /a", L"", L"", L"unclosed /a"},
        {L"", L"", L"", L""},
    };
    for (const Row& r : rows) {
        // Read and written: an empty program is filled from the line, a given one comes back
        // unchanged.
        std::wstring program = r.program;
        EXPECT_EQ(QxArgumentsOfCommandLine(r.cmdLine, program), r.args) << Narrow(r.cmdLine);
        EXPECT_EQ(program, r.programOut) << Narrow(r.cmdLine);
    }
}

// A %% pair is used up from left to right. In %%s%s it gives one percent sign, the s after it is
// plain text, and the following %s becomes the folder. The folder brings its own final backslash.
TEST(DriverUpdate, OnlyTheFirstPercentSAndDoubledPercentAreInterpreted)
{
    const std::wstring folder = L"C:\\Up\\";
    struct Row {
        const wchar_t* value;
        const wchar_t* expected;
    } rows[] = {
        {L"%sQXDRVUPD.EXE /x", L"C:\\Up\\QXDRVUPD.EXE /x"},
        {L"QXDRVUPD.EXE", L"QXDRVUPD.EXE"},
        {L"%sQXDRVUPD.EXE %s", L"C:\\Up\\QXDRVUPD.EXE %s"},
        {L"%sA.EXE /p 100%%", L"C:\\Up\\A.EXE /p 100%"},
        {L"%%s%s", L"%sC:\\Up\\"},              // "%%" is one percent sign, not the start of %s
        {L"%d %n %x %S %", L"%d %n %x %S %"},   // nothing else is a format
        {L"%%%%", L"%%"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(QxSubstituteFolder(r.value, folder), r.expected) << Narrow(r.value);
}

// The slash stays with the parameters, while blanks and tabs before it are dropped from the
// program.
TEST(DriverUpdate, CommandSplitsAtTheFirstSlash)
{
    struct Row {
        const wchar_t* command;
        const wchar_t* program;
        const wchar_t* params;
    } rows[] = {
        {L"C:\\Up\\QXDRVUPD.EXE /s /v", L"C:\\Up\\QXDRVUPD.EXE", L"/s /v"},
        {L"C:\\Up\\QXDRVUPD.EXE \t /s", L"C:\\Up\\QXDRVUPD.EXE", L"/s"},
        {L"C:\\Up\\QXDRVUPD.EXE", L"C:\\Up\\QXDRVUPD.EXE", L""},
        {L"C:/Up/x.exe", L"C:", L"/Up/x.exe"},   // any slash splits, also one inside a path
        {L"/s", L"", L"/s"},
    };
    for (const Row& r : rows) {
        std::wstring program, params;
        QxSplitDriverUpdateCommand(r.command, program, params);
        EXPECT_EQ(program, r.program) << Narrow(r.command);
        EXPECT_EQ(params, r.params) << Narrow(r.command);
    }
}

// The mark is a blank followed by an upper-case /U, and its first occurrence counts. The number
// may have a leading blank and a sign; without digits it is 0, and 99999999999 is held at
// 2147483647, the largest int.
TEST(UtilityValue, LibraryAndNumber)
{
    struct Row {
        const wchar_t* value;
        bool ok;
        const wchar_t* library;
        int number;
    } rows[] = {
        {L"C:\\K\\QXUTY.DLL /U2", true, L"C:\\K\\QXUTY.DLL", 2},
        {L"QXUTY.DLL /U11 extra", true, L"QXUTY.DLL", 11},
        {L"QXUTY.DLL /U 3", true, L"QXUTY.DLL", 3},
        {L"QXUTY.DLL /Ux", true, L"QXUTY.DLL", 0},
        {L"QXUTY.DLL /U", true, L"QXUTY.DLL", 0},
        {L"QXUTY.DLL /U-4", true, L"QXUTY.DLL", -4},
        {L"QXUTY.DLL /U99999999999", true, L"QXUTY.DLL", 2147483647},
        {L"QXUTY.DLL /u2", false, L"", 0},
        {L"QXUTY.DLL/U2", false, L"", 0},
        {L" /U1", true, L"", 1},
        {L"A /U1 /U2", true, L"A", 1},
    };
    for (const Row& r : rows) {
        std::wstring library;
        int number = -99;
        EXPECT_EQ(QxParseUtilityValue(r.value, library, number), r.ok) << Narrow(r.value);
        EXPECT_EQ(library, r.library) << Narrow(r.value);
        EXPECT_EQ(number, r.number) << Narrow(r.value);
    }
}

TEST(UtilityValue, SemaphoreNameAndExportTable)
{
    // In the name of a kernel object a backslash ends a namespace prefix such as Local, so
    // backslashes become slashes.
    EXPECT_EQ(QxUtilitySemaphoreName(L"\\\\server\\Printer 1"), L"//server/Printer 1");
    EXPECT_EQ(QxUtilitySemaphoreName(L"Local\\x"), L"Local/x") << "no namespace prefix can sneak in";

    // Having a name and being called are separate answers: 4, 10, 12 and 13 have an export name,
    // yet do not count as called.
    struct Row {
        int number;
        const char* name;
        bool called;
    } rows[] = {
        {0, nullptr, false},
        {1, "UtPrintNozzleTestPatternW", true},
        {2, "UtCleanHeadW", true},
        {3, "UtAlignGapW", true},
        {4, "WndInkReplacementW", false},
        {10, "UtCleanCutterW", false},
        {11, "UtAutoCleanHeadW", true},
        {12, "UtSetupAutoCleanHeadW", false},
        {13, "WndMaintenanceTankReplacementW", false},
        {14, nullptr, false},
        {-1, nullptr, false},
    };
    for (const Row& r : rows) {
        const char* name = QxUtilityExportName(r.number);
        if (r.name == nullptr)
            EXPECT_EQ(name, nullptr) << r.number;
        else
            EXPECT_STREQ(name, r.name) << r.number;
        EXPECT_EQ(QxIsCalledUtility(r.number), r.called) << r.number;
    }
}

// In the plain form a quote would end the value early, and a line break would let the text behind
// it read as an option of its own. A /R inside the quotes stays part of the value.
TEST(ExtensionParams, OnlyNamesWithoutQuotesOrLineBreaksArePlain)
{
    struct Row {
        std::wstring value;
        bool plain;
    } rows[] = {
        {L"", true},       {L"Office Printer (2nd floor) /R", true},
        {L"USB001", true}, {L"Office \"Color\"", false},
        {L"x\n/R", false}, {L"x\r/R", false},
        {L"\"", false},
    };
    for (const Row& r : rows)
        EXPECT_EQ(QxIsPlainOptionValue(r.value), r.plain) << Narrow(r.value);
}

// A relative program is found as the system's search of a command line finds it, the current folder
// left out: the driver folder, the system folder, the Windows folder, then PATH, with ".exe" added to a
// file name without an extension.
TEST(ProgramValue, ProgramPlacedByFullPathOrFoundInTheSearchFolders)
{
    const std::wstring driverDir = L"C:\\windows\\system32\\spool\\drivers\\x64\\3";
    const std::vector<std::wstring> folders = {driverDir, L"C:\\windows\\system32", L"C:\\windows", L"",
                                               L"D:\\Tools\\"};
    // QXTOOL.EXE lies in two folders to show that the driver folder wins. QXPATH and NOEXT are
    // bait: a name without an extension is looked for only with .exe added.
    const std::set<std::wstring> files = {
        driverDir + L"\\QXTOOL.EXE",
        driverDir + L"\\tools\\QXEXTAPP.EXE",
        L"C:\\windows\\system32\\QXTOOL.EXE",
        L"C:\\windows\\hh.exe",
        L"C:\\windows\\system32\\1234.exe",
        L"D:\\Tools\\QXPATH.EXE",
        L"D:\\Tools\\QXPATH",
        driverDir + L"\\NOEXT",
    };
    // File names compare without their case, as on the system.
    auto upper = [](std::wstring text) {
        for (wchar_t& c : text)
            c = (c >= L'a' && c <= L'z') ? static_cast<wchar_t>(c - L'a' + L'A') : c;
        return text;
    };
    std::set<std::wstring> upperFiles;
    for (const std::wstring& file : files)
        upperFiles.insert(upper(file));
    auto exists = [&](const std::wstring& path) { return upperFiles.count(upper(path)) != 0; };
    // A full path is placed without a look at the files: C:\Program\QXEXTAPP.EXE is not in the
    // set. Refused are names with a .. part, a colon outside a full path, or a single leading
    // slash or backslash.
    struct Row {
        std::wstring program;
        bool placed;
        std::wstring path;
    } rows[] = {
        {L"QXTOOL.EXE", true, driverDir + L"\\QXTOOL.EXE"},
        {L"tools\\QXEXTAPP.EXE", true, driverDir + L"\\tools\\QXEXTAPP.EXE"},
        {L"hh.exe", true, L"C:\\windows\\hh.exe"},
        {L"hh", true, L"C:\\windows\\hh.exe"},
        {L"1234", true, L"C:\\windows\\system32\\1234.exe"},
        {L"QXPATH.EXE", true, L"D:\\Tools\\QXPATH.EXE"},
        {L"QXPATH", true, L"D:\\Tools\\QXPATH.exe"},
        {L"NOEXT", false, L""},
        {L"QXMISSING.EXE", false, L""},
        {L"C:\\Program\\QXEXTAPP.EXE", true, L"C:\\Program\\QXEXTAPP.EXE"},
        {L"\\\\server\\share\\QXEXTAPP.EXE", true, L"\\\\server\\share\\QXEXTAPP.EXE"},
        {L"..\\QXTOOL.EXE", false, L""},
        {L"tools\\..\\..\\QXTOOL.EXE", false, L""},
        {L"C:QXTOOL.EXE", false, L""},
        {L"QXTOOL.EXE:stream", false, L""},
        {L"\\QXTOOL.EXE", false, L""},
        {L"/QXTOOL.EXE", false, L""},
        {L"", false, L""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(Narrow(r.program));
        std::wstring path = L"?";
        EXPECT_EQ(QxPlaceExtensionProgram(r.program, folders, exists, path), r.placed);
        EXPECT_EQ(path, r.path);
    }
    // Without folders nothing relative is found; a candidate that does not fit a path buffer is none.
    std::wstring path;
    EXPECT_FALSE(QxPlaceExtensionProgram(L"QXTOOL.EXE", {}, exists, path));
    // 3 + 250 + 1 + 10 characters make 264, more than the 260 of MAX_PATH. The callback accepts
    // everything, so only the length can cause the refusal.
    const std::wstring deep = L"C:\\" + std::wstring(250, L'd');
    EXPECT_FALSE(QxPlaceExtensionProgram(
        L"QXTOOL.EXE", {deep}, [](const std::wstring&) { return true; }, path));
}
