// The frame's life cycle with a real window: construction, window creation, the single-instance
// check through the default shared map, start-up paths that end early, the resource library, and the
// tear-down (safe in any state and twice).
#include "frame/CMainFrame_win.h"

#include <gtest/gtest.h>
#include <objbase.h>

#include <thread>

#include "DebugLogTestSupport.h"
#include "FrameTestSupport.h"
#include "QxSpoolerAnswers.h"
#include "QxTestSupport.h"
#include "app/CTrayIconApp_win.h"
#include "launch/ComOnDemand_win.h"
#include "common/QxHandles_win.h"
#include "common/QxIds.h"
#include "frame/PrinterMap_win.h"
#include "frame/NamedLock_win.h"
#include "frame/PrinterMapCore.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace {

uint32_t Stored(HWND hWnd)
{
    return static_cast<uint32_t>(reinterpret_cast<ULONG_PTR>(hWnd));
}

// A live window of another class, as a recycled handle value may name.
class CPlainWindow {
public:
    CPlainWindow()
        : m_hWnd(::CreateWindowExW(0, L"STATIC", L"stranger", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr))
    {}
    ~CPlainWindow()
    {
        if (m_hWnd != nullptr)
            ::DestroyWindow(m_hWnd);
    }
    CPlainWindow(const CPlainWindow&) = delete;
    CPlainWindow& operator=(const CPlainWindow&) = delete;
    HWND Get() const { return m_hWnd; }

private:
    HWND m_hWnd;
};

class MainFrame : public ::testing::Test {
protected:
    void SetUp() override { DrainMessages(); }
    void TearDown() override { DrainMessages(); }
};

TEST_F(MainFrame, ConstructedEmptyWithItsExtensionRecords)
{
    CMainFrame frame;
    EXPECT_NE(frame.m_pExMenu, nullptr);
    EXPECT_EQ(frame.m_nExMenuMax, 79);
    for (int i = 0; i < frame.m_nExMenuMax; ++i) {
        EXPECT_EQ(frame.m_pExMenu[i].m_nID, 0u);
        EXPECT_EQ(frame.m_pExMenu[i].m_hBitmap.Get(), nullptr);
    }
    for (const wchar_t* text :
         {frame.m_szPortName, frame.m_szModelID, frame.m_szPrinterName, frame.m_szDriverName, frame.m_szRegKey,
          frame.m_szCaption, frame.m_szErrMemory, frame.m_szDatPath, frame.m_szResDllPath})
        EXPECT_STREQ(text, L"");
    EXPECT_EQ(frame.m_hWnd, nullptr);
    EXPECT_EQ(frame.m_hMenu.Get(), nullptr);
    EXPECT_EQ(frame.m_hMapFile.Get(), nullptr);
    EXPECT_EQ(frame.m_nIconSel, 0);
    EXPECT_EQ(frame.m_nPrinterTimer, 0u);
    EXPECT_EQ(frame.m_nMaskTimer, 0u);
    const NOTIFYICONDATAW zero = {};
    EXPECT_EQ(memcmp(&frame.m_nid, &zero, sizeof(zero)), 0);
}

TEST_F(MainFrame, DestructorDeletesTheBitmapsOfItsExtensionRecords)
{
    HBITMAP hBitmap = ::CreateBitmap(4, 4, 1, 32, nullptr);
    ASSERT_NE(hBitmap, nullptr);
    {
        CMainFrame frame;
        frame.m_pExMenu[5].m_hBitmap.Reset(hBitmap);
    }
    BITMAP info;
    EXPECT_EQ(::GetObjectW(hBitmap, sizeof(info), &info), 0) << "the bitmap must be gone with the frame";
}

TEST_F(MainFrame, CreateMakesTheHiddenWindowThatOtherProgramsFind)
{
    CTestFrame frame;
    ASSERT_NE(frame->m_hWnd, nullptr);
    EXPECT_EQ(::FindWindowW(QX_TEST_FRAME_CLASS, QX_TEST_FRAME_TITLE) != nullptr, true);
    wchar_t cls[64] = {};
    ::GetClassNameW(frame->m_hWnd, cls, 64);
    EXPECT_STREQ(cls, QX_TEST_FRAME_CLASS);
    EXPECT_EQ(::GetClassLongPtrW(frame->m_hWnd, GCL_STYLE) & CS_BYTEALIGNWINDOW,
              static_cast<ULONG_PTR>(CS_BYTEALIGNWINDOW));
    EXPECT_EQ(::GetClassLongPtrW(frame->m_hWnd, GCLP_HBRBACKGROUND), 1u);
    EXPECT_EQ(reinterpret_cast<WNDPROC>(::GetWindowLongPtrW(frame->m_hWnd, GWLP_WNDPROC)), MainWndProc);
    EXPECT_FALSE(::IsWindowVisible(frame->m_hWnd));
    EXPECT_NE(::GetWindowLongW(frame->m_hWnd, GWL_STYLE) & WS_MINIMIZE, 0);
    EXPECT_NE(g_uTaskbarCreatedMsg, 0u);
}

struct FilterCall {
    HWND hWnd;
    UINT message;
    DWORD dwAction;
};
std::vector<FilterCall> g_filterCalls;
BOOL g_fFilterAnswer = TRUE;

BOOL WINAPI RecordFilter(HWND hWnd, UINT message, DWORD dwAction, PCHANGEFILTERSTRUCT)
{
    g_filterCalls.push_back({hWnd, message, dwAction});
    ::SetLastError(ERROR_ACCESS_DENIED);
    return g_fFilterAnswer;
}

// On Windows a process of a lower integrity level (Explorer for an instance started elevated, a peer at
// medium integrity) reaches the window only with the messages let through: exactly the three that come
// from outside, never a command. A refusal of the system is logged.
TEST_F(MainFrame, WindowLetsThroughExactlyTheMessagesThatComeFromOutside)
{
    for (BOOL fAnswer : {TRUE, FALSE}) {
        SCOPED_TRACE(fAnswer ? "let through" : "refused");
        CQxTestDebugLog log(L"framefilter");
        ASSERT_TRUE(log.IsOn());
        g_filterCalls.clear();
        g_fFilterAnswer = fAnswer;
        g_pfnQxChangeWindowMessageFilterEx = RecordFilter;
        CTestFrame frame;
        g_pfnQxChangeWindowMessageFilterEx = nullptr;
        ASSERT_NE(frame->m_hWnd, nullptr);
        std::vector<UINT> messages;
        for (const FilterCall& call : g_filterCalls) {
            EXPECT_EQ(call.hWnd, frame->m_hWnd) << "the window's own filter, not the process's";
            EXPECT_EQ(call.dwAction, static_cast<DWORD>(MSGFLT_ALLOW));
            messages.push_back(call.message);
        }
        std::sort(messages.begin(), messages.end());
        std::vector<UINT> expected = {g_uTaskbarCreatedMsg, WM_ICONSELCHANGE, WM_CLOSE};
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(messages, expected);
        EXPECT_EQ(log.HasLine("CMainFrame::Create : message filter : LastError : 5"), !fAnswer) << log.Text();
    }
    // Where the system has the call, the window is made with it as well.
    CTestFrame frame;
    EXPECT_NE(frame->m_hWnd, nullptr);
}

// A child window needs a parent: without one, no window is made.
TEST_F(MainFrame, CreateThatFailsLogsTheSystemsErrorCode)
{
    CQxTestDebugLog log(L"framecreate");
    ASSERT_TRUE(log.IsOn());
    CMainFrame frame;
    EXPECT_EQ(frame.Create(QX_TEST_FRAME_CLASS, QX_TEST_FRAME_TITLE, WS_CHILD, ::GetModuleHandleW(nullptr), nullptr),
              0);
    EXPECT_EQ(frame.m_hWnd, nullptr);
    EXPECT_TRUE(log.HasLine("CMainFrame::Create : LastError : " + std::to_string(ERROR_TLW_WITH_WSCHILD)))
        << log.Text();
}

TEST_F(MainFrame, TearDownOfAFrameThatNeverStartedAndTwice)
{
    CTestFrame frame;
    EXPECT_EQ(frame->DestroyWindow(), 0);
    EXPECT_EQ(frame->DestroyWindow(), 0);
    CMainFrame bare;   // not even a window
    EXPECT_EQ(bare.DestroyWindow(), 0);
    EXPECT_EQ(bare.DestroyWindow(), 0);
}

TEST_F(MainFrame, DuplicationCheckClaimsOrHandsOver)
{
    const std::wstring port = UniqueName(L"QXDUP");
    CTestFrame first;
    QxCopy(first->m_szPortName, QX_MAX_PATH, port);
    ASSERT_EQ(first->DuplicationChk(), 1);
    ASSERT_NE(first->m_hMapFile.Get(), nullptr);
    MapRecordView record = ReadDefaultMapRecord(port);
    ASSERT_GE(record.slot, 0);
    EXPECT_EQ(record.wndApp3, static_cast<uint32_t>(reinterpret_cast<ULONG_PTR>(first->m_hWnd)));

    // A running instance is another process: its window stands in the record while later starts ask.
    struct Row {
        int fRemove;
        UINT message;
    } rows[] = {{0, WM_ICONSELCHANGE}, {1, WM_CLOSE}};
    for (const Row& row : rows) {
        CPeerInstanceWindow running;
        ASSERT_NE(running.Window(), nullptr);
        ASSERT_EQ(SethWindowSub(L"", port.c_str(), running.Window(), 3, QX_MAP_DEFAULT_NAME), 0);
        CTestFrame second;
        QxCopy(second->m_szPortName, QX_MAX_PATH, port);
        second->m_fRemove = row.fRemove;
        EXPECT_EQ(second->DuplicationChk(), 0) << row.fRemove;
        EXPECT_EQ(second->m_hMapFile.Get(), nullptr) << "the map handle of an instance that ends is closed";
        EXPECT_EQ(running.Request(), "message=" + std::to_string(row.message) + " wParam=0 lParam=0") << row.fRemove;
        EXPECT_EQ(ReadDefaultMapRecord(port).wndApp3, Stored(running.Window()))
            << "the running instance keeps its slot";
    }
    ASSERT_EQ(SethWindowSub(L"", port.c_str(), first->m_hWnd, 3, QX_MAP_DEFAULT_NAME), 0);

    // A record whose window is gone is taken over.
    first->DestroyWindow();
    CTestFrame third;
    QxCopy(third->m_szPortName, QX_MAX_PATH, port);
    ASSERT_EQ(third->DuplicationChk(), 1);   // first released its slot in the tear-down: a fresh claim
    HWND hThird = third->m_hWnd;
    // Now kill the window without a tear-down, as a killed process leaves it.
    third->m_hWnd = nullptr;
    g_pMainFrame = nullptr;
    ::DestroyWindow(hThird);
    CTestFrame fourth;
    QxCopy(fourth->m_szPortName, QX_MAX_PATH, port);
    EXPECT_EQ(fourth->DuplicationChk(), 1);
    record = ReadDefaultMapRecord(port);
    EXPECT_EQ(record.wndApp3, static_cast<uint32_t>(reinterpret_cast<ULONG_PTR>(fourth->m_hWnd)));
    fourth->DestroyWindow();
    EXPECT_EQ(ReadDefaultMapRecord(port).slot, -1) << "the record is free after the last tear-down";
}

std::vector<UINT> g_peerPosts;

BOOL WINAPI RefusePost(HWND, UINT message, WPARAM, LPARAM)
{
    g_peerPosts.push_back(message);
    ::SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
}

// On Windows a running instance of a higher integrity level may refuse the request of a later one; the
// refusal is logged, and the later instance still ends.
TEST_F(MainFrame, DuplicationCheckLogsARequestTheRunningInstanceRefuses)
{
    const std::wstring port = UniqueName(L"QXDUPREFUSED");
    CTestFrame first;   // claims the record and holds the map
    QxCopy(first->m_szPortName, QX_MAX_PATH, port);
    ASSERT_EQ(first->DuplicationChk(), 1);
    for (int fRemove : {0, 1}) {
        SCOPED_TRACE(fRemove);
        CQxTestDebugLog log(L"framepost");
        ASSERT_TRUE(log.IsOn());
        CPeerInstanceWindow running;
        ASSERT_NE(running.Window(), nullptr);
        ASSERT_EQ(SethWindowSub(L"", port.c_str(), running.Window(), 3, QX_MAP_DEFAULT_NAME), 0);
        CTestFrame second;
        QxCopy(second->m_szPortName, QX_MAX_PATH, port);
        second->m_fRemove = fRemove;
        g_peerPosts.clear();
        g_pfnQxPostToPeer = RefusePost;
        EXPECT_EQ(second->DuplicationChk(), 0);
        g_pfnQxPostToPeer = ::PostMessageW;
        EXPECT_EQ(g_peerPosts, std::vector<UINT>{fRemove ? WM_CLOSE : WM_ICONSELCHANGE});
        EXPECT_TRUE(log.HasLine("CMainFrame::DuplicationChk : PostMessage : LastError : 5")) << log.Text();
        EXPECT_EQ(ReadDefaultMapRecord(port).wndApp3, Stored(running.Window()));
    }
    ASSERT_EQ(SethWindowSub(L"", port.c_str(), first->m_hWnd, 3, QX_MAP_DEFAULT_NAME), 0);
    first->DestroyWindow();
}

// After an instance was killed, the handle value in its slot can name any window. A window that is
// not another instance's main window (here one of this very process) is never asked to refresh or to
// close: the record counts as held by a window that is gone and is taken over.
TEST_F(MainFrame, DuplicationCheckTakesOverASlotWhoseHandleNowNamesAnotherWindow)
{
    for (int fRemove : {0, 1}) {
        SCOPED_TRACE(fRemove);
        const std::wstring port = UniqueName(L"QXRECYCLED");
        CPlainWindow stranger;
        ASSERT_NE(stranger.Get(), nullptr);
        {
            CKernelHandle map(CreatePrinterMap(QX_MAP_DEFAULT_NAME));
            ASSERT_TRUE(map);
            ASSERT_EQ(CheckMapPrinter(map.Get(), port.c_str(), 3, -1, nullptr), 0);
            ASSERT_EQ(SethWindowSub(L"", port.c_str(), stranger.Get(), 3, QX_MAP_DEFAULT_NAME), 0);
            CTestFrame frame;
            QxCopy(frame->m_szPortName, QX_MAX_PATH, port);
            frame->m_fRemove = fRemove;
            if (fRemove) {
                EXPECT_EQ(frame->StartUp(), 0);
                EXPECT_EQ(ReadDefaultMapRecord(port).slot, -1) << "taken over, then given back";
            } else {
                EXPECT_EQ(frame->DuplicationChk(), 1);
                EXPECT_EQ(ReadDefaultMapRecord(port).wndApp3, Stored(frame->m_hWnd));
                frame->DestroyWindow();
            }
        }
        EXPECT_FALSE(TakePostedMessage(stranger.Get(), WM_CLOSE)) << "nothing closes a stranger's window";
        EXPECT_FALSE(TakePostedMessage(stranger.Get(), WM_ICONSELCHANGE));
        EXPECT_TRUE(::IsWindow(stranger.Get()));
    }
}

// A removal start with nothing running claims the slot and gives it back under one hold of the claim
// lock: another instance, which looks only while it holds the lock, never sees the slot in between.
TEST_F(MainFrame, RemovalStartHoldsTheClaimLockUntilItsSlotIsFreeAgain)
{
    const std::wstring port = UniqueName(L"QXREMLOCK");
    std::atomic<bool> stop{false};
    std::atomic<int> looks{0};
    std::atomic<int> seen{0};
    std::thread observer([&] {
        while (!stop) {
            CNamedLock lock(QX_MAP_CLAIM_LOCK_NAME);
            if (lock.IsHeld() && ReadDefaultMapRecord(port).slot >= 0)
                ++seen;
            ++looks;
        }
    });
    for (int i = 0; i < 20; ++i) {
        CTestFrame frame;
        QxCopy(frame->m_szPortName, QX_MAX_PATH, port);
        frame->m_fRemove = 1;
        EXPECT_EQ(frame->StartUp(), 0);
    }
    stop = true;
    observer.join();
    EXPECT_GT(looks.load(), 0);
    EXPECT_EQ(seen.load(), 0) << "the claimed slot was seen outside the removal start's hold of the lock";
    EXPECT_EQ(ReadDefaultMapRecord(port).slot, -1);
}

// The map's name comes from the spooler and the setup data, which an offline print server can hold up
// for long; the other instances wait for the claim lock only a bounded time. So the name is resolved
// before the lock is taken, for a start and for a removal start alike: while another instance holds the
// lock, the spooler has already been asked.
TEST_F(MainFrame, TheMapNameIsResolvedBeforeTheClaimLock)
{
    for (int fRemove : {0, 1}) {
        SCOPED_TRACE(fRemove);
        const std::wstring printer = UniqueName(L"QX Claim Lock Printer ");
        CSpoolerAnswers spooler;   // the real spooler's answers, counted
        CTestFrame frame;
        QxCopy(frame->m_szPrinterName, QX_MAX_PATH, printer);
        QxCopy(frame->m_szPortName, QX_MAX_PATH, L"FILE:");
        frame->m_fRemove = fRemove;
        std::atomic<bool> fHeld{false};
        std::atomic<bool> fRelease{false};
        std::thread holder([&] {
            CNamedLock lock(QX_MAP_CLAIM_LOCK_NAME);
            fHeld = lock.IsHeld();
            while (!fRelease)
                ::Sleep(5);
        });
        ASSERT_TRUE(QxTestWaitUntil([&] { return fHeld.load(); }));
        int result = -5;
        std::thread starting([&] { result = fRemove ? frame->StartUp() : frame->DuplicationChk(); });
        const bool fAskedBeforeTheLock = QxTestWaitUntil([&] { return spooler.OpenCount(printer) >= 1; }, 5000);
        fRelease = true;
        holder.join();
        starting.join();
        EXPECT_TRUE(fAskedBeforeTheLock);
        EXPECT_EQ(result, fRemove ? 0 : 1);
        frame->DestroyWindow();
        EXPECT_EQ(ReadDefaultMapRecord(printer).slot, -1);
    }
}

// A name whose first character is the end marker cannot be told from the end of the list; such an
// instance runs without a record and leaves the list as it is.
TEST_F(MainFrame, NameBeginningWithTheEndMarkerRunsWithoutARecord)
{
    const std::wstring port = L"\u00FF" + UniqueName(L"QXMARK");
    CKernelHandle map(CreatePrinterMap(QX_MAP_DEFAULT_NAME));
    ASSERT_TRUE(map);
    CTestFrame frame;
    QxCopy(frame->m_szPortName, QX_MAX_PATH, port);
    EXPECT_EQ(frame->DuplicationChk(), 1);
    EXPECT_EQ(frame->m_hMapFile.Get(), nullptr);
    CMappedView view(::MapViewOfFile(map.Get(), FILE_MAP_READ, 0, 0, QX_MAP_SIZE));
    ASSERT_TRUE(view);
    CPrinterMapView records(static_cast<uint8_t*>(view.Get()), QX_MAP_SIZE);
    for (int k = 0; k < records.SlotCount(); ++k)
        EXPECT_NE(records.ReadName(k), port) << "stored in slot " << k;
    frame->DestroyWindow();
}

TEST_F(MainFrame, FullMapShowsInsufficientMemoryWithoutOwner)
{
    CKernelHandle map(CreatePrinterMap(QX_MAP_DEFAULT_NAME));
    ASSERT_TRUE(map);
    CMappedView view(::MapViewOfFile(map.Get(), FILE_MAP_ALL_ACCESS, 0, 0, QX_MAP_SIZE));
    ASSERT_TRUE(view);
    CPrinterMapView records(static_cast<uint8_t*>(view.Get()), QX_MAP_SIZE);
    int end = 0;
    while (end < 500 && !records.IsEnd(end))
        ++end;
    ASSERT_LT(end, 499);
    for (int k = end; k < 499; ++k) {
        ASSERT_TRUE(records.WriteName(k, L"QxFill" + std::to_wstring(k)));
        records.ClearFields(k);
    }
    records.SetFirstUnit(499, QX_MAP_END_MARKER);

    CTestFrame frame;
    QxCopy(frame->m_szPortName, QX_MAX_PATH, UniqueName(L"QXFULL"));
    QxCopy(frame->m_szCaption, QX_MAX_PATH, QX_TEST_BOX_CAPTION);
    QxCopy(frame->m_szErrMemory, QX_MAX_PATH, L"Insufficient memory.");
    int result = -5;
    {
        CMessageBoxWatcher watcher;
        result = frame->DuplicationChk();
        EXPECT_EQ(watcher.Count(), 1);
        EXPECT_EQ(watcher.LastText(), L"Insufficient memory.");
        EXPECT_EQ(watcher.LastOwner(), nullptr);
    }
    EXPECT_EQ(result, 0);
    EXPECT_EQ(frame->m_hMapFile.Get(), nullptr);
    records.SetFirstUnit(end, QX_MAP_END_MARKER);   // the list as it was
}

TEST_F(MainFrame, StartUpForRemovalWithNothingRunningGivesTheSlotBack)
{
    const std::wstring port = UniqueName(L"QXREM");
    CTestFrame frame;
    QxCopy(frame->m_szPortName, QX_MAX_PATH, port);
    frame->m_fRemove = 1;
    EXPECT_EQ(frame->StartUp(), 0);
    EXPECT_EQ(frame->m_hMapFile.Get(), nullptr);
    EXPECT_EQ(ReadDefaultMapRecord(port).slot, -1);
    // The texts of the message boxes are in place from the first step on.
    EXPECT_STREQ(frame->m_szCaption, L"ORVEX Kavizor 3");
    EXPECT_STREQ(frame->m_szErrStatus, L"\nUnable to open Printer Status window for this printer.");
    EXPECT_STREQ(frame->m_szErrPref, L"\nUnable to open Monitoring Preferences window for this printer.");
    EXPECT_STREQ(frame->m_szErrMemory, L"Insufficient memory.");
    EXPECT_STREQ(frame->m_szErrFile, L"Could not find specified file.");
}

TEST_F(MainFrame, StartUpForAPrinterThatCannotBeOpenedIsAHardFailure)
{
    CTestFrame frame;
    const std::wstring printer = UniqueName(L"QX no such printer ");
    QxCopy(frame->m_szPrinterName, QX_MAX_PATH, printer);
    EXPECT_EQ(frame->StartUp(), -1);
    EXPECT_NE(frame->m_hMapFile.Get(), nullptr) << "the claim stays until the tear-down";
    EXPECT_GE(ReadDefaultMapRecord(printer).slot, 0);
    frame->DestroyWindow();
    EXPECT_EQ(frame->m_hMapFile.Get(), nullptr);
    EXPECT_EQ(ReadDefaultMapRecord(printer).slot, -1);
}

TEST_F(MainFrame, ResourceLibraryLoadsOrTheUserIsTold)
{
    CTestFrame frame;
    QxCopy(frame->m_szCaption, QX_MAX_PATH, QX_TEST_BOX_CAPTION);
    QxCopy(frame->m_szErrFile, QX_MAX_PATH, L"Could not find specified file.");
    ASSERT_EQ(frame->LoadResDll(TestDllPath(L"frame_testres.DLL").c_str()), 1);
    EXPECT_NE(frame->m_hResDll.Get(), nullptr);
    EXPECT_EQ(frame->m_hBmpDll, frame->m_hResDll.Get())
        << "no separate bitmap library: icons come from the resource one";
    EXPECT_EQ(frame->m_fBmpDllLoaded, 0);
    frame->FreeResDlls();
    EXPECT_EQ(frame->m_hResDll.Get(), nullptr);
    EXPECT_EQ(frame->m_hBmpDll, nullptr);

    CMessageBoxWatcher watcher;
    EXPECT_EQ(frame->LoadResDll(L"C:\\no\\such\\QXRES.DLL"), 0);
    EXPECT_EQ(watcher.Count(), 1);
    EXPECT_EQ(watcher.LastText(), L"Could not find specified file.");
    EXPECT_EQ(watcher.LastOwner(), frame->m_hWnd);
    EXPECT_EQ(frame->m_hResDll.Get(), nullptr);
}

TEST_F(MainFrame, CloseDestroysTheWindowTearsDownAndPostsQuit)
{
    CTestFrame frame;
    frame->m_nMaskTimer = ::SetTimer(frame->m_hWnd, TIMER_MASK_CHECK, 60000, nullptr);
    frame->m_nPrinterTimer = ::SetTimer(frame->m_hWnd, TIMER_PRINTER_CHECK, 60000, nullptr);
    HWND hWnd = frame->m_hWnd;
    ::SendMessageW(hWnd, WM_CLOSE, 0, 0);
    EXPECT_FALSE(::IsWindow(hWnd));
    EXPECT_EQ(frame->m_nMaskTimer, 0u);
    EXPECT_EQ(frame->m_nPrinterTimer, 0u);
    MSG msg;
    ASSERT_TRUE(::PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 0u);
}

}   // namespace

namespace {

TEST_F(MainFrame, ResourceLibraryIsReadWithoutRunningItsCode)
{
    SetEnvironmentVariableW(L"QX_TESTRES_CODE_RAN", nullptr);
    CTestFrame frame;
    ASSERT_EQ(frame->LoadResDll(TestDllPath(L"frame_testres_code.DLL").c_str()), 1);
    EXPECT_EQ(GetEnvironmentVariableW(L"QX_TESTRES_CODE_RAN", nullptr, 0), 0u) << "the library's entry ran";
    // Everything the program reads from such a library: the menu, an entry's name and picture, the icons.
    CMenuHandle menu(::LoadMenuW(frame->m_hResDll.Get(), MAKEINTRESOURCEW(IDR_TRAY_MENU)));
    ASSERT_TRUE(menu.IsValid());
    EXPECT_EQ(::GetMenuItemCount(::GetSubMenu(menu.Get(), 0)), 3);
    wchar_t szName[QX_MAX_PATH] = {};
    EXPECT_EQ(::LoadStringW(frame->m_hResDll.Get(), 920, szName, QX_MAX_PATH), 12);
    EXPECT_STREQ(szName, L"Nozzle Check");
    CGdiObject bitmap(::LoadBitmapW(frame->m_hBmpDll, MAKEINTRESOURCEW(920)));
    EXPECT_TRUE(bitmap.IsValid());
    for (int id = 700; id <= 702; ++id) {
        CIconHandle icon(static_cast<HICON>(
            ::LoadImageW(frame->m_hBmpDll, MAKEINTRESOURCEW(id), IMAGE_ICON, 16, 16, LR_DEFAULTCOLOR)));
        EXPECT_TRUE(icon.IsValid()) << id;
    }
    frame->FreeResDlls();
    EXPECT_EQ(frame->m_hResDll.Get(), nullptr);
}

TEST(TrayIconApp, ComWaitsForTheFirstUseOfTheIconOnceAndExitUndoesIt)
{
    HRESULT hrAfterStart = E_FAIL;
    HRESULT hrDuring = E_FAIL;
    HRESULT hrAfter = E_FAIL;
    int started = -1;
    int firstUse = -1;
    int secondUse = -1;
    // A thread of its own starts without COM, whatever other tests did on the main thread.
    std::thread ui([&] {
        CTrayIconApp app;
        started = app.InitInstance(L"", ::GetModuleHandleW(nullptr));   // no printer: ends at once
        hrAfterStart = ::CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        if (SUCCEEDED(hrAfterStart))
            ::CoUninitialize();
        firstUse = QxEnsureCom();
        secondUse = QxEnsureCom();
        hrDuring = ::CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        if (SUCCEEDED(hrDuring))
            ::CoUninitialize();
        app.ExitCleanup();
        hrAfter = ::CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        if (SUCCEEDED(hrAfter))
            ::CoUninitialize();
    });
    ui.join();
    EXPECT_EQ(started, 0);
    EXPECT_EQ(hrAfterStart, S_OK) << "the start leaves COM to the first use of the icon";
    EXPECT_EQ(firstUse, 1);
    EXPECT_EQ(secondUse, 1);
    EXPECT_EQ(hrDuring, RPC_E_CHANGED_MODE) << "the thread is in a single-threaded apartment";
    EXPECT_EQ(hrAfter, S_OK) << "exit leaves the thread as it found it";
}

}   // namespace
