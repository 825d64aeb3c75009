// Letters typed in the open tray popup: the real popup of a frame with a real window, tracked by the
// system and driven with the key messages a keyboard produces.
#include <gtest/gtest.h>

#include <string>

#include "MenuFrameFixture.h"

#include "QxTestSupport.h"
#include "app/CTrayIconApp_win.h"
#include "common/QxHandles_win.h"

namespace {

constexpr const wchar_t* kClass = L"QxMenuCharTest";
constexpr UINT_PTR kHangTimer = 77;

class MenuCharTest : public MenuFrameFixture {
protected:
    void SetUp() override
    {
        MenuFrameFixture::SetUp();
        g_pMainFrame = &m_frame;
        ASSERT_EQ(m_frame.Create(kClass, L"QX menu letters", WS_OVERLAPPEDWINDOW, GetModuleHandleW(nullptr), nullptr),
                  1);
        m_menu.Reset(CreatePopupMenu());
        AppendMenuW(m_menu.Get(), MF_STRING, 900, L"Printer");
        AppendMenuW(m_menu.Get(), MF_STRING, 901, L"&Monitoring Preferences...");
        // Owner-drawn entries: the system knows no text of theirs, the frame finds their names by id.
        const struct {
            UINT id;
            const wchar_t* name;
        } entries[] = {{920, L"Print Nozzle Check Pattern"}, {921, L"Head Cleaning"},
                       {922, L"Print Head &Alignment"},      {923, L"Automatic Head Cleaning"},
                       {924, L"\u00C9tat de l'encre"},       {930, L"Driver Update"}};
        for (const auto& e : entries) {
            CExMenuItem& item = Record(e.id);
            item.m_nID = e.id;
            QxCopy(item.m_szMenuName, QX_MAX_PATH, e.name);
            AppendMenuW(m_menu.Get(), MF_OWNERDRAW, e.id, nullptr);
        }
    }
    void TearDown() override
    {
        m_menu.Reset();
        if (m_frame.m_hWnd != nullptr)
            ::DestroyWindow(m_frame.m_hWnd);
        m_frame.m_hWnd = nullptr;
        g_pMainFrame = nullptr;
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
        MenuFrameFixture::TearDown();
    }

    // Opens the popup, types the keys ('\r' Enter, '\x1b' Escape, anything else a character) and
    // returns the command chosen (0: none).
    UINT Type(const std::wstring& keys)
    {
        HWND hWnd = m_frame.m_hWnd;
        for (wchar_t key : keys) {
            if (key == L'\x1b')
                PostMessageW(hWnd, WM_KEYDOWN, VK_ESCAPE, 1);
            else
                PostMessageW(hWnd, WM_CHAR, key, 1);
        }
        // Whatever the keys did, the popup closes: a test never hangs in the menu loop.
        PostMessageW(hWnd, WM_KEYDOWN, VK_ESCAPE, 1);
        SetTimer(hWnd, kHangTimer, 5000, [](HWND, UINT, UINT_PTR, DWORD) { EndMenu(); });
        SetForegroundWindow(hWnd);
        const UINT nCmd = static_cast<UINT>(
            TrackPopupMenu(m_menu.Get(), TPM_RETURNCMD | TPM_LEFTALIGN | TPM_TOPALIGN, 200, 150, 0, hWnd, nullptr));
        KillTimer(hWnd, kHangTimer);
        MSG msg;
        while (PeekMessageW(&msg, hWnd, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) {
        }
        return nCmd;
    }

    CMenuHandle m_menu;
};

}   // namespace

TEST_F(MenuCharTest, LetterChoosesTheMarkedEntryElseTheOneItBeginsAndMovesBetweenSeveral)
{
    struct Row {
        const char* what;
        std::wstring keys;
        UINT expected;
    } rows[] = {
        {"first letter executes the only entry that begins with it", L"h", 921},
        {"case is ignored", L"H", 921},
        {"the marked letter wins over an entry that begins with it", L"a", 922},
        {"an entry whose mark is another letter still begins with its first", L"d", 930},
        {"two entries begin with the letter: the first is selected, not executed", L"p\r", 920},
        {"a second press moves to the next", L"pp\r", 922},
        {"past the last it starts again at the first", L"ppp\r", 920},
        {"no entry has the letter: nothing is chosen", L"z\r", 0},
        {"a letter outside ASCII, typed in lower case", L"\u00e9", 924},
        {"the fixed items keep their own letters", L"m", 901},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(Type(r.keys), r.expected);
    }
}
