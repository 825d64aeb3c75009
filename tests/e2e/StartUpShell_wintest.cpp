// Start-up in this process for a printer of the demo kit while the shell has not made its notification
// area yet, as at a busy logon: the shell's answers are chosen (QxShellAnswers.h) and the waits of
// start-up skipped. The instance runs with its record and timers and shows its icon once the shell
// takes it; when the shell never does, it ends after about two minutes and removes nothing.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "FrameTestSupport.h"
#include "QxE2ETestSupport.h"
#include "QxShellAnswers.h"
#include "QxTestSupport.h"
#include "app/CTrayIconApp_win.h"
#include "common/QxIds.h"
#include "common/QxString.h"
#include "frame/CMainFrame_win.h"
#include "settings/TargetReg_win.h"

namespace {

constexpr const wchar_t* kPrinter = L"QX Start Shell";
constexpr const wchar_t* kRunKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr const wchar_t* kArgs =
    L"/P \"QX Start Shell\" /D \"ORVEX KVZ3 Demo\" /O \"USB012\" /M \"KVZDEMO1\" /EF \"HKCU\"";

void WINAPI SkipWait(DWORD)
{}

uint32_t Stored(HWND hWnd)
{
    return static_cast<uint32_t>(reinterpret_cast<ULONG_PTR>(hWnd));
}

class StartUpShell : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_EQ(QxE2EInstaller(L"install --printer \"" + std::wstring(kPrinter) + L"\" --port USB012"), 0);
    }
    static void TearDownTestSuite() { QxE2EInstaller(L"uninstall --printer \"" + std::wstring(kPrinter) + L"\""); }

    void SetUp() override
    {
        g_pfnStartWait = SkipWait;
        ASSERT_TRUE(
            QxTestRegSetString(HKEY_CURRENT_USER, kRunKey, kPrinter, L"\"Q_S40IC.EXE\" " + std::wstring(kArgs)));
        QxTestRegDeleteTree(HKEY_CURRENT_USER, L"Software\\ORVEX\\KVZ3\\KVZData");
        wchar_t path[QX_MAX_PATH] = {};
        ASSERT_EQ(AddTargetReg(kPrinter, FALSE, path, QX_MAX_PATH), 0);
        m_entry = path;
        ASSERT_TRUE(QxTestRegSetDword(HKEY_CURRENT_USER, path, L"TrayIconEnable", 1));
    }
    void TearDown() override
    {
        End();
        g_pfnStartWait = ::Sleep;
        QxTestRegDeleteValue(HKEY_CURRENT_USER, kRunKey, kPrinter);
        QxTestRegDeleteTree(HKEY_CURRENT_USER, L"Software\\ORVEX\\KVZ3\\KVZData");
    }

    // Ends the started instance as the process entry does: its window destroyed (the tear-down runs),
    // the messages left taken, the frame deleted.
    void End()
    {
        if (g_pMainFrame == nullptr)
            return;
        HWND hWnd = g_pMainFrame->m_hWnd;
        if (hWnd != nullptr && ::IsWindow(hWnd))
            ::DestroyWindow(hWnd);
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
        m_app.ExitCleanup();
    }
    bool RunValueExists() const
    {
        std::wstring data;
        return QxTestRegGetString(HKEY_CURRENT_USER, kRunKey, kPrinter, &data);
    }
    DWORD IconEnable() const
    {
        DWORD enable = 99;
        QxTestRegGetDword(HKEY_CURRENT_USER, m_entry.c_str(), L"TrayIconEnable", &enable);
        return enable;
    }

    CTrayIconApp m_app;
    std::wstring m_entry;
};

}   // namespace

// The shell takes the icon later: when it announces its taskbar, or at one of the retries.
TEST_F(StartUpShell, AnInstanceStartedBeforeTheNotificationAreaRunsAndShowsItsIconLater)
{
    struct Row {
        const char* what;
        bool fAnnounced;   // "TaskbarCreated" (else the retry timer)
    } rows[] = {{"the shell announces its taskbar", true}, {"a retry finds the shell ready", false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        CShellAnswers shell;
        shell.Fail(NIM_ADD, QX_SHELL_ALWAYS, QX_SHELL_NOT_READY);
        ASSERT_EQ(m_app.InitInstance(kArgs, ::GetModuleHandleW(nullptr)), 1) << "the instance stays";
        ASSERT_NE(g_pMainFrame, nullptr);
        CMainFrame& frame = *g_pMainFrame;
        HWND hWnd = frame.m_hWnd;
        EXPECT_FALSE(QxTestIsTrayIconShown(hWnd));
        EXPECT_EQ(ReadDefaultMapRecord(kPrinter).wndApp3, Stored(hWnd)) << "later starts find this instance";
        EXPECT_EQ(frame.m_nMaskTimer, TIMER_MASK_CHECK);
        EXPECT_EQ(frame.m_nTrayRetryTimer, TIMER_TRAY_RETRY);
        EXPECT_NE(frame.m_hMenu.Get(), nullptr);

        shell.Answer(NIM_ADD);
        if (row.fAnnounced)
            ::SendMessageW(hWnd, ::RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
        else
            ::SendMessageW(hWnd, WM_TIMER, TIMER_TRAY_RETRY, 0);
        EXPECT_TRUE(QxTestIsTrayIconShown(hWnd));
        EXPECT_EQ(frame.m_nTrayRetryTimer, 0u);
        End();
        EXPECT_FALSE(QxTestIsTrayIconShown(hWnd));
        EXPECT_TRUE(RunValueExists());
        EXPECT_EQ(IconEnable(), 1u);
    }
}

// The shell never takes the icon: the retries end after about two minutes with a close, and the
// start-up value and the icon setting stay for the next logon.
TEST_F(StartUpShell, AnInstanceWhoseIconIsNeverTakenEndsAndRemovesNothing)
{
    CShellAnswers shell;
    shell.Fail(NIM_ADD, QX_SHELL_ALWAYS, QX_SHELL_NOT_READY);
    ASSERT_EQ(m_app.InitInstance(kArgs, ::GetModuleHandleW(nullptr)), 1);
    HWND hWnd = g_pMainFrame->m_hWnd;
    int ticks = 0;
    bool fClosed = false;
    while (ticks < 100 && !fClosed) {
        ::SendMessageW(hWnd, WM_TIMER, TIMER_TRAY_RETRY, 0);
        ++ticks;
        fClosed = TakePostedMessage(hWnd, WM_CLOSE);
    }
    ASSERT_TRUE(fClosed);
    EXPECT_EQ(ticks, QX_TRAY_RETRY_MAX);
    ::SendMessageW(hWnd, WM_CLOSE, 0, 0);   // what the posted close does
    EXPECT_FALSE(::IsWindow(hWnd));
    End();
    EXPECT_TRUE(RunValueExists());
    EXPECT_EQ(IconEnable(), 1u);
}
