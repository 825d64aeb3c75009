// The start delay that spreads instances started together: the waits are recorded instead of waited.
#include "launch/CTrayCmdInfo.h"
#include "app/CTrayIconApp_win.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

namespace {

// Shared by all rows; holds the waits in the order they were asked for.
std::vector<DWORD> g_waits;

// Has the signature of ::Sleep so that it can stand in for it, and returns at once.
void WINAPI RecordWait(DWORD dwMilliseconds)
{
    g_waits.push_back(dwMilliseconds);
}

// A top-level window such as every running instance owns, for any printer.
class CInstanceWindow {
public:
    CInstanceWindow()
    {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = ::DefWindowProcW;
        wc.hInstance = ::GetModuleHandleW(nullptr);
        // The class outlives the window, so later objects find it registered already;
        // RegisterClassW then fails, and the window is made from the existing class.
        wc.lpszClassName = L"TrayIconWClass";
        ::RegisterClassW(&wc);
        m_hWnd = ::CreateWindowExW(0, L"TrayIconWClass", L"KVZ3 TrayIcon", WS_OVERLAPPEDWINDOW, 0, 0, 10, 10, nullptr,
                                   nullptr, wc.hInstance, nullptr);
    }
    ~CInstanceWindow() { ::DestroyWindow(m_hWnd); }
    HWND Get() const { return m_hWnd; }

private:
    HWND m_hWnd = nullptr;
};

}   // namespace

TEST(StartDelay, WaitsAccordingToHowTheInstanceWasStarted)
{
    // Origin 2 waits 2000 whatever else runs. Origin 0 or 1 beside another instance waits 100 and
    // then 1500; a removal start drops the 1500.
    struct Row {
        const char* what;
        int iconFrom;   // /EF: 0 none, 1 "HKCU", 2 "HKLM"
        int remove;     // /R
        bool otherInstance;
        std::vector<DWORD> waits;
    } rows[] = {
        {"machine start-up entry", 2, 0, false, {2000}},
        {"machine start-up entry, another instance runs", 2, 0, true, {2000}},
        {"user start-up entry", 1, 0, false, {100}},
        {"user start-up entry, another instance runs", 1, 0, true, {100, 1500}},
        {"no start-up entry, another instance runs", 0, 0, true, {100, 1500}},
        {"removal start, another instance runs", 1, 1, true, {100}},
        {"removal start from the machine entry", 2, 1, true, {2000}},
    };
    g_pfnStartWait = RecordWait;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The window has to exist before StartDelay runs, as it plays the other instance.
        CInstanceWindow* pOther = row.otherInstance ? new CInstanceWindow : nullptr;
        if (pOther != nullptr) {
            ASSERT_NE(pOther->Get(), nullptr);
        }
        CTrayCmdInfo cmdInfo;
        cmdInfo.m_IconFrom = row.iconFrom;
        cmdInfo.m_fRemove = row.remove;
        g_waits.clear();
        CTrayIconApp().StartDelay(cmdInfo);
        EXPECT_EQ(g_waits, row.waits);
        // Must go before the next row: left standing, it would add 1500 to the third row's single
        // 100.
        delete pOther;
    }
    // The pointer is global; without this, later tests in the process would record waits instead
    // of sleeping.
    g_pfnStartWait = ::Sleep;
}
