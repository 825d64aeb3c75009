// The notification-area icon, the icon selection message, the shell's restart message, and the two
// timers, through a real window and the shell of the test prefix.
#include "frame/CMainFrame_win.h"

#include <gtest/gtest.h>

#include <vector>

#include "DebugLogTestSupport.h"
#include "FrameTestSupport.h"
#include "QxShellAnswers.h"
#include "QxTestSupport.h"
#include "app/CTrayIconApp_win.h"
#include "common/QxIds.h"

namespace {

constexpr const wchar_t* kEntryKey = L"Software\\ORVEX\\KVZ3\\KVZData\\QxFrameTest\\P0000000000000000";

class TrayIcon : public ::testing::Test {
protected:
    void SetUp() override
    {
        DrainMessages();
        m_hRes = ::LoadLibraryW(TestDllPath(L"frame_testres.DLL").c_str());
        ASSERT_NE(m_hRes, nullptr);
        m_frame->m_hBmpDll = m_hRes;
        QxCopy(m_frame->m_szPrinterName, QX_MAX_PATH, L"Office Printer");
        QxCopy(m_frame->m_szPortName, QX_MAX_PATH, L"USB001");
    }
    void TearDown() override
    {
        m_frame->m_hBmpDll = nullptr;
        ::FreeLibrary(m_hRes);
        QxTestRegDeleteTree(HKEY_CURRENT_USER, L"Software\\ORVEX\\KVZ3\\KVZData\\QxFrameTest");
        DrainMessages();
    }

    CTestFrame m_frame;
    HMODULE m_hRes = nullptr;
};

TEST_F(TrayIcon, AddFillsTheVersion2RecordAndShowsTheIcon)
{
    ASSERT_EQ(m_frame->SetTrayIcon(1, TRUE), 1);
    const NOTIFYICONDATAW& nid = m_frame->m_nid;
    EXPECT_EQ(nid.cbSize, NOTIFYICONDATAW_V2_SIZE);
    EXPECT_EQ(nid.hWnd, m_frame->m_hWnd);
    EXPECT_EQ(nid.uID, 0u);
    EXPECT_EQ(nid.uFlags, 7u);
    EXPECT_EQ(nid.uCallbackMessage, 1124u);
    EXPECT_STREQ(nid.szTip, L"Office Printer");
    EXPECT_EQ(nid.dwState, 0u);
    EXPECT_EQ(nid.szInfo[0], L'\0');
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(m_frame->m_hIcon[i].Get(), nullptr) << i;
        ICONINFO info = {};
        ASSERT_TRUE(::GetIconInfo(m_frame->m_hIcon[i].Get(), &info));
        BITMAP bm = {};
        ::GetObjectW(info.hbmColor != nullptr ? info.hbmColor : info.hbmMask, sizeof(bm), &bm);
        EXPECT_EQ(bm.bmWidth, 16) << i;
        if (info.hbmColor != nullptr)
            ::DeleteObject(info.hbmColor);
        ::DeleteObject(info.hbmMask);
    }
    EXPECT_EQ(nid.hIcon, m_frame->m_hIcon[1].Get());
    EXPECT_TRUE(QxTestIsTrayIconShown(m_frame->m_hWnd));

    m_frame->DestroyWindow();
    EXPECT_FALSE(QxTestIsTrayIconShown(m_frame->m_hWnd)) << "the tear-down deletes the icon";
}

// The shell refuses to change an icon it does not show; the refusal is logged with the system's code.
TEST_F(TrayIcon, ChangeOfAnIconNotShownLogsTheSystemsErrorCode)
{
    CQxTestDebugLog log(L"trayicon");
    ASSERT_TRUE(log.IsOn());
    m_frame->m_nid.cbSize = NOTIFYICONDATAW_V2_SIZE;
    m_frame->m_nid.hWnd = m_frame->m_hWnd;
    ASSERT_FALSE(QxTestIsTrayIconShown(m_frame->m_hWnd));
    EXPECT_EQ(m_frame->SetTrayIcon(0, FALSE), 1) << "a change is not checked by its caller";
    EXPECT_NE(log.Text().find("; CMainFrame::SetTrayIcon : LastError : "), std::string::npos) << log.Text();
}

// True while hIcon names an icon; its bitmaps, copied by the query, are deleted again.
bool IsIcon(HICON hIcon)
{
    ICONINFO info = {};
    if (!::GetIconInfo(hIcon, &info))
        return false;
    if (info.hbmColor != nullptr)
        ::DeleteObject(info.hbmColor);
    ::DeleteObject(info.hbmMask);
    return true;
}

// Wine keeps no per-process object count (GetGuiResources answers 0), so the handles themselves are asked.
TEST_F(TrayIcon, TearDownDestroysTheLoadedIcons)
{
    ASSERT_EQ(m_frame->SetTrayIcon(0, TRUE), 1);
    HICON loaded[QX_TRAY_ICON_COUNT] = {};
    for (int i = 0; i < QX_TRAY_ICON_COUNT; ++i) {
        loaded[i] = m_frame->m_hIcon[i].Get();
        ASSERT_TRUE(IsIcon(loaded[i])) << i;
    }
    m_frame->DestroyWindow();
    for (int i = 0; i < QX_TRAY_ICON_COUNT; ++i) {
        EXPECT_FALSE(IsIcon(loaded[i])) << "icon " << i << " outlives the tear-down";
        EXPECT_EQ(m_frame->m_hIcon[i].Get(), nullptr) << i;
    }
    EXPECT_EQ(m_frame->m_nid.hIcon, nullptr);
}

// A name longer than the tip field is cut to 127 characters, and a surrogate pair that would be
// split at the cut is left out whole; the icon is shown all the same.
TEST_F(TrayIcon, TipIsThePortForAPrinterWithoutNameAndIsCutToFit)
{
    const std::wstring pair = L"\xD83D\xDDA8";   // one character outside the basic plane
    struct Row {
        const char* what;
        std::wstring printer;
        std::wstring tip;
    } rows[] = {
        {"no printer name: the port", L"", L"USB001"},
        {"fits exactly", std::wstring(127, L'p'), std::wstring(127, L'p')},
        {"one too many", std::wstring(128, L'p'), std::wstring(127, L'p')},
        {"longer than a path buffer holds", std::wstring(259, L'p'), std::wstring(127, L'p')},
        {"a pair across the cut", std::wstring(126, L'p') + pair + L"q", std::wstring(126, L'p')},
        {"a pair just before the cut", std::wstring(125, L'p') + pair + L"q", std::wstring(125, L'p') + pair},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ASSERT_TRUE(QxCopy(m_frame->m_szPrinterName, QX_MAX_PATH, row.printer));
        EXPECT_EQ(m_frame->SetTrayIcon(0, TRUE), 1);
        EXPECT_EQ(std::wstring(m_frame->m_nid.szTip), row.tip);
        EXPECT_TRUE(QxTestIsTrayIconShown(m_frame->m_hWnd));
        m_frame->DestroyWindow();
    }
}

TEST_F(TrayIcon, SelectionOutsideTheThreeIconsShowsTheFirst)
{
    for (int index : {-1, 3, 255}) {
        ASSERT_EQ(m_frame->SetTrayIcon(index, TRUE), 1) << index;
        EXPECT_EQ(m_frame->m_nid.hIcon, m_frame->m_hIcon[0].Get()) << index;
        EXPECT_EQ(m_frame->SetTrayIcon(2, FALSE), 1);
        EXPECT_EQ(m_frame->m_nid.hIcon, m_frame->m_hIcon[2].Get());
        EXPECT_EQ(m_frame->SetTrayIcon(index, FALSE), 1);
        EXPECT_EQ(m_frame->m_nid.hIcon, m_frame->m_hIcon[0].Get()) << index;
        m_frame->DestroyWindow();
    }
}

TEST_F(TrayIcon, IconSelectionMessageRereadsTheEntry)
{
    ASSERT_EQ(m_frame->SetTrayIcon(0, TRUE), 1);
    QxCopy(m_frame->m_szRegKey, QX_MAX_PATH, kEntryKey);
    struct Row {
        DWORD selected;
        int iconSel;
        int shown;
    } rows[] = {{2, 2, 2}, {1, 1, 1}, {7, 7, 0}, {0, 0, 0}};
    for (const Row& row : rows) {
        ASSERT_TRUE(QxTestRegSetDword(HKEY_CURRENT_USER, kEntryKey, L"TrayIconSelected", row.selected));
        ::SendMessageW(m_frame->m_hWnd, WM_ICONSELCHANGE, 0, 0);
        EXPECT_EQ(m_frame->m_nIconSel, row.iconSel) << row.selected;
        EXPECT_EQ(m_frame->m_nid.hIcon, m_frame->m_hIcon[row.shown].Get()) << row.selected;
    }
    // The value gone: the entry opens, nothing is read, nothing changes.
    ASSERT_TRUE(QxTestRegSetDword(HKEY_CURRENT_USER, kEntryKey, L"TrayIconSelected", 2));
    ::SendMessageW(m_frame->m_hWnd, WM_ICONSELCHANGE, 0, 0);
    ASSERT_TRUE(QxTestRegDeleteValue(HKEY_CURRENT_USER, kEntryKey, L"TrayIconSelected"));
    EXPECT_EQ(m_frame->OnIconSelChange(), 1);
    EXPECT_EQ(m_frame->m_nIconSel, 2);
    // The entry key gone: 0 and nothing changes.
    QxTestRegDeleteTree(HKEY_CURRENT_USER, kEntryKey);
    EXPECT_EQ(m_frame->OnIconSelChange(), 0);
    EXPECT_EQ(m_frame->m_nIconSel, 2);
    EXPECT_EQ(m_frame->m_nid.hIcon, m_frame->m_hIcon[2].Get());
    m_frame->m_szRegKey[0] = L'\0';
    EXPECT_EQ(m_frame->OnIconSelChange(), 0) << "no entry path must not read the user's root key";
}

TEST_F(TrayIcon, ShellRestartAddsTheIconAgain)
{
    ASSERT_EQ(m_frame->SetTrayIcon(2, TRUE), 1);
    ASSERT_TRUE(QxTestIsTrayIconShown(m_frame->m_hWnd));
    // What a restarted shell looks like to the program: its icon is gone.
    NOTIFYICONDATAW gone = m_frame->m_nid;
    ASSERT_TRUE(::Shell_NotifyIconW(NIM_DELETE, &gone));
    ASSERT_FALSE(QxTestIsTrayIconShown(m_frame->m_hWnd));

    const UINT taskbarCreated = ::RegisterWindowMessageW(L"TaskbarCreated");
    ASSERT_EQ(taskbarCreated, g_uTaskbarCreatedMsg);
    ::SendMessageW(m_frame->m_hWnd, taskbarCreated, 0, 0);
    EXPECT_TRUE(QxTestIsTrayIconShown(m_frame->m_hWnd));
    EXPECT_EQ(m_frame->m_nid.hIcon, m_frame->m_hIcon[2].Get()) << "the same record, the same icon";

    // After the tear-down there is nothing to add again.
    m_frame->DestroyWindow();
    ::SendMessageW(m_frame->m_hWnd, taskbarCreated, 0, 0);
    EXPECT_FALSE(QxTestIsTrayIconShown(m_frame->m_hWnd));
}

// Width of an icon's picture and the colour at its centre.
bool IconLook(HICON hIcon, int* pWidth, COLORREF* pCentre)
{
    ICONINFO info = {};
    if (!::GetIconInfo(hIcon, &info))
        return false;
    BITMAP bm = {};
    ::GetObjectW(info.hbmColor != nullptr ? info.hbmColor : info.hbmMask, sizeof(bm), &bm);
    *pWidth = bm.bmWidth;
    HDC dc = ::CreateCompatibleDC(nullptr);
    HGDIOBJ old = ::SelectObject(dc, info.hbmColor != nullptr ? info.hbmColor : info.hbmMask);
    *pCentre = ::GetPixel(dc, bm.bmWidth / 2, bm.bmWidth / 2);
    ::SelectObject(dc, old);
    ::DeleteDC(dc);
    if (info.hbmColor != nullptr)
        ::DeleteObject(info.hbmColor);
    ::DeleteObject(info.hbmMask);
    return true;
}

TEST_F(TrayIcon, IconsAreLoadedAtTheSmallIconSizeOfTheDisplayScale)
{
    // Icons 700 and 701 of the test library have a 16-pixel picture only (red, green); 702 has a blue
    // 16-pixel one and a yellow 32-pixel one, which is what a scale of 200 % shows.
    const COLORREF red = RGB(255, 0, 0), green = RGB(0, 255, 0), blue = RGB(0, 0, 255), yellow = RGB(255, 255, 0);
    struct Row {
        UINT dpi;
        int size;
        COLORREF centres[3];   // CLR_INVALID: not checked (which picture is scaled is the system's choice)
    } rows[] = {
        {96, 16, {red, green, blue}},
        {120, 20, {red, green, CLR_INVALID}},
        {144, 24, {red, green, CLR_INVALID}},
        {192, 32, {red, green, yellow}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.dpi << " DPI");
        m_frame->LoadTrayIcons(m_hRes, r.dpi);
        for (int i = 0; i < 3; ++i) {
            int width = 0;
            COLORREF centre = CLR_INVALID;
            ASSERT_TRUE(IconLook(m_frame->m_hIcon[i].Get(), &width, &centre)) << i;
            EXPECT_EQ(width, r.size) << i;
            if (r.centres[i] != CLR_INVALID) {
                EXPECT_EQ(centre, r.centres[i]) << i;
            }
        }
    }
}

TEST_F(TrayIcon, ScaleChangeAndShellRestartLoadTheIconsAgainFromTheLibrary)
{
    ASSERT_EQ(m_frame->SetTrayIcon(1, TRUE), 1);
    // After start-up the libraries are no longer held: the icons come from the library's file again.
    ASSERT_TRUE(QxCopy(m_frame->m_szResDllPath, QX_MAX_PATH, TestDllPath(L"frame_testres.DLL").c_str()));
    m_frame->m_hBmpDll = nullptr;
    const UINT taskbarCreated = ::RegisterWindowMessageW(L"TaskbarCreated");
    for (UINT message : {static_cast<UINT>(WM_DPICHANGED), taskbarCreated}) {
        SCOPED_TRACE(message);
        const HICON before = m_frame->m_hIcon[1].Get();
        ::SendMessageW(m_frame->m_hWnd, message, MAKEWPARAM(96, 96), 0);
        EXPECT_NE(m_frame->m_hIcon[1].Get(), before) << "loaded again";
        EXPECT_EQ(m_frame->m_nid.hIcon, m_frame->m_hIcon[1].Get()) << "and shown";
        int width = 0;
        COLORREF centre = CLR_INVALID;
        ASSERT_TRUE(IconLook(m_frame->m_hIcon[1].Get(), &width, &centre));
        EXPECT_EQ(width, ::GetSystemMetrics(SM_CXSMICON));
        EXPECT_EQ(centre, RGB(0, 255, 0));
        EXPECT_TRUE(QxTestIsTrayIconShown(m_frame->m_hWnd));
    }
    // Without a library to read, the icons stay as they are.
    m_frame->m_szResDllPath[0] = L'\0';
    const HICON kept = m_frame->m_hIcon[1].Get();
    ::SendMessageW(m_frame->m_hWnd, WM_DPICHANGED, MAKEWPARAM(96, 96), 0);
    EXPECT_EQ(m_frame->m_hIcon[1].Get(), kept);
    m_frame->DestroyWindow();
}

// At a busy logon the shell may not take the icon yet; the instance then tries again at the retry timer
// until it does. An add that timed out may have landed: the retry first asks with a modify.
TEST_F(TrayIcon, AnIconTheShellDidNotTakeIsAddedAtARetry)
{
    struct Row {
        const char* what;
        DWORD dwError;
        bool fLands;
        int nFailures;              // adds that fail
        int nRetries;               // retry ticks until the icon is shown
        std::vector<DWORD> calls;   // the shell calls from the first add until then
    } rows[] = {
        {"not ready once", QX_SHELL_NOT_READY, false, 1, 1, {NIM_ADD, NIM_ADD}},
        {"not ready three times", QX_SHELL_NOT_READY, false, 3, 3, {NIM_ADD, NIM_ADD, NIM_ADD, NIM_ADD}},
        {"timed out, but the icon landed", ERROR_TIMEOUT, true, 1, 1, {NIM_ADD, NIM_MODIFY}},
        {"timed out, and the icon was lost", ERROR_TIMEOUT, false, 1, 1, {NIM_ADD, NIM_MODIFY, NIM_ADD}},
    };
    HWND hWnd = m_frame->m_hWnd;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        CShellAnswers shell;
        shell.Fail(NIM_ADD, row.nFailures, row.dwError, row.fLands);
        ASSERT_EQ(m_frame->SetTrayIcon(1, TRUE), 0);
        EXPECT_EQ(m_frame->m_fIconPending, 1);
        m_frame->StartTrayRetry();
        for (int i = 1; i <= row.nRetries; ++i) {
            ASSERT_EQ(m_frame->m_nTrayRetryTimer, TIMER_TRAY_RETRY) << "retry " << i;
            ::SendMessageW(hWnd, WM_TIMER, TIMER_TRAY_RETRY, 0);
        }
        EXPECT_EQ(shell.Calls(), row.calls);
        EXPECT_EQ(m_frame->m_fIconPending, 0);
        EXPECT_TRUE(QxTestIsTrayIconShown(hWnd));
        EXPECT_EQ(m_frame->m_nTrayRetryTimer, 0u);
        EXPECT_FALSE(::KillTimer(hWnd, TIMER_TRAY_RETRY)) << "the retries stopped";
        EXPECT_FALSE(TakePostedMessage(hWnd, WM_CLOSE));
        m_frame->DestroyWindow();
        EXPECT_FALSE(QxTestIsTrayIconShown(hWnd));
    }
}

// A shell that never takes the icon: after about two minutes of retries the instance closes, as a
// start whose icon cannot be added always did.
TEST_F(TrayIcon, AnIconTheShellNeverTakesClosesTheInstanceAfterAboutTwoMinutes)
{
    EXPECT_LE(QX_TRAY_RETRY_MS, 10000u) << "a retry every few seconds";
    HWND hWnd = m_frame->m_hWnd;
    CShellAnswers shell;
    shell.Fail(NIM_ADD, QX_SHELL_ALWAYS, QX_SHELL_NOT_READY);
    ASSERT_EQ(m_frame->SetTrayIcon(0, TRUE), 0);
    m_frame->StartTrayRetry();
    unsigned ticks = 0;
    bool fClosed = false;
    while (ticks < 100 && !fClosed) {
        ::SendMessageW(hWnd, WM_TIMER, TIMER_TRAY_RETRY, 0);
        ++ticks;
        fClosed = TakePostedMessage(hWnd, WM_CLOSE);
    }
    ASSERT_TRUE(fClosed);
    EXPECT_GE(ticks * QX_TRAY_RETRY_MS, 110000u);
    EXPECT_LE(ticks * QX_TRAY_RETRY_MS, 130000u);
    EXPECT_EQ(shell.Count(NIM_ADD), static_cast<int>(ticks) + 1) << "tried at every retry";
    EXPECT_EQ(m_frame->m_nTrayRetryTimer, 0u);
    EXPECT_FALSE(::KillTimer(hWnd, TIMER_TRAY_RETRY));
}

// "TaskbarCreated": the shell made its taskbar (at logon, or again after a restart). A pending icon is
// added; an icon the shell kept is found with a modify instead of being taken for lost.
TEST_F(TrayIcon, TaskbarCreatedAddsAPendingIconAndFindsAKeptOne)
{
    struct Row {
        const char* what;
        DWORD dwFirstError;   // the first add's failure (ERROR_SUCCESS: it is added)
        bool fFirstLands;
        bool fShellRestarted;       // the icon is gone from the notification area
        int nNotReady;              // adds that still fail after the announcement
        std::vector<DWORD> calls;   // the shell calls for the announcement
    } rows[] = {
        {"pending since start-up", QX_SHELL_NOT_READY, false, false, 0, {NIM_ADD}},
        {"an add that timed out but landed", ERROR_TIMEOUT, true, false, 0, {NIM_MODIFY}},
        {"kept by the shell", ERROR_SUCCESS, false, false, 0, {NIM_ADD, NIM_MODIFY}},
        {"lost in a shell restart", ERROR_SUCCESS, false, true, 0, {NIM_ADD}},
        {"lost, and the shell not ready yet", ERROR_SUCCESS, false, true, 1, {NIM_ADD, NIM_MODIFY}},
    };
    HWND hWnd = m_frame->m_hWnd;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        CShellAnswers shell;
        if (row.dwFirstError != ERROR_SUCCESS)
            shell.Fail(NIM_ADD, 1, row.dwFirstError, row.fFirstLands);
        if (!m_frame->SetTrayIcon(2, TRUE))
            m_frame->StartTrayRetry();
        if (row.fShellRestarted) {
            NOTIFYICONDATAW gone = m_frame->m_nid;
            ASSERT_TRUE(::Shell_NotifyIconW(NIM_DELETE, &gone));
        }
        shell.Fail(NIM_ADD, row.nNotReady, QX_SHELL_NOT_READY);
        shell.Clear();
        ::SendMessageW(hWnd, g_uTaskbarCreatedMsg, 0, 0);
        EXPECT_EQ(shell.Calls(), row.calls);
        if (row.nNotReady > 0) {
            EXPECT_EQ(m_frame->m_fIconPending, 1);
            ASSERT_EQ(m_frame->m_nTrayRetryTimer, TIMER_TRAY_RETRY) << "tried again later";
            ::SendMessageW(hWnd, WM_TIMER, TIMER_TRAY_RETRY, 0);
        }
        EXPECT_EQ(m_frame->m_fIconPending, 0);
        EXPECT_TRUE(QxTestIsTrayIconShown(hWnd));
        EXPECT_EQ(m_frame->m_nid.hIcon, m_frame->m_hIcon[2].Get());
        EXPECT_EQ(m_frame->m_nTrayRetryTimer, 0u) << "no retry left running";
        EXPECT_FALSE(::KillTimer(hWnd, TIMER_TRAY_RETRY));
        m_frame->DestroyWindow();
    }
}

// The popup opens where the right press happened, as its message says (the cursor may have moved on
// while the printer was checked), upwards from there and to the side the user's menus drop to; after
// it the owner gets a message, without which the next popup of a notification icon closes at once.
TEST_F(TrayIcon, PopupOpensUpwardsFromThePressToTheUsersSideAndIsFollowedByAMessage)
{
    m_frame->m_hMenu.Reset(::LoadMenuW(m_hRes, MAKEINTRESOURCEW(IDR_TRAY_MENU)));
    ASSERT_TRUE(m_frame->m_hMenu);
    // A printer known by its port only is present without a spooler round trip's verdict.
    m_frame->m_szPrinterName[0] = L'\0';
    HWND hWnd = m_frame->m_hWnd;
    const UINT oldAlignment = ::GetSystemMetrics(SM_MENUDROPALIGNMENT);
    const POINT press = {400, 400};
    for (int fAsked : {0, 1}) {
        // Asked: the popup opens when the spooler's answer comes, after the cursor moved on again.
        m_frame->m_fIconInstall = fAsked ? 0 : 1;
        for (UINT rightAligned : {0u, 1u}) {
            SCOPED_TRACE(testing::Message()
                         << (fAsked ? "after the spooler's answer" : "at once") << ", "
                         << (rightAligned != 0 ? "menus drop to the left" : "menus drop to the right"));
            ASSERT_TRUE(::SystemParametersInfoW(SPI_SETMENUDROPALIGNMENT, rightAligned, nullptr, 0));
            ASSERT_EQ(::GetSystemMetrics(SM_MENUDROPALIGNMENT) != 0, rightAligned != 0);
            ASSERT_TRUE(::SetCursorPos(press.x, press.y));
            ::PostMessageW(hWnd, WM_TRAYNOTIFY, 0, WM_RBUTTONDOWN);
            ASSERT_TRUE(::SetCursorPos(100, 100));   // moved on before the press is handled
            CPopupWatcher popups(hWnd);
            MSG msg = {};
            ASSERT_TRUE(::PeekMessageW(&msg, hWnd, WM_TRAYNOTIFY, WM_TRAYNOTIFY, PM_REMOVE));
            ASSERT_EQ(msg.pt.x, press.x) << "the message holds the point of the press";
            ::DispatchMessageW(&msg);
            if (fAsked) {
                EXPECT_EQ(popups.Count(), 0) << "not before the answer";
                ASSERT_TRUE(::SetCursorPos(150, 150));
                EXPECT_EQ(AwaitSpoolerAnswer(*m_frame), 0);
            }
            ASSERT_EQ(popups.Count(), 1);
            const RECT rc = popups.LastRect();
            EXPECT_EQ(rc.bottom, press.y);
            EXPECT_EQ(rightAligned != 0 ? rc.right : rc.left, press.x);
            EXPECT_TRUE(TakePostedMessage(hWnd, WM_NULL)) << "a message to the owner after the popup";
        }
    }
    ::SystemParametersInfoW(SPI_SETMENUDROPALIGNMENT, oldAlignment, nullptr, 0);
    m_frame->m_hMenu.Reset();
}

TEST_F(TrayIcon, TimersOfAPrinterThatCannotBeOpened)
{
    QxCopy(m_frame->m_szPrinterName, QX_MAX_PATH, UniqueName(L"QX gone printer "));
    HWND hWnd = m_frame->m_hWnd;
    m_frame->m_nEndTime = 60000;

    // Unknown ids change nothing.
    m_frame->m_nMaskTimer = ::SetTimer(hWnd, TIMER_MASK_CHECK, 60000, nullptr);
    m_frame->OnTimer(7);
    m_frame->OnTimer(0);
    EXPECT_EQ(m_frame->m_nMaskTimer, TIMER_MASK_CHECK);
    EXPECT_FALSE(TakePostedMessage(hWnd, WM_CLOSE));

    // The mask check finds the printer unusable: close.
    ::SendMessageW(hWnd, WM_TIMER, TIMER_MASK_CHECK, 0);
    EXPECT_EQ(AwaitSpoolerAnswer(*m_frame), 1);
    EXPECT_EQ(m_frame->m_nMaskTimer, 0u);
    EXPECT_TRUE(TakePostedMessage(hWnd, WM_CLOSE));

    // Icon-install mode: the printer check re-arms without looking at the printer.
    m_frame->m_fIconInstall = 1;
    m_frame->m_nPrinterTimer = ::SetTimer(hWnd, TIMER_PRINTER_CHECK, 60000, nullptr);
    m_frame->OnTimer(TIMER_PRINTER_CHECK);
    EXPECT_EQ(m_frame->m_nPrinterTimer, TIMER_PRINTER_CHECK);
    EXPECT_EQ(m_frame->m_nAskOut, 0) << "the spooler was asked";
    EXPECT_FALSE(TakePostedMessage(hWnd, WM_CLOSE));

    // Otherwise the printer check finds it gone: close, timer stopped.
    m_frame->m_fIconInstall = 0;
    m_frame->OnTimer(TIMER_PRINTER_CHECK);
    EXPECT_EQ(AwaitSpoolerAnswer(*m_frame), 1);
    EXPECT_EQ(m_frame->m_nPrinterTimer, 0u);
    EXPECT_TRUE(TakePostedMessage(hWnd, WM_CLOSE));
    EXPECT_FALSE(::KillTimer(hWnd, TIMER_PRINTER_CHECK)) << "the timer really is stopped";
}

}   // namespace
