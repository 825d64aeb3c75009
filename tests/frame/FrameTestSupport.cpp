/*
 * Builds real frames for the tests, answers the boxes and popups they raise, and looks at shared
 * state from outside the frame. The two watchers each poll on a thread of their own that starts in
 * the constructor and is joined in the destructor, so a test keeps one in scope around the call
 * that may block. The queue helpers work on the calling thread's messages, so they belong on the
 * thread that made the window. The peer window is driven through a pipe: its first line gives the
 * handle, the rest is read when the test asks for the request.
 */
#include "FrameTestSupport.h"

#include "QxTestProcess.h"

#include <shellapi.h>

#include <cstdio>
#include <vector>

#include "QxTestSupport.h"
#include "app/CTrayIconApp_win.h"
#include "common/QxHandles_win.h"
#include "common/QxIds.h"
#include "frame/PrinterMapCore.h"

CTestFrame::CTestFrame() : m_pFrame(new CMainFrame)
{
    // Set before Create, because the window procedure already runs during creation. With two test
    // frames alive the pointer names the later one, and destroying either clears it.
    g_pMainFrame = m_pFrame.get();
    m_pFrame->Create(QX_TEST_FRAME_CLASS, QX_TEST_FRAME_TITLE, WS_MINIMIZE | WS_OVERLAPPEDWINDOW,
                     ::GetModuleHandleW(nullptr), nullptr);
}

CTestFrame::~CTestFrame()
{
    if (m_pFrame->m_nid.hWnd != nullptr)
        ::Shell_NotifyIconW(NIM_DELETE, &m_pFrame->m_nid);
    m_pFrame->m_hMapFile.Reset();
    // Destroyed without the frame in reach, so WM_DESTROY does not run the tear-down again.
    g_pMainFrame = nullptr;
    if (m_pFrame->m_hWnd != nullptr && ::IsWindow(m_pFrame->m_hWnd))
        ::DestroyWindow(m_pFrame->m_hWnd);
    DrainMessages();
}

CMessageBoxWatcher::CMessageBoxWatcher()
{
    ::InitializeCriticalSection(&m_cs);
    // A new thread does not always start on the desktop its creator was given; it must look there.
    HDESK hDesktop = ::GetThreadDesktop(::GetCurrentThreadId());
    // Started last, when the critical section that Run enters is ready.
    m_thread = std::thread([this, hDesktop] {
        ::SetThreadDesktop(hDesktop);
        Run();
    });
}

CMessageBoxWatcher::~CMessageBoxWatcher()
{
    m_fStop = true;
    // Joined before the critical section is deleted, since Run may still be about to enter it. A
    // text wait in progress is not cut short, so this can take about a second.
    m_thread.join();
    ::DeleteCriticalSection(&m_cs);
}

std::wstring CMessageBoxWatcher::LastText() const
{
    ::EnterCriticalSection(&m_cs);
    std::wstring text = m_lastText;
    ::LeaveCriticalSection(&m_cs);
    return text;
}

static BOOL CALLBACK CollectStaticText(HWND hChild, LPARAM lParam)
{
    wchar_t cls[32] = {};
    ::GetClassNameW(hChild, cls, 32);
    wchar_t text[512] = {};
    ::GetWindowTextW(hChild, text, 512);
    // Enumeration goes on after a match, so the last static control with text wins; one without
    // text never overwrites it.
    if (lstrcmpiW(cls, L"Static") == 0 && text[0] != L'\0')
        *reinterpret_cast<std::wstring*>(lParam) = text;
    return TRUE;
}

void CMessageBoxWatcher::Run()
{
    while (!m_fStop) {
        // A box owned by a hidden, minimised window may never be shown, so visibility is not asked.
        HWND hBox = ::FindWindowW(L"#32770", QX_TEST_BOX_CAPTION);
        if (hBox != nullptr) {
            // Found while still being set up: its text arrives a moment later.
            std::wstring text;
            // At most 50 rounds of 20 ms, about one second; after that the box is counted and
            // closed with an empty text.
            for (int i = 0; i < 50 && text.empty(); ++i) {
                ::Sleep(20);
                ::EnumChildWindows(hBox, CollectStaticText, reinterpret_cast<LPARAM>(&text));
            }
            ::EnterCriticalSection(&m_cs);
            m_lastText = text;
            ::LeaveCriticalSection(&m_cs);
            m_hLastOwner = ::GetWindow(hBox, GW_OWNER);
            // Raised after the text and owner are stored and before OK is posted: once the box
            // call has returned through that OK, all three are in place.
            ++m_nCount;
            ::PostMessageW(hBox, WM_COMMAND, IDOK, 0);
            // Without this wait the next round could find the same box still closing and count it
            // twice.
            while (!m_fStop && ::IsWindow(hBox))
                ::Sleep(10);
        }
        ::Sleep(20);
    }
}

CPopupWatcher::CPopupWatcher(HWND hOwner) : m_hOwner(hOwner)
{
    HDESK hDesktop = ::GetThreadDesktop(::GetCurrentThreadId());
    m_thread = std::thread([this, hDesktop] {
        ::SetThreadDesktop(hDesktop);
        Run();
    });
}

CPopupWatcher::~CPopupWatcher()
{
    m_fStop = true;
    m_thread.join();
}

void CPopupWatcher::Run()
{
    while (!m_fStop) {
        HWND hPopup = nullptr;
        // Passing the previous popup back in continues the search behind it, so a skipped menu of
        // another process does not hide one of ours.
        while ((hPopup = ::FindWindowExW(nullptr, hPopup, L"#32768", nullptr)) != nullptr) {
            DWORD pid = 0;
            ::GetWindowThreadProcessId(hPopup, &pid);
            if (pid != ::GetCurrentProcessId() || !::IsWindowVisible(hPopup))
                continue;
            {
                std::lock_guard<std::mutex> hold(m_lock);
                ::GetWindowRect(hPopup, &m_lastRect);
            }
            ++m_nCount;
            ::PostMessageW(m_hOwner, WM_CANCELMODE, 0, 0);
            // Waits for hiding, not destruction, so that one showing counts once.
            while (!m_fStop && ::IsWindowVisible(hPopup))
                ::Sleep(10);
            break;
        }
        ::Sleep(20);
    }
}

RECT CPopupWatcher::LastRect() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_lastRect;
}

bool TakePostedMessage(HWND hWnd, UINT message, WPARAM* pwParam, LPARAM* plParam)
{
    MSG msg;
    if (!::PeekMessageW(&msg, hWnd, message, message, PM_REMOVE))
        return false;
    if (pwParam != nullptr)
        *pwParam = msg.wParam;
    if (plParam != nullptr)
        *plParam = msg.lParam;
    return true;
}

void DrainMessages()
{
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        // Other messages are dispatched, so their handlers do run here. WM_QUIT is only removed;
        // left behind, it would end a later message loop at once.
        if (msg.message != WM_QUIT)
            ::DispatchMessageW(&msg);
    }
}

int AwaitSpoolerAnswer(CMainFrame& frame, DWORD dwMs)
{
    const DWORD start = ::GetTickCount();
    // Looks at least once, even with dwMs 0. The unsigned difference survives the tick counter's
    // wrap: from 0xFFFFFFF0 to 0x10 gives 32 ms.
    do {
        MSG msg;
        if (::PeekMessageW(&msg, frame.m_hWnd, WM_SPOOLERANSWER, WM_SPOOLERANSWER, PM_REMOVE))
            return frame.OnSpoolerAnswer(msg.wParam, msg.lParam);
        ::Sleep(5);
    } while (::GetTickCount() - start < dwMs);
    return -1;
}

MapRecordView ReadDefaultMapRecord(const std::wstring& name)
{
    MapRecordView out;
    CKernelHandle map(::OpenFileMappingW(FILE_MAP_READ, FALSE, QX_MAP_DEFAULT_NAME));
    if (!map)
        return out;
    CMappedView view(::MapViewOfFile(map.Get(), FILE_MAP_READ, 0, 0, QX_MAP_SIZE));
    if (!view)
        return out;
    CPrinterMapView records(static_cast<uint8_t*>(view.Get()), QX_MAP_SIZE);
    // Free slots are skipped rather than ending the search, as used ones may follow. No lock is
    // taken here; a caller that must not see a claim half done holds the claim lock itself.
    for (int k = 0; k < records.SlotCount() && !records.IsEnd(k); ++k) {
        if (!records.IsFree(k) && lstrcmpiW(records.ReadName(k).c_str(), name.c_str()) == 0) {
            out.slot = k;
            out.wndApp0 = records.ReadWindow(k, 0);
            out.wndApp3 = records.ReadWindow(k, 3);
            break;
        }
    }
    return out;
}

CPeerInstanceWindow::CPeerInstanceWindow()
{
    const std::wstring exe = TestDllPath(L"frame_mappeer.exe");
    // Makes both pipe ends inheritable; the read end is taken back below, so the peer gets only
    // the write end.
    SECURITY_ATTRIBUTES sa = {sizeof(sa), nullptr, TRUE};
    HANDLE hRead = nullptr;
    HANDLE hWrite = nullptr;
    if (!::CreatePipe(&hRead, &hWrite, &sa, 0))
        return;
    m_read.Reset(hRead);
    CKernelHandle write(hWrite);
    ::SetHandleInformation(hRead, HANDLE_FLAG_INHERIT, 0);
    CQxTestStartOptions options;
    options.pszApplication = exe.c_str();
    options.hOutput = write.Get();
    CQxTestProcess started = QxTestStartProcess(L"\"" + exe + L"\" --window 20000", options);
    // Our copy of the write end must go: while it is open, ReadFile would not report the end of
    // the pipe when the peer exits, and the reads here and in Request would hang.
    write.Reset();
    if (!started.process)
        return;
    m_process = std::move(started.process);
    // The first line names the window.
    char c = 0;
    DWORD got = 0;
    while (m_output.find('\n') == std::string::npos && ::ReadFile(hRead, &c, 1, &got, nullptr) && got == 1)
        m_output += c;
    unsigned long value = 0;
    // Sign-extends the 32-bit value as Windows does for handles: 0xFFFF1234 becomes
    // 0xFFFFFFFFFFFF1234 in a 64-bit process.
    if (std::sscanf(m_output.c_str(), "window=%lx", &value) == 1)
        m_hWnd = reinterpret_cast<HWND>(static_cast<LONG_PTR>(static_cast<LONG>(value)));
}

CPeerInstanceWindow::~CPeerInstanceWindow()
{
    if (m_process && ::WaitForSingleObject(m_process.Get(), 0) == WAIT_TIMEOUT)
        ::TerminateProcess(m_process.Get(), 1);
}

std::string CPeerInstanceWindow::Request()
{
    if (!m_process)
        return {};
    char buf[256];
    DWORD got = 0;
    // Blocks until the peer closes its end of the pipe. The text stays in m_output, so a second
    // call finds the same answer.
    while (::ReadFile(m_read.Get(), buf, sizeof(buf), &got, nullptr) && got > 0)
        m_output.append(buf, got);
    ::WaitForSingleObject(m_process.Get(), 30000);
    const size_t at = m_output.find("message=");
    if (at == std::string::npos)
        return {};
    const size_t end = m_output.find_first_of("\r\n", at);
    return m_output.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

std::wstring TestDllPath(const wchar_t* pszName)
{
    return QxTestBuildDir() + L"\\tests\\" + pszName;
}

std::wstring UniqueName(const wchar_t* pszPrefix)
{
    // The counter separates calls, the process id separates processes running together, and the
    // tick count separates runs that get the same id: prefix QXDUP might give QXDUP4120_1_98765.
    static unsigned s_counter = 0;
    return std::wstring(pszPrefix) + std::to_wstring(::GetCurrentProcessId()) + L"_" + std::to_wstring(++s_counter) +
           L"_" + std::to_wstring(::GetTickCount());
}
