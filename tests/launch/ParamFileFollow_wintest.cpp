/*
 * Runs CTrayCmdInfo::ParseCommandLine over command texts that name a parameter file with /FU,
 * using real files in the temporary directory and, for start-up values, real registry entries. A
 * test writes the bytes, parses a command text, then checks the return value, the fields taken
 * over and whether the file is still on disk. The fixture records the path behind a generated
 * name, so its tear-down removes what the parser leaves behind. CRunValue does the same for a
 * registry value through its destructor.
 */
#include "launch/CTrayCmdInfo.h"

#include "DebugLogTestSupport.h"
#include "common/QxHandles_win.h"
#include "launch/ParamFileText.h"
#include "QxTestSupport.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

namespace {

std::string Encoded(const std::wstring& text)
{
    return QxEncodeParamFileText(text);
}
// Cuts off the last two bytes, which are the zero character the encoder appends. Even an empty
// text encodes to two bytes, so the subtraction cannot go below zero.
std::string Unterminated(const std::wstring& text)
{
    std::string bytes = QxEncodeParamFileText(text);
    bytes.resize(bytes.size() - 2);
    return bytes;
}

// Parses a command text the way start-up does, returning ParseCommandLine's result.
int ParseCommandText(CTrayCmdInfo& info, const std::wstring& text)
{
    // ParseCommandLine takes no argument and reads its input from this member, so the text has to
    // be in place before the call.
    info.m_strCmdLine = text;
    return info.ParseCommandLine();
}

class ParamFileFollow : public ::testing::Test {
protected:
    // A name of this test's own in the temporary directory (bare, and as a full path).
    std::wstring BareName(const wchar_t* suffix)
    {
        // The process id keeps parallel runs apart and the suffix keeps the files of one test
        // apart. The same suffix gives the same name again, which a table row below relies on.
        std::wstring name = L"qx_pf_" + std::to_wstring(GetCurrentProcessId()) + L"_" + suffix + L".tmp";
        // The path is recorded before any file exists, so a test that stops at a failed assertion
        // is still cleaned up.
        m_paths.push_back(QxTestTempDir() + name);
        return name;
    }
    void TearDown() override
    {
        // Many of these files are already gone because the parser deleted them, or were recorded
        // twice. DeleteFileW then just fails, and the result is ignored.
        for (const std::wstring& path : m_paths)
            DeleteFileW(path.c_str());
    }
    std::vector<std::wstring> m_paths;
};

}   // namespace

TEST_F(ParamFileFollow, OptionsOfTheFileAndWhetherItStays)
{
    // One run: the command text is the options in "before" followed by /FU, and the remaining
    // fields are the state expected afterwards. "remove" is the m_fRemove value that /R sets.
    struct Row {
        const char* what;
        std::string bytes;
        std::wstring before;   // command-line options before /FU
        bool bare;             // /FU names the file without its directory
        std::wstring printer;
        std::wstring port;
        bool stays;
        int iconFrom;
        int remove;
    };
    // At 260 characters this value is too long to be taken: the row with malformed options uses it
    // for /O and expects the port to stay empty.
    const std::wstring longValue(260, L'v');
    // File options are applied over those of the command line. With /P "cmd" /R /O "cport" before
    // a file holding /P4 "file", the printer becomes "file" while the port "cport" and the /R flag
    // survive. A file is deleted once it gave at least one known option, unless /EF names HKCU or
    // HKLM in either letter case. In the last row /O40 announces more characters than follow, so
    // neither the port nor the later /R is taken.
    const std::vector<Row> rows = {
        {"full path, no /EF", Encoded(L"/P1 \"a\"\n/O2 \"o1\"\n"), L"", false, L"a", L"o1", false, 0, 0},
        {"bare name in the temporary directory", Encoded(L"/P1 \"a\"\n"), L"", true, L"a", L"", false, 0, 0},
        {"/EF HKCU on the command line keeps it", Encoded(L"/P1 \"a\""), L"/EF \"HKCU\" ", false, L"a", L"", true, 1,
         0},
        {"/EF HKLM inside the file keeps it", Encoded(L"/EF \"hklm\"\n/P1 \"a\""), L"", true, L"a", L"", true, 2, 0},
        {"an unknown /EF value deletes it", Encoded(L"/EF \"HKCR\"\n/P1 \"a\""), L"", true, L"a", L"", false, 0, 0},
        {"file values win, command-line flags stay", Encoded(L"/P4 \"file\""), L"/P \"cmd\" /R /O \"cport\" ", false,
         L"file", L"cport", false, 0, 1},
        {"no terminating zero", Unterminated(L"/P2 \"nz\""), L"", true, L"nz", L"", false, 0, 0},
        {"odd byte count", Unterminated(L"/P \"odd\"") + "A", L"", true, L"odd", L"", false, 0, 0},
        {"byte-order mark", "\xFF\xFE" + Encoded(L"/P1 \"b\""), L"", true, L"b", L"", false, 0, 0},
        {"empty file: no option, so it stays", "", L"/P \"cmd\" ", true, L"cmd", L"", true, 0, 0},
        {"text without an option stays", Encoded(L"Dear user, this is not a parameter file."), L"/P \"cmd\" ", true,
         L"cmd", L"", true, 0, 0},
        {"only options unknown to the program: it stays", Encoded(L"/ZZ \"1\" /FOO"), L"", true, L"", L"", true, 0, 0},
        {"one known option among unknown ones", Encoded(L"/ZZ \"1\" /R"), L"", true, L"", L"", false, 0, 1},
        {"text ends at the first zero character", Encoded(L"/P1 \"a\"") + Encoded(L"/O1 \"z\""), L"", true, L"a", L"",
         false, 0, 0},
        {"malformed options",
         Encoded(L"/P \"x\" ///" + std::wstring(100, L'N') + L" \"n\" /O \"" + longValue +
                 L"\" /D99999999999999999999 \"d"),
         L"", true, L"x", L"", false, 0, 0},
        {"unclosed quote and length past the end", Encoded(L"/P \"x\n/O40 \"y\" /R"), L"", true, L"x", L"", false, 0,
         0},
    };
    int n = 0;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // A new number for each row gives it a file of its own, so a file that stays after one row
        // cannot be read by the next.
        const std::wstring name = BareName(std::to_wstring(++n).c_str());
        const std::wstring path = QxTestTempDir() + name;
        ASSERT_TRUE(QxTestWriteFile(path, r.bytes));
        CTrayCmdInfo info;
        // The result is 1 for an empty file and for plain prose too: it tells that the file was
        // read, not that it held options.
        EXPECT_EQ(ParseCommandText(info, r.before + L"/FU \"" + (r.bare ? name : path) + L"\""), 1);
        EXPECT_EQ(info.m_szPrinterName, r.printer);
        EXPECT_EQ(info.m_szPortName, r.port);
        EXPECT_EQ(info.m_IconFrom, r.iconFrom);
        EXPECT_EQ(info.m_fRemove, r.remove);
        // The member keeps the name exactly as the command line gave it, even when the file was
        // found through the temporary directory.
        EXPECT_EQ(info.m_szParamFile, r.bare ? name : path);
        EXPECT_EQ(QxTestFileExists(path), r.stays);
        if (r.bare) {
            EXPECT_EQ(info.m_szTempDir, QxTestTempDir());
        }
    }
}

TEST_F(ParamFileFollow, MissingFileLeavesTheCommandLineOptionsAlone)
{
    const std::wstring name = BareName(L"missing");
    CTrayCmdInfo info;
    // A missing file gives 0, yet the options before /FU are kept and the temporary directory has
    // been filled in by the search.
    EXPECT_EQ(ParseCommandText(info, L"/P \"cmd\" /O \"port\" /FU \"" + name + L"\""), 0);
    EXPECT_EQ(info.m_szPrinterName, L"cmd");
    EXPECT_EQ(info.m_szPortName, L"port");
    EXPECT_EQ(info.m_szParamFile, name);
    EXPECT_EQ(info.m_szTempDir, QxTestTempDir());
    EXPECT_FALSE(QxTestFileExists(QxTestTempDir() + name));

    CTrayCmdInfo noName;
    EXPECT_EQ(ParseCommandText(noName, L"/FU"), 0) << "an empty name is no file";
    CTrayCmdInfo tooLong;
    // With its terminating zero, a name of 259 characters would just fill a buffer of 260. The
    // directory in front of it is what makes it too long.
    EXPECT_EQ(ParseCommandText(tooLong, L"/FU \"" + std::wstring(259, L'q') + L"\""), 0)
        << "a name that does not fit after the temporary directory";
}

// A string value in the Run key under the root, in one registry view; removed again by the destructor.
class CRunValue {
public:
    CRunValue(HKEY hRoot, REGSAM samView, const std::wstring& name, const std::wstring& data)
        : m_hRoot(hRoot), m_samView(samView), m_name(name)
    {
        CUniqueRegKey key;
        // The second call runs only if the key could be opened. The size is in bytes and includes
        // the terminating zero, so "ab" is written as 6 bytes. A failure is kept in m_fSet because
        // a constructor cannot use the ASSERT macros; tests must check IsSet before relying on the
        // value.
        m_fSet = RegCreateKeyExW(hRoot, kRun, 0, nullptr, 0, KEY_ALL_ACCESS | samView, nullptr, key.Put(), nullptr) ==
                     ERROR_SUCCESS &&
                 RegSetValueExW(key.Get(), name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                                static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
    }
    ~CRunValue()
    {
        CUniqueRegKey key;
        // Opens the key in the view used for writing, since the other view may be a different key.
        // Only the value is deleted, because the Run key itself is shared with other programs.
        if (RegOpenKeyExW(m_hRoot, kRun, 0, KEY_ALL_ACCESS | m_samView, key.Put()) == ERROR_SUCCESS)
            RegDeleteValueW(key.Get(), m_name.c_str());
    }
    // A copy would delete the value when it is destroyed, while the first object still counts on
    // it.
    CRunValue(const CRunValue&) = delete;
    CRunValue& operator=(const CRunValue&) = delete;
    bool IsSet() const { return m_fSet; }

private:
    static constexpr const wchar_t* kRun = L"software\\Microsoft\\Windows\\CurrentVersion\\Run";
    HKEY m_hRoot;
    REGSAM m_samView;
    std::wstring m_name;
    bool m_fSet = false;
};

// The system's temporary-file cleaner removes the parameter file of a start-up value for good. A start
// from such a value (/EF) then takes its printer from the name of the value whose /FU names the file,
// and says so in the log; without /EF, for a file that is still there, or a value that names another
// file, nothing is guessed.
TEST_F(ParamFileFollow, StartUpFileCleanedAwayTakesThePrinterFromItsValue)
{
    const std::wstring printer = L"QX Cleaned " + std::to_wstring(GetCurrentProcessId());
    const std::wstring other = L"QX Cleaned 0 other " + std::to_wstring(GetCurrentProcessId());
    const std::wstring missing = QxTestTempDir() + BareName(L"cleaned");
    const std::wstring busyName = BareName(L"cleanedbusy");
    const std::wstring busy = QxTestTempDir() + busyName;
    // This file exists and holds a valid option, so the row that names it fails only because of
    // the open handle below.
    ASSERT_TRUE(QxTestWriteFile(busy, Encoded(L"/P1 \"a\"")));
    // A row is one Run value and one command line, with "taken" telling whether the printer name
    // should come from the value. The two HKEY_LOCAL_MACHINE rows with a view flag show that both
    // registry views are searched. The ".bak" row has a value whose file name merely begins with
    // the wanted one, so a prefix match would wrongly succeed there.
    struct Row {
        const char* what;
        HKEY hRoot;
        REGSAM samView;
        std::wstring valueFile;   // the file the printer's value names after /FU
        std::wstring named;       // the file the command line names
        const wchar_t* origin;    // the /EF value, or null
        bool taken;
    } rows[] = {
        {"user's value", HKEY_CURRENT_USER, 0, missing, missing, L"HKCU", true},
        {"bare name in the temporary directory", HKEY_CURRENT_USER, 0, BareName(L"cleanedbare"),
         BareName(L"cleanedbare"), L"hkcu", true},
        {"machine's value in the 32-bit view", HKEY_LOCAL_MACHINE, KEY_WOW64_32KEY, missing, missing, L"HKLM", true},
        {"machine's value in the 64-bit view", HKEY_LOCAL_MACHINE, KEY_WOW64_64KEY, missing, missing, L"HKLM", true},
        {"not started from a start-up value", HKEY_CURRENT_USER, 0, missing, missing, nullptr, false},
        {"value of the other origin", HKEY_LOCAL_MACHINE, 0, missing, missing, L"HKCU", false},
        {"the value names another file", HKEY_CURRENT_USER, 0, missing + L".bak", missing, L"HKCU", false},
        {"the file is there but cannot be read", HKEY_CURRENT_USER, 0, busyName, busyName, L"HKCU", false},
    };
    // Held open during the whole loop, so that reading the busy file fails although the file is
    // present.
    HANDLE hWriter = ::CreateFileW(busy.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(hWriter, INVALID_HANDLE_VALUE);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // A value of another program ahead of the printer's, longer than a path buffer.
        CRunValue otherValue(r.hRoot, r.samView, other, L"\"C:\\" + std::wstring(400, L'o') + L"\\o.exe\"");
        // The data says /EF "HKCU" in the machine rows as well. They still match, so the origin is
        // decided by the /EF of the command line and the root holding the value, not by this text.
        CRunValue value(r.hRoot, r.samView, printer,
                        L"\"C:\\K\\Q_S40IC.EXE\" /FU \"" + r.valueFile + L"\" /EF \"HKCU\"");
        ASSERT_TRUE(value.IsSet());
        ASSERT_TRUE(otherValue.IsSet());
        // The log has to be on before the parse, because the message checked below is written
        // while parsing.
        CQxTestDebugLog log(L"cleaned");
        ASSERT_TRUE(log.IsOn());
        std::wstring text = L"/FU \"" + r.named + L"\"";
        if (r.origin != nullptr)
            text += std::wstring(L" /EF \"") + r.origin + L"\"";
        CTrayCmdInfo info;
        // Taking the printer from the value counts as success, so the result is 1 even though
        // there was no file to read.
        EXPECT_EQ(ParseCommandText(info, text), r.taken ? 1 : 0);
        EXPECT_EQ(info.m_szPrinterName, r.taken ? printer : L"");
        EXPECT_EQ(info.m_szParamFile, r.named);
        // Compares in both directions: the message must be present when the printer was taken and
        // absent when it was not.
        EXPECT_EQ(log.Text().find("printer taken from its start-up value : " + QxTestNarrow(printer)) !=
                      std::string::npos,
                  r.taken);
    }
    ::CloseHandle(hWriter);
    EXPECT_TRUE(QxTestFileExists(busy));
}

// A file that another program holds open for writing cannot be read; it is never deleted, though
// it could be opened to delete it.
TEST_F(ParamFileFollow, FileThatCannotBeReadStays)
{
    const std::wstring name = BareName(L"busy");
    const std::wstring path = QxTestTempDir() + name;
    ASSERT_TRUE(QxTestWriteFile(path, Encoded(L"/P1 \"a\"")));
    {
        // FILE_SHARE_DELETE is what gives the test its meaning: Windows would permit a deletion
        // here, so the file survives only if the parser does not ask for one.
        HANDLE hWriter =
            ::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(hWriter, INVALID_HANDLE_VALUE);
        CTrayCmdInfo info;
        EXPECT_EQ(ParseCommandText(info, L"/P \"cmd\" /FU \"" + name + L"\""), 0);
        EXPECT_EQ(info.m_szPrinterName, L"cmd");
        ::CloseHandle(hWriter);
    }
    // Checked after the handle is closed, because a deletion requested earlier would take effect
    // at that point.
    EXPECT_TRUE(QxTestFileExists(path));
}

TEST_F(ParamFileFollow, FileThatNamesItselfIsReadOnce)
{
    const std::wstring name = BareName(L"self");
    const std::wstring path = QxTestTempDir() + name;
    // Covers a file that names itself by full path and by bare name. It is written anew in each
    // round because the round before ended with its deletion.
    for (const std::wstring& named : {path, name}) {
        SCOPED_TRACE(QxTestNarrow(named));
        // The /FU stands first in the file, so finding "self" and "p" afterwards shows that
        // parsing goes on behind it.
        ASSERT_TRUE(QxTestWriteFile(path, Encoded(L"/FU \"" + named + L"\"\n/P4 \"self\"\n/O \"p\"")));
        CTrayCmdInfo info;
        EXPECT_EQ(ParseCommandText(info, L"/FU \"" + path + L"\""), 1);
        EXPECT_EQ(info.m_szPrinterName, L"self");
        EXPECT_EQ(info.m_szPortName, L"p");
        EXPECT_EQ(info.m_szParamFile, path) << "the file of the command line stays the one named";
        EXPECT_FALSE(QxTestFileExists(path));
    }
}

TEST_F(ParamFileFollow, NestedParamFileIsNotFollowed)
{
    const std::wstring nameA = BareName(L"a");
    const std::wstring nameB = BareName(L"b");
    // The two files name each other, so following nested names would fetch the port "b" from the
    // second file and could go round in a circle.
    ASSERT_TRUE(QxTestWriteFile(QxTestTempDir() + nameA, Encoded(L"/P1 \"a\" /FU \"" + nameB + L"\"")));
    ASSERT_TRUE(QxTestWriteFile(QxTestTempDir() + nameB, Encoded(L"/O1 \"b\" /FU \"" + nameA + L"\"")));
    CTrayCmdInfo info;
    EXPECT_EQ(ParseCommandText(info, L"/FU \"" + nameA + L"\""), 1);
    EXPECT_EQ(info.m_szPrinterName, L"a");
    EXPECT_EQ(info.m_szPortName, L"");
    // The nested /FU does not replace the recorded name either, which is why the first file is the
    // one deleted and the second stays.
    EXPECT_EQ(info.m_szParamFile, nameA);
    EXPECT_FALSE(QxTestFileExists(QxTestTempDir() + nameA));
    EXPECT_TRUE(QxTestFileExists(QxTestTempDir() + nameB));
}

TEST_F(ParamFileFollow, DeleteParamFileAtItsPathOrInTheTemporaryDirectory)
{
    const std::wstring full = BareName(L"del1");
    const std::wstring bare = BareName(L"del2");
    ASSERT_TRUE(QxTestWriteFile(QxTestTempDir() + full, "x"));
    ASSERT_TRUE(QxTestWriteFile(QxTestTempDir() + bare, "x"));

    CTrayCmdInfo info;
    // DeleteParamFile reports success as nonzero, the opposite of a Windows error code.
    EXPECT_NE(info.DeleteParamFile(QxTestTempDir() + full), 0);
    EXPECT_FALSE(QxTestFileExists(QxTestTempDir() + full));
    // The temporary directory is looked up even when the file is given by its full path.
    EXPECT_EQ(info.m_szTempDir, QxTestTempDir());
    EXPECT_NE(info.DeleteParamFile(bare), 0);
    EXPECT_FALSE(QxTestFileExists(QxTestTempDir() + bare));
    EXPECT_EQ(info.DeleteParamFile(bare), 0) << "nothing left to delete";
    EXPECT_EQ(info.DeleteParamFile(L""), 0);
    EXPECT_EQ(info.DeleteParamFile(std::wstring(300, L'z')), 0);
}

TEST_F(ParamFileFollow, TemporaryDirectoryTakesOnlyABareName)
{
    // The temporary directory of the test ends with a backslash; its parent and a folder inside it.
    const std::wstring temp = QxTestTempDir();
    // Starts the search at size - 2 to step over the closing backslash. For "C:\T\Sub\", 9
    // characters long, it starts at index 7, finds the backslash at 4 and keeps "C:\T\".
    const std::wstring parent = temp.substr(0, temp.rfind(L'\\', temp.size() - 2) + 1);
    const std::wstring sub = temp + L"qx_pf_sub_" + std::to_wstring(GetCurrentProcessId());
    // A folder left by an earlier run that was cut short is accepted.
    ASSERT_TRUE(CreateDirectoryW(sub.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
    const std::wstring name = L"qx_pf_" + std::to_wstring(GetCurrentProcessId()) + L"_rel.tmp";
    // Joining the temporary directory and "named" would lead exactly to "path". The file is
    // therefore there to be found, and a refusal can only come from the backslash in the name.
    struct Row {
        const char* what;
        std::wstring named;   // the /FU value
        std::wstring path;    // where the file lies
    } rows[] = {
        {"up out of the temporary directory", L"..\\" + name, parent + name},
        {"into a folder of the temporary directory", sub.substr(temp.size()) + L"\\" + name, sub + L"\\" + name},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        m_paths.push_back(r.path);
        ASSERT_TRUE(QxTestWriteFile(r.path, Encoded(L"/P1 \"f\"")));
        CTrayCmdInfo info;
        EXPECT_EQ(ParseCommandText(info, L"/P \"cmd\" /FU \"" + r.named + L"\""), 0);
        EXPECT_EQ(info.m_szPrinterName, L"cmd");
        EXPECT_TRUE(QxTestFileExists(r.path));
        // Deletion follows the same rule as reading: a relative name with a folder part is not
        // looked for in the temporary directory.
        EXPECT_EQ(info.DeleteParamFile(r.named), 0);
        EXPECT_TRUE(QxTestFileExists(r.path));
    }
    // RemoveDirectoryW fails on a folder that still holds files, and the fixture's own clean-up
    // would come too late for it.
    for (const Row& r : rows)
        DeleteFileW(r.path.c_str());
    RemoveDirectoryW(sub.c_str());
}
