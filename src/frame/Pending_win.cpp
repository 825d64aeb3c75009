// Placeholder definitions that let the whole program link while this subsystem is being built.
// Every function here is replaced by its real implementation; the file goes away when that is done.
#include "app/CTrayIconApp.h"
#include "frame/CMainFrame.h"

CMainFrame* g_pMainFrame = nullptr;
int CTrayIconApp::InitInstance(const wchar_t*, HINSTANCE) { return 0; }
void CTrayIconApp::StartDelay(const CTrayCmdInfo&) {}
void CTrayIconApp::DeleteStartupReg(const wchar_t*, const wchar_t*) {}
void CTrayIconApp::ExitCleanup() {}
void CTrayIconApp::DelOldIconRegFile(HKEY, const wchar_t*, const wchar_t*) {}

CMainFrame::CMainFrame() : m_pExMenu(nullptr), m_nExMenuMax(0) {}
CMainFrame::~CMainFrame() {}
BOOL CMainFrame::DestroyWindow() { return 0; }
int CMainFrame::Create(const wchar_t*, const wchar_t*, DWORD, HINSTANCE, LPVOID) { return 0; }
int CMainFrame::StartUp() { return -1; }
int CMainFrame::LoadRegSet() { return 0; }
int CMainFrame::LoadResDll(const wchar_t*) { return 0; }
int CMainFrame::SetTrayIcon(int, BOOL) { return 0; }
void CMainFrame::OnTimer(UINT_PTR) {}
int CMainFrame::OnIconSelChange() { return 0; }
void CMainFrame::OnTaskbarCreated() {}
void CMainFrame::CheckUtyCall() {}
int CMainFrame::DuplicationChk() { return 0; }
int CMainFrame::ChkDelPrn() { return 1; }
int CMainFrame::DisableIconReg() { return 0; }
LRESULT CALLBACK MainWndProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProcW(h, m, w, l); }
