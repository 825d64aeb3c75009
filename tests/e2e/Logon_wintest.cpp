// A logon with many printers: Q_S40IC.EXE started together for every printer of the demo kit that
// has a start-up value, some of them twice, as a logon and a second program may do. Watched only
// from outside: the windows, the processes, the shared map read as a peer program reads it, the
// monitored-printer entries and the start-up values.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "KitInstall.h"
#include "QxE2EFixture.h"
#include "QxE2ETestSupport.h"
#include "QxTestSupport.h"
#include "common/QxHandles_win.h"

namespace {

const CQxE2EOwnDesktop g_runOnOwnDesktop(L"QxLogonE2E");

constexpr DWORD kStartMs = 120000;   // an upper bound for a loaded machine, not a speed goal
constexpr const wchar_t* kProgram = L"Q_S40IC.EXE";
constexpr const wchar_t* kKvzData = L"Software\\ORVEX\\KVZ3\\KVZData";
constexpr const wchar_t* kPrinterTargets = L"Software\\ORVEX\\KVZ3\\KVZData\\QXLTarget";
constexpr const wchar_t* kPortTargets = L"Software\\ORVEX\\KVZ3\\KVZData\\QXNTarget";

// The shared map as the monitoring software's other programs see it: 500 records of 1054 bytes, the
// name in UTF-16 at 0, an end marker 0x00FF as first character, and this program's window at 1050.
constexpr const wchar_t* kMapName = L"KvzV5MapFile_Ink";
constexpr size_t kRecordSize = 1054;
constexpr int kRecordCount = 500;
constexpr size_t kNameUnits = 520;
constexpr size_t kProgramWindowOffset = 1050;
constexpr uint16_t kEndMarker = 0x00FF;

struct MapRecord {
    int slot;
    std::wstring name;
    uint32_t window;
};

// The records in use, up to the end marker.
std::vector<MapRecord> ReadMap(HANDLE hMap)
{
    std::vector<MapRecord> records;
    CMappedView view(::MapViewOfFile(hMap, FILE_MAP_READ, 0, 0, kRecordSize * kRecordCount));
    if (!view)
        return records;
    const uint8_t* base = static_cast<const uint8_t*>(view.Get());
    for (int k = 0; k < kRecordCount; ++k) {
        const uint8_t* record = base + k * kRecordSize;
        uint16_t units[kNameUnits];
        std::memcpy(units, record, sizeof(units));
        if (units[0] == kEndMarker)
            break;
        if (units[0] == 0)
            continue;
        std::wstring name;
        for (size_t i = 0; i < kNameUnits && units[i] != 0; ++i)
            name += static_cast<wchar_t>(units[i]);
        uint32_t window = 0;
        std::memcpy(&window, record + kProgramWindowOffset, sizeof(window));
        records.push_back({k, name, window});
    }
    return records;
}

uint32_t Stored(HWND hWnd)
{
    return static_cast<uint32_t>(reinterpret_cast<ULONG_PTR>(hWnd));
}

// The "Name" of every monitored-printer entry under a target key, with how often it occurs.
std::map<std::wstring, int> EntryNames(const wchar_t* pszTargets)
{
    std::map<std::wstring, int> names;
    HKEY hTargets = nullptr;
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, pszTargets, 0, KEY_READ, &hTargets) != ERROR_SUCCESS)
        return names;
    CUniqueRegKey targets(hTargets);
    for (DWORD index = 0;; ++index) {
        wchar_t key[MAX_PATH] = {};
        DWORD cch = MAX_PATH;
        if (::RegEnumKeyExW(hTargets, index, key, &cch, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        std::wstring name;
        if (QxTestRegGetString(HKEY_CURRENT_USER, (std::wstring(pszTargets) + L"\\" + key).c_str(), L"Name", &name))
            ++names[name];
    }
    return names;
}

int ShownIcons()
{
    int shown = 0;
    for (HWND hWnd : QxE2EProgramWindows())
        shown += QxTestIsTrayIconShown(hWnd) ? 1 : 0;
    return shown;
}

class LogonE2E : public CQxE2EFixture {
protected:
    void SetUp() override { QxTestRegDeleteTree(HKEY_CURRENT_USER, kKvzData); }
    void TearDown() override
    {
        RemoveInstalled();
        QxTestRegDeleteTree(HKEY_CURRENT_USER, kKvzData);
        QxTestRegDeleteValue(HKEY_CURRENT_USER, L"SOFTWARE\\ORVEX\\KVZ3", L"Q_SIC");
    }
};

TEST_F(LogonE2E, TwentyPrintersStartedTogetherEachRunOnceAndEndCleanly)
{
    constexpr int kPrinters = 20;
    constexpr int kSecondCopies = 5;
    std::vector<std::wstring> printers;
    std::vector<std::wstring> commands;
    for (int i = 0; i < kPrinters; ++i) {
        printers.push_back(L"QX Logon " + std::to_wstring(i + 1));
        commands.push_back(Install(printers.back(), L"", printers.back()));
    }
    ASSERT_EQ(QxE2ECountProcesses(kProgram), 0) << "nothing of the program runs before the logon";

    // The logon: every start-up value at once, and a second start of some printers among them.
    const DWORD start = ::GetTickCount();
    for (int i = 0; i < kPrinters; ++i) {
        Start(commands[i]);
        if (i < kSecondCopies)
            Start(commands[i]);
    }
    const bool allUp = QxTestWaitUntil([&] { return ShownIcons() >= kPrinters; }, kStartMs, 20);
    const DWORD elapsed = ::GetTickCount() - start;
    ASSERT_TRUE(allUp) << ShownIcons() << " icons shown";
    std::printf("logon with %d printers (+%d second starts): all %d icons shown after %lu ms\n", kPrinters,
                kSecondCopies, kPrinters, static_cast<unsigned long>(elapsed));

    // The second starts end by themselves; exactly one instance per printer stays.
    int ended = 0;
    QxTestWaitUntil(
        [&] {
            ended = 0;
            for (CProgramInstance& instance : m_instances)
                ended += instance.IsRunning() ? 0 : 1;
            return ended >= kSecondCopies;
        },
        kStartMs);
    ::Sleep(2000);   // time for a late one to come up or to end
    int running = 0;
    for (CProgramInstance& instance : m_instances) {
        if (instance.IsRunning())
            ++running;
        else
            EXPECT_EQ(instance.WaitExit(0), 0) << "a second start ends quietly";
    }
    EXPECT_EQ(running, kPrinters);
    EXPECT_EQ(QxE2ECountProcesses(kProgram), kPrinters);
    const std::vector<HWND> windows = QxE2EProgramWindows();
    EXPECT_EQ(windows.size(), static_cast<size_t>(kPrinters));
    EXPECT_EQ(ShownIcons(), kPrinters);

    // The map lives while some process holds it; from here the test holds it as a peer program would.
    CKernelHandle map(::OpenFileMappingW(FILE_MAP_READ, FALSE, kMapName));
    ASSERT_TRUE(map);
    const std::vector<MapRecord> records = ReadMap(map.Get());
    std::set<std::wstring> served;
    for (HWND hWnd : windows) {
        int holding = 0;
        for (const MapRecord& record : records) {
            if (record.window == Stored(hWnd)) {
                ++holding;
                served.insert(record.name);
            }
        }
        EXPECT_EQ(holding, 1) << "window " << Stored(hWnd) << " is held by exactly one record";
    }
    const std::map<std::wstring, int> entries = EntryNames(kPrinterTargets);
    for (const std::wstring& printer : printers) {
        int named = 0;
        for (const MapRecord& record : records)
            named += lstrcmpiW(record.name.c_str(), printer.c_str()) == 0 ? 1 : 0;
        EXPECT_EQ(named, 1) << QxTestNarrow(printer) << " has one record in the map";
        EXPECT_EQ(served.count(printer), 1u) << QxTestNarrow(printer) << " is served by a running window";
        const auto entry = entries.find(printer);
        EXPECT_EQ(entry == entries.end() ? 0 : entry->second, 1) << QxTestNarrow(printer) << " has one entry";
    }
    EXPECT_EQ(entries.size(), static_cast<size_t>(kPrinters));

    // Closed as another program would close them: all end, and no record keeps one of their windows.
    for (HWND hWnd : windows)
        ::PostMessageW(hWnd, WM_CLOSE, 0, 0);
    for (CProgramInstance& instance : m_instances)
        EXPECT_EQ(instance.WaitExit(), 0) << instance.Pid();
    EXPECT_EQ(QxE2ECountProcesses(kProgram), 0);
    EXPECT_TRUE(QxE2EProgramWindows().empty());
    for (const MapRecord& record : ReadMap(map.Get()))
        EXPECT_EQ(record.window, 0u) << "record " << record.slot << " (" << QxTestNarrow(record.name) << ")";
    for (int i = 0; i < kPrinters; ++i) {
        std::wstring command;
        EXPECT_TRUE(KitReadStartup(printers[i], command)) << "printers that exist keep their start-up values";
        EXPECT_TRUE(QxTestFileExists(QxE2EParamFileOf(commands[i]))) << QxTestNarrow(printers[i]);
    }
}

// A printer known only by its port cannot be looked up by name; its instance must not take it for a
// deleted printer when the periodic printer check runs.
// The system's temporary-file cleaner removed the parameter file that the start-up value names: the
// logon start still serves the printer, named by the value, and says so in the log; before, it ended.
TEST_F(LogonE2E, StartUpFileCleanedAwayStillServesThePrinter)
{
    const std::wstring printer = L"QX Logon Cleaned";
    ASSERT_TRUE(QxTestRegSetDword(HKEY_CURRENT_USER, L"SOFTWARE\\ORVEX\\KVZ3", L"Q_SIC", 1));
    ::DeleteFileW(QxE2ELogPath().c_str());
    const std::wstring command = Install(printer);
    ASSERT_FALSE(command.empty());
    const std::wstring paramFile = QxE2EParamFileOf(command);
    ASSERT_TRUE(::DeleteFileW(paramFile.c_str()));
    CProgramInstance& instance = Start(command);
    ASSERT_TRUE(QxE2EWaitRunning(instance, 15000));
    EXPECT_TRUE(QxE2ELogHas(instance.Pid(), "CTrayCmdInfo::ParseCommandLine : parameter file missing, printer "
                                            "taken from its start-up value : " +
                                                QxTestNarrow(printer)));
    std::wstring stillThere;
    EXPECT_TRUE(KitReadStartup(printer, stillThere)) << "the start-up value stays";
    EXPECT_EQ(instance.Close(), 0);
}

TEST_F(LogonE2E, PrinterKnownOnlyByItsPortOutlivesThePrinterCheck)
{
    const std::wstring printer = L"QX Logon By Port";
    const std::wstring port = L"USB077";
    ASSERT_TRUE(QxTestRegSetDword(HKEY_CURRENT_USER, L"SOFTWARE\\ORVEX\\KVZ3", L"Q_SIC", 1));
    ::DeleteFileW(QxE2ELogPath().c_str());
    const std::wstring command = Install(printer, L" --port " + port + L" --by-port", port);
    ASSERT_FALSE(command.empty());
    ASSERT_EQ(EntryNames(kPortTargets).count(port), 1u);
    CProgramInstance& instance = Start(command);
    ASSERT_TRUE(QxE2EWaitRunning(instance, 15000));

    // The profile's printer check runs every 5000 ms.
    EXPECT_TRUE(QxTestWaitUntil([&] { return QxE2ELogHas(instance.Pid(), "CMainFrame::ChkDelPrn : start"); }, 8000))
        << "a printer check has run";
    ::Sleep(1000);
    EXPECT_TRUE(instance.IsRunning());
    std::wstring stillThere;
    EXPECT_TRUE(KitReadStartup(port, stillThere));
    EXPECT_TRUE(QxTestFileExists(QxE2EParamFileOf(command)));
    EXPECT_EQ(EntryNames(kPortTargets).count(port), 1u);

    // The check of the tear-down removes nothing either.
    EXPECT_EQ(instance.Close(), 0);
    EXPECT_TRUE(KitReadStartup(port, stillThere));
    EXPECT_TRUE(QxTestFileExists(QxE2EParamFileOf(command)));
    EXPECT_EQ(EntryNames(kPortTargets).count(port), 1u);
}

}   // namespace
