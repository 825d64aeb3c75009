// The kit's setup data, driver data file and profile hold together: every line of the Install
// section is well formed, the driver values point into the installation folder, every menu entry
// is of the kind it is meant to be and has its name and picture, and the profile names libraries
// that the kit builds.
#include "KitTestSupport.h"

#include "KitInstall.h"
#include "setupdata/CSetupData.h"
#include "common/QxHandles_win.h"
#include "support/QxTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

namespace {

// Text of nothing but blanks gives an empty string. The carriage return is in the set, so lines
// with Windows line ends need no extra step.
std::string Trim(const std::string& s)
{
    size_t b = s.find_first_not_of(" \t\r\n\v\f");
    if (b == std::string::npos)
        return std::string();
    size_t e = s.find_last_not_of(" \t\r\n\v\f");
    return s.substr(b, e - b + 1);
}

// Changes the ASCII letters and leaves other bytes alone, so the result does not depend on the
// locale.
std::string Upper(std::string s)
{
    for (auto& c : s)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// The length test keeps a lone quote from counting as both the opening and the closing one.
bool IsQuoted(const std::string& s)
{
    return s.size() >= 2 && s.front() == '"' && s.back() == '"';
}
// Text without surrounding quotes gives an empty string, not the text itself. The checks below
// build on this: an unquoted path, name or value compares as empty and fails.
std::string Unquote(const std::string& s)
{
    return IsQuoted(s) ? s.substr(1, s.size() - 2) : std::string();
}

// Splits a value into comma-separated fields; a field whose very first character (no blank before
// it) is a double quote runs to its closing quote before the next comma. unterminated is set for a
// quote that is never closed.
std::vector<std::string> SplitFields(const std::string& value, bool& unterminated)
{
    // A,"x,y",WINNT gives the three fields A, "x,y" and WINNT, with the quotes kept. With a blank
    // before the quote, as in A, "x,y", the comma inside counts and the result is A, "x and y".
    std::vector<std::string> fields;
    unterminated = false;
    size_t pos = 0;
    for (;;) {
        size_t start = pos;
        size_t searchFrom = pos;
        // The position may equal the length after a trailing comma, so it is tested before the
        // character is read. Such a value ends with an empty field, and an empty value gives one
        // empty field.
        if (pos < value.size() && value[pos] == '"') {
            size_t close = value.find('"', pos + 1);
            if (close == std::string::npos) {
                // Without a closing quote there is no reliable end, so the whole rest becomes the
                // last field, commas included.
                unterminated = true;
                fields.push_back(Trim(value.substr(start)));
                return fields;
            }
            // The search for the comma goes on from the closing quote, so text between the two
            // stays part of the field and can be found by the checks.
            searchFrom = close;
        }
        size_t comma = value.find(',', searchFrom);
        fields.push_back(Trim(value.substr(start, comma == std::string::npos ? std::string::npos : comma - start)));
        if (comma == std::string::npos)
            return fields;
        pos = comma + 1;
    }
}

// A line without an equals sign has an empty key and no fields. It is kept so that the check of
// the line format can report it with its number.
struct CInfLine {
    int number;
    std::string key;   // upper case
    std::vector<std::string> fields;
    bool unterminated;
};

// The key lines of the [Install] section, comments removed, as the tray program sees them.
std::vector<CInfLine> ReadInstallSection(const std::string& text)
{
    std::vector<CInfLine> lines;
    bool inInstall = false;
    size_t pos = 0;
    int number = 0;
    while (pos < text.size()) {
        // The last line may lack a newline; it then runs to the end of the text, and pos moves
        // there to end the loop.
        size_t end = text.find('\n', pos);
        std::string line = text.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
        pos = end == std::string::npos ? text.size() : end + 1;
        ++number;
        // The comment is cut before quotes are looked at, so two slashes inside a quoted value cut
        // it too. "a//b" leaves "a, which SplitFields then marks as unterminated.
        size_t comment = line.find("//");
        if (comment != std::string::npos)
            line.erase(comment);
        line = Trim(line);
        if (line.empty())
            continue;
        // Any section header switches the flag, so lines after the next header are left out, and a
        // second [Install] section would be read as well.
        if (line.front() == '[' && line.back() == ']') {
            inInstall = Upper(line) == "[INSTALL]";
            continue;
        }
        if (!inInstall)
            continue;
        size_t eq = line.find('=');
        CInfLine entry{number, eq == std::string::npos ? std::string() : Upper(Trim(line.substr(0, eq))), {}, false};
        if (eq != std::string::npos)
            entry.fields = SplitFields(Trim(line.substr(eq + 1)), entry.unterminated);
        lines.push_back(entry);
    }
    return lines;
}

struct CInfValue {
    std::string datum;        // as written
    std::string conditions;   // joined
};

// SetUp turns the setup data into two maps that the tests query: path names to registry keys, and
// key plus value name to the datum. The raw lines are kept as well, because the format check must
// also see lines that do not get into the maps.
class KitSetupDataTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string text;
        ASSERT_TRUE(QxTestReadFile(KitTestDriverOut() + L"\\QXDEMO.INF", text));
        m_lines = ReadInstallSection(text);
        ASSERT_FALSE(m_lines.empty());
        // The paths are collected in a pass of their own, so a REGENTER line may stand before the
        // REGPATH line it refers to. The root key is cut off, and the keys below are written
        // without it.
        for (const auto& l : m_lines)
            if (l.key == "REGPATH" && l.fields.size() >= 2)
                m_paths[l.fields[0]] = Unquote(l.fields[1]).substr(std::string("HKEY_LOCAL_MACHINE\\").size());
        // The values that hold on this (NT) system; a later neighbouring line replaces an earlier one.
        for (const auto& l : m_lines) {
            // Lines with too few fields are passed over here; EveryInstallLineIsWellFormed is the
            // test that reports them.
            if (l.key != "REGENTER" || l.fields.size() < 3)
                continue;
            // A line without conditions holds. Otherwise one condition other than WIN9X is enough:
            // WIN9X alone fails, while WIN9X with WINNT passes.
            bool holds = l.fields.size() == 3;
            for (size_t i = 3; i < l.fields.size(); ++i)
                holds = holds || Upper(l.fields[i]) != "WIN9X";
            if (holds)
                m_values[m_paths[l.fields[0]] + "|" + Unquote(l.fields[1])] = CInfValue{l.fields[2], ""};
        }
    }
    // A value that is not there gives an empty string. The result still has its quotes or macro,
    // so callers unquote it before they compare.
    std::string Value(const std::string& key, const char* name) const
    {
        auto it = m_values.find(key + "|" + name);
        return it == m_values.end() ? std::string() : it->second.datum;
    }
    std::map<unsigned, std::string> MenuValues() const
    {
        std::map<unsigned, std::string> menu;
        // The bar ends the key part, so the values of a key that merely starts with the same text
        // do not match.
        const std::string prefix = std::string(kMenuKey) + "|";
        for (const auto& v : m_values) {
            if (v.first.compare(0, prefix.size(), prefix) != 0)
                continue;
            std::string name = v.first.substr(prefix.size());
            // The other value names of this key must be numbers, because stoul throws on text that
            // does not start with one. Separators is a list of positions and not an entry.
            if (name != "Separators")
                menu[static_cast<unsigned>(std::stoul(name))] = v.second.datum;
        }
        return menu;
    }

    static constexpr const char* kDriverKey = "Software\\ORVEX\\KVZ3\\Driver\\ORVEX KVZ3 Demo";
    static constexpr const char* kMenuKey = "Software\\ORVEX\\KVZ3\\Driver\\ORVEX KVZ3 Demo\\Menu";
    std::vector<CInfLine> m_lines;
    std::map<std::string, std::string> m_paths;
    // The index is the key path, a bar and the value name, for example kMenuKey, then "|920".
    std::map<std::string, CInfValue> m_values;
};

TEST_F(KitSetupDataTest, EveryInstallLineIsWellFormed)
{
    // The words are in upper case because the conditions are converted before the lookup, so the
    // file may write them in either case.
    static const std::set<std::string> words = {"ALL",     "WIN9X",      "WINNT",   "WINNT40",
                                                "WIN2000", "WIN2KLATER", "BUILD32", "BUILD64"};
    for (const auto& l : m_lines) {
        SCOPED_TRACE("line " + std::to_string(l.number));
        EXPECT_FALSE(l.unterminated) << "a quote is not closed (two slashes inside quotes start a comment)";
        ASSERT_TRUE(l.key == "REGPATH" || l.key == "REGENTER") << "unexpected key " << l.key;
        if (l.key == "REGPATH") {
            ASSERT_EQ(l.fields.size(), 2u);
            EXPECT_EQ(Unquote(l.fields[1]).rfind("HKEY_LOCAL_MACHINE\\", 0), 0u) << l.fields[1];
            continue;
        }
        ASSERT_GE(l.fields.size(), 3u);
        EXPECT_EQ(m_paths.count(l.fields[0]), 1u) << "no REGPATH named " << l.fields[0];
        EXPECT_FALSE(Unquote(l.fields[1]).empty()) << "the value name must be quoted";
        const std::string& datum = l.fields[2];
        // DRIVERDIR and SYSTEMDIR both have 9 letters. With the plus sign at index 9, the opening
        // quote is at index 10 for either macro, which is why 10 appears as a fixed offset here
        // and in the menu test.
        bool macro = datum.rfind("DRIVERDIR+\"\\", 0) == 0 || datum.rfind("SYSTEMDIR+\"\\", 0) == 0;
        bool number = datum.find_first_not_of("0123456789abcdefABCDEFx") == std::string::npos;
        EXPECT_TRUE(macro || number || IsQuoted(datum)) << "datum " << datum;
        if (macro) {
            EXPECT_TRUE(IsQuoted(datum.substr(10))) << datum;
        }
        // The search starts at index 1 to step over an opening quote. A macro has its next quote
        // at 10, a quoted text at its last character, and a number has none. For "a"b", 5
        // characters long, the quote is found at 2 instead of 4 and the check fails.
        EXPECT_EQ(datum.find('"', 1), macro             ? 10u
                                      : IsQuoted(datum) ? datum.size() - 1
                                                        : std::string::npos)
            << "no quote may stand inside a value: " << datum;
        for (size_t i = 3; i < l.fields.size(); ++i)
            EXPECT_EQ(words.count(Upper(l.fields[i])), 1u) << "unknown condition " << l.fields[i];
    }
}

TEST_F(KitSetupDataTest, DriverValuesPointIntoTheInstallationFolder)
{
    const std::string app = "C:\\Program Files\\ORVEX\\KVZ3";
    const std::pair<const char*, std::string> expected[] = {
        {"ModelID", "KVZDEMO1"},
        {"InstallPath", app},
        {"Profile", app + "\\KVZDEMO1.INI"},
        {"Q_SRUN", app + "\\Q_S20RN1.EXE"},
        {"DepExe", app + "\\QXEXTAPP.EXE"},
        {"DriverUpdateName", app + "\\QXDRVUPD.EXE"},
        {"MapFileName", "KvzV5MapFile_Ink"},
    };
    // Unquote gives an empty string for a missing or unquoted value, so either of them fails here
    // and not just a wrong path.
    for (const auto& e : expected)
        EXPECT_EQ(Unquote(Value(kDriverKey, e.first)), e.second) << e.first;
    EXPECT_EQ(Unquote(Value("Software\\ORVEX\\KVZ3\\Profile", "KVZDEMO1")), app + "\\KVZDEMO1.INI");
    EXPECT_EQ(std::string(KitToUtf8(kKitAppDir)), app) << "the installer must use the setup data's InstallPath";
}

// Every entry is what its name says: the kinds are told apart the way the tray program does.
TEST_F(KitSetupDataTest, MenuEntriesAreOfTheirIntendedKind)
{
    std::map<unsigned, std::string> menu = MenuValues();
    std::set<int> utilities;
    int driverUpdates = 0, inkOrders = 0, programs = 0, programsWithArgs = 0;
    for (const auto& entry : menu) {
        SCOPED_TRACE("entry " + std::to_string(entry.first));
        EXPECT_GE(entry.first, 920u);
        EXPECT_LE(entry.first, 998u);
        // A macro starts with a letter, so it is not unquoted here and keeps the quote at index 10
        // that the last branch relies on.
        const std::string value = IsQuoted(entry.second) ? Unquote(entry.second) : entry.second;
        // The searched text is 12 characters long, so the utility number starts at uty + 12. For
        // "QXUTY.DLL /U11" the rest is "11", which gives utility 11.
        size_t uty = value.find("QXUTY.DLL /U");
        if (uty != std::string::npos) {
            EXPECT_EQ(value.substr(0, uty), "C:\\Program Files\\ORVEX\\KVZ3\\");
            utilities.insert(std::stoi(value.substr(uty + 12)));
        } else if (value.find("QXDRVUPD.EXE") != std::string::npos) {
            ++driverUpdates;
            EXPECT_EQ(value.rfind("%s", 0), 0u) << "the folder of DriverUpdateName goes first";
            EXPECT_NE(value.find(" /"), std::string::npos) << "parameters start at a slash";
        } else {
            // From DRIVERDIR+"\QXEXTAPP.EXE DEMO" the part from index 10 is unquoted, and
            // substr(1) drops the backslash. That leaves "QXEXTAPP.EXE DEMO", whose text up to the
            // blank is the program that must exist in the driver output.
            ASSERT_EQ(value.rfind("DRIVERDIR+\"\\", 0), 0u) << "programs come from the driver folder: " << value;
            std::string command = Unquote(value.substr(10)).substr(1);
            std::string program = command.substr(0, command.find(' '));
            EXPECT_TRUE(QxTestFileExists(KitTestDriverOut() + L"\\" + KitFromUtf8(program))) << program;
            // This test has to come first, because an ink order such as "QXEXTAPP.EXE INKMENU" has
            // a blank as well and would be counted as a program with arguments.
            if (Upper(command).find("MENU") != std::string::npos)
                ++inkOrders;
            else if (command.find(' ') != std::string::npos)
                ++programsWithArgs;
            else
                ++programs;
        }
    }
    // The set takes the numbers in any order. Utility 11 also shows that the number is read whole,
    // since a reader that stopped at the first digit would get 1.
    EXPECT_EQ(utilities, (std::set<int>{1, 2, 3, 4, 11})) << "the four called utilities and one that is not";
    EXPECT_EQ(driverUpdates, 1);
    EXPECT_EQ(inkOrders, 1);
    EXPECT_EQ(programs, 1);
    EXPECT_EQ(programsWithArgs, 1);
    EXPECT_EQ(Unquote(Value(kMenuKey, "Separators")), "6,7");
}

TEST_F(KitSetupDataTest, EveryEntryHasANameAndAPicture)
{
    CModuleHandle enu(LoadLibraryW((KitTestAppOut() + L"\\QXRESENU.DLL").c_str()));
    CModuleHandle deu(LoadLibraryW((KitTestAppOut() + L"\\QXRESDEU.DLL").c_str()));
    CModuleHandle bmp(LoadLibraryW((KitTestAppOut() + L"\\QXBMP.DLL").c_str()));
    ASSERT_TRUE(enu && deu && bmp);
    // The ids come from the setup data itself, so an entry added there without a name in both
    // languages and a picture fails here.
    for (const auto& entry : MenuValues()) {
        wchar_t text[260];
        EXPECT_GT(LoadStringW(enu.Get(), entry.first, text, 260), 0) << entry.first;
        EXPECT_GT(LoadStringW(deu.Get(), entry.first, text, 260), 0) << entry.first;
        CGdiObject bitmap(LoadBitmapW(bmp.Get(), MAKEINTRESOURCEW(entry.first)));
        EXPECT_TRUE(bitmap) << entry.first;
    }
}

// The program's own interpreter reads the installed setup data as intended: every value, the macro
// paths in the installed driver's folder, the NT line of a WIN9X/WINNT pair, no answer for a number.
TEST(KitSetupDataInterpreted, ProgramReadsTheInstalledSetupData)
{
    const std::wstring printer = L"Kit Setup Data Printer";
    std::vector<std::wstring> warnings;
    std::wstring error, folder;
    // The driver goes first because a printer can only be added for a driver the spooler knows.
    // The folder is asked for afterwards, since the expected macro paths are built from it.
    ASSERT_EQ(KitInstallDriver(KitTestKitDir(), warnings, error), 1) << QxTestNarrow(error);
    ASSERT_EQ(KitAddPrinter(printer, L"USB009", error), 1) << QxTestNarrow(error);
    ASSERT_EQ(KitGetInstalledDriverFolder(kKitDriverName, folder), 1);

    const std::wstring driverKey = L"Software\\ORVEX\\KVZ3\\Driver\\ORVEX KVZ3 Demo";
    const std::wstring menuKey = driverKey + L"\\Menu";
    const std::wstring app = kKitAppDir;
    // In the expected texts DRIVERDIR is replaced by the installed driver's folder, while the %s
    // of entry 930 stays as it is. SetupVersion and 925 must both give an empty string.
    struct {
        std::wstring key;
        const wchar_t* value;
        std::wstring expected;
    } rows[] = {
        {driverKey, L"ModelID", L"KVZDEMO1"},
        {driverKey, L"InstallPath", app},
        {driverKey, L"Profile", app + L"\\KVZDEMO1.INI"},
        {driverKey, L"Q_SRUN", app + L"\\Q_S20RN1.EXE"},
        {driverKey, L"DepExe", app + L"\\QXEXTAPP.EXE"},
        {driverKey, L"DriverUpdateName", app + L"\\QXDRVUPD.EXE"},
        {driverKey, L"MapFileName", L"KvzV5MapFile_Ink"},
        {driverKey, L"SetupVersion", L""},
        {L"Software\\ORVEX\\KVZ3\\Profile", L"KVZDEMO1", app + L"\\KVZDEMO1.INI"},
        {menuKey, L"920", app + L"\\QXUTY.DLL /U1"},
        {menuKey, L"923", app + L"\\QXUTY.DLL /U11"},
        {menuKey, L"924", app + L"\\QXUTY.DLL /U4"},
        {menuKey, L"930", L"%sQXDRVUPD.EXE /UPDATE"},
        {menuKey, L"940", folder + L"\\QXEXTAPP.EXE INKMENU"},
        {menuKey, L"950", folder + L"\\QXEXTAPP.EXE DEMO"},
        {menuKey, L"951", folder + L"\\QXEXTAPP.EXE"},
        {menuKey, L"Separators", L"6,7"},
        {menuKey, L"925", L""},
    };
    // One object answers all rows, so the lookups also have to work one after another on the same
    // instance, with the key changing in between.
    CSetupData setupData;
    for (const auto& row : rows)
        EXPECT_EQ(setupData.GetRegValue(printer, row.key, row.value), row.expected) << QxTestNarrow(row.value);
    // This lookup starts from the driver name instead of a printer and must find the same ModelID
    // as the first row.
    EXPECT_EQ(setupData.GetRegValueByDriver(kKitDriverName, driverKey, L"ModelID"), L"KVZDEMO1");

    // The rows are checked with EXPECT, which does not leave the test, so the printer is removed
    // even when a value differs.
    EXPECT_EQ(KitDeletePrinter(printer, error), 1) << QxTestNarrow(error);
}

// The file has to be given with its full path, because Windows looks for a bare name in its own
// folder. A missing file, section or key gives an empty string, and numbers come back as text.
std::wstring Profile(const std::wstring& file, const wchar_t* section, const wchar_t* key)
{
    wchar_t value[260] = {};
    GetPrivateProfileStringW(section, key, L"", value, 260, file.c_str());
    return value;
}

TEST(KitProfile, DriverDataFileNamesTheSetupDataAndTheHelperLibrary)
{
    const std::wstring ini = KitTestDriverOut() + L"\\QXDEMO.INI";
    EXPECT_EQ(Profile(ini, L"User Mode Printer Driver Information", L"SADatI"), L"QXDEMO.INF");
    EXPECT_EQ(Profile(ini, L"User Mode Printer Driver Information", L"QXAUDF01"), L"Q_DAUDF1.DLL");
}

TEST(KitProfile, ModelSectionAndLanguagesNameTheKitLibraries)
{
    const std::wstring ini = KitTestAppOut() + L"\\KVZDEMO1.INI";
    const std::pair<const wchar_t*, const wchar_t*> expected[] = {
        {L"PrnDll", L"QXPRN.DLL"},     {L"BmpDll", L"QXBMP.DLL"},   {L"UTILITY", L"QXUTY.DLL"},
        {L"TrayIconEndTime", L"5000"}, {L"TrayIconSelected", L"0"}, {L"TrayIconEnable", L"1"}};
    for (const auto& e : expected)
        EXPECT_EQ(Profile(ini, L"KVZDEMO1", e.first), e.second) << QxTestNarrow(e.first);
    // The names were compared above; these two lines make sure that the build has put files of
    // those names next to the profile.
    EXPECT_TRUE(QxTestFileExists(KitTestAppOut() + L"\\" + Profile(ini, L"KVZDEMO1", L"BmpDll")));
    EXPECT_TRUE(QxTestFileExists(KitTestAppOut() + L"\\" + Profile(ini, L"KVZDEMO1", L"UTILITY")));

    const std::pair<const wchar_t*, const wchar_t*> languages[] = {{L"ENU", L"9,1"}, {L"DEU", L"7,1"}};
    // Each language is looked up twice: its code is a key in the Language section and also the
    // name of a section of its own, where ResDll names the library. A language listed without that
    // section would fail at the file check.
    for (const auto& l : languages) {
        EXPECT_EQ(Profile(ini, L"Language", l.first), l.second) << QxTestNarrow(l.first);
        std::wstring resDll = Profile(ini, l.first, L"ResDll");
        EXPECT_TRUE(QxTestFileExists(KitTestAppOut() + L"\\" + resDll)) << QxTestNarrow(resDll);
    }
}

}   // namespace
