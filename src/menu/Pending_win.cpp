// Placeholder definitions that let the whole program link while this subsystem is being built.
// Every function here is replaced by its real implementation; the file goes away when that is done.
#include "frame/CMainFrame.h"

BOOL CMainFrame::AddExMenu(HMENU) { return FALSE; }
BOOL CMainFrame::GetDepExeName(wchar_t*, int) { return FALSE; }
BOOL CMainFrame::IsEnableInkOrder() { return FALSE; }
BOOL CMainFrame::IsInkOrderMenu(UINT, const wchar_t*) { return FALSE; }
BOOL CMainFrame::GetDriverUpdateExeName(wchar_t*, int, wchar_t*, int) { return FALSE; }
BOOL CMainFrame::IsDriverUpdateMenu(UINT, const wchar_t*) { return FALSE; }
BOOL CMainFrame::IsDriverUpdateMenu(const wchar_t*, const wchar_t*) { return FALSE; }
int CMainFrame::IsDriverUpdateItem(UINT) { return 0; }
void CMainFrame::OnMeasureItem(WPARAM, MEASUREITEMSTRUCT*) {}
void CMainFrame::OnDrawItem(WPARAM, const DRAWITEMSTRUCT*) {}
int CMainFrame::OnTrayNotify(WPARAM, LPARAM) { return 0; }
long Qx_SHGetStockSmallIconInfo(HDC, int, int, int, int) { return -1; }
