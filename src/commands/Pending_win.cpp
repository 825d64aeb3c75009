// Placeholder definitions that let the whole program link while this subsystem is being built.
// Every function here is replaced by its real implementation; the file goes away when that is done.
#include "frame/CMainFrame.h"

void CMainFrame::OnUniAux(UINT) {}
void CMainFrame::OnPrinterStatus() {}
void CMainFrame::OnMonitoringPreferences() {}
BOOL CMainFrame::StartKVZExe(const wchar_t*, BOOL) { return FALSE; }
BOOL CMainFrame::StartExe(wchar_t*, const wchar_t*) { return FALSE; }
CUtyCall::CUtyCall() : m_szUtyArg3(), m_szUtyArg4(), m_szUtyPrinter(), m_szUtyArg2(), m_szUtyDll(),
    m_nUtyNo(0), m_hUtySem(nullptr), m_hUtyThread(nullptr) {}
CUtyCall::~CUtyCall() {}
BOOL CUtyCall::IsUtyCallMenu(const wchar_t*, const wchar_t*, const wchar_t*, const wchar_t*) { return FALSE; }
void CUtyCall::StartUtyCall(const wchar_t*, const wchar_t*) {}
void CUtyCall::CheckUtyCall() {}
unsigned __stdcall CUtyCall::ThreadEntry(void*) { return 0; }
void CUtyCall::UtyCallMain() {}
