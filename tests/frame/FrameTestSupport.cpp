#include "FrameTestSupport.h"

#include <shellapi.h>

#include <vector>

#include "QxTestSupport.h"
#include "app/CTrayIconApp_win.h"
#include "common/QxHandles_win.h"
#include "frame/PrinterMapCore.h"

CTestFrame::CTestFrame() : m_pFrame(new CMainFrame)
{
    g_pMainFrame = m_pFrame.get();
    m_pFrame->Create(kFrameClass, kFrameTitle, WS_MINIMIZE | WS_OVERLAPPEDWINDOW, ::GetModuleHandleW(nullptr),
                     nullptr);
}

CTestFrame::~CTestFrame()
{
    if (m_pFrame->m_nid.hWnd != nullptr)
        ::Shell_NotifyIconW(NIM_DELETE, &m_pFrame->m_nid);
    if (m_pFrame->m_hMapFile != nullptr)
        ::CloseHandle(m_pFrame->m_hMapFile);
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
    m_thread = std::thread([this, hDesktop] {
        ::SetThreadDesktop(hDesktop);
        Run();
    });
}

CMessageBoxWatcher::~CMessageBoxWatcher()
{
    m_fStop = true;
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
    if (lstrcmpiW(cls, L"Static") == 0 && text[0] != L'\0')
        *reinterpret_cast<std::wstring*>(lParam) = text;
    return TRUE;
}

void CMessageBoxWatcher::Run()
{
    while (!m_fStop) {
        // A box owned by a hidden, minimised window may never be shown, so visibility is not asked.
        HWND hBox = ::FindWindowW(L"#32770", kBoxCaption);
        if (hBox != nullptr) {
            // Found while still being set up: its text arrives a moment later.
            std::wstring text;
            for (int i = 0; i < 50 && text.empty(); ++i) {
                ::Sleep(20);
                ::EnumChildWindows(hBox, CollectStaticText, reinterpret_cast<LPARAM>(&text));
            }
            ::EnterCriticalSection(&m_cs);
            m_lastText = text;
            ::LeaveCriticalSection(&m_cs);
            m_hLastOwner = ::GetWindow(hBox, GW_OWNER);
            ++m_nCount;
            ::PostMessageW(hBox, WM_COMMAND, IDOK, 0);
            while (!m_fStop && ::IsWindow(hBox))
                ::Sleep(10);
        }
        ::Sleep(20);
    }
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
        if (msg.message != WM_QUIT)
            ::DispatchMessageW(&msg);
    }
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

std::wstring TestDllPath(const wchar_t* pszName)
{
    return QxTestBuildDir() + L"\\tests\\" + pszName;
}

std::wstring UniqueName(const wchar_t* pszPrefix)
{
    static unsigned s_counter = 0;
    return std::wstring(pszPrefix) + std::to_wstring(::GetCurrentProcessId()) + L"_" + std::to_wstring(++s_counter) +
           L"_" + std::to_wstring(::GetTickCount());
}
