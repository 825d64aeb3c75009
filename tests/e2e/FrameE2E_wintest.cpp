// The program end to end: Q_S40IC.EXE started for printers of the demo kit, installed by the kit's
// installer in the test prefix, and watched only from outside, as a peer program would: its window,
// its record in the shared map, the registry, the debug log, the notification area and the exit code.
#include <windows.h>
#include <shellapi.h>
#include <winspool.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <set>
#include <string>
#include <vector>

#include "FrameTestSupport.h"
#include "KitInstall.h"
#include "QxE2EFixture.h"
#include "QxE2ETestSupport.h"
#include "QxTestSupport.h"
#include "common/QxHandles_win.h"
#include "common/QxIds.h"
#include "frame/PrinterMap_win.h"
#include "frame/PrinterMapCore.h"
#include "settings/TargetReg_win.h"

namespace {

constexpr DWORD kStartMs = 15000;   // start delay, start-up and a loaded machine
constexpr DWORD kExitMs = QX_E2E_EXIT_MS;

// The kit's tray icons: 700 amber circle, 701 teal triangle, 702 magenta diamond.
constexpr COLORREF kIcon0 = RGB(0xFF, 0xC0, 0x00);
constexpr COLORREF kIcon2 = RGB(0xC0, 0x00, 0xC0);

bool WaitRunning(CProgramInstance& instance)
{
    return QxE2EWaitRunning(instance, kStartMs);
}

uint32_t Stored(HWND hWnd)
{
    return static_cast<uint32_t>(reinterpret_cast<ULONG_PTR>(hWnd));
}

std::wstring EntryPath(const std::wstring& printer)
{
    wchar_t path[QX_MAX_PATH] = {};
    if (FindTargetReg(printer.c_str(), FALSE, path, QX_MAX_PATH) != 0)
        return {};
    return path;
}

// The registry this program may change, as text: the user's Run values and everything under KVZData.
void DumpKey(HKEY hRoot, const std::wstring& path, std::wstring& out)
{
    CUniqueRegKey key;
    if (::RegOpenKeyExW(hRoot, path.c_str(), 0, KEY_READ, key.Put()) != ERROR_SUCCESS)
        return;
    out += L"[" + path + L"]\n";
    for (DWORD i = 0;; ++i) {
        wchar_t name[512] = {};
        DWORD cchName = 512;
        BYTE data[2048] = {};
        DWORD cbData = sizeof(data);
        DWORD type = 0;
        if (::RegEnumValueW(key.Get(), i, name, &cchName, nullptr, &type, data, &cbData) != ERROR_SUCCESS)
            break;
        out += std::wstring(name) + L"=" + std::to_wstring(type) + L":";
        for (DWORD b = 0; b < cbData; ++b)
            out += std::to_wstring(data[b]) + L",";
        out += L"\n";
    }
    std::vector<std::wstring> children;
    for (DWORD i = 0;; ++i) {
        wchar_t name[260] = {};
        DWORD cch = 260;
        if (::RegEnumKeyExW(key.Get(), i, name, &cch, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        children.emplace_back(name);
    }
    key.Reset();
    for (const std::wstring& child : children)
        DumpKey(hRoot, path + L"\\" + child, out);
}

std::wstring RegistryState()
{
    std::wstring out;
    DumpKey(HKEY_CURRENT_USER, L"software\\Microsoft\\Windows\\CurrentVersion\\Run", out);
    DumpKey(HKEY_CURRENT_USER, L"Software\\ORVEX\\KVZ3\\KVZData", out);
    return out;
}

// The tests run in a second process of this program on a desktop of their own, a virtual desktop
// with a taskbar: the icon can be seen in a screenshot there, and the programs the tests start
// inherit that desktop.
const CQxE2EOwnDesktop g_runOnOwnDesktop(L"QxFrameE2E");

// Every test installs its own printers (with start-up values) and removes them again; the driver and
// the program's files stay for the whole run.
class FrameE2E : public CQxE2EFixture {
protected:
    static void SetUpTestSuite()
    {
        QxTestRegSetDword(HKEY_CURRENT_USER, L"SOFTWARE\\ORVEX\\KVZ3", L"Q_SIC", 1);
        QxTestRegDeleteTree(HKEY_CURRENT_USER, L"Software\\ORVEX\\KVZ3\\KVZData");
    }
    static void TearDownTestSuite()
    {
        QxTestRegDeleteTree(HKEY_CURRENT_USER, L"Software\\ORVEX\\KVZ3\\KVZData");
        QxTestRegDeleteValue(HKEY_CURRENT_USER, L"SOFTWARE\\ORVEX\\KVZ3", L"Q_SIC");
    }
    void SetUp() override { ::DeleteFileW(QxE2ELogPath().c_str()); }
    void TearDown() override
    {
        RemoveInstalled();
        QxTestRegDeleteTree(HKEY_CURRENT_USER, L"Software\\ORVEX\\KVZ3\\KVZData");
    }

    // Installs the printer and runs it once, so that its entry exists, then switches the icon off in
    // that entry; the start-up command line and the entry's path.
    void InstallWithIconDisabled(const std::wstring& printer, std::wstring& command, std::wstring& entry)
    {
        command = Install(printer);
        CProgramInstance& first = Start(command);
        ASSERT_TRUE(WaitRunning(first));
        ASSERT_EQ(first.Close(), 0);
        entry = EntryPath(printer);
        ASSERT_FALSE(entry.empty());
        ASSERT_TRUE(QxTestRegSetDword(HKEY_CURRENT_USER, entry.c_str(), L"TrayIconEnable", 0));
    }
};

TEST_F(FrameE2E, StartShowsTheIconAndClosesCleanly)
{
    const std::wstring printer = L"QX E2E Start";
    const std::wstring command = Install(printer);
    CProgramInstance& instance = Start(command);
    ASSERT_TRUE(WaitRunning(instance));
    HWND hWnd = instance.Window();
    wchar_t title[64] = {};
    ::GetWindowTextW(hWnd, title, 64);
    EXPECT_STREQ(title, L"KVZ3 TrayIcon");
    EXPECT_FALSE(::IsWindowVisible(hWnd));

    // The log: the application's first lines, then the seven start fields in order.
    const std::vector<std::string> lines = QxE2ELogLinesOf(instance.Pid());
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "***** LOG START ******");
    EXPECT_EQ(lines[1], "CTrayIconApp::InitInstance");
    const std::wstring args = command.substr(command.find(L".EXE\"") + 6);
    EXPECT_EQ(lines[2], "CmdLine : " + QxTestNarrow(args));
    const char* fields[] = {"cmdInfo.m_szPrinterName : QX E2E Start",
                            "cmdInfo.m_szDriverName : ORVEX KVZ3 Demo",
                            "cmdInfo.m_szPortName : USB001",
                            "cmdInfo.m_szModelID : KVZDEMO1",
                            "cmdInfo.m_IconFrom : 1",
                            "cmdInfo.m_fRemove : 0",
                            "cmdInfo.m_fIconInstall : 0"};
    auto at = std::find(lines.begin(), lines.end(), fields[0]);
    ASSERT_NE(at, lines.end());
    for (const char* field : fields) {
        ASSERT_NE(at, lines.end());
        EXPECT_EQ(*at, field);
        ++at;
    }

    // The map record holds the window in this program's slot.
    const MapRecordView record = ReadDefaultMapRecord(printer);
    ASSERT_GE(record.slot, 0);
    EXPECT_EQ(record.wndApp3, Stored(hWnd));
    EXPECT_TRUE(QxTestIsTrayIconShown(hWnd));

    // The notification area, kept as an artifact of the run.
    ::Sleep(1000);
    CQxScreenShot shot;
    ASSERT_TRUE(shot.Take());
    const std::wstring shotPath = QxTestBuildDir() + L"\\frame-e2e-tray.bmp";
    EXPECT_TRUE(shot.SaveBmp(shotPath));
    std::printf("screenshot of the notification area: %s\n", QxTestNarrow(shotPath).c_str());
    EXPECT_GT(shot.Count(kIcon0), 10) << "the amber icon 700 is on the screen";

    EXPECT_EQ(instance.Close(), 0);
    EXPECT_EQ(ReadDefaultMapRecord(printer).slot, -1) << "the record is free again";
    EXPECT_TRUE(QxE2ELogHas(instance.Pid(), "***** LOG END ******"));
    std::wstring stillThere;
    EXPECT_TRUE(KitReadStartup(printer, stillThere)) << "a printer that exists keeps its start-up value";
    EXPECT_FALSE(EntryPath(printer).empty()) << "and its monitored-printer entry";
    EXPECT_TRUE(QxTestFileExists(QxE2EParamFileOf(command)));
}

TEST_F(FrameE2E, SecondStartAsksTheRunningInstanceToRefreshItsIcon)
{
    const std::wstring printer = L"QX E2E Refresh";
    const std::wstring command = Install(printer);
    CProgramInstance& first = Start(command);
    ASSERT_TRUE(WaitRunning(first));
    const std::wstring entry = EntryPath(printer);
    ASSERT_FALSE(entry.empty());
    ASSERT_TRUE(QxTestRegSetDword(HKEY_CURRENT_USER, entry.c_str(), L"TrayIconSelected", 2));

    CProgramInstance& second = Start(command);
    EXPECT_EQ(second.WaitExit(kStartMs), 0);
    EXPECT_TRUE(QxE2ELogHas(second.Pid(), "result : 1"));
    EXPECT_TRUE(QxE2ELogHas(second.Pid(), "CMainFrame::DuplicationChk : end2"));
    EXPECT_TRUE(first.IsRunning());
    EXPECT_EQ(ReadDefaultMapRecord(printer).wndApp3, Stored(first.Window()));

    CQxScreenShot shot;
    EXPECT_TRUE(
        QxTestWaitUntil([&] { return shot.Take() && shot.Count(kIcon2) > 10 && shot.Count(kIcon0) == 0; }, 5000))
        << "the running instance now shows the magenta icon 702";
    EXPECT_EQ(first.Close(), 0);
}

TEST_F(FrameE2E, RemovalStartClosesTheRunningInstance)
{
    const std::wstring printer = L"QX E2E Remove";
    const std::wstring command = Install(printer);
    CProgramInstance& running = Start(command);
    ASSERT_TRUE(WaitRunning(running));
    CProgramInstance& remover = Start(command + L" /R");
    EXPECT_EQ(remover.WaitExit(kStartMs), 0);
    EXPECT_EQ(running.WaitExit(), 0);
    EXPECT_EQ(ReadDefaultMapRecord(printer).slot, -1);
    std::wstring stillThere;
    EXPECT_TRUE(KitReadStartup(printer, stillThere));

    // With nothing running, a removal start claims and releases the record and ends.
    CProgramInstance& alone = Start(command + L" /R");
    EXPECT_EQ(alone.WaitExit(kStartMs), 0);
    EXPECT_EQ(ReadDefaultMapRecord(printer).slot, -1);
    EXPECT_EQ(alone.Window(), nullptr);
}

// True when a thread of the process has entered a COM apartment: each such thread owns a message-only
// window of COM's class.
bool HasComApartment(DWORD pid)
{
    for (HWND hWnd = ::FindWindowExW(HWND_MESSAGE, nullptr, L"OleMainThreadWndClass", nullptr); hWnd != nullptr;
         hWnd = ::FindWindowExW(HWND_MESSAGE, hWnd, L"OleMainThreadWndClass", nullptr)) {
        DWORD owner = 0;
        ::GetWindowThreadProcessId(hWnd, &owner);
        if (owner == pid)
            return true;
    }
    return false;
}

// Each instance of a logon starts without COM; the popup, its commands and what they open find it.
TEST_F(FrameE2E, ComWaitsForTheFirstUseOfTheIcon)
{
    const std::wstring printer = L"QX E2E Late UI";
    CProgramInstance& instance = Start(Install(printer));
    ASSERT_TRUE(WaitRunning(instance));
    ASSERT_TRUE(QxTestIsTrayIconShown(instance.Window()));
    EXPECT_FALSE(HasComApartment(instance.Pid())) << "COM entered before the icon was used";

    ::PostMessageW(instance.Window(), WM_TRAYNOTIFY, 0, WM_RBUTTONDOWN);
    HWND hPopup = nullptr;
    ASSERT_TRUE(QxTestWaitUntil([&] {
        hPopup = ::FindWindowW(L"#32768", nullptr);
        DWORD owner = 0;
        ::GetWindowThreadProcessId(hPopup, &owner);
        return hPopup != nullptr && owner == instance.Pid() && ::IsWindowVisible(hPopup);
    })) << "no popup";
    ::PostMessageW(instance.Window(), WM_CANCELMODE, 0, 0);
    EXPECT_TRUE(QxTestWaitUntil([&] { return !::IsWindowVisible(hPopup); }));

    EXPECT_TRUE(HasComApartment(instance.Pid())) << "the popup came without COM";
    EXPECT_EQ(instance.Close(), 0);
}

TEST_F(FrameE2E, TwoPrintersRunSideBySide)
{
    const std::wstring printers[] = {L"QX E2E Left", L"QX E2E Right"};
    CProgramInstance* instances[2] = {};
    for (int i = 0; i < 2; ++i)
        instances[i] = &Start(Install(printers[i]));
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(WaitRunning(*instances[i])) << i;
    const MapRecordView left = ReadDefaultMapRecord(printers[0]);
    const MapRecordView right = ReadDefaultMapRecord(printers[1]);
    ASSERT_GE(left.slot, 0);
    ASSERT_GE(right.slot, 0);
    EXPECT_NE(left.slot, right.slot);
    EXPECT_EQ(left.wndApp3, Stored(instances[0]->Window()));
    EXPECT_EQ(right.wndApp3, Stored(instances[1]->Window()));
    EXPECT_NE(EntryPath(printers[0]), EntryPath(printers[1]));
    for (CProgramInstance* instance : instances)
        EXPECT_EQ(instance->Close(), 0);
}

TEST_F(FrameE2E, TenPrintersStartedTogetherAtAFirstLogonAllComeUp)
{
    std::vector<std::wstring> printers;
    for (int i = 0; i < 10; ++i) {
        printers.push_back(L"QX E2E Logon " + std::to_wstring(i));
        Install(printers.back());
    }
    QxTestRegDeleteTree(HKEY_CURRENT_USER, L"Software\\ORVEX\\KVZ3\\KVZData");
    std::vector<std::pair<std::wstring, DWORD>> started;
    std::wstring error;
    ASSERT_EQ(KitStartAll(started, error), 1) << QxTestNarrow(error);
    for (const auto& s : started) {
        HANDLE h = ::OpenProcess(PROCESS_ALL_ACCESS, FALSE, s.second);
        ASSERT_NE(h, nullptr);
        m_instances.emplace_back(h);
    }
    ASSERT_EQ(m_instances.size(), 10u);
    std::set<uint32_t> windows;
    std::set<int> slots;
    std::set<std::wstring> entries;
    for (CProgramInstance& instance : m_instances)
        ASSERT_TRUE(WaitRunning(instance)) << instance.Pid();
    for (size_t i = 0; i < printers.size(); ++i) {
        const MapRecordView record = ReadDefaultMapRecord(printers[i]);
        EXPECT_GE(record.slot, 0) << i;
        slots.insert(record.slot);
        windows.insert(record.wndApp3);
        entries.insert(EntryPath(printers[i]));
    }
    EXPECT_EQ(slots.size(), 10u);
    EXPECT_EQ(windows.size(), 10u);
    EXPECT_EQ(entries.size(), 10u);
    EXPECT_EQ(entries.count(L""), 0u) << "every printer got its own monitored-printer entry";
    for (CProgramInstance& instance : m_instances)
        EXPECT_EQ(instance.Close(), 0);
}

TEST_F(FrameE2E, InstancesStartedTogetherForOnePrinterNeverBothRun)
{
    const std::wstring printer = L"QX E2E Together";
    const std::wstring command = Install(printer);
    for (int i = 0; i < 4; ++i)
        Start(command);
    int ended = 0;
    QxTestWaitUntil(
        [&] {
            ended = 0;
            for (CProgramInstance& instance : m_instances)
                ended += instance.WaitExit(0) == 0 ? 1 : 0;
            return ended >= 3;
        },
        kStartMs);
    EXPECT_EQ(ended, 3) << "exactly one of them serves the printer";
    ::Sleep(1000);   // time enough for a second one to come up, were the check not serialised
    int running = 0;
    for (CProgramInstance& instance : m_instances) {
        if (instance.IsRunning()) {
            ++running;
            EXPECT_EQ(ReadDefaultMapRecord(printer).wndApp3, Stored(instance.Window()));
            EXPECT_EQ(instance.Close(), 0);
        }
    }
    EXPECT_EQ(running, 1);
}

TEST_F(FrameE2E, MonitoringSwitchedOffClosesWithinOneMaskCheckAndRemovesNothing)
{
    const std::wstring printer = L"QX E2E Mask";
    const std::wstring command = Install(printer);
    CProgramInstance& instance = Start(command);
    ASSERT_TRUE(WaitRunning(instance));
    ASSERT_TRUE(QxTestSetPrinterDword(printer.c_str(), L"KVZSetting", 1));
    EXPECT_EQ(instance.WaitExit(3000 + kExitMs), 0);
    EXPECT_TRUE(QxE2ELogHas(instance.Pid(), "CMainFrame::OnTimer : Mask check"));
    std::wstring stillThere;
    EXPECT_TRUE(KitReadStartup(printer, stillThere));
    EXPECT_FALSE(EntryPath(printer).empty());
    EXPECT_TRUE(QxTestFileExists(QxE2EParamFileOf(command)));
}

TEST_F(FrameE2E, DeletedPrinterLeavesNoTraceAndTheInstanceEnds)
{
    const std::wstring printer = L"QX E2E Deleted";
    const std::wstring command = Install(printer);
    const std::wstring paramFile = QxE2EParamFileOf(command);
    ASSERT_TRUE(QxTestFileExists(paramFile));
    CProgramInstance& instance = Start(command);
    ASSERT_TRUE(WaitRunning(instance));
    ASSERT_FALSE(EntryPath(printer).empty());
    ASSERT_TRUE(QxTestDeletePrinter(printer.c_str()));
    // The profile's printer check runs every 5000 ms, the mask check every 3000 ms.
    EXPECT_EQ(instance.WaitExit(5000 + kExitMs), 0);
    EXPECT_FALSE(QxTestFileExists(paramFile));
    std::wstring gone;
    EXPECT_FALSE(KitReadStartup(printer, gone));
    EXPECT_TRUE(EntryPath(printer).empty());
    EXPECT_EQ(ReadDefaultMapRecord(printer).slot, -1);
}

TEST_F(FrameE2E, DisabledIconEndsTheInstanceForGood)
{
    const std::wstring printer = L"QX E2E Disabled";
    std::wstring command;
    std::wstring entry;
    ASSERT_NO_FATAL_FAILURE(InstallWithIconDisabled(printer, command, entry));

    CProgramInstance& second = Start(command);
    EXPECT_EQ(second.WaitExit(kStartMs), 0);
    EXPECT_TRUE(QxE2ELogHas(second.Pid(), "MainFrame.StartUp() : Result : -1"));
    std::wstring gone;
    EXPECT_FALSE(KitReadStartup(printer, gone)) << "the start-up value is removed";
    EXPECT_FALSE(QxTestFileExists(QxE2EParamFileOf(command))) << "and its parameter file";
    DWORD enable = 99;
    EXPECT_TRUE(QxTestRegGetDword(HKEY_CURRENT_USER, entry.c_str(), L"TrayIconEnable", &enable));
    EXPECT_EQ(enable, 0u);
    EXPECT_EQ(ReadDefaultMapRecord(printer).slot, -1);
}

// A start that fails for good removes the file named by /FU only when it read options from it: a
// file that held none may be anyone's, and stays.
TEST_F(FrameE2E, HardFailureKeepsAFileThatHeldNoOption)
{
    const std::wstring printer = L"QX E2E Not Ours";
    std::wstring command;
    std::wstring entry;
    ASSERT_NO_FATAL_FAILURE(InstallWithIconDisabled(printer, command, entry));

    const std::wstring paramFile = QxE2EParamFileOf(command);
    ASSERT_TRUE(QxTestWriteFile(paramFile, std::string("Notes of the user, no option in here.")));
    // Without options from the file, the command line names the printer itself.
    CProgramInstance& second = Start(command + L" /P \"" + printer + L"\" /D \"ORVEX KVZ3 Demo\" /M \"KVZDEMO1\"");
    EXPECT_EQ(second.WaitExit(kStartMs), 0);
    EXPECT_TRUE(QxE2ELogHas(second.Pid(), "MainFrame.StartUp() : Result : -1"));
    EXPECT_TRUE(QxTestFileExists(paramFile)) << "a file that held no option is not deleted";
}

TEST_F(FrameE2E, KilledInstanceLeavesItsRecordAndTheNextStartTakesItOver)
{
    const std::wstring printer = L"QX E2E Killed";
    const std::wstring command = Install(printer);
    // The map lives while some process holds it; here the test stands in for the other programs.
    CKernelHandle map(CreatePrinterMap(QX_MAP_DEFAULT_NAME));
    ASSERT_TRUE(map);
    CProgramInstance& killed = Start(command);
    ASSERT_TRUE(WaitRunning(killed));
    const uint32_t oldWindow = Stored(killed.Window());
    killed.Kill();
    MapRecordView record = ReadDefaultMapRecord(printer);
    ASSERT_GE(record.slot, 0) << "no tear-down ran";
    EXPECT_EQ(record.wndApp3, oldWindow);

    CProgramInstance& next = Start(command);
    ASSERT_TRUE(WaitRunning(next));
    EXPECT_TRUE(QxE2ELogHas(next.Pid(), "exit : CheckMapPrinter(0)[2]"));
    record = ReadDefaultMapRecord(printer);
    EXPECT_EQ(record.wndApp3, Stored(next.Window()));
    EXPECT_EQ(next.Close(), 0);
}

// Every hard failure of the start ends the process with code 0 before anything is registered: no
// window stays, and neither a start-up value nor a monitored-printer entry changes.
TEST_F(FrameE2E, HardFailuresOfTheStartEndWithCodeZeroAndChangeNothing)
{
    const std::wstring printer = L"QX E2E Hard Failures";
    const std::wstring command = Install(printer);
    const std::wstring program = command.substr(0, command.find(L".EXE\"") + 5);   // quoted
    // A driver whose data file names a helper library that is not there; one whose helper library is
    // the demo driver's but that has no setup data (so no model ID); and one whose setup data gives a
    // model ID of 260 characters, more than the frame's buffers hold (a command line cannot carry one).
    const wchar_t* kNoHelper = L"QX E2E No Helper Driver";
    const wchar_t* kNoModel = L"QX E2E No Model Driver";
    const wchar_t* kLongModel = L"QX E2E Long Model Driver";
    const std::string longModel(260, 'M');
    ASSERT_TRUE(QxTestWriteDriverFile(L"QXHFDRV.DLL", "driver"));
    ASSERT_TRUE(QxTestWriteDriverFile(L"QXHFCFG.TXT", "config"));
    ASSERT_TRUE(
        QxTestWriteDriverFile(L"QXHFNOHL.INI", "[User Mode Printer Driver Information]\r\nQXAUDF01=QXNOHELP.DLL\r\n"));
    ASSERT_TRUE(
        QxTestWriteDriverFile(L"QXHFNOMD.INI", "[User Mode Printer Driver Information]\r\nQXAUDF01=Q_DAUDF1.DLL\r\n"));
    ASSERT_TRUE(QxTestWriteDriverFile(
        L"QXHFLONG.INI", "[User Mode Printer Driver Information]\r\nSADatI=QXHFLONG.INF\r\nQXAUDF01=Q_DAUDF1.DLL\r\n"));
    // The setup data is not a driver file: it must lie where the spooler keeps the installed ones.
    ASSERT_TRUE(QxTestWriteFile(QxTestDriverDir() + L"\\3\\QXHFLONG.INF",
                                "[Install]\r\nREGPATH = DRV, \"HKEY_LOCAL_MACHINE\\Software\\ORVEX\\KVZ3\\Driver\\"
                                "QX E2E Long Model Driver\"\r\nREGENTER = DRV, \"ModelID\", \"" +
                                    longModel + "\"\r\n"));
    ASSERT_TRUE(QxTestAddDriver(kNoHelper, L"QXHFDRV.DLL", L"QXHFNOHL.INI", L"QXHFCFG.TXT"));
    ASSERT_TRUE(QxTestAddDriver(kLongModel, L"QXHFDRV.DLL", L"QXHFLONG.INI", L"QXHFCFG.TXT"));
    ASSERT_TRUE(QxTestAddDriver(kNoModel, L"QXHFDRV.DLL", L"QXHFNOMD.INI", L"QXHFCFG.TXT"));
    ASSERT_TRUE(QxTestAddPrinter(L"QX E2E No Helper", kNoHelper, L"USB001"));
    ASSERT_TRUE(QxTestAddPrinter(L"QX E2E No Model", kNoModel, L"USB001"));
    ASSERT_TRUE(QxTestAddPrinter(L"QX E2E Long Model", kLongModel, L"USB001"));

    struct Row {
        const char* what;
        std::wstring args;
        std::string logged;   // a line that shows how far the start came
    } rows[] = {
        {"driver without its helper library", L"/P \"QX E2E No Helper\" /M \"KVZDEMO1\" /EF \"HKCU\"",
         "CmdLine : /P \"QX E2E No Helper\" /M \"KVZDEMO1\" /EF \"HKCU\""},
        {"no model ID", L"/P \"QX E2E No Model\" /EF \"HKCU\"", "CmdLine : /P \"QX E2E No Model\" /EF \"HKCU\""},
        {"printer the spooler does not know", L"/P \"QX E2E No Such Printer\" /D \"ORVEX KVZ3 Demo\" /M \"KVZDEMO1\"",
         "cmdInfo.m_szPrinterName : QX E2E No Such Printer"},
        {"model ID of 260 characters", L"/P \"QX E2E Long Model\" /EF \"HKCU\"", "cmdInfo.m_szModelID : " + longModel},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const std::wstring before = RegistryState();
        CProgramInstance& instance = Start(program + L" " + row.args);
        EXPECT_EQ(instance.WaitExit(kStartMs), 0);
        EXPECT_EQ(instance.Window(), nullptr);
        EXPECT_TRUE(RegistryState() == before) << "the registry changed";
        EXPECT_TRUE(QxE2ELogHas(instance.Pid(), row.logged));
        EXPECT_FALSE(QxE2ELogHas(instance.Pid(), "CMainFrame::StartUp"));
    }
    std::wstring stillThere;
    EXPECT_TRUE(KitReadStartup(printer, stillThere));
    EXPECT_TRUE(EntryPath(printer).empty()) << "no entry was ever made";
    QxTestDeletePrinter(L"QX E2E No Helper");
    QxTestDeletePrinter(L"QX E2E No Model");
    QxTestDeletePrinter(L"QX E2E Long Model");
    QxTestDeleteDriver(kLongModel);
    ::DeleteFileW((QxTestDriverDir() + L"\\3\\QXHFLONG.INF").c_str());
    QxTestDeleteDriver(kNoHelper);
    QxTestDeleteDriver(kNoModel);
}

// The model's profile names the resource library per language; a test may point every language
// elsewhere and puts them back afterwards.
class CProfileResDll {
public:
    explicit CProfileResDll(const std::wstring& dll)
    {
        // Every language, or another language's library stands in.
        ::WritePrivateProfileStringW(L"ENU", L"ResDll", dll.c_str(), kProfile);
        ::WritePrivateProfileStringW(L"DEU", L"ResDll", dll.c_str(), kProfile);
    }
    ~CProfileResDll()
    {
        ::WritePrivateProfileStringW(L"ENU", L"ResDll", L"QXRESENU.DLL", kProfile);
        ::WritePrivateProfileStringW(L"DEU", L"ResDll", L"QXRESDEU.DLL", kProfile);
    }

    static constexpr const wchar_t* kProfile = L"C:\\Program Files\\ORVEX\\KVZ3\\KVZDEMO1.INI";
};

// The printer-check interval of the model's profile, set for one test and put back afterwards.
class CProfileEndTime {
public:
    explicit CProfileEndTime(const wchar_t* pszValue)
    {
        wchar_t old[64] = {};
        m_fHad = ::GetPrivateProfileStringW(kSection, kKey, L"\x01", old, 64, CProfileResDll::kProfile) > 0 &&
                 old[0] != L'\x01';
        m_old = old;
        ::WritePrivateProfileStringW(kSection, kKey, pszValue, CProfileResDll::kProfile);   // null removes it
    }
    ~CProfileEndTime()
    {
        ::WritePrivateProfileStringW(kSection, kKey, m_fHad ? m_old.c_str() : nullptr, CProfileResDll::kProfile);
    }

private:
    static constexpr const wchar_t* kSection = L"KVZDEMO1";
    static constexpr const wchar_t* kKey = L"TrayIconEndTime";
    bool m_fHad = false;
    std::wstring m_old;
};

// Without an interval there is no printer check at all: only the mask check runs.
TEST_F(FrameE2E, NoPrinterCheckWithoutAnInterval)
{
    struct Row {
        const char* what;
        const wchar_t* value;
    } rows[] = {{"interval 0", L"0"}, {"no interval", nullptr}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const std::wstring printer = std::wstring(L"QX E2E No Check ") + (row.value != nullptr ? L"0" : L"missing");
        const std::wstring command = Install(printer);   // the installer may bring the profile anew
        CProfileEndTime endTime(row.value);
        CProgramInstance& instance = Start(command);
        ASSERT_TRUE(WaitRunning(instance));
        // Two mask checks: more than 6 s of running, longer than any printer-check interval a default
        // would give.
        const auto maskChecks = [&] {
            const std::vector<std::string> lines = QxE2ELogLinesOf(instance.Pid());
            return std::count(lines.begin(), lines.end(), std::string("CMainFrame::OnTimer : Mask check"));
        };
        EXPECT_TRUE(QxTestWaitUntil([&] { return maskChecks() >= 2; }, 6000 + kStartMs));
        EXPECT_FALSE(QxE2ELogHas(instance.Pid(), "CMainFrame::OnTimer : Printer check"));
        EXPECT_EQ(instance.Close(), 0);
    }
}

// A quit message posted from outside ends the message loop without WM_DESTROY; the instance still
// tears down: the map slot is free again. Its code is not the instance's: the exit code is 0.
TEST_F(FrameE2E, QuitPostedFromOutsideStillTearsDown)
{
    const std::wstring printer = L"QX E2E Forced";
    const std::wstring command = Install(printer);
    // The map lives while some process holds it; here the test stands in for the other programs.
    CKernelHandle map(CreatePrinterMap(QX_MAP_DEFAULT_NAME));
    ASSERT_TRUE(map);
    CProgramInstance& instance = Start(command);
    ASSERT_TRUE(WaitRunning(instance));
    HWND hWnd = instance.Window();
    ASSERT_TRUE(QxTestIsTrayIconShown(hWnd));
    const DWORD thread = ::GetWindowThreadProcessId(hWnd, nullptr);
    ASSERT_TRUE(::PostThreadMessageW(thread, WM_QUIT, 7, 0));
    EXPECT_EQ(instance.WaitExit(), 0);
    EXPECT_TRUE(QxE2ELogHas(instance.Pid(), "CMainFrame::DestroyWindow"));
    EXPECT_EQ(ReadDefaultMapRecord(printer).slot, -1) << "the map slot is released";
    std::wstring stillThere;
    EXPECT_TRUE(KitReadStartup(printer, stillThere)) << "a printer that exists keeps its start-up value";
}

// The session-end messages, as the system sends them to the window: an installer that closes running
// programs through the Restart Manager (the session goes on), a logoff that was cancelled, a logoff.
TEST_F(FrameE2E, SessionEndClosesForAnInstallerAndLetsGoAtOnceAtALogoff)
{
    const std::wstring printer = L"QX E2E Session End";
    const std::wstring command = Install(printer);
    // The map lives while some process holds it; here the test stands in for the other programs.
    CKernelHandle map(CreatePrinterMap(QX_MAP_DEFAULT_NAME));
    ASSERT_TRUE(map);
    auto send = [](HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
        DWORD_PTR answer = 0xBAD;
        EXPECT_TRUE(::SendMessageTimeoutW(hWnd, message, wParam, lParam, SMTO_NORMAL, 20000, &answer)) << message;
        return answer;
    };

    // The Restart Manager: asked, then closed; the instance ends as after a close.
    CProgramInstance& closed = Start(command);
    ASSERT_TRUE(WaitRunning(closed));
    HWND hWnd = closed.Window();
    EXPECT_EQ(send(hWnd, WM_QUERYENDSESSION, 0, ENDSESSION_CLOSEAPP), static_cast<DWORD_PTR>(TRUE));
    send(hWnd, WM_ENDSESSION, TRUE, ENDSESSION_CLOSEAPP);
    EXPECT_EQ(closed.WaitExit(), 0);
    EXPECT_TRUE(QxE2ELogHas(closed.Pid(), "WM_DESTROY"));
    EXPECT_TRUE(QxE2ELogHas(closed.Pid(), "***** LOG END ******"));
    EXPECT_EQ(ReadDefaultMapRecord(printer).slot, -1) << "the map slot is released";
    std::wstring stillThere;
    EXPECT_TRUE(KitReadStartup(printer, stillThere)) << "started again at the next logon";

    // A logoff that another program cancelled changes nothing.
    CProgramInstance& running = Start(command);
    ASSERT_TRUE(WaitRunning(running));
    hWnd = running.Window();
    EXPECT_EQ(send(hWnd, WM_QUERYENDSESSION, 0, 0), static_cast<DWORD_PTR>(TRUE));
    send(hWnd, WM_ENDSESSION, FALSE, 0);
    EXPECT_TRUE(QxTestIsTrayIconShown(hWnd));
    EXPECT_EQ(ReadDefaultMapRecord(printer).wndApp3, Stored(hWnd));

    // The logoff itself: the icon and the record go before the answer, without the close's waits; the
    // system ends the process afterwards.
    send(hWnd, WM_ENDSESSION, TRUE, 0);
    EXPECT_FALSE(QxTestIsTrayIconShown(hWnd));
    EXPECT_EQ(ReadDefaultMapRecord(printer).slot, -1);
    EXPECT_FALSE(QxE2ELogHas(running.Pid(), "WM_DESTROY"));
    EXPECT_FALSE(QxE2ELogHas(running.Pid(), "CMainFrame::DestroyWindow")) << "no tear-down with its waits";
    running.Kill();
    EXPECT_TRUE(KitReadStartup(printer, stillThere));
}

TEST_F(FrameE2E, MenuWithoutSubmenuEndsQuietlyAndKeepsTheStartUpValue)
{
    const std::wstring printer = L"QX E2E No Submenu";
    const std::wstring command = Install(printer);
    ASSERT_TRUE(::CopyFileW(TestDllPath(L"frame_testres_nosub.DLL").c_str(),
                            L"C:\\Program Files\\ORVEX\\KVZ3\\QXNOSUB.DLL", FALSE));
    CProfileResDll profile(L"QXNOSUB.DLL");
    CMessageBoxWatcher watcher;
    CProgramInstance& instance = Start(command);
    EXPECT_EQ(instance.WaitExit(kStartMs), 0);
    EXPECT_TRUE(QxE2ELogHas(instance.Pid(), "MainFrame.StartUp() : Result : 0"));
    EXPECT_EQ(watcher.Count(), 0) << "no message";
    std::wstring stillThere;
    EXPECT_TRUE(KitReadStartup(printer, stillThere)) << "started again at the next logon";
    DWORD enable = 99;
    EXPECT_TRUE(QxTestRegGetDword(HKEY_CURRENT_USER, EntryPath(printer).c_str(), L"TrayIconEnable", &enable));
    EXPECT_NE(enable, 0u);
    EXPECT_EQ(ReadDefaultMapRecord(printer).slot, -1);
}

TEST_F(FrameE2E, MissingResourceLibraryIsReportedAndEndsTheInstanceForGood)
{
    const std::wstring printer = L"QX E2E No Resources";
    const std::wstring command = Install(printer);
    CProfileResDll profile(L"QXNOSUCH.DLL");
    CMessageBoxWatcher watcher;
    CProgramInstance& instance = Start(command);
    EXPECT_EQ(instance.WaitExit(kStartMs), 0);
    EXPECT_EQ(watcher.Count(), 1);
    EXPECT_EQ(watcher.LastText(), L"Could not find specified file.");
    EXPECT_TRUE(QxE2ELogHas(instance.Pid(), "MainFrame.StartUp() : Result : -1"));
    std::wstring gone;
    EXPECT_FALSE(KitReadStartup(printer, gone));
    DWORD enable = 99;
    EXPECT_TRUE(QxTestRegGetDword(HKEY_CURRENT_USER, EntryPath(printer).c_str(), L"TrayIconEnable", &enable));
    EXPECT_EQ(enable, 0u);
}

}   // namespace
