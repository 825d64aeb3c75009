// Placeholder definitions that let the whole program link while this subsystem is being built.
// Every function here is replaced by its real implementation; the file goes away when that is done.
#include "frame/CMainFrame.h"

void CMainFrame::OnUniAux(UINT) {}
void CMainFrame::OnPrinterStatus() {}
void CMainFrame::OnMonitoringPreferences() {}
BOOL CMainFrame::StartKVZExe(const wchar_t*, BOOL) { return FALSE; }
BOOL CMainFrame::StartExe(wchar_t*, const wchar_t*) { return FALSE; }
