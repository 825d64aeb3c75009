// The tray popup and its commands, observed from outside as the shell, a user and the peer programs
// see them: the demo kit is installed through its installer, the program is started from its start-up
// entry, mouse notifications and commands are posted to its window, the popup is photographed, and the
// kit programs' log tells what was started and called.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "KitTestSupport.h"
#include "QxE2ETestSupport.h"
#include "QxTestProcess.h"
#include "QxTestSupport.h"
#include "common/QxHandles_win.h"

namespace {

const wchar_t kPrinter[] = L"QX E2E Printer";
const wchar_t kPort[] = L"LPT3:";
const wchar_t kAppDir[] = L"C:\\Program Files\\ORVEX\\KVZ3";
const wchar_t kCaption[] = L"ORVEX Kavizor 3";
constexpr UINT kTrayNotify = 1124;

// Visible top-level windows of a process with the given class (or any class when null) and title
// (or any title when null).
std::vector<HWND> WindowsOf(DWORD pid, const wchar_t* pszClass, const wchar_t* pszTitle)
{
    struct Query {
        DWORD pid;
        const wchar_t* cls;
        const wchar_t* title;
        std::vector<HWND> found;
    } q = {pid, pszClass, pszTitle, {}};
    EnumWindows(
        [](HWND h, LPARAM lp) -> BOOL {
            Query& q = *reinterpret_cast<Query*>(lp);
            DWORD owner = 0;
            GetWindowThreadProcessId(h, &owner);
            wchar_t cls[64] = {}, title[128] = {};
            GetClassNameW(h, cls, 64);
            GetWindowTextW(h, title, 128);
            if (owner == q.pid && (q.cls == nullptr || lstrcmpW(cls, q.cls) == 0) &&
                (q.title == nullptr || lstrcmpW(title, q.title) == 0))
                q.found.push_back(h);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&q));
    return q.found;
}

std::vector<HWND> VisibleWindowsOf(DWORD pid, const wchar_t* pszClass, const wchar_t* pszTitle)
{
    std::vector<HWND> visible;
    for (HWND h : WindowsOf(pid, pszClass, pszTitle)) {
        if (IsWindowVisible(h))
            visible.push_back(h);
    }
    return visible;
}

// Runs a Unix command line through the shell (Wine starts Unix programs directly) and waits for it.
bool RunUnix(const std::string& command)
{
    std::wstring line = L"/bin/sh -c \"" + std::wstring(command.begin(), command.end()) + L"\"";
    const CQxTestProcess started = QxTestStartProcess(line);
    if (!started.process)
        return false;
    WaitForSingleObject(started.process.Get(), 20000);
    return true;
}

std::string UnixBuildDir()
{
    char buf[1024] = {};
    GetEnvironmentVariableA("QX_BUILD_DIR", buf, sizeof(buf));
    return buf;
}

// Width of the printer name in the menu font, plain or bold.
int MenuTextWidth(const wchar_t* pszText, bool fBold)
{
    NONCLIENTMETRICSW ncm = {};
    ncm.cbSize = sizeof(ncm);
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(ncm), &ncm, 0);
    LOGFONTW lf = ncm.lfMenuFont;
    if (fBold)
        lf.lfWeight = FW_BOLD;
    HDC dc = CreateCompatibleDC(nullptr);
    HFONT font = CreateFontIndirectW(&lf);
    HGDIOBJ old = SelectObject(dc, font);
    SIZE size = {};
    GetTextExtentPoint32W(dc, pszText, lstrlenW(pszText), &size);
    SelectObject(dc, old);
    DeleteObject(font);
    DeleteDC(dc);
    return size.cx;
}

// The display scale of the test prefix: "LogPixels" of the user's desktop settings, read by every
// process started after it is set. The value found at the start is put back at the end.
class CDisplayScale {
public:
    CDisplayScale() { m_fHad = QxTestRegGetDword(HKEY_CURRENT_USER, kKey, L"LogPixels", &m_dwBefore); }
    ~CDisplayScale()
    {
        if (m_fHad) {
            QxTestRegSetDword(HKEY_CURRENT_USER, kKey, L"LogPixels", m_dwBefore);
        } else {
            CUniqueRegKey key;
            if (RegOpenKeyExW(HKEY_CURRENT_USER, kKey, 0, KEY_SET_VALUE, key.Put()) == ERROR_SUCCESS)
                RegDeleteValueW(key.Get(), L"LogPixels");
        }
    }
    bool Set(DWORD dwDpi) { return QxTestRegSetDword(HKEY_CURRENT_USER, kKey, L"LogPixels", dwDpi); }

private:
    static constexpr const wchar_t* kKey = L"Control Panel\\Desktop";
    bool m_fHad = false;
    DWORD m_dwBefore = 0;
};

// Where one entry of the popup shows: the coloured square of its kit picture and the first ink of its
// name (the menu text colour) to the right of the picture, on the rows of the square.
struct CEntryShown {
    int squareLeft = -1, squareRight = -1, squareTop = -1, squareBottom = -1;
    int nameLeft = -1, nameRight = -1;
};

CEntryShown FindEntry(const CQxScreenShot& shot, const RECT& popup, COLORREF square)
{
    CEntryShown e;
    if (!shot.InkSpan(popup, square, &e.squareLeft, &e.squareRight))
        return e;
    for (int y = popup.top; y < popup.bottom; ++y) {
        for (int x = e.squareLeft; x <= e.squareRight; ++x) {
            if (shot.At(x, y) == square) {
                if (e.squareTop < 0)
                    e.squareTop = y;
                e.squareBottom = y;
                break;
            }
        }
    }
    const RECT name = {e.squareRight + 1, e.squareTop, popup.right, e.squareBottom + 1};
    shot.InkSpan(name, GetSysColor(COLOR_MENUTEXT), &e.nameLeft, &e.nameRight);
    return e;
}

class MenuCmdE2E : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_folder = QxTestMakeTempFolder(L"e2e");
        s_monOut = s_folder + L"\\mon";
        CreateDirectoryW(s_monOut.c_str(), nullptr);
        s_kitLog = s_folder + L"\\kit.log";
        // Inherited by the program and everything it starts.
        SetEnvironmentVariableW(L"QX_KIT_LOG", s_kitLog.c_str());
        SetEnvironmentVariableW(L"QX_KIT_EXIT_MS", L"0");
        SetEnvironmentVariableW(L"QX_KIT_UTY_SLEEP_MS", L"2000");
        SetEnvironmentVariableW(L"QX_TEST_MON_OUT", s_monOut.c_str());
        ASSERT_EQ(KitTestRun(KitTestKitDir() + L"\\QXKITINST.EXE",
                             std::wstring(L"install --printer \"") + kPrinter + L"\" --port " + kPort + L" --startup"),
                  0);
    }
    static void TearDownTestSuite()
    {
        StopInstance();
        KitTestRun(KitTestKitDir() + L"\\QXKITINST.EXE", std::wstring(L"uninstall --printer \"") + kPrinter + L"\"");
        for (const wchar_t* name : {L"QX_KIT_LOG", L"QX_KIT_EXIT_MS", L"QX_KIT_UTY_SLEEP_MS", L"QX_TEST_MON_OUT"})
            SetEnvironmentVariableW(name, nullptr);
    }

    // Starts the program as a logon does and waits for its window; false when it did not come up.
    static bool StartInstance()
    {
        if (s_pid != 0 && s_hWnd != nullptr && IsWindow(s_hWnd))
            return true;
        // As a logon does: the printer's start-up value is the command line.
        std::wstring command;
        if (!QxTestRegGetString(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Run", kPrinter,
                                &command))
            return false;
        CQxTestProcess started = QxTestStartProcess(command);
        if (!started.process)
            return false;
        s_process = std::move(started.process);
        s_pid = started.dwProcessId;
        return QxTestWaitUntil(
            [] {
                std::vector<HWND> w = WindowsOf(s_pid, L"TrayIconWClass", L"KVZ3 TrayIcon");
                s_hWnd = w.empty() ? nullptr : w.front();
                return s_hWnd != nullptr;
            },
            30000);
    }
    // Waits for the instance's process to end (true) after something asked it to close.
    static bool WaitInstanceEnded(DWORD timeoutMs = 30000)
    {
        if (!s_process)
            return true;
        const bool ended = WaitForSingleObject(s_process.Get(), timeoutMs) == WAIT_OBJECT_0;
        if (ended) {
            s_process.Reset();
            s_pid = 0;
            s_hWnd = nullptr;
        }
        return ended;
    }
    static void StopInstance()
    {
        if (s_hWnd != nullptr)
            PostMessageW(s_hWnd, WM_CLOSE, 0, 0);
        WaitInstanceEnded();
    }
    static std::vector<CKitLogEntry> Log(const wchar_t* pszProg, const wchar_t* pszEvent)
    {
        return KitTestSelect(KitReadLog(s_kitLog), pszProg, pszEvent);
    }
    static bool WaitLog(const wchar_t* pszProg, const wchar_t* pszEvent, size_t count)
    {
        return QxTestWaitUntil([&] { return Log(pszProg, pszEvent).size() >= count; });
    }
    void SetUp() override { ASSERT_TRUE(StartInstance()) << "the program did not start"; }

    static std::wstring s_folder, s_monOut, s_kitLog;
    static DWORD s_pid;
    static CKernelHandle s_process;
    static HWND s_hWnd;
};

std::wstring MenuCmdE2E::s_folder, MenuCmdE2E::s_monOut, MenuCmdE2E::s_kitLog;
DWORD MenuCmdE2E::s_pid = 0;
CKernelHandle MenuCmdE2E::s_process;
HWND MenuCmdE2E::s_hWnd = nullptr;

}   // namespace

TEST_F(MenuCmdE2E, RightButtonShowsThePopupWithPrinterItemAndOwnerDrawnEntries)
{
    SetCursorPos(300, 450);
    PostMessageW(s_hWnd, kTrayNotify, 0, WM_RBUTTONDOWN);
    std::vector<HWND> popups;
    ASSERT_TRUE(QxTestWaitUntil([&] {
        popups = VisibleWindowsOf(s_pid, L"#32768", nullptr);
        return !popups.empty();
    })) << "no popup";
    Sleep(1000);   // let every entry be drawn
    RECT rc = {};
    GetWindowRect(popups.front(), &rc);

    CQxScreenShot shot;
    ASSERT_TRUE(shot.Take());
    const std::wstring artifacts = QxTestBuildDir() + L"\\artifacts";
    CreateDirectoryW(artifacts.c_str(), nullptr);
    const std::wstring path = artifacts + L"\\menucmd_popup.bmp";
    ASSERT_TRUE(shot.SaveBmp(path));
    RunUnix("convert '" + UnixBuildDir() + "/artifacts/menucmd_popup.bmp' -alpha off '" + UnixBuildDir() +
            "/artifacts/menucmd_popup.png'");
    std::printf("popup screenshot: %s/artifacts/menucmd_popup.png (and .bmp); popup at %ld,%ld-%ld,%ld\n",
                UnixBuildDir().c_str(), rc.left, rc.top, rc.right, rc.bottom);

    PostMessageW(s_hWnd, WM_CANCELMODE, 0, 0);
    EXPECT_TRUE(QxTestWaitUntil([&] { return VisibleWindowsOf(s_pid, L"#32768", nullptr).empty(); }));

    // Opened upwards from the point of the press, to the right (menus drop left-aligned here).
    EXPECT_GE(rc.left, 300 - 2) << "tracked at the press";
    EXPECT_LE(rc.bottom, 450 + 2);
    EXPECT_GE(rc.bottom, 450 - 2);
    // Each entry's picture has its own colour; the shown entries follow in id order, the ink-order
    // entry (no switch key) is left out, and the separators before the 6th and 7th entries add room.
    struct Entry {
        int id;
        COLORREF color;
    } entries[] = {{920, RGB(0x20, 0x60, 0xE0)}, {921, RGB(0x20, 0xA0, 0x40)}, {922, RGB(0xE0, 0x80, 0x20)},
                   {923, RGB(0x20, 0xA0, 0xA0)}, {924, RGB(0xA0, 0x20, 0xA0)}, {930, RGB(0xE0, 0x20, 0x20)},
                   {950, RGB(0x60, 0x60, 0x60)}, {951, RGB(0x80, 0x40, 0xC0)}};
    std::vector<int> rows;
    for (const Entry& e : entries) {
        rows.push_back(shot.FirstRowWith(rc, e.color));
        EXPECT_GE(rows.back(), 0) << "picture of entry " << e.id << " not on screen";
    }
    EXPECT_EQ(shot.FirstRowWith(rc, RGB(0xE0, 0xC0, 0x00)), -1) << "ink-order entry shown";
    ASSERT_EQ(rows.size(), 8u);
    const int step = rows[1] - rows[0];
    EXPECT_GT(step, 0);
    for (size_t i = 1; i < rows.size(); ++i) {
        const int gap = rows[i] - rows[i - 1];
        const bool separatorBefore = entries[i].id == 930 || entries[i].id == 950;
        if (separatorBefore) {
            EXPECT_GT(gap, step) << "separator before entry " << entries[i].id;
        } else {
            EXPECT_EQ(gap, step) << "no separator before entry " << entries[i].id;
        }
    }
    // The first item, above the fixed items and the entries, is the printer name in bold.
    const RECT first = {rc.left, rc.top, rc.right, rc.top + GetSystemMetrics(SM_CYMENU) + 2};
    int left = 0, right = 0;
    ASSERT_TRUE(shot.InkSpan(first, GetSysColor(COLOR_MENUTEXT), &left, &right)) << "no text in the first item";
    const int ink = right - left + 1;
    const int bold = MenuTextWidth(kPrinter, true);
    const int plain = MenuTextWidth(kPrinter, false);
    std::printf("first item ink width %d, printer name plain %d, bold %d\n", ink, plain, bold);
    EXPECT_LT(std::abs(ink - bold), std::abs(ink - plain)) << "the printer item is not bold";
}

TEST_F(MenuCmdE2E, DoubleClickStartsTheMonitorProgramForThisPrinter)
{
    const size_t before = Log(L"Q_S20RN1.EXE", L"start").size();
    PostMessageW(s_hWnd, kTrayNotify, 0, WM_LBUTTONDBLCLK);
    ASSERT_TRUE(WaitLog(L"Q_S20RN1.EXE", L"start", before + 1));
    const CKitLogEntry start = Log(L"Q_S20RN1.EXE", L"start").back();
    EXPECT_EQ(start.Get("read"), L"1");
    EXPECT_EQ(start.Get("printer"), kPrinter);
    EXPECT_EQ(start.Get("port"), kPort);
    EXPECT_EQ(start.Get("model"), L"KVZDEMO1");
    EXPECT_EQ(start.Get("pref"), L"0");
    // Moves, single clicks and releases do nothing.
    for (UINT mouse : {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_RBUTTONUP})
        PostMessageW(s_hWnd, kTrayNotify, 0, mouse);
    Sleep(1000);
    EXPECT_EQ(Log(L"Q_S20RN1.EXE", L"start").size(), before + 1);
    EXPECT_TRUE(VisibleWindowsOf(s_pid, L"#32768", nullptr).empty());
}

TEST_F(MenuCmdE2E, StatusAndPreferencesCommandsWriteTheLengthFormFile)
{
    // A recording monitor program in place of the kit's shows the file byte for byte.
    const std::wstring installed = std::wstring(kAppDir) + L"\\Q_S20RN1.EXE";
    ASSERT_TRUE(CopyFileW((QxTestBuildDir() + L"\\tests\\QXTESTMON.EXE").c_str(), installed.c_str(), FALSE));
    struct Row {
        UINT command;
        const wchar_t* text;
    } rows[] = {
        {900, L"/P14 \"QX E2E Printer\"\n/O5 \"LPT3:\"\n/M8 \"KVZDEMO1\"\n"},
        {901, L"/P14 \"QX E2E Printer\"\n/O5 \"LPT3:\"\n/M8 \"KVZDEMO1\"\n/E"},
    };
    for (const Row& r : rows) {
        WIN32_FIND_DATAW data;
        HANDLE find = FindFirstFileW((s_monOut + L"\\*").c_str(), &data);
        if (find != INVALID_HANDLE_VALUE) {
            do {
                DeleteFileW((s_monOut + L"\\" + data.cFileName).c_str());
            } while (FindNextFileW(find, &data));
            FindClose(find);
        }
        PostMessageW(s_hWnd, WM_COMMAND, r.command, 0);
        std::wstring cmdFile;
        ASSERT_TRUE(QxTestWaitUntil([&] {
            WIN32_FIND_DATAW d;
            HANDLE f = FindFirstFileW((s_monOut + L"\\cmdline-*.txt").c_str(), &d);
            if (f == INVALID_HANDLE_VALUE)
                return false;
            cmdFile = d.cFileName;
            FindClose(f);
            return true;
        })) << r.command;
        const std::wstring pid = cmdFile.substr(8, cmdFile.size() - 12);
        std::string bytes;
        ASSERT_TRUE(QxTestReadFile(s_monOut + L"\\params-" + pid + L".bin", bytes));
        std::string expected;
        for (const wchar_t* p = r.text; *p != L'\0'; ++p) {
            expected += static_cast<char>(*p & 0xFF);
            expected += static_cast<char>(*p >> 8);
        }
        expected += std::string(2, '\0');
        EXPECT_EQ(bytes, expected) << r.command;
        // Its program file is replaced below: the run must have ended by then.
        CKernelHandle process(OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(std::stoul(pid))));
        if (process) {
            EXPECT_EQ(WaitForSingleObject(process.Get(), 20000), WAIT_OBJECT_0) << r.command;
        }
    }
    ASSERT_TRUE(CopyFileW((KitTestAppOut() + L"\\Q_S20RN1.EXE").c_str(), installed.c_str(), FALSE));
}

TEST_F(MenuCmdE2E, MissingMonitorProgramGivesTheMessageBox)
{
    const std::wstring installed = std::wstring(kAppDir) + L"\\Q_S20RN1.EXE";
    ASSERT_TRUE(DeleteFileW(installed.c_str()));
    struct Row {
        UINT command;
        const wchar_t* text;
    } rows[] = {
        {900, L"\nUnable to open Printer Status window for this printer."},
        {901, L"\nUnable to open Monitoring Preferences window for this printer."},
    };
    for (const Row& r : rows) {
        PostMessageW(s_hWnd, WM_COMMAND, r.command, 0);
        std::vector<HWND> boxes;
        const bool shown = QxTestWaitUntil([&] {
            boxes = VisibleWindowsOf(s_pid, nullptr, kCaption);
            return !boxes.empty();
        });
        EXPECT_TRUE(shown) << r.command;
        if (!shown)
            continue;
        wchar_t text[256] = {};
        GetDlgItemTextW(boxes.front(), 0xFFFF, text, 256);
        EXPECT_EQ(QxTestNarrow(text), QxTestNarrow(r.text));
        EXPECT_NE(GetDlgItem(boxes.front(), IDOK), nullptr) << "an OK button";
        EXPECT_EQ(GetDlgItem(boxes.front(), IDCANCEL), nullptr) << "only an OK button";
        PostMessageW(boxes.front(), WM_COMMAND, IDOK, 0);
        EXPECT_TRUE(QxTestWaitUntil([&] { return VisibleWindowsOf(s_pid, nullptr, kCaption).empty(); }));
    }
    ASSERT_TRUE(CopyFileW((KitTestAppOut() + L"\\Q_S20RN1.EXE").c_str(), installed.c_str(), FALSE));
}

TEST_F(MenuCmdE2E, ExtensionProgramsStartWithOrWithoutTheParameterFile)
{
    const size_t before = Log(L"QXEXTAPP.EXE", L"start").size();
    PostMessageW(s_hWnd, WM_COMMAND, 950, 0);
    ASSERT_TRUE(WaitLog(L"QXEXTAPP.EXE", L"start", before + 1));
    const CKitLogEntry withArgs = Log(L"QXEXTAPP.EXE", L"start").back();
    EXPECT_EQ(withArgs.Get("read"), L"1");
    EXPECT_EQ(withArgs.Get("text"), std::wstring(L"DEMO\n/P \"QX E2E Printer\"\n/M \"KVZDEMO1\"\n") +
                                        L"/D \"ORVEX KVZ3 Demo\"\n/O \"LPT3:\"");

    PostMessageW(s_hWnd, WM_COMMAND, 951, 0);
    ASSERT_TRUE(WaitLog(L"QXEXTAPP.EXE", L"start", before + 2));
    const CKitLogEntry plain = Log(L"QXEXTAPP.EXE", L"start").back();
    EXPECT_EQ(plain.Get("file"), L"");
    EXPECT_EQ(plain.Get("cmdline").find(L"/FU"), std::wstring::npos) << QxTestNarrow(plain.Get("cmdline"));
}

TEST_F(MenuCmdE2E, UtilityEntryCallsItsExportOnceEvenWhenChosenTwice)
{
    PostMessageW(s_hWnd, WM_COMMAND, 921, 0);
    PostMessageW(s_hWnd, WM_COMMAND, 921, 0);
    auto cleanHead = [](const wchar_t* pszEvent) {
        size_t n = 0;
        for (const CKitLogEntry& e : Log(L"QXUTY.DLL", pszEvent))
            n += e.Get("export") == L"UtCleanHeadW" ? 1 : 0;
        return n;
    };
    ASSERT_TRUE(QxTestWaitUntil([&] { return cleanHead(L"return") == 1; }));
    Sleep(1000);
    EXPECT_EQ(cleanHead(L"call"), 1u);
    for (const CKitLogEntry& e : Log(L"QXUTY.DLL", L"call")) {
        if (e.Get("export") == L"UtCleanHeadW") {
            EXPECT_EQ(e.Get("printer"), kPrinter);
            EXPECT_EQ(e.Get("arg2") + e.Get("arg3") + e.Get("arg4"), L"");
        }
    }
}

TEST_F(MenuCmdE2E, ClosingWaitsForTheRunningUtility)
{
    PostMessageW(s_hWnd, WM_COMMAND, 920, 0);
    auto nozzle = [](const wchar_t* pszEvent) {
        size_t n = 0;
        for (const CKitLogEntry& e : Log(L"QXUTY.DLL", pszEvent))
            n += e.Get("export") == L"UtPrintNozzleTestPatternW" ? 1 : 0;
        return n;
    };
    ASSERT_TRUE(QxTestWaitUntil([&] { return nozzle(L"call") == 1; }));
    PostMessageW(s_hWnd, WM_CLOSE, 0, 0);
    ASSERT_TRUE(WaitInstanceEnded());
    // A process that ended during the call could not have written its return.
    EXPECT_EQ(nozzle(L"return"), 1u) << "the instance ended before the utility returned";
}

// The utility semaphore's name is the printer name, so any program of the session can hold it: made
// at count 0 by a squatter, or taken by a peer for a long call of its own. Choosing a utility entry then
// runs nothing, and the close still ends within a few seconds; the holder keeps its semaphore.
TEST_F(MenuCmdE2E, ClosingEndsWhileAnotherProgramHoldsTheUtilitySemaphore)
{
    CKernelHandle holder(CreateSemaphoreW(nullptr, 0, 1, kPrinter));
    ASSERT_TRUE(holder.IsValid());
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        ASSERT_EQ(WaitForSingleObject(holder.Get(), 0), WAIT_OBJECT_0);
    }
    const size_t calls = Log(L"QXUTY.DLL", L"call").size();
    DWORD_PTR result = 0;
    ASSERT_NE(SendMessageTimeoutW(s_hWnd, WM_COMMAND, 921, 0, SMTO_NORMAL, 10000, &result), 0)
        << "the utility request blocked the window";
    PostMessageW(s_hWnd, WM_CLOSE, 0, 0);
    const bool ended = WaitInstanceEnded(5000);
    EXPECT_TRUE(ended) << "the close waited for the other program's semaphore";
    if (!ended) {
        ReleaseSemaphore(holder.Get(), 1, nullptr);
        WaitInstanceEnded();
        return;
    }
    EXPECT_EQ(Log(L"QXUTY.DLL", L"call").size(), calls) << "a utility ran without the semaphore";
    EXPECT_TRUE(ReleaseSemaphore(holder.Get(), 1, nullptr));
    EXPECT_EQ(WaitForSingleObject(holder.Get(), 0), WAIT_OBJECT_0) << "the ended instance left it taken";
}

TEST_F(MenuCmdE2E, CtrlShiftSpaceWithTheRightButtonClosesTheInstance)
{
    // Keys typed in X reach Wine only while X focus is on a Wine window: the pointer goes over a window
    // of this test, whose messages are pumped so that Wine takes the key events in.
    HWND window = CreateWindowExW(WS_EX_TOPMOST, L"STATIC", L"key target", WS_POPUP | WS_VISIBLE | WS_BORDER, 100, 400,
                                  200, 100, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(window, nullptr);
    SetForegroundWindow(window);
    auto pump = [](DWORD ms) {
        const ULONGLONG end = GetTickCount64() + ms;
        while (GetTickCount64() < end) {
            MSG msg;
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
            Sleep(10);
        }
    };
    pump(300);
    RunUnix("xdotool mousemove 200 450 && xdotool keydown ctrl shift space");
    pump(500);
    EXPECT_TRUE((GetAsyncKeyState(VK_SPACE) & 0x8000) != 0) << "the keys did not reach Wine";
    PostMessageW(s_hWnd, kTrayNotify, 0, WM_RBUTTONDOWN);
    bool ended = false;
    const ULONGLONG end = GetTickCount64() + 15000;
    while (!ended && GetTickCount64() < end) {
        pump(100);
        ended = WaitForSingleObject(s_process.Get(), 0) == WAIT_OBJECT_0;
    }
    RunUnix("xdotool keyup space shift ctrl");
    pump(200);
    DestroyWindow(window);
    EXPECT_TRUE(ended) << "the instance did not close";
    EXPECT_TRUE(VisibleWindowsOf(s_pid, L"#32768", nullptr).empty()) << "a popup was shown";
    if (ended) {
        WaitInstanceEnded();
    } else {
        PostMessageW(s_hWnd, WM_CANCELMODE, 0, 0);
        StopInstance();
    }
}

TEST_F(MenuCmdE2E, PopupFollowsTheDisplayScale)
{
    CDisplayScale scale;
    // The instance started at a scale closes before the scale is put back, whatever ends the test.
    struct CStopAtEnd {
        ~CStopAtEnd() { StopInstance(); }
    } stopAtEnd;
    const std::wstring artifacts = QxTestBuildDir() + L"\\artifacts";
    CreateDirectoryW(artifacts.c_str(), nullptr);
    // Entries with kit pictures (a square of 10 by 10 pixels, 3 pixels into a 16-pixel white picture):
    // a short name, one beside it, and the longest name of the popup.
    const struct {
        int id;
        COLORREF color;
    } entries[] = {{920, RGB(0x20, 0x60, 0xE0)}, {921, RGB(0x20, 0xA0, 0x40)}, {951, RGB(0x80, 0x40, 0xC0)}};
    for (DWORD dpi : {96u, 144u, 192u}) {
        SCOPED_TRACE(testing::Message() << dpi << " DPI");
        StopInstance();
        ASSERT_TRUE(scale.Set(dpi));
        ASSERT_TRUE(StartInstance()) << "the program did not start";
        SetCursorPos(300, 100);
        PostMessageW(s_hWnd, kTrayNotify, 0, WM_RBUTTONDOWN);
        std::vector<HWND> popups;
        ASSERT_TRUE(QxTestWaitUntil([&] {
            popups = VisibleWindowsOf(s_pid, L"#32768", nullptr);
            return !popups.empty();
        })) << "no popup";
        Sleep(1000);   // let every entry be drawn
        RECT rc = {};
        GetWindowRect(popups.front(), &rc);
        CQxScreenShot shot;
        ASSERT_TRUE(shot.Take());
        PostMessageW(s_hWnd, WM_CANCELMODE, 0, 0);
        EXPECT_TRUE(QxTestWaitUntil([&] { return VisibleWindowsOf(s_pid, L"#32768", nullptr).empty(); }));
        const std::wstring name = L"\\popup-" + std::to_wstring(dpi) + L"dpi.bmp";
        shot.SaveBmp(artifacts + name, rc);
        std::printf("popup at %lu DPI: %ld,%ld-%ld,%ld, saved as %s/artifacts/popup-%ludpi.bmp\n", dpi, rc.left, rc.top,
                    rc.right, rc.bottom, UnixBuildDir().c_str(), dpi);

        // Every length of an entry is its 96-DPI length times the scale: the picture's square (10 pixels
        // at 96) and the start of the name after it (16 + 4 + 10 pixels from the item's left edge, the
        // picture 4 and its square 3 more in, so 23 from the square's left edge), give or take a pixel
        // of rounding and the glyph's bearing.
        const double s = dpi / 96.0;
        for (const auto& e : entries) {
            SCOPED_TRACE(e.id);
            const CEntryShown shown = FindEntry(shot, rc, e.color);
            ASSERT_GE(shown.squareLeft, 0) << "picture not on screen";
            EXPECT_NEAR(shown.squareRight - shown.squareLeft + 1, 10 * s, 1.0) << "picture width";
            EXPECT_NEAR(shown.squareBottom - shown.squareTop + 1, 10 * s, 1.0) << "picture height";
            ASSERT_GE(shown.nameLeft, 0) << "no name beside the picture";
            const int nameFromSquare = shown.nameLeft - shown.squareLeft;
            EXPECT_GE(nameFromSquare, static_cast<int>(23 * s) - 1) << "name start";
            EXPECT_LE(nameFromSquare, static_cast<int>(23 * s) + 1 + static_cast<int>(2 * s)) << "name start";
            EXPECT_LT(shown.nameRight, rc.right - 2) << "the name fits the popup";
        }
        if (dpi == 96) {
            // At 100 % the entries look exactly as they did before the program knew about scaling
            // (the reference is a screenshot of that build). The popup's width may differ, since entries
            // are now measured in the menu font: the columns both have in common are compared.
            CQxScreenShot before;
            ASSERT_TRUE(before.Load(QxTestSourceDir() + L"\\tests\\e2e\\data\\popup-96dpi-before.bmp"));
            ASSERT_EQ(before.Height(), rc.bottom - rc.top) << "same item heights";
            const int columns = std::min<int>(before.Width(), rc.right - rc.left) - 4;
            int differing = 0;
            for (int y = 0; y < before.Height(); ++y)
                for (int x = 0; x < columns; ++x)
                    differing += before.At(x, y) != shot.At(rc.left + x, rc.top + y) ? 1 : 0;
            EXPECT_EQ(differing, 0) << "pixels that differ from the popup before scaling";
        }
    }
}
