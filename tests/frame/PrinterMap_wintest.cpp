// The shared map through real named file mappings, in this process and from a second one.
#include "frame/PrinterMap_win.h"

#include <gtest/gtest.h>

#include <thread>

#include "FrameTestSupport.h"
#include "QxTestSupport.h"
#include "common/QxHandles_win.h"
#include "frame/NamedLock_win.h"
#include "frame/PrinterMapCore.h"

namespace {

// A live top-level window that stands for an instance of some program.
class CPlainWindow {
public:
    CPlainWindow()
        : m_hWnd(::CreateWindowExW(0, L"STATIC", L"peer", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr))
    {
    }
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
    explicit CMapBytes(HANDLE hMap) : m_view(::MapViewOfFile(hMap, FILE_MAP_ALL_ACCESS, 0, 0, QX_MAP_SIZE)),
                                      m_records(static_cast<uint8_t*>(m_view.Get()), m_view ? QX_MAP_SIZE : 0)
    {
    }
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
    STARTUPINFOW si = {};
    si.cb = sizeof(si);
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdOutput = hWrite;
    si.hStdError = hWrite;
    si.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
    PROCESS_INFORMATION pi = {};
    if (!::CreateProcessW(exe.c_str(), &cmd[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi))
        return 998;
    write.Reset();
    CKernelHandle process(pi.hProcess);
    CKernelHandle thread(pi.hThread);
    std::string output;
    char buf[256];
    DWORD got = 0;
    while (::ReadFile(hRead, buf, sizeof(buf), &got, nullptr) && got > 0)
        output.append(buf, got);
    ::WaitForSingleObject(pi.hProcess, 30000);
    DWORD code = 997;
    ::GetExitCodeProcess(pi.hProcess, &code);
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

    EXPECT_EQ(CheckMapPrinter(map.Get(), L"OFFICE", 3, -1, &hFound), 1);
    EXPECT_EQ(hFound, window.Get());

    ReleaseMapPrinter(map.Get(), L"office", L"", 3);
    CMapBytes bytes(map.Get());
    EXPECT_TRUE(bytes->IsFree(0));
    EXPECT_EQ(bytes->ReadWindow(0, 3), 0u);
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
    CPlainWindow window;
    ASSERT_EQ(CheckMapPrinter(map.Get(), L"Office", 3, -1, nullptr), 0);
    ASSERT_EQ(SethWindowSub(L"Office", L"", window.Get(), 3, name.c_str()), 0);

    std::string out;
    EXPECT_EQ(RunPeer(L"\"" + name + L"\" OFFICE 3 0x4242", &out), 1u) << out;
    char expected[64];
    std::snprintf(expected, sizeof(expected), "window=%08lX", static_cast<unsigned long>(Stored(window.Get())));
    EXPECT_NE(out.find(expected), std::string::npos) << out;

    window.Destroy();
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
