// Helpers of the frame's Windows tests: frames with a real window, the shared map seen from outside,
// message boxes found and dismissed, and messages waiting in the queue.
#pragma once

#include <windows.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "frame/CMainFrame_win.h"

constexpr const wchar_t* QX_TEST_FRAME_CLASS = L"TrayIconWClass";
constexpr const wchar_t* QX_TEST_FRAME_TITLE = L"KVZ3 TrayIcon";
constexpr const wchar_t* QX_TEST_BOX_CAPTION = L"ORVEX Kavizor 3";

// A frame with its hidden window; g_pMainFrame points at it while it lives (the window procedure
// reaches the frame only through that pointer). The window is destroyed without the tear-down.
class CTestFrame {
public:
    CTestFrame();
    ~CTestFrame();
    CMainFrame& operator*() { return *m_pFrame; }
    CMainFrame* operator->() { return m_pFrame.get(); }
    CMainFrame* Get() { return m_pFrame.get(); }

private:
    std::unique_ptr<CMainFrame> m_pFrame;
};

// Watches for a message box with the program's caption on another thread, records its text and owner,
// and closes it with OK, so that no test ever waits on a box.
class CMessageBoxWatcher {
public:
    CMessageBoxWatcher();
    ~CMessageBoxWatcher();
    int Count() const { return m_nCount.load(); }
    std::wstring LastText() const;
    HWND LastOwner() const { return m_hLastOwner.load(); }

private:
    void Run();
    std::atomic<bool> m_fStop{false};
    std::atomic<int> m_nCount{0};
    std::atomic<HWND> m_hLastOwner{nullptr};
    mutable CRITICAL_SECTION m_cs;
    std::wstring m_lastText;
    std::thread m_thread;
};

// Watches for a popup menu of this process on another thread, counts it, records where it showed and
// ends its tracking by sending the owner WM_CANCELMODE, so that no test ever waits on a popup.
class CPopupWatcher {
public:
    explicit CPopupWatcher(HWND hOwner);
    ~CPopupWatcher();
    int Count() const { return m_nCount.load(); }
    RECT LastRect() const;   // the screen rectangle of the last popup seen

private:
    void Run();
    HWND m_hOwner;
    std::atomic<bool> m_fStop{false};
    std::atomic<int> m_nCount{0};
    mutable std::mutex m_lock;
    RECT m_lastRect = {};
    std::thread m_thread;
};

// A message of the given id waiting for hWnd (removed from the queue); lParam/wParam through out args.
bool TakePostedMessage(HWND hWnd, UINT message, WPARAM* pwParam = nullptr, LPARAM* plParam = nullptr);
// Drops every message waiting for this thread (leftovers of earlier cases).
void DrainMessages();
// Waits (up to dwMs) for the answer of the spooler question the frame has out and hands it to the
// frame: what CMainFrame::OnSpoolerAnswer returned, or -1 when no answer came. Nothing else waiting
// for the window (a close request, say) is taken from the queue.
int AwaitSpoolerAnswer(CMainFrame& frame, DWORD dwMs = 15000);

// The record of name in the default shared map, read through a view of the test's own: its slot, or -1.
struct MapRecordView {
    int slot = -1;
    uint32_t wndApp0 = 0;
    uint32_t wndApp3 = 0;
};
MapRecordView ReadDefaultMapRecord(const std::wstring& name);

// A running instance's main window in another process (frame_mappeer --window): the window that
// later instances find in the map, and the first close or refresh request posted to it.
class CPeerInstanceWindow {
public:
    CPeerInstanceWindow();
    ~CPeerInstanceWindow();
    CPeerInstanceWindow(const CPeerInstanceWindow&) = delete;
    CPeerInstanceWindow& operator=(const CPeerInstanceWindow&) = delete;
    HWND Window() const { return m_hWnd; }
    // Waits for the peer to end; the request it received ("message=<id> wParam=<w> lParam=<l>"), or
    // empty when none came within its time.
    std::string Request();

private:
    CKernelHandle m_process;
    CKernelHandle m_read;
    HWND m_hWnd = nullptr;
    std::string m_output;
};

std::wstring TestDllPath(const wchar_t* pszName);    // a file of the tests folder of the build
std::wstring UniqueName(const wchar_t* pszPrefix);   // a name no other test or run uses
