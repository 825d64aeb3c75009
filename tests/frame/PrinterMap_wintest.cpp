// The shared map through real named file mappings, in this process and from a second one.
#include "frame/PrinterMap_win.h"

#include <gtest/gtest.h>

#include <thread>

#include "FrameTestSupport.h"
#include "QxTestProcess.h"
#include "QxTestSupport.h"
#include "app/CTrayIconApp_win.h"
#include "common/QxHandles_win.h"
#include "frame/NamedLock_win.h"
#include "frame/PrinterMapCore.h"

namespace {

// A live top-level window that stands for an instance of some program.
class CPlainWindow {
public:
    CPlainWindow()
        : m_hWnd(::CreateWindowExW(0, L"STATIC", L"peer", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr))
    {}
    ~CPlainWindow() { Destroy(); }
    HWND Get() const { return m_hWnd; }
    void Destroy()
    {
        if (m_hWnd != nullptr)
            ::DestroyWindow(m_hWnd);
        m_hWnd = nullptr;
    }

private:
    HWND m_hWnd;
};

// The map's bytes through a view of the test's own.
class CMapBytes {
public:
    explicit CMapBytes(HANDLE hMap)
        : m_view(::MapViewOfFile(hMap, FILE_MAP_ALL_ACCESS, 0, 0, QX_MAP_SIZE)),
          m_records(static_cast<uint8_t*>(m_view.Get()), m_view ? QX_MAP_SIZE : 0)
    {}
    CPrinterMapView& operator*() { return m_records; }
    CPrinterMapView* operator->() { return &m_records; }

private:
    CMappedView m_view;
    CPrinterMapView m_records;
};

uint32_t Stored(HWND hWnd)
{
    return static_cast<uint32_t>(reinterpret_cast<ULONG_PTR>(hWnd));
}

// Runs the peer process; its exit code, and its printed line in *pOutput.
DWORD RunPeer(const std::wstring& args, std::string* pOutput)
{
    const std::wstring exe = TestDllPath(L"frame_mappeer.exe");
    std::wstring cmd = L"\"" + exe + L"\" " + args;
    SECURITY_ATTRIBUTES sa = {sizeof(sa), nullptr, TRUE};
    HANDLE hRead = nullptr;
    HANDLE hWrite = nullptr;
    if (!::CreatePipe(&hRead, &hWrite, &sa, 0))
        return 999;
    CKernelHandle read(hRead);
    CKernelHandle write(hWrite);
    ::SetHandleInformation(hRead, HANDLE_FLAG_INHERIT, 0);
    CQxTestStartOptions options;
    options.pszApplication = exe.c_str();
    options.hOutput = write.Get();
    const CQxTestProcess started = QxTestStartProcess(cmd, options);
    if (!started.process)
        return 998;
    write.Reset();
    const HANDLE hProcess = started.process.Get();
    std::string output;
    char buf[256];
    DWORD got = 0;
    while (::ReadFile(hRead, buf, sizeof(buf), &got, nullptr) && got > 0)
        output.append(buf, got);
    ::WaitForSingleObject(hProcess, 30000);
    DWORD code = 997;
    ::GetExitCodeProcess(hProcess, &code);
    if (pOutput != nullptr)
        *pOutput = output;
    return code;
}

TEST(PrinterMap, NewMapHoldsAnEmptyListAndAnExistingOneIsKept)
{
    const std::wstring name = UniqueName(L"QxTestMap");
    CKernelHandle map(CreatePrinterMap(name.c_str()));
    ASSERT_TRUE(map);
    {
        CMapBytes bytes(map.Get());
        ASSERT_EQ(bytes->SlotCount(), 500);
        EXPECT_TRUE(bytes->IsEnd(0));
        ASSERT_TRUE(bytes->WriteName(0, L"Office"));
        bytes->SetFirstUnit(1, QX_MAP_END_MARKER);
    }
    CKernelHandle again(CreatePrinterMap(name.c_str()));
    ASSERT_TRUE(again);
    CMapBytes bytes(again.Get());
    EXPECT_EQ(bytes->ReadName(0), L"Office") << "opening an existing map must not reset its list";
    // The whole map is there: the last slot can be read and written.
    bytes->SetFirstUnit(499, 0x1234);
    EXPECT_EQ(bytes->FirstUnit(499), 0x1234);
}

TEST(PrinterMap, ClaimSetWindowAndReleaseThroughTheNamedMap)
{
    const std::wstring name = UniqueName(L"QxTestMap");
    CKernelHandle map(CreatePrinterMap(name.c_str()));
    ASSERT_TRUE(map);
    CPlainWindow window;
    ASSERT_NE(window.Get(), nullptr);

    HWND hFound = reinterpret_cast<HWND>(1);
    EXPECT_EQ(CheckMapPrinter(map.Get(), L"Office", 3, -1, &hFound), 0);
    EXPECT_EQ(hFound, nullptr);
    EXPECT_EQ(SethWindowSub(L"Office", L"LPT1:", window.Get(), 3, name.c_str()), 0);
    {
        CMapBytes bytes(map.Get());
        EXPECT_EQ(bytes->ReadWindow(0, 3), Stored(window.Get()));
    }
    // The port name is used only when the printer name is empty.
    EXPECT_EQ(SethWindowSub(L"", L"Office", window.Get(), 3, name.c_str()), 0);
    EXPECT_EQ(SethWindowSub(L"Elsewhere", L"Office", window.Get(), 3, name.c_str()), -2);

    // Another program's selector trusts any live window; this program's slot only another instance's
    // main window, so this process's own window there is taken over.
    EXPECT_EQ(SethWindowSub(L"Office", L"", window.Get(), 0, name.c_str()), 0);
    EXPECT_EQ(CheckMapPrinter(map.Get(), L"OFFICE", 0, -1, &hFound), 1);
    EXPECT_EQ(hFound, window.Get());
    EXPECT_EQ(CheckMapPrinter(map.Get(), L"OFFICE", 3, -1, &hFound), 0);
    EXPECT_EQ(hFound, nullptr);
    {
        CMapBytes bytes(map.Get());
        EXPECT_EQ(bytes->ReadWindow(0, 3), QX_MAP_WND_CLAIMED);
    }
    ASSERT_EQ(SethWindowSub(L"Office", L"", nullptr, 0, name.c_str()), 0);

    ReleaseMapPrinter(map.Get(), L"office", L"", 3);
    CMapBytes bytes(map.Get());
    EXPECT_TRUE(bytes->IsFree(0));
    EXPECT_EQ(bytes->ReadWindow(0, 3), 0u);
}

// What a second process makes of the handle in a record: in this program's slot only the main window
// of another instance counts as live; any other window there is a recycled handle and is taken over.
// The slots of the other programs trust any live window.
TEST(PrinterMap, ASecondProcessTrustsOnlyAnInstanceWindowInThisProgramsSlot)
{
    CTestFrame instance;
    CPlainWindow stranger;
    CPlainWindow gone;
    const HWND hGone = gone.Get();
    gone.Destroy();
    struct Row {
        const char* what;
        HWND hWnd;
        int appSel;
        DWORD result;
    } rows[] = {
        {"an instance's main window", instance->m_hWnd, 3, 1},
        {"a window of another class", stranger.Get(), 3, 0},
        {"a window that is gone", hGone, 3, 0},
        {"another program's slot, any live window", stranger.Get(), 0, 1},
    };
    for (const Row& row : rows) {
        const std::wstring name = UniqueName(L"QxTestMap");
        CKernelHandle map(CreatePrinterMap(name.c_str()));
        ASSERT_TRUE(map);
        ASSERT_EQ(CheckMapPrinter(map.Get(), L"Office", row.appSel, -1, nullptr), 0);
        ASSERT_EQ(SethWindowSub(L"Office", L"", row.hWnd, row.appSel, name.c_str()), 0);
        std::string out;
        EXPECT_EQ(RunPeer(L"\"" + name + L"\" Office " + std::to_wstring(row.appSel) + L" 0x4242", &out), row.result)
            << row.what << ": " << out;
        CMapBytes bytes(map.Get());
        EXPECT_EQ(bytes->ReadWindow(0, row.appSel), row.result == 1 ? Stored(row.hWnd) : 0x4242u) << row.what;
    }
}

// An instance whose record name begins with the end marker runs without a record: the list stays as
// the other programs know it.
TEST(PrinterMap, NameBeginningWithTheEndMarkerIsNotStored)
{
    const std::wstring port = L"\u00FF" + UniqueName(L"QXPORT");
    HWND hFound = reinterpret_cast<HWND>(1);
    HANDLE hMap = reinterpret_cast<HANDLE>(1);
    EXPECT_EQ(MultiExecuteCheck(L"", port.c_str(), 3, -1, &hFound, &hMap), 0);
    EXPECT_EQ(hMap, nullptr);
    EXPECT_EQ(hFound, nullptr);
    CKernelHandle map(CreatePrinterMap(QX_MAP_DEFAULT_NAME));
    ASSERT_TRUE(map);
    CMapBytes bytes(map.Get());
    for (int k = 0; k < bytes->SlotCount(); ++k)
        EXPECT_NE(bytes->ReadName(k), port) << "stored in slot " << k;
}

TEST(PrinterMap, SetWindowOnAMissingMapFails)
{
    EXPECT_EQ(SethWindowSub(L"Office", L"", nullptr, 3, UniqueName(L"QxNoSuchMap").c_str()), -1);
    EXPECT_EQ(SethWindowSub(L"Office", L"", nullptr, 3, nullptr), -1);
}

TEST(PrinterMap, ASecondProcessSeesTheRecordAndTakesOverAGoneWindow)
{
    const std::wstring name = UniqueName(L"QxTestMap");
    CKernelHandle map(CreatePrinterMap(name.c_str()));
    ASSERT_TRUE(map);
    CTestFrame window;   // the main window of an instance, as the second process sees it
    ASSERT_EQ(CheckMapPrinter(map.Get(), L"Office", 3, -1, nullptr), 0);
    ASSERT_EQ(SethWindowSub(L"Office", L"", window->m_hWnd, 3, name.c_str()), 0);

    std::string out;
    EXPECT_EQ(RunPeer(L"\"" + name + L"\" OFFICE 3 0x4242", &out), 1u) << out;
    char expected[64];
    std::snprintf(expected, sizeof(expected), "window=%08lX", static_cast<unsigned long>(Stored(window->m_hWnd)));
    EXPECT_NE(out.find(expected), std::string::npos) << out;

    g_pMainFrame = nullptr;   // gone as a killed instance's window goes: without the tear-down
    ::DestroyWindow(window->m_hWnd);
    EXPECT_EQ(RunPeer(L"\"" + name + L"\" Office 3 0x4242", &out), 0u) << out;
    CMapBytes bytes(map.Get());
    EXPECT_EQ(bytes->ReadWindow(0, 3), 0x4242u);
    EXPECT_TRUE(bytes->IsEnd(1)) << "the record is taken over, not added again";

    // The peer's claim of a new name lands in this process's view at once.
    EXPECT_EQ(RunPeer(L"\"" + name + L"\" USB001 0 0x77", &out), 0u) << out;
    EXPECT_EQ(bytes->ReadName(1), L"USB001");
    EXPECT_EQ(bytes->ReadWindow(1, 0), 0x77u);
    EXPECT_TRUE(bytes->IsEnd(2));
}

TEST(PrinterMap, MultiExecuteCheckUsesTheDefaultMapForAPortAndHandsTheMapOut)
{
    HWND hFound = nullptr;
    HANDLE hMap = nullptr;
    EXPECT_EQ(MultiExecuteCheck(L"", L"X", 3, -1, nullptr, &hMap), 2);
    EXPECT_EQ(MultiExecuteCheck(L"", L"X", 3, -1, &hFound, nullptr), 2);

    const std::wstring port = UniqueName(L"QXPORT");
    ASSERT_EQ(MultiExecuteCheck(L"", port.c_str(), 3, -1, &hFound, &hMap), 0);
    ASSERT_NE(hMap, nullptr);
    CKernelHandle map(hMap);
    const MapRecordView record = ReadDefaultMapRecord(port);
    EXPECT_GE(record.slot, 0) << "record named after the port in KvzV5MapFile_Ink";
    EXPECT_EQ(record.wndApp3, QX_MAP_WND_CLAIMED);
    ReleaseMapPrinter(hMap, L"", port.c_str(), 3);
    EXPECT_EQ(ReadDefaultMapRecord(port).slot, -1);
}

TEST(PrinterMap, MapNameFallsBackToTheDefault)
{
    struct Row {
        const wchar_t* printer;
        int cch;
        int length;
    } rows[] = {
        {L"No such printer", 260, 16}, {L"", 260, 16}, {nullptr, 260, 16}, {L"", 17, 16}, {L"", 16, 0}, {L"", 0, 0},
    };
    for (const Row& row : rows) {
        wchar_t buf[260] = {};
        EXPECT_EQ(GetMapFileName(row.printer, buf, row.cch), row.length) << row.cch;
        if (row.length != 0) {
            EXPECT_STREQ(buf, L"KvzV5MapFile_Ink");
        }
    }
    EXPECT_EQ(GetMapFileName(L"", nullptr, 260), 0);
}

// A test driver whose setup data names the shared map "MapFileName": the model's own map name, or
// one too long for the 260-character buffer of the map name.
class CMapTestDriver {
public:
    CMapTestDriver(const wchar_t* pszTag, const std::wstring& mapFileName)
        : m_driver(std::wstring(L"QX Map Test Driver ") + pszTag),
          m_printer(std::wstring(L"QX Map Test Printer ") + pszTag)
    {
        const std::wstring file = std::wstring(L"QXMAPT") + pszTag;
        const std::string setupData =
            "[Install]\r\nREGPATH = DRV, \"HKEY_LOCAL_MACHINE\\Software\\ORVEX\\KVZ3\\Driver\\" +
            QxTestNarrow(m_driver) + "\"\r\nREGENTER = DRV, \"MapFileName\", \"" + QxTestNarrow(mapFileName) + "\"\r\n";
        const std::string dataFile =
            "[User Mode Printer Driver Information]\r\nSADatI=" + QxTestNarrow(file) + ".INF\r\n";
        m_fInstalled = QxTestWriteDriverFile((file + L"DRV.DLL").c_str(), "not a real driver") &&
                       QxTestWriteDriverFile((file + L"UI.TXT").c_str(), "no configuration library") &&
                       QxTestWriteDriverFile((file + L".INI").c_str(), dataFile) &&
                       QxTestWriteDriverFile((L"3\\" + file + L".INI").c_str(), dataFile) &&
                       QxTestWriteDriverFile((file + L".INF").c_str(), setupData) &&
                       QxTestWriteDriverFile((L"3\\" + file + L".INF").c_str(), setupData) &&
                       QxTestAddDriver(m_driver.c_str(), (file + L"DRV.DLL").c_str(), (file + L".INI").c_str(),
                                       (file + L"UI.TXT").c_str()) &&
                       QxTestAddPrinter(m_printer.c_str(), m_driver.c_str(), L"LPT3:");
    }
    ~CMapTestDriver()
    {
        QxTestDeletePrinter(m_printer.c_str());
        QxTestDeleteDriver(m_driver.c_str());
    }
    bool IsInstalled() const { return m_fInstalled; }
    const std::wstring& Printer() const { return m_printer; }

private:
    std::wstring m_driver;
    std::wstring m_printer;
    bool m_fInstalled = false;
};

// The slot of name in the map mapName, or -1 (also when there is no such map).
int FindRecordIn(const std::wstring& mapName, const std::wstring& name)
{
    CKernelHandle map(::OpenFileMappingW(FILE_MAP_READ, FALSE, mapName.c_str()));
    if (!map)
        return -1;
    CMappedView view(::MapViewOfFile(map.Get(), FILE_MAP_READ, 0, 0, QX_MAP_SIZE));
    if (!view)
        return -1;
    CPrinterMapView records(static_cast<uint8_t*>(view.Get()), QX_MAP_SIZE);
    return QxMapFind(records, name,
                     [](const std::wstring& a, const std::wstring& b) { return lstrcmpiW(a.c_str(), b.c_str()) == 0; });
}

// A model may choose its own map; the record of its printer is then kept there and not in the
// default map. A name that does not fit the buffer is never cut: the default map is used.
TEST(PrinterMap, ModelsOwnMapNameFromTheSetupData)
{
    const std::wstring ownMap = UniqueName(L"QxModelMap");
    struct Row {
        const wchar_t* tag;
        std::wstring mapFileName;
        std::wstring expected;
    } rows[] = {
        {L"Own", ownMap, ownMap},
        {L"Long", std::wstring(259, L'M'), std::wstring(259, L'M')},
        {L"TooLong", std::wstring(260, L'M'), QX_MAP_DEFAULT_NAME},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(QxTestNarrow(row.tag));
        CMapTestDriver driver(row.tag, row.mapFileName);
        ASSERT_TRUE(driver.IsInstalled());
        wchar_t buf[QX_MAX_PATH] = {};
        EXPECT_EQ(GetMapFileName(driver.Printer().c_str(), buf, QX_MAX_PATH), static_cast<int>(row.expected.size()));
        EXPECT_EQ(std::wstring(buf), row.expected);

        HWND hFound = nullptr;
        HANDLE hMap = nullptr;
        ASSERT_EQ(MultiExecuteCheck(driver.Printer().c_str(), L"LPT3:", 3, -1, &hFound, &hMap), 0);
        CKernelHandle map(hMap);
        EXPECT_GE(FindRecordIn(row.expected, driver.Printer()), 0);
        if (row.expected != QX_MAP_DEFAULT_NAME) {
            EXPECT_EQ(ReadDefaultMapRecord(driver.Printer()).slot, -1) << "not in the default map";
        }
        ReleaseMapPrinter(hMap, driver.Printer().c_str(), L"LPT3:", 3);
        EXPECT_EQ(FindRecordIn(row.expected, driver.Printer()), -1);
    }
}

TEST(NamedLock, OrdersHoldersAndSurvivesAHolderThatDied)
{
    const std::wstring name = UniqueName(L"QxTestLock");
    {
        CNamedLock first(name.c_str());
        ASSERT_TRUE(first.IsHeld());
        bool heldMeanwhile = true;
        std::thread other([&] { heldMeanwhile = CNamedLock(name.c_str(), 100).IsHeld(); });
        other.join();
        EXPECT_FALSE(heldMeanwhile) << "a second holder must wait while the first holds the lock";
    }
    // A thread that ends while holding the lock leaves it abandoned; the next holder gets it.
    std::thread dying([&] {
        HANDLE h = ::CreateMutexW(nullptr, TRUE, name.c_str());
        (void)h;   // neither released nor closed: the thread ends holding it
    });
    dying.join();
    CNamedLock after(name.c_str(), 2000);
    EXPECT_TRUE(after.IsHeld());
}

}   // namespace
