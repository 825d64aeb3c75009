/*
 * Drives the debug log through its public calls against a real registry value and real files, then
 * reads the files back and parses their lines. A test usually stores the switch value, calls
 * LogInit, which decides whether the log is on, writes, and checks the result on disk. The log's
 * state outlives a test, so the fixture switches the log off and restores its turn wait and the
 * registry afterwards. The concurrency tests write numbered, tagged bodies that can be recomputed
 * on reading, so a lost or mixed line shows up. The size and turn tests hold competing handles and
 * locks themselves to force the paths that contention would take.
 */
#include "common/DebugLog.h"

#include "common/DebugLogCore.h"

#include "LogTestSupport.h"
#include "QxTestProcess.h"
#include "QxTestSupport.h"
#include "common/QxHandles_win.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

const wchar_t kSwitchKey[] = L"SOFTWARE\\ORVEX\\KVZ3";
// The tests use a value of their own, so that a switch set for the program itself is left alone.
const wchar_t kTestValue[] = L"Q_SIC_TEST";

// Creates the key if needed and stores the bytes as they are, without matching them to the type,
// so a row can pair REG_SZ with four raw bytes. An empty string stores a value of length zero,
// which is a different case from no value at all.
bool SetSwitch(DWORD type, const std::string& bytes)
{
    CUniqueRegKey key;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kSwitchKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, key.Put(), nullptr) !=
        ERROR_SUCCESS)
        return false;
    return RegSetValueExW(key.Get(), kTestValue, 0, type, reinterpret_cast<const BYTE*>(bytes.data()),
                          static_cast<DWORD>(bytes.size())) == ERROR_SUCCESS;
}

// Takes away the value and leaves the key in place. The result is ignored because the value is
// often not there, as after the "value absent" row.
void DeleteSwitch()
{
    RegDeleteKeyValueW(HKEY_CURRENT_USER, kSwitchKey, kTestValue);
}

// The key may only be removed when nothing but the test's own value is in it.
bool KeyHoldsOnlyTheTestValue()
{
    CUniqueRegKey key;
    // Failing to open the key, normally because it does not exist, means there is nothing here to
    // protect.
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kSwitchKey, 0, KEY_READ, key.Put()) != ERROR_SUCCESS)
        return true;
    DWORD subKeys = 0;
    DWORD values = 0;
    RegQueryInfoKeyW(key.Get(), nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, &values, nullptr, nullptr,
                     nullptr, nullptr);
    DWORD cb = 0;
    // Without a data buffer the query only tells whether the value exists. With the test value
    // present the key must count exactly one value, without it none; one foreign value beside it
    // makes two and the answer false.
    const bool hasTestValue = RegQueryValueExW(key.Get(), kTestValue, nullptr, nullptr, nullptr, &cb) == ERROR_SUCCESS;
    return subKeys == 0 && values == (hasTestValue ? 1u : 0u);
}

// In milliseconds. TearDown puts this back after a test has raised the wait to 120000; the turn
// test relies on a short wait, since it gives a blocked write only 10 seconds.
constexpr unsigned int kDefaultTurnWaitMs = 100;

// The four bytes as they lie in memory, lowest first: 0x80000000 becomes 00 00 00 80, so a reader
// that looked at the first byte alone would take it for zero.
std::string Dword(DWORD v)
{
    return std::string(reinterpret_cast<const char*>(&v), 4);
}

class DebugLog : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_folder = QxTestMakeTempFolder(L"qxlog");
        ASSERT_FALSE(m_folder.empty());
        m_path = m_folder + L"\\test.log";
    }
    // The log goes off before its files are deleted, and the folder comes last because
    // RemoveDirectoryW only removes an empty one. Deleting a file that the test never made fails
    // harmlessly.
    void TearDown() override
    {
        LogInit(nullptr, nullptr);   // off again for the next test
        LogSetTurnWait(kDefaultTurnWaitMs);
        DeleteSwitch();
        DeleteFileW(m_path.c_str());
        DeleteFileW(OldPath().c_str());
        DeleteFileW(FallbackPath().c_str());
        RemoveDirectoryW(m_folder.c_str());
    }
    std::wstring OldPath() const { return m_folder + L"\\test.OLD"; }
    std::wstring FallbackPath() const { return m_folder + L"\\fallback.log"; }
    // The "missing" folder is never created, so a log file cannot be made at this path.
    std::wstring MissingFolderPath() const { return m_folder + L"\\missing\\test.log"; }
    // Uses EXPECT because the ASSERT macros cannot be used in a function that returns a value.
    // After a bad line end the caller gets the lines before it, so callers also check the number
    // of lines or their content.
    std::vector<std::string> ReadLines()
    {
        std::string bytes;
        std::vector<std::string> lines;
        EXPECT_TRUE(QxTestReadFile(m_path, bytes));
        EXPECT_TRUE(QxTestSplitLogLines(bytes, lines)) << "every line ends with CR LF";
        return lines;
    }
    std::wstring m_folder;
    std::wstring m_path;
};

}   // namespace

TEST_F(DebugLog, RegistryValueSwitchesTheLogOnOrLeavesItOff)
{
    struct Row {
        const char* what;
        bool present;
        DWORD type;
        std::string bytes;
        int on;
    };
    // Taken together, the rows expect a nonzero byte anywhere in a value of up to four bytes to
    // switch the log on, whatever the type. Eight bytes leave it off even when all are set, and so
    // does an empty value.
    const std::vector<Row> rows = {
        {"REG_DWORD 1", true, REG_DWORD, Dword(1), 1},
        {"REG_DWORD 0x80000000", true, REG_DWORD, Dword(0x80000000u), 1},
        {"REG_DWORD 0", true, REG_DWORD, Dword(0), 0},
        {"value absent", false, 0, "", 0},
        {"4-byte REG_BINARY, last byte set", true, REG_BINARY, std::string("\0\0\0\x01", 4), 1},
        {"4-byte REG_BINARY, all zero", true, REG_BINARY, std::string(4, '\0'), 0},
        {"8-byte REG_BINARY, all set", true, REG_BINARY, std::string(8, '\x01'), 0},
        {"8-byte REG_BINARY, zero", true, REG_BINARY, std::string(8, '\0'), 0},
        {"REG_QWORD 1", true, REG_QWORD, std::string("\x01\0\0\0\0\0\0\0", 8), 0},
        {"2-byte REG_BINARY", true, REG_BINARY, std::string("\x01\0", 2), 1},
        {"empty REG_BINARY", true, REG_BINARY, std::string(), 0},
        {"REG_SZ \"1\": the type is not looked at", true, REG_SZ, std::string("1\0\0\0", 4), 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // A file left by a row that was on would fail the "no file" check of a later row that is
        // off, and a leftover value would spoil the "value absent" row.
        DeleteFileW(m_path.c_str());
        DeleteSwitch();
        if (r.present) {
            ASSERT_TRUE(SetSwitch(r.type, r.bytes));
        }
        EXPECT_EQ(LogInit(m_path.c_str(), kTestValue), r.on);
        EXPECT_EQ(LogWrite(L"probe"), r.on);
        EXPECT_EQ(LogWriteStr(L"label", L"text"), r.on);
        EXPECT_EQ(LogWriteInt(L"label", 5), r.on);
        EXPECT_EQ(QxTestFileExists(m_path), r.on == 1) << "no file unless the log is on";
    }
}

TEST_F(DebugLog, MissingKeyLeavesTheLogOff)
{
    if (!KeyHoldsOnlyTheTestValue())
        GTEST_SKIP() << "the switch key holds other data in this prefix";
    // Removes the whole key with everything in it, hence the check above. This differs from an
    // absent value in that the key itself cannot be opened.
    QxTestRegDeleteTree(HKEY_CURRENT_USER, kSwitchKey);
    EXPECT_EQ(LogInit(m_path.c_str(), kTestValue), 0);
    EXPECT_EQ(LogWrite(L"probe"), 0);
    EXPECT_FALSE(QxTestFileExists(m_path));
}

TEST_F(DebugLog, PathMustBeGivenAndFitAPathBuffer)
{
    ASSERT_TRUE(SetSwitch(REG_DWORD, Dword(1)));
    EXPECT_EQ(LogInit(nullptr, kTestValue), 0);
    EXPECT_EQ(LogInit(L"", kTestValue), 0);
    // The separator and the filler bring the path to 261 characters whatever the folder's length:
    // for a folder of 40 it is 40 + 1 + 220. That is over MAX_PATH, which is 260 with the
    // terminating zero.
    const std::wstring tooLong = m_folder + L"\\" + std::wstring(260 - m_folder.size(), L'x');
    ASSERT_EQ(tooLong.size(), 261u);
    EXPECT_EQ(LogInit(tooLong.c_str(), kTestValue), 0);
    EXPECT_EQ(LogWrite(L"probe"), 0);
    // The refused calls before this one must not keep a later valid call from switching the log
    // on.
    EXPECT_EQ(LogInit(m_path.c_str(), kTestValue), 1);
    EXPECT_EQ(LogWrite(L"probe"), 1);
    // A second LogInit that fails switches the log off again.
    EXPECT_EQ(LogInit(L"", kTestValue), 0);
    EXPECT_EQ(LogWrite(L"probe"), 0);
}

TEST_F(DebugLog, LinesAreAppendedWithPrefixAndEightBitText)
{
    ASSERT_TRUE(QxTestWriteFile(m_path, "earlier line\r\n"));
    ASSERT_TRUE(SetSwitch(REG_DWORD, Dword(1)));
    ASSERT_EQ(LogInit(m_path.c_str(), kTestValue), 1);
    const DWORD tickBefore = GetTickCount();
    EXPECT_EQ(LogWrite(L"***** LOG START ******"), 1);
    EXPECT_EQ(LogWriteStr(L"cmdInfo.m_szPrinterName", L"Drucker \x00E9 \x263A"), 1);
    EXPECT_EQ(LogWriteInt(L"cmdInfo.m_IconFrom", -1), 1);
    // The line feed in the body must reach the file as CR LF, since QxTestSplitLogLines refuses a
    // bare one. With the line's own end after it, this write yields "csParam" and an empty line.
    EXPECT_EQ(LogWrite(L"csParam\n"), 1);
    LogClose();

    const std::vector<std::string> lines = ReadLines();
    // One line from before, four written bodies and the empty line after "csParam".
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0], "earlier line") << "the file is appended to, never truncated";
    const char* bodies[] = {"***** LOG START ******", "cmdInfo.m_szPrinterName : Drucker \xE9 \\u263A",
                            "cmdInfo.m_IconFrom : -1", "csParam"};
    // Skips the earlier line at index 0 and stops before the empty one at index 5, as neither has
    // a prefix to parse.
    for (int i = 0; i < 4; ++i) {
        CQxLogLine line;
        ASSERT_TRUE(QxTestParseLogLine(lines[i + 1], line)) << lines[i + 1];
        EXPECT_EQ(line.pid, GetCurrentProcessId());
        EXPECT_EQ(line.body, bodies[i]);
    }
    EXPECT_EQ(lines[5], "") << "a body ending in a line feed leaves an empty line";

    // The time field is the tick count of the write: minutes, seconds and milliseconds.
    const std::string& first = lines[1];
    const size_t semi = first.find(';');
    // Offsets follow the fixed layout after the semicolon: five characters of minutes, a colon,
    // two of seconds, a point, three of milliseconds. "   12:34.567" gives 720000 + 34000 + 567 =
    // 754567. std::stoul skips the padding spaces.
    const unsigned minutes = std::stoul(first.substr(semi + 1, 5));
    const unsigned seconds = std::stoul(first.substr(semi + 7, 2));
    const unsigned millis = std::stoul(first.substr(semi + 10, 3));
    const DWORD logged = minutes * 60000u + seconds * 1000u + millis;
    // The unsigned difference stays right when the tick count wraps: from 4294967290 to 5 is 11. A
    // logged time even 1 ms before tickBefore becomes a huge number and fails.
    EXPECT_LE(static_cast<DWORD>(logged - tickBefore), 5000u) << "the tick count at the write, not before it";
}

TEST_F(DebugLog, TwoThreadsWriteWholeLinesAndLoseNone)
{
    ASSERT_TRUE(SetSwitch(REG_DWORD, Dword(1)));
    ASSERT_EQ(LogInit(m_path.c_str(), kTestValue), 1);
    LogSetTurnWait(120000);   // whole lines are checked, not how fast a loaded machine hands out turns
    const int kLines = 1500;
    // Results of LogWrite are not looked at here; a write that failed shows up as a gap in the
    // numbers or in the final counts.
    auto writer = [](const wchar_t* tag) {
        for (int n = 0; n < kLines; ++n)
            LogWrite(QxTestLogLineBody(tag, n).c_str());
    };
    std::thread a(writer, L"ta");
    std::thread b(writer, L"tb");
    a.join();
    b.join();

    // For each tag, the number its next line must carry, starting at 0. The two threads may
    // alternate in any way, but the lines of one thread must appear in the order written.
    std::map<std::string, int> next;
    for (const std::string& text : ReadLines()) {
        CQxLogLine line;
        ASSERT_TRUE(QxTestParseLogLine(text, line)) << text.substr(0, 80);
        const std::string tag = line.body.substr(0, 2);
        const std::wstring expected = QxTestLogLineBody(std::wstring(tag.begin(), tag.end()), next[tag]);
        ASSERT_EQ(line.body, QxTestNarrow(expected)) << "a torn, mixed or missing line";
        ++next[tag];
    }
    // The loop above cannot notice lines missing at the end of a thread's run; the totals do.
    EXPECT_EQ(next["ta"], kLines);
    EXPECT_EQ(next["tb"], kLines);
}

TEST_F(DebugLog, SeveralProcessesWriteWholeLinesEachWithItsProcessId)
{
    ASSERT_TRUE(SetSwitch(REG_DWORD, Dword(1)));
    const std::wstring helper = QxTestBuildDir() + L"\\tests\\app_logwriter.exe";
    ASSERT_TRUE(QxTestFileExists(helper)) << QxTestNarrow(helper);
    const wchar_t kEvent[] = L"Local\\QxLogWriterStart";
    // Must exist before the first helper starts, because a helper only opens the event and exits
    // with code 4 if it is not there. Manual reset lets a single SetEvent release all the helpers,
    // including one that begins to wait late.
    const CKernelHandle start(CreateEventW(nullptr, TRUE, FALSE, kEvent));
    ASSERT_TRUE(start);

    const int kProcesses = 4;
    const int kLines = 400;
    std::map<unsigned long, std::string> tagOfPid;
    std::vector<CQxTestProcess> processes;
    for (int p = 0; p < kProcesses; ++p) {
        const std::string tag = "p" + std::to_string(p);
        // The order of arguments is fixed by the helper's wmain. It appends "a" or "b" to the tag
        // for its two threads, so process "p0" writes lines tagged "p0a" and "p0b".
        std::wstring cmd = L"\"" + helper + L"\" \"" + m_path + L"\" " + kTestValue + L" " +
                           std::wstring(tag.begin(), tag.end()) + L" " + std::to_wstring(kLines) + L" " + kEvent;
        CQxTestStartOptions options;
        options.pszApplication = helper.c_str();
        CQxTestProcess started = QxTestStartProcess(cmd, options);
        ASSERT_TRUE(started.process);
        tagOfPid[started.dwProcessId] = tag;
        // Windows does not reuse a process id while a handle to the process is open, so keeping
        // the processes here keeps the ids in tagOfPid unique.
        processes.push_back(std::move(started));
    }
    SetEvent(start.Get());
    for (const CQxTestProcess& process : processes) {
        EXPECT_EQ(WaitForSingleObject(process.process.Get(), 120000), WAIT_OBJECT_0);
        // Starts at a value that is not success, so that a failing GetExitCodeProcess cannot pass
        // for exit code 0.
        DWORD code = 99;
        GetExitCodeProcess(process.process.Get(), &code);
        EXPECT_EQ(code, 0u) << "every write of the helper reported success";
    }

    std::map<std::string, int> next;
    for (const std::string& text : ReadLines()) {
        CQxLogLine line;
        ASSERT_TRUE(QxTestParseLogLine(text, line)) << text.substr(0, 80);
        // Checked with count first, because the lookup by [] below would silently add an unknown
        // process id with an empty tag.
        ASSERT_EQ(tagOfPid.count(line.pid), 1u) << "process id " << line.pid;
        const std::string threadTag = line.body.substr(0, line.body.find(' '));
        ASSERT_EQ(threadTag.substr(0, 2), tagOfPid[line.pid]) << "the line carries its writer's process id";
        const std::wstring expected =
            QxTestLogLineBody(std::wstring(threadTag.begin(), threadTag.end()), next[threadTag]);
        ASSERT_EQ(line.body, QxTestNarrow(expected)) << "a torn, mixed or missing line";
        ++next[threadTag];
    }
    // Four processes with two threads each give eight tags. A thread that wrote nothing has no
    // entry and would escape the loop below.
    EXPECT_EQ(next.size(), static_cast<size_t>(2 * kProcesses));
    for (const auto& entry : next)
        EXPECT_EQ(entry.second, kLines) << entry.first;
}

namespace {

// A file of cb bytes that starts with a line of its own (the rest is zero bytes, made by extending
// the file rather than writing it).
bool MakeFileOfSize(const std::wstring& path, const std::string& head, uint64_t cb)
{
    // Opens with no sharing and replaces an existing file, so it fails while a handle with read or
    // write access to the same path is open.
    const CKernelHandle file(
        CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
        return false;
    DWORD written = 0;
    LARGE_INTEGER end;
    end.QuadPart = static_cast<LONGLONG>(cb);
    // The head is written first, then the end is moved to cb. A cb smaller than the head would cut
    // the head off.
    return WriteFile(file.Get(), head.data(), static_cast<DWORD>(head.size()), &written, nullptr) &&
           SetFilePointerEx(file.Get(), end, nullptr, FILE_BEGIN) && SetEndOfFile(file.Get());
}

// A missing file gives UINT64_MAX, which matches no size expected here and, unlike 0, cannot be
// taken for an empty file.
uint64_t SizeOf(const std::wstring& path)
{
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data))
        return UINT64_MAX;
    return static_cast<uint64_t>(data.nFileSizeHigh) << 32 | data.nFileSizeLow;
}

std::string HeadOf(const std::wstring& path, size_t cb)
{
    std::string head(cb, '\0');
    // Sharing for writing lets the read succeed while a writer still has the file open. The result
    // is shorter than cb when the file is, and empty when it cannot be opened.
    const CKernelHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
        return std::string();
    DWORD read = 0;
    ReadFile(file.Get(), &head[0], static_cast<DWORD>(cb), &read, nullptr);
    head.resize(read);
    return head;
}

}   // namespace

// A printer checked every 3 s for months must not fill the disk: a write that would take the log past
// its cap first renames it to the old-log name, replacing an older one, and starts a new file.
TEST_F(DebugLog, AFullLogIsRenamedOnceAndStartedAnew)
{
    const uint64_t cap = QX_LOG_CAP_BYTES;
    const std::string kHead = "log head\r\n";
    const std::string kOlder = "older log\r\n";
    struct Row {
        const char* what;
        uint64_t cbLog;
        bool fOlderLog;
        bool fHeldOpen;   // another writer has the log open at the moment of the write
        bool fRenaming;   // another writer holds the rename lock at the moment of the write
        bool fNew;
    } rows[] = {
        {"far below the cap: appended", 1000, true, false, false, false},
        {"the line still fits: appended", cap - 200, false, false, false, false},
        {"the line would pass the cap: renamed", cap - 10, false, false, false, true},
        {"at the cap, an older log is replaced", cap, true, false, false, true},
        {"held open elsewhere: appended for now, no line lost", cap, true, true, false, false},
        {"another writer is renaming: appended for now, the old log kept", cap, true, false, true, false},
    };
    ASSERT_TRUE(SetSwitch(REG_DWORD, Dword(1)));
    // The length places the rows on either side of the cap. With a four-digit process id the line
    // is 4 + 15 for the prefix, 10 for "PrnName : ", 100 for the value and 2 for its end, 131
    // bytes: cap - 200 leaves 69 to spare, while cap - 10 would go over by 121.
    const std::wstring value(100, L'v');
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        DeleteFileW(OldPath().c_str());
        ASSERT_TRUE(MakeFileOfSize(m_path, kHead, r.cbLog));
        if (r.fOlderLog) {
            ASSERT_TRUE(QxTestWriteFile(OldPath(), kOlder));
        }
        ASSERT_EQ(LogInit(m_path.c_str(), kTestValue), 1);
        CKernelHandle other;
        if (r.fHeldOpen) {
            // Sharing for reading and writing lets the log append meanwhile. This handle does not
            // share deletion, and Windows refuses to rename a file while such a handle is open.
            other.Reset(CreateFileW(m_path.c_str(), GENERIC_READ | FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
            ASSERT_TRUE(other);
        }
        // The rename lock is held by another thread, as by a writer of another instance.
        const CKernelHandle renaming(CreateEventW(nullptr, TRUE, FALSE, nullptr));
        const CKernelHandle renamed(CreateEventW(nullptr, TRUE, FALSE, nullptr));
        std::thread renamer;
        if (r.fRenaming) {
            // A mutex belongs to a thread, and its owner can take it again without waiting. Held
            // by the test's own thread, it would not stop the write below; it must also be
            // released by the thread that took it.
            renamer = std::thread([&] {
                const CKernelHandle lock(CreateMutexW(nullptr, TRUE, QX_LOG_RENAME_LOCK_NAME));
                SetEvent(renaming.Get());
                WaitForSingleObject(renamed.Get(), 20000);
                ReleaseMutex(lock.Get());
            });
            // The write may only start once the lock is really held, otherwise the row would test
            // an ordinary rename.
            ASSERT_EQ(WaitForSingleObject(renaming.Get(), 10000), WAIT_OBJECT_0);
        }
        ASSERT_EQ(LogWriteStr(L"PrnName", value.c_str()), 1);
        other.Reset();
        if (renamer.joinable()) {
            SetEvent(renamed.Get());
            renamer.join();
        }

        // The tick can be 0 because the time field has a fixed width and does not change the
        // length. The process id must be the real one, since its digits can vary in number.
        const uint64_t cbLine = QxFormatLogLine(GetCurrentProcessId(), 0, L"PrnName : " + value).size();
        if (r.fNew) {
            EXPECT_EQ(SizeOf(OldPath()), r.cbLog) << "the full log became the old one";
            EXPECT_EQ(HeadOf(OldPath(), kHead.size()), kHead);
            const std::vector<std::string> lines = ReadLines();
            ASSERT_EQ(lines.size(), 1u) << "the new log holds the line alone";
            CQxLogLine line;
            ASSERT_TRUE(QxTestParseLogLine(lines[0], line));
            EXPECT_EQ(line.body, "PrnName : " + std::string(value.size(), 'v'));
        } else {
            // Sizes are compared instead of lines: the zero bytes between the head and the new
            // line would become part of that line and break its prefix.
            EXPECT_EQ(SizeOf(m_path), r.cbLog + cbLine) << "appended to the log";
            EXPECT_EQ(HeadOf(m_path, kHead.size()), kHead);
            std::string older;
            if (r.fOlderLog) {
                EXPECT_TRUE(QxTestReadFile(OldPath(), older));
                EXPECT_EQ(older, kOlder) << "an older log is left alone";
            } else {
                EXPECT_FALSE(QxTestFileExists(OldPath()));
            }
        }
        if (r.fHeldOpen || r.fRenaming) {
            // Once no one else holds it, the next write renames it.
            ASSERT_EQ(LogWriteStr(L"PrnName", value.c_str()), 1);
            // The line written during the contention moved along with the full log, so the old log
            // is one line larger than the row's size and the new log holds just the second line.
            EXPECT_EQ(SizeOf(OldPath()), r.cbLog + cbLine);
            EXPECT_EQ(SizeOf(m_path), cbLine);
        }
        // The next row recreates the file through MakeFileOfSize, which shares with no one, so the
        // log must have let go of it by then.
        LogInit(nullptr, nullptr);
    }
}

// A writer that does not get its turn (another writer hangs, or a foreign lock on the byte) waits a
// moment and then writes without it; it never stalls the instance.
TEST_F(DebugLog, AWriterWaitsForItsTurnOnlyAMoment)
{
    ASSERT_TRUE(SetSwitch(REG_DWORD, Dword(1)));
    ASSERT_EQ(LogInit(m_path.c_str(), kTestValue), 1);
    // Shares reading and writing so that the log can open the same file; only the byte lock taken
    // below stands in the writer's way.
    CKernelHandle holder(CreateFileW(m_path.c_str(), GENERIC_READ | FILE_APPEND_DATA,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                     nullptr));
    ASSERT_TRUE(holder);
    OVERLAPPED turn = {};
    turn.OffsetHigh = 0x7FFFFFFF;   // the turn byte of DebugLog_win.cpp
    // The locked byte lies far past the end of the file, which Windows allows, so it does not
    // block the data itself. The lock belongs to this handle, so it also holds off a writer in the
    // same process that uses another one. Failing at once keeps the test from hanging here.
    ASSERT_TRUE(LockFileEx(holder.Get(), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &turn));

    CKernelHandle done(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    ASSERT_TRUE(done);
    int written = -1;
    std::thread writer([&] {
        written = LogWrite(L"without the turn");
        SetEvent(done.Get());
    });
    const DWORD wait = WaitForSingleObject(done.Get(), 10000);
    UnlockFileEx(holder.Get(), 0, 1, 0, &turn);   // lets a writer that waits for ever go, so the test ends
    // Joined only after the unlock, as a writer stuck on the turn would otherwise never finish.
    // The join also makes it sound to read written on this thread.
    writer.join();
    done.Reset();
    holder.Reset();

    EXPECT_EQ(wait, WAIT_OBJECT_0) << "the write waited while another held the turn";
    EXPECT_EQ(written, 1);
    const std::vector<std::string> lines = ReadLines();
    ASSERT_EQ(lines.size(), 1u);
    CQxLogLine line;
    ASSERT_TRUE(QxTestParseLogLine(lines[0], line));
    EXPECT_EQ(line.body, "without the turn");
}

// The log goes to the first file that can be written; when none can, it is off and nothing is made.
TEST_F(DebugLog, TheLogIsOffWhenNoFileCanBeWritten)
{
    ASSERT_TRUE(SetSwitch(REG_DWORD, Dword(1)));
    struct Row {
        const char* what;
        bool fPrimaryMissing;
        bool fFallbackGiven;
        bool fFallbackMissing;
        int on;
        bool fInFallback;
    } rows[] = {
        {"the first path can be written", false, true, false, 1, false},
        {"the first path cannot, the fallback can", true, true, false, 1, true},
        {"neither can", true, true, true, 0, false},
        {"the first cannot and there is no fallback", true, false, false, 0, false},
    };
    // Lies in the same folder that does not exist, so this fallback fails for the same reason as
    // the missing primary path.
    const std::wstring missingFallback = m_folder + L"\\missing\\fallback.log";
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        DeleteFileW(m_path.c_str());
        DeleteFileW(FallbackPath().c_str());
        const std::wstring primary = r.fPrimaryMissing ? MissingFolderPath() : m_path;
        const std::wstring fallback = r.fFallbackMissing ? missingFallback : FallbackPath();
        // Without a fallback the argument is null, even though the local string is filled in.
        // LogInit and the write after it must give the same answer, 1 or 0.
        EXPECT_EQ(LogInit(primary.c_str(), kTestValue, r.fFallbackGiven ? fallback.c_str() : nullptr), r.on);
        EXPECT_EQ(LogWriteStr(L"label", L"text"), r.on);
        EXPECT_EQ(QxTestFileExists(m_path), r.on == 1 && !r.fInFallback);
        EXPECT_EQ(QxTestFileExists(FallbackPath()), r.fInFallback);
        if (r.fInFallback) {
            std::string bytes;
            ASSERT_TRUE(QxTestReadFile(FallbackPath(), bytes));
            // Searched for rather than compared as a whole, because the prefix holds a process id
            // and a time that differ from run to run.
            EXPECT_NE(bytes.find("label : text\r\n"), std::string::npos);
        }
        LogInit(nullptr, nullptr);
    }
}
