// Commands against a test driver's setup data, with real processes: the monitor program launch with
// its parameter file, the message boxes, and the three kinds of extension entry.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "KitLog.h"
#include "MenuFrameFixture.h"
#include "MenuTestSupport.h"
#include "DebugLogTestSupport.h"
#include "QxTestProcess.h"
#include "QxTestSupport.h"
#include "commands/ProcessStart_win.h"
#include "common/QxHandles_win.h"
#include "common/QxString.h"
#include "setupdata/CSetupData.h"

using menutest::CSetupValues;

namespace {

// Also the section name in the profile that SetUp writes. Its eight characters are the 8 of /M8 in
// the expected parameter texts.
const wchar_t kModel[] = L"KVZMENU1";
// The message box watcher recognises a box by this exact title, so it has to be the caption given
// to the frame.
const wchar_t kCaption[] = L"ORVEX Kavizor 3";
const wchar_t kErrStatus[] = L"\nUnable to open Printer Status window for this printer.";
const wchar_t kErrPref[] = L"\nUnable to open Monitoring Preferences window for this printer.";

// Returns bare names in the order the file system gives them, and an empty list when nothing
// matches. Callers that take front() or back() therefore first make sure that there is just one
// file.
std::vector<std::wstring> FilesIn(const std::wstring& folder, const wchar_t* pszPattern)
{
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW data;
    CFindHandle find(FindFirstFileW((folder + L"\\" + pszPattern).c_str(), &data));
    if (!find)
        return names;
    do {
        names.push_back(data.cFileName);
    } while (FindNextFileW(find.Get(), &data));
    return names;
}

// True when the printer's utility semaphore can be taken now (it is given back at once).
bool SemaphoreFree(const wchar_t* pszPrinter)
{
    // If the name exists already, this opens that semaphore and ignores the counts; otherwise it
    // makes a free one. So the answer is also true when nobody ever took it. The printer name can
    // be used as it stands because it has no backslash that would have to be replaced.
    CKernelHandle sem(CreateSemaphoreW(nullptr, 1, 1, pszPrinter));
    // A wait of zero time only looks: it takes the semaphore or fails at once, so it can be
    // polled.
    if (!sem || WaitForSingleObject(sem.Get(), 0) != WAIT_OBJECT_0)
        return false;
    // Without this the look itself would keep the semaphore taken for the next utility call.
    ReleaseSemaphore(sem.Get(), 1, nullptr);
    return true;
}

// The temp folder is shared, so tests compare this count with one taken before the command and do
// not expect zero.
size_t ParamFileCount()
{
    return FilesIn(QxTestTempDir(), L"Q_S*.tmp").size();
}

// UTF-16LE bytes of a text followed by one zero character, as parameter files are written.
std::string ParamBytes(const std::wstring& text)
{
    // The low byte goes first: P, 0x50, becomes 50 00. Built by hand so that the expected bytes do
    // not come from the code under test.
    std::string bytes;
    for (wchar_t c : text) {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>((c >> 8) & 0xFF);
    }
    bytes += std::string(2, '\0');
    return bytes;
}

std::wstring ReadUtf16(const std::wstring& path)
{
    std::string bytes;
    QxTestReadFile(path, bytes);
    std::wstring text;
    // An odd last byte is dropped. The casts to unsigned char matter where char is signed: 0xE9
    // would otherwise widen to 0xFFE9 and spoil the high byte.
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        text += static_cast<wchar_t>(static_cast<unsigned char>(bytes[i]) |
                                     (static_cast<unsigned char>(bytes[i + 1]) << 8));
    return text;
}

// Watches for a message box with the program's caption in this process, reads its text and presses OK.
class CMessageBoxWatcher {
public:
    // A message box holds up the test's thread until it is answered, so the answer has to come
    // from a second thread. The work is done inside the wait's condition, which returns true only
    // once the destructor asks it to stop. Create the watcher before the command that may show a
    // box.
    CMessageBoxWatcher()
        : m_thread([this] {
              QxTestWaitUntil(
                  [this] {
                      if (m_fStop)
                          return true;
                      HWND box = FindBox();
                      if (box == nullptr)
                          return false;
                      wchar_t text[512] = {};
                      // 0xFFFF is the control id under which a message box keeps its text.
                      GetDlgItemTextW(box, 0xFFFF, text, 512);
                      // Text first, count second, and both before the box is closed: when the
                      // command returns to the test, Boxes() and Text() already describe the box
                      // it showed.
                      m_text = text;
                      ++m_nBoxes;
                      // Posted, not sent, so this thread does not wait inside the box's own
                      // message handling.
                      PostMessageW(box, WM_COMMAND, IDOK, 0);
                      // The next look would find the same box again and count it twice if it were
                      // still there.
                      QxTestWaitUntil([box] { return !IsWindow(box); }, 5000);
                      return false;   // keep watching for further boxes until stopped
                  },
                  60000);
          })
    {}
    // The thread uses the members, so it must have ended before they go. Destroying a std::thread
    // that was not joined would also end the program.
    ~CMessageBoxWatcher()
    {
        m_fStop = true;
        m_thread.join();
    }
    int Boxes() const { return m_nBoxes; }
    std::wstring Text() const { return m_text; }

private:
    static HWND FindBox()
    {
        HWND found = nullptr;
        // The callback has no captures, as a Windows callback must, so the result travels through
        // the LPARAM. Returning FALSE ends the search at the first match.
        EnumWindows(
            [](HWND h, LPARAM lp) -> BOOL {
                DWORD pid = 0;
                GetWindowThreadProcessId(h, &pid);
                wchar_t title[64] = {};
                GetWindowTextW(h, title, 64);
                // The process id keeps the watcher away from windows of other programs with the
                // same title, such as a second test run.
                if (pid == GetCurrentProcessId() && IsWindowVisible(h) && lstrcmpW(title, kCaption) == 0) {
                    *reinterpret_cast<HWND*>(lp) = h;
                    return FALSE;
                }
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&found));
        return found;
    }

    std::atomic<bool> m_fStop{false};
    std::atomic<int> m_nBoxes{0};
    std::wstring m_text;
    // Declared last because members are built in this order: the thread starts running at once and
    // must find the flag, the counter and the text ready.
    std::thread m_thread;
};

// Gives each test a frame filled with the test printer's names, a temp folder of its own and the
// paths of the helper programs. Tests write setup data with Values(), call a command on m_frame,
// and then judge it by the files the started programs leave: MonitorRuns() for the monitor
// program, KitStarts() for the extension and update programs, m_utyLog for the utility library.
class CommandTest : public MenuFrameFixture {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(menutest::Install()); }
    static void TearDownTestSuite() { menutest::Uninstall(); }

    void SetUp() override
    {
        MenuFrameFixture::SetUp();
        CMainFrame& f = m_frame;
        QxCopy(f.m_szPrinterName, QX_MAX_PATH, menutest::kPrinter);
        QxCopy(f.m_szDriverName, QX_MAX_PATH, menutest::kDriver);
        // Deliberately not the spooler's port. A test can tell from it whether a command asked for
        // the current port or left the field alone.
        QxCopy(f.m_szPortName, QX_MAX_PATH, L"OLD:");
        QxCopy(f.m_szModelID, QX_MAX_PATH, kModel);
        QxCopy(f.m_szCaption, QX_MAX_PATH, kCaption);
        QxCopy(f.m_szErrStatus, QX_MAX_PATH, kErrStatus);
        QxCopy(f.m_szErrPref, QX_MAX_PATH, kErrPref);

        m_folder = QxTestMakeTempFolder(L"cmd");
        m_monOut = m_folder + L"\\mon";
        CreateDirectoryW(m_monOut.c_str(), nullptr);
        m_kitLog = m_folder + L"\\kit.log";
        m_utyLog = m_folder + L"\\uty.log";
        m_profile = m_folder + L"\\KVZMENU1.INI";
        // Started programs inherit these variables and learn from them where to write their
        // records, so they must be set before any command runs.
        SetEnvironmentVariableW(L"QX_TEST_MON_OUT", m_monOut.c_str());
        SetEnvironmentVariableW(L"QX_KIT_LOG", m_kitLog.c_str());
        SetEnvironmentVariableW(L"QX_KIT_EXIT_MS", L"0");
        SetEnvironmentVariableW(L"QX_TEST_UTY_LOG", m_utyLog.c_str());
        // UTILITY holds the bare file name while menu values may carry a full path. The section
        // must be the model's name, or no menu value counts as a utility entry.
        ASSERT_TRUE(QxTestWriteFile(m_profile, "[KVZMENU1]\r\nUTILITY=QXTESTUTY.DLL\r\n"));
        m_monitor = QxTestBuildDir() + L"\\tests\\QXTESTMON.EXE";
        m_uty = QxTestBuildDir() + L"\\tests\\QXTESTUTY.DLL";
        m_extApp = menutest::KitAppDir() + L"\\QXEXTAPP.EXE";
        m_drvUpd = menutest::KitAppDir() + L"\\QXDRVUPD.EXE";
    }
    void TearDown() override
    {
        // The environment belongs to the whole test process, so what SetUp put there is taken out
        // again before other tests run.
        for (const wchar_t* name : {L"QX_TEST_MON_OUT", L"QX_KIT_LOG", L"QX_KIT_EXIT_MS", L"QX_TEST_UTY_LOG"})
            SetEnvironmentVariableW(name, nullptr);
        m_frame.m_UtyCall.CheckUtyCall();
        MenuFrameFixture::TearDown();
    }
    // The driver values every command test needs, plus the given menu values.
    CSetupValues Values(std::vector<std::pair<std::wstring, std::wstring>> menu = {}) const
    {
        CSetupValues values;
        // Q_SRUN must stay the first entry: MonitorFailuresShowTheCommandsMessageAndLeaveNoFile
        // replaces driver[0].second to point at a program that does not exist.
        values.driver = {{L"Q_SRUN", m_monitor}, {L"Profile", m_profile}, {L"DriverUpdateName", m_drvUpd}};
        values.menu = std::move(menu);
        return values;
    }
    // Paths of the monitor runs recorded so far (their cmdline files).
    std::vector<std::wstring> MonitorRuns() const { return FilesIn(m_monOut, L"cmdline-*.txt"); }
    // Reads the log anew on every call, so it can be polled. Entries keep the order of the log:
    // after a second start, index 1 is that start.
    std::vector<CKitLogEntry> KitStarts(const wchar_t* pszProg) const
    {
        std::vector<CKitLogEntry> starts;
        for (const CKitLogEntry& e : KitReadLog(m_kitLog)) {
            if (e.Get("prog") == pszProg && e.Get("event") == L"start")
                starts.push_back(e);
        }
        return starts;
    }

    std::wstring m_folder, m_monOut, m_kitLog, m_utyLog, m_profile, m_monitor, m_uty, m_extApp, m_drvUpd;
};

}   // namespace

// Follows both monitor commands through to the bytes the program received. The printer name has 23
// characters, hence /P23. The file must hold the text and one zero character and nothing else.
TEST_F(CommandTest, MonitorProgramGetsTheLengthFormFileWithTheSpoolersPort)
{
    ASSERT_TRUE(menutest::WriteSetupData(Values()));
    struct Row {
        bool pref;
        const wchar_t* expected;
    } rows[] = {
        {false, L"/P23 \"QX Command Test Printer\"\n/O5 \"LPT2:\"\n/M8 \"KVZMENU1\"\n"},
        {true, L"/P23 \"QX Command Test Printer\"\n/O5 \"LPT2:\"\n/M8 \"KVZMENU1\"\n/E"},
    };
    for (const Row& r : rows) {
        // Removes the records of the row before, so exactly one run can be found afterwards. The
        // pattern also matches the . and .. entries, on which DeleteFileW just fails.
        for (const std::wstring& name : FilesIn(m_monOut, L"*.*"))
            DeleteFileW((m_monOut + L"\\" + name).c_str());
        const size_t before = 0;
        const size_t files = ParamFileCount();
        CMessageBoxWatcher watcher;
        if (r.pref)
            m_frame.OnMonitoringPreferences();
        else
            m_frame.OnPrinterStatus();
        ASSERT_TRUE(QxTestWaitUntil([&] { return MonitorRuns().size() == before + 1; })) << "the monitor program ran";
        EXPECT_EQ(watcher.Boxes(), 0);
        EXPECT_STREQ(m_frame.m_szPortName, menutest::kPort) << "the spooler's port replaces the old one";

        const std::wstring cmd = m_monOut + L"\\" + MonitorRuns().back();
        // The name is cmdline-, 8 characters, then the process id, then .txt, 4 characters. For
        // cmdline-4711.txt that is substr(8, 16 - 12), or 4711, which leads to the other files of
        // the same run.
        const std::wstring pid = MonitorRuns().back().substr(8, MonitorRuns().back().size() - 12);
        std::string params;
        ASSERT_TRUE(QxTestReadFile(m_monOut + L"\\params-" + pid + L".bin", params));
        EXPECT_EQ(params, ParamBytes(r.expected)) << "exactly the text and one zero character";
        const std::wstring cmdLine = ReadUtf16(cmd);
        // Position 0 means the line starts with the bare program path, followed by /FU and a
        // quoted file in the temp folder.
        EXPECT_EQ(cmdLine.find(m_monitor + L" /FU \"" + QxTestTempDir() + L"Q_S"), 0u) << QxTestNarrow(cmdLine);
        // Can be checked without a further wait only because the monitor program writes its
        // cmdline file after deleting the parameter file;
        // MonitorRunIsCompleteOnceItsMarkerCanBeSeen holds it to that.
        EXPECT_EQ(ParamFileCount(), files) << "the monitor program deleted its file, none is left over";
    }
}

// The command line leaves the program unquoted, so a start that relied on it alone would first try
// the part before the blank as the program.
TEST_F(CommandTest, MonitorProgramWithBlanksInItsPathStartsThatProgram)
{
    const std::wstring folder = m_folder + L"\\with blank";
    CreateDirectoryW(folder.c_str(), nullptr);
    const std::wstring exe = folder + L"\\QXTESTMON.EXE";
    ASSERT_TRUE(CopyFileW(m_monitor.c_str(), exe.c_str(), FALSE));
    EXPECT_TRUE(m_frame.StartKVZExe(exe.c_str(), FALSE));
    ASSERT_TRUE(QxTestWaitUntil([&] { return MonitorRuns().size() == 1; }));
    const std::wstring run = MonitorRuns().front();
    // The exe file names the program that really ran, which the command line alone could not
    // prove.
    EXPECT_EQ(ReadUtf16(m_monOut + L"\\exe-" + run.substr(8, run.size() - 12) + L".txt"), exe);
}

// The tests above wait for the monitor's cmdline file and then read it, its parameter bytes and the
// parameter files left over. Watched without a pause between looks, the file must never be seen before
// the run is complete: command line whole, parameter bytes written, parameter file deleted.
TEST_F(CommandTest, MonitorRunIsCompleteOnceItsMarkerCanBeSeen)
{
    const std::string bytes = ParamBytes(L"/P4 \"Mark\"\n");
    // A wrong order in the monitor program would show only now and then, so the run is repeated.
    for (int run = 0; run < 20; ++run) {
        const std::wstring file = m_folder + L"\\param" + std::to_wstring(run) + L".tmp";
        ASSERT_TRUE(QxTestWriteFile(file, bytes));
        // Quoted here, since this line is handed to the test's own starter and not built by the
        // code under test.
        std::wstring cmdLine = L"\"" + m_monitor + L"\" /FU \"" + file + L"\"";
        const CQxTestProcess started = QxTestStartProcess(cmdLine);
        ASSERT_TRUE(started.process);
        const CKernelHandle& process = started.process;
        const std::wstring pid = std::to_wstring(started.dwProcessId);
        const std::wstring marker = m_monOut + L"\\cmdline-" + pid + L".txt";
        const ULONGLONG end = GetTickCount64() + 15000;
        // Spins without a sleep on purpose: a pause would give the program time to finish and hide
        // a marker written too early. The 15 seconds only keep a failed start from hanging the
        // test.
        while (!QxTestFileExists(marker) && GetTickCount64() < end) {
        }
        ASSERT_TRUE(QxTestFileExists(marker)) << "run " << run;
        EXPECT_FALSE(QxTestFileExists(file)) << "run " << run << ": the parameter file is deleted before";
        EXPECT_EQ(ReadUtf16(marker), cmdLine) << "run " << run;
        std::string params;
        EXPECT_TRUE(QxTestReadFile(m_monOut + L"\\params-" + pid + L".bin", params));
        EXPECT_EQ(params, bytes) << "run " << run;
        // Lets this process end before the next run begins.
        EXPECT_EQ(WaitForSingleObject(process.Get(), 15000), WAIT_OBJECT_0);
    }
}

// Covers two failures: no program to start at all, seen through the menu commands, and a start
// that fails after the parameter file was written, seen through StartKVZExe.
TEST_F(CommandTest, MonitorFailuresShowTheCommandsMessageAndLeaveNoFile)
{
    CSetupValues values = Values();
    values.driver[0].second = m_folder + L"\\NOSUCH.EXE";   // no monitor program, no installation folder
    ASSERT_TRUE(menutest::WriteSetupData(values));
    struct Row {
        bool pref;
        const wchar_t* text;
    } rows[] = {{false, kErrStatus}, {true, kErrPref}};
    for (const Row& r : rows) {
        const size_t files = ParamFileCount();
        CMessageBoxWatcher watcher;
        if (r.pref)
            m_frame.OnMonitoringPreferences();
        else
            m_frame.OnPrinterStatus();
        // One box exactly: none would leave the user without an answer, and a second would mean
        // that two layers report the same failure.
        EXPECT_EQ(watcher.Boxes(), 1);
        EXPECT_EQ(QxTestNarrow(watcher.Text()), QxTestNarrow(r.text));
        EXPECT_EQ(ParamFileCount(), files);
    }
    // A program that cannot be started: the file written for it is deleted again.
    const size_t files = ParamFileCount();
    // No watcher is alive here, so a message box would stop the test. Showing the message is the
    // job of the commands; StartKVZExe only returns FALSE.
    EXPECT_FALSE(m_frame.StartKVZExe((m_folder + L"\\NOSUCH.EXE").c_str(), FALSE));
    EXPECT_EQ(ParamFileCount(), files);
    EXPECT_TRUE(MonitorRuns().empty());
}

// The blank in the menu value decides: the text behind it becomes the first line of a parameter
// file, and a value without a blank starts the program with no file at all.
TEST_F(CommandTest, ProgramEntriesStartWithOrWithoutAParameterFile)
{
    ASSERT_TRUE(menutest::WriteSetupData(Values({{L"950", m_extApp + L" DEMO /x"}, {L"951", m_extApp}})));
    m_frame.OnUniAux(950);
    ASSERT_TRUE(QxTestWaitUntil([&] { return KitStarts(L"QXEXTAPP.EXE").size() == 1; }));
    CKitLogEntry first = KitStarts(L"QXEXTAPP.EXE")[0];
    EXPECT_EQ(first.Get("text"), std::wstring(L"DEMO /x\n/P \"QX Command Test Printer\"\n/M \"KVZMENU1\"\n") +
                                     L"/D \"QX Command Test Driver\"\n/O \"LPT2:\"");
    EXPECT_EQ(first.Get("read"), L"1");
    // Unlike the monitor's record, this one holds the arguments without the program, so /FU stands
    // at position 0.
    EXPECT_EQ(first.Get("cmdline").find(L"/FU \"" + QxTestTempDir() + L"Q_S"), 0u)
        << QxTestNarrow(first.Get("cmdline"));
    EXPECT_STREQ(m_frame.m_szPortName, menutest::kPort);

    m_frame.OnUniAux(950);
    ASSERT_TRUE(QxTestWaitUntil([&] { return KitStarts(L"QXEXTAPP.EXE").size() == 2; }));
    EXPECT_NE(KitStarts(L"QXEXTAPP.EXE")[1].Get("file"), first.Get("file")) << "a new unique file each time";

    m_frame.OnUniAux(951);
    ASSERT_TRUE(QxTestWaitUntil([&] { return KitStarts(L"QXEXTAPP.EXE").size() == 3; }));
    const CKitLogEntry plain = KitStarts(L"QXEXTAPP.EXE")[2];
    EXPECT_EQ(plain.Get("file"), L"") << "no parameter file without a blank";
    EXPECT_EQ(plain.Get("exe"), m_extApp);
}

// While it lives, the system refuses to create any process with ERROR_ELEVATION_REQUIRED, as Windows
// does for a program whose manifest asks for administrator rights; the shell still starts programs.
class CElevationRequired {
public:
    // The pointer is global, so every start that goes through it is refused while this object
    // lives, not only those of the frame.
    CElevationRequired() { g_pfnQxCreateProcess = Refuse; }
    // Runs also when an ASSERT leaves the test early, so later tests get the real function back.
    ~CElevationRequired() { g_pfnQxCreateProcess = ::CreateProcessW; }
    CElevationRequired(const CElevationRequired&) = delete;
    CElevationRequired& operator=(const CElevationRequired&) = delete;

private:
    // Signature and calling convention must be those of CreateProcessW, because it is called
    // through the same pointer.
    static BOOL WINAPI Refuse(LPCWSTR, LPWSTR, LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES, BOOL, DWORD, LPVOID,
                              LPCWSTR, LPSTARTUPINFOW, LPPROCESS_INFORMATION)
    {
        // Must be set before returning: the error code is what sets this refusal apart from an
        // ordinary failed start, and only it leads to the shell.
        SetLastError(740);   // ERROR_ELEVATION_REQUIRED
        return FALSE;
    }
};

// A program that needs elevation is started through the shell with the same arguments; its parameter
// file is kept for it as after a direct start.
TEST_F(CommandTest, ProgramsThatNeedElevationStartThroughTheShell)
{
    ASSERT_TRUE(menutest::WriteSetupData(Values({{L"950", m_extApp + L" DEMO /x"}, {L"951", m_extApp}})));
    // From here on direct starts are refused, so whatever runs below was started by the shell.
    CElevationRequired elevation;
    CQxTestDebugLog log(L"elevated");
    ASSERT_TRUE(log.IsOn());

    // The monitor program: its file reaches it (it deletes the file itself once read).
    CMessageBoxWatcher watcher;
    m_frame.OnPrinterStatus();
    ASSERT_TRUE(QxTestWaitUntil([&] { return MonitorRuns().size() == 1; })) << "the monitor program ran";
    EXPECT_EQ(watcher.Boxes(), 0);
    const std::wstring run = MonitorRuns().front();
    const std::wstring pid = run.substr(8, run.size() - 12);
    std::string params;
    ASSERT_TRUE(QxTestReadFile(m_monOut + L"\\params-" + pid + L".bin", params));
    EXPECT_EQ(params, ParamBytes(L"/P23 \"QX Command Test Printer\"\n/O5 \"LPT2:\"\n/M8 \"KVZMENU1\"\n"));
    const std::wstring cmdLine = ReadUtf16(m_monOut + L"\\" + run);
    // Searched for anywhere in the line, since the shell puts the program in front in its own way
    // and may quote it. The exe record checks the program itself.
    const size_t fu = cmdLine.find(L" /FU \"" + QxTestTempDir() + L"Q_S");
    EXPECT_NE(fu, std::wstring::npos) << QxTestNarrow(cmdLine);
    EXPECT_EQ(ReadUtf16(m_monOut + L"\\exe-" + pid + L".txt"), m_monitor);
    EXPECT_NE(log.Text().find("elevation required, started through the shell : " + QxTestNarrow(m_monitor)),
              std::string::npos);

    // Extension programs, with a parameter file and without arguments.
    m_frame.OnUniAux(950);
    ASSERT_TRUE(QxTestWaitUntil([&] { return KitStarts(L"QXEXTAPP.EXE").size() == 1; }));
    const CKitLogEntry withFile = KitStarts(L"QXEXTAPP.EXE")[0];
    // A shell start must not be taken for a failure: if the parameter file were deleted as after a
    // failed start, the program would find nothing to read.
    EXPECT_EQ(withFile.Get("read"), L"1") << "the file was there for the program";
    EXPECT_EQ(withFile.Get("text"), std::wstring(L"DEMO /x\n/P \"QX Command Test Printer\"\n/M \"KVZMENU1\"\n") +
                                        L"/D \"QX Command Test Driver\"\n/O \"LPT2:\"");
    EXPECT_EQ(withFile.Get("cmdline").find(L"/FU \"" + QxTestTempDir() + L"Q_S"), 0u)
        << QxTestNarrow(withFile.Get("cmdline"));
    m_frame.OnUniAux(951);
    ASSERT_TRUE(QxTestWaitUntil([&] { return KitStarts(L"QXEXTAPP.EXE").size() == 2; }));
    EXPECT_EQ(KitStarts(L"QXEXTAPP.EXE")[1].Get("file"), L"");
    EXPECT_EQ(KitStarts(L"QXEXTAPP.EXE")[1].Get("exe"), m_extApp);
}

// When the shell cannot start it either, the start fails as any start does: the monitor program's
// file is deleted again.
TEST_F(CommandTest, ElevatedStartThatFailsTooIsAFailedStart)
{
    CSetupValues values = Values();
    ASSERT_TRUE(menutest::WriteSetupData(values));
    CElevationRequired elevation;
    const size_t files = ParamFileCount();
    // Refused directly and unknown to the shell, so both ways fail and the caller has to see
    // FALSE.
    EXPECT_FALSE(m_frame.StartKVZExe((m_folder + L"\\NOSUCH.EXE").c_str(), FALSE));
    EXPECT_EQ(ParamFileCount(), files);
    EXPECT_TRUE(MonitorRuns().empty());
}

// The value for 922 holds both a utility mark and the update program's name, and the utility must
// win. /U4 has an export name but is not called: the library is loaded and released without a call
// between.
TEST_F(CommandTest, UtilityEntriesCallTheirExportAndWinOverTheDriverUpdate)
{
    ASSERT_TRUE(menutest::WriteSetupData(
        Values({{L"921", m_uty + L" /U2"}, {L"922", m_uty + L" /U3 QXDRVUPD.EXE"}, {L"924", m_uty + L" /U4"}})));
    for (UINT nID : {921u, 922u, 924u}) {
        m_frame.OnUniAux(nID);
        // Waits for one utility to finish before the next begins. Otherwise the calls could
        // overlap and the log would have no fixed order.
        ASSERT_TRUE(QxTestWaitUntil([] { return SemaphoreFree(menutest::kPrinter); })) << nID;
    }
    std::string log;
    QxTestReadFile(m_utyLog, log);
    // Each detach comes before the next attach, so the library is released after every entry. The
    // log is read as soon as the semaphore is free, so the release must come before the semaphore
    // is given back.
    EXPECT_EQ(log, "attach\nUtCleanHeadW|QX Command Test Printer|||\ndetach\n"
                   "attach\nUtAlignGapW|QX Command Test Printer|||\ndetach\n"
                   "attach\ndetach\n");
    EXPECT_TRUE(KitStarts(L"QXDRVUPD.EXE").empty());
}

TEST_F(CommandTest, UtilityEntryTestNeedsTheModelsUtilityLibrary)
{
    ASSERT_TRUE(menutest::WriteSetupData(Values()));
    CUtyCall& uty = m_frame.m_UtyCall;
    const std::wstring value = m_uty + L" /U2";
    EXPECT_TRUE(uty.IsUtyCallMenu(menutest::kDriver, menutest::kPrinter, kModel, value.c_str()));
    EXPECT_FALSE(uty.IsUtyCallMenu(menutest::kDriver, menutest::kPrinter, kModel, L"C:\\x\\qxtestuty.dll /U2"))
        << "case-sensitive";
    // The profile has a section for KVZMENU1 only, so another model has no utility library and the
    // same value is no utility entry.
    EXPECT_FALSE(uty.IsUtyCallMenu(menutest::kDriver, menutest::kPrinter, L"OTHERMODEL", value.c_str()));
    EXPECT_FALSE(uty.IsUtyCallMenu(L"", menutest::kPrinter, kModel, value.c_str()));
    EXPECT_FALSE(uty.IsUtyCallMenu(menutest::kDriver, menutest::kPrinter, L"", value.c_str()));
    EXPECT_FALSE(uty.IsUtyCallMenu(menutest::kDriver, menutest::kPrinter, kModel, L""));

    // Replaces the profile between two calls on the same object. The changed answer shows that the
    // profile is read again and not remembered.
    ASSERT_TRUE(QxTestWriteFile(m_profile, "[KVZMENU1]\r\nPrnDll=QXPRN.DLL\r\n"));
    EXPECT_FALSE(uty.IsUtyCallMenu(menutest::kDriver, menutest::kPrinter, kModel, value.c_str()))
        << "no UTILITY key: no value is a utility entry";
}

TEST_F(CommandTest, DriverUpdateOpensTheProgramPartWithTheRestAsParameters)
{
    // The first %s becomes the update program's folder, %% becomes one percent sign and the second
    // %s stays. The split at the first slash then gives /UPDATE 100% %s as parameters. For 931 the
    // last 12 characters, the length of QXDRVUPD.EXE, are replaced by the lower-case name, which
    // the file system takes as the same file.
    ASSERT_TRUE(
        menutest::WriteSetupData(Values({{L"930", L"%sQXDRVUPD.EXE /UPDATE 100%% %s"},
                                         {L"931", m_drvUpd.substr(0, m_drvUpd.size() - 12) + L"qxdrvupd.exe /x"}})));
    m_frame.OnUniAux(930);
    ASSERT_TRUE(QxTestWaitUntil([&] { return KitStarts(L"QXDRVUPD.EXE").size() == 1; }));
    const CKitLogEntry update = KitStarts(L"QXDRVUPD.EXE")[0];
    EXPECT_EQ(QxTestNarrow(update.Get("exe")), QxTestNarrow(m_drvUpd));
    const std::wstring cmdLine = update.Get("cmdline");
    EXPECT_NE(cmdLine.find(L"/UPDATE 100% %s"), std::wstring::npos) << QxTestNarrow(cmdLine);
    EXPECT_EQ(cmdLine.find(L"/FU"), std::wstring::npos);

    // The name only in lower case: not a driver update, so a program start with a parameter file.
    m_frame.OnUniAux(931);
    ASSERT_TRUE(QxTestWaitUntil([&] { return KitStarts(L"QXDRVUPD.EXE").size() == 2; }));
    // The /FU shows which way the entry went: the driver update passes its parameters directly, a
    // program start passes them in a file.
    EXPECT_NE(KitStarts(L"QXDRVUPD.EXE")[1].Get("cmdline").find(L"/FU \""), std::wstring::npos);
}

TEST_F(CommandTest, EntriesWithoutAValueDoNothing)
{
    ASSERT_TRUE(menutest::WriteSetupData(Values({{L"950", m_extApp}})));
    const size_t files = ParamFileCount();
    for (UINT nID : {920u, 960u, 998u, 999u})
        m_frame.OnUniAux(nID);
    // There is no event to wait for when nothing should happen, so the test gives a wrong start
    // some time to appear in the log.
    Sleep(300);
    EXPECT_TRUE(KitStarts(L"QXEXTAPP.EXE").empty());
    EXPECT_EQ(ParamFileCount(), files);
    EXPECT_STREQ(m_frame.m_szPortName, L"OLD:") << "nothing was started, so the port was not asked for";
}

TEST_F(CommandTest, UtilityLibraryByFullPathOrFromTheInstallationFolderOnly)
{
    // Copies under names that nothing else in the test's search order holds.
    ASSERT_TRUE(CopyFileW(m_uty.c_str(), (m_folder + L"\\QXINSTUTY.DLL").c_str(), FALSE));
    // This copy really exists, so entry 922 cannot fail merely because its file is missing.
    CreateDirectoryW((m_folder + L"\\sub").c_str(), nullptr);
    ASSERT_TRUE(CopyFileW(m_uty.c_str(), (m_folder + L"\\sub\\QXINSTUTY.DLL").c_str(), FALSE));
    for (const wchar_t* name : {L"QXDEPUTY.DLL", L"QXTSTDEP.DLL"})
        ASSERT_TRUE(CopyFileW((QxTestBuildDir() + L"\\tests\\deplib\\" + name).c_str(),
                              (m_folder + L"\\" + name).c_str(), FALSE));
    // A relative library must be a bare file name. Entry 923 goes up and back down to the very
    // file that 921 loads, and is still not loaded. Entry 924 gives a full path to a library that
    // has QXTSTDEP.DLL beside it.
    CSetupValues values =
        Values({{L"921", L"QXINSTUTY.DLL /U2"},
                {L"922", L"sub\\QXINSTUTY.DLL /U2"},
                {L"923", L"..\\" + m_folder.substr(m_folder.rfind(L'\\') + 1) + L"\\QXINSTUTY.DLL /U2"},
                {L"924", m_folder + L"\\QXDEPUTY.DLL /U3"}});
    values.driver.push_back({L"InstallPath", m_folder});
    ASSERT_TRUE(menutest::WriteSetupData(values));
    struct Row {
        UINT id;
        const char* utility;   // UTILITY of the profile
        const char* call;      // the call recorded, or null when nothing may run
    } rows[] = {
        {921, "QXINSTUTY.DLL", "UtCleanHeadW|QX Command Test Printer|||"},
        {922, "QXINSTUTY.DLL", nullptr},
        {923, "QXINSTUTY.DLL", nullptr},
        {924, "QXDEPUTY.DLL", "UtAlignGapW|QX Command Test Printer|||"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.id);
        // Each row must see only its own calls, and a refused row must find no log text at all.
        DeleteFileW(m_utyLog.c_str());
        // UTILITY names the row's library, so 922 and 923 do count as utility entries and are
        // turned away only for their folder part.
        ASSERT_TRUE(QxTestWriteFile(m_profile, std::string("[KVZMENU1]\r\nUTILITY=") + r.utility + "\r\n"));
        m_frame.OnUniAux(r.id);
        ASSERT_TRUE(QxTestWaitUntil([] { return SemaphoreFree(menutest::kPrinter); }));
        std::string log;
        QxTestReadFile(m_utyLog, log);
        if (r.call != nullptr) {
            EXPECT_EQ(log, std::string("attach\n") + r.call + "\ndetach\n");
        } else {
            EXPECT_EQ(log, "") << "no library was loaded";
        }
    }
}

// A relative program is found as the system's search of a command line finds it, the current folder
// left out: the driver folder first, then the system folder, the Windows folder and PATH, with ".exe"
// added to a name without an extension. Names that would leave a folder are refused.
TEST_F(CommandTest, ProgramPartIsAFullPathOrFoundLikeTheSystemsSearchWithoutTheCurrentFolder)
{
    std::wstring driverFolder;
    ASSERT_TRUE(CSetupData().GetDriverDir(menutest::kPrinter, driverFolder));
    wchar_t szSystem[MAX_PATH] = {}, szWindows[MAX_PATH] = {}, szCurrent[MAX_PATH] = {};
    ASSERT_NE(GetSystemDirectoryW(szSystem, MAX_PATH), 0u);
    ASSERT_NE(GetWindowsDirectoryW(szWindows, MAX_PATH), 0u);
    ASSERT_NE(GetCurrentDirectoryW(MAX_PATH, szCurrent), 0u);
    const std::wstring pathFolder = QxTestMakeTempFolder(L"cmdpath");
    // Copies under names that nothing else in these folders holds.
    const std::wstring inDriver = driverFolder + L"\\QXEXTCMD.EXE";
    // The same name as in the driver folder: only the order of the search decides which copy runs
    // for 950 and 951.
    const std::wstring inSystemToo = std::wstring(szSystem) + L"\\QXEXTCMD.EXE";
    const std::wstring inSystem = std::wstring(szSystem) + L"\\QXEXTSYS.EXE";
    const std::wstring inWindows = std::wstring(szWindows) + L"\\QXEXTWIN.EXE";
    const std::wstring inPath = pathFolder + L"\\QXEXTPTH.EXE";
    const std::wstring inCurrent = std::wstring(szCurrent) + L"\\QXEXTCUR.EXE";
    const std::wstring copies[] = {inDriver, inSystemToo, inSystem, inWindows, inPath, inCurrent};
    for (const std::wstring& copy : copies)
        ASSERT_TRUE(CopyFileW(m_extApp.c_str(), copy.c_str(), FALSE)) << QxTestNarrow(copy);
    // 32768 characters hold the longest value an environment variable can have, with its closing
    // zero, so PATH can be put back whole.
    std::vector<wchar_t> oldPath(32768);
    const DWORD cchOldPath = GetEnvironmentVariableW(L"PATH", oldPath.data(), 32768);
    // The search takes PATH from this process, so the new folder is set before the first command
    // and comes first in it.
    SetEnvironmentVariableW(L"PATH", (pathFolder + L";" + std::wstring(oldPath.data(), cchOldPath)).c_str());

    // Entry 952 leads out of the driver folder and back into a folder named 3, and is refused for
    // its form. 955 has no extension and needs .exe added. 957 exists only in the current folder,
    // which is not searched.
    ASSERT_TRUE(menutest::WriteSetupData(Values({{L"950", L"QXEXTCMD.EXE DEMO"},
                                                 {L"951", L"QXEXTCMD.EXE"},
                                                 {L"952", L".\\..\\3\\QXEXTCMD.EXE DEMO"},
                                                 {L"953", m_extApp + L" FULL"},
                                                 {L"954", L"QXEXTSYS.EXE DEMO"},
                                                 {L"955", L"QXEXTWIN"},
                                                 {L"956", L"QXEXTPTH.EXE DEMO"},
                                                 {L"957", L"QXEXTCUR.EXE DEMO"}})));
    struct Row {
        UINT id;
        std::wstring exe;   // the copy that must run; empty when none may
    } rows[] = {
        {950, inDriver}, {951, inDriver},  {952, L""},    {953, m_extApp},
        {954, inSystem}, {955, inWindows}, {956, inPath}, {957, L""},
    };
    // Counts the starts expected so far. Rows that must not start anything skip the wait, and the
    // count after the loop catches a program they started late.
    size_t starts = 0;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.id);
        m_frame.OnUniAux(r.id);
        if (r.exe.empty())
            continue;
        ++starts;
        ASSERT_TRUE(QxTestWaitUntil([&] { return KitStarts(L"QXEXTAPP.EXE").size() == starts; }));
        // Compared in upper case because an added .exe differs in case from the .EXE of the copy.
        // The log files all copies under QXEXTAPP.EXE, whatever their file name.
        EXPECT_EQ(QxUpperAscii(KitStarts(L"QXEXTAPP.EXE").back().Get("exe")), QxUpperAscii(r.exe));
    }
    Sleep(300);
    EXPECT_EQ(KitStarts(L"QXEXTAPP.EXE").size(), starts) << "a refused entry, or one in the current folder, ran";
    // Other tests in this process use the same PATH, so the old value is put back without the temp
    // folder.
    SetEnvironmentVariableW(L"PATH", std::wstring(oldPath.data(), cchOldPath).c_str());
    for (const std::wstring& copy : copies)
        DeleteFileW(copy.c_str());
}

TEST_F(CommandTest, PlainParameterFileIsNotWrittenForANameWithAQuoteOrALineBreak)
{
    ASSERT_TRUE(menutest::WriteSetupData(Values({{L"950", m_extApp + L" DEMO"}})));
    const std::wstring model = m_frame.m_szModelID;
    const size_t files = ParamFileCount();
    // Each text is appended to a valid model name. In a plain parameter file the part behind the
    // quote or line break would read as an option /R, so neither file nor program may appear.
    for (const wchar_t* bad : {L"\"\n/R", L"\n/R", L"\r/R"}) {
        SCOPED_TRACE(QxTestNarrow(bad));
        QxCopy(m_frame.m_szModelID, QX_MAX_PATH, model + bad);
        m_frame.OnUniAux(950);
        EXPECT_EQ(ParamFileCount(), files) << "no parameter file";
    }
    // The same entry with plain names starts once: the refused choices started nothing.
    QxCopy(m_frame.m_szModelID, QX_MAX_PATH, model);
    m_frame.OnUniAux(950);
    ASSERT_TRUE(QxTestWaitUntil([&] { return KitStarts(L"QXEXTAPP.EXE").size() == 1; }));
    // Gives a late start from one of the refused choices time to show up before the count of one
    // is checked again.
    Sleep(300);
    EXPECT_EQ(KitStarts(L"QXEXTAPP.EXE").size(), 1u);
    EXPECT_EQ(KitStarts(L"QXEXTAPP.EXE")[0].Get("model"), model);
}
