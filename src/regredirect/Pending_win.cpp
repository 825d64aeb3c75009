// Placeholder definitions that let the whole program link while this subsystem is being built.
// Every function here is replaced by its real implementation; the file goes away when that is done.
#include "regredirect/RegRedirect.h"

int g_fRegRedirect = 0;
int InitRegRedirect(int, const wchar_t*) { return -1; }
void TermRegRedirect() {}
CRegKeyHandle::CRegKeyHandle(HKEY, const wchar_t*, BOOL, REGSAM) {}
CRegKeyHandle::~CRegKeyHandle() {}
int CRegKeyHandle::Open(HKEY, const wchar_t*, REGSAM) { return 0; }
int CRegKeyHandle::Create(HKEY, const wchar_t*, const wchar_t*, REGSAM) { return 0; }
void CRegKeyHandle::Close() {}
std::wstring CRegKeyHandle::QueryString(const wchar_t*, const wchar_t* d, DWORD) { return d ? d : L""; }
std::wstring CRegKeyHandle::EnumValue(DWORD, std::wstring&) { return {}; }
int CRegKeyHandle::DeleteValue(const wchar_t*) { return 0; }
CRedirectRegKey::CRedirectRegKey(HKEY, const wchar_t*, BOOL, REGSAM) {}
CRedirectRegKey::~CRedirectRegKey() {}
int CRedirectRegKey::Create(HKEY, const wchar_t*, const wchar_t*, REGSAM) { return 0; }
void CRedirectRegKey::Close() {}
