// Registry access that may go through the printer driver's helper library (Windows NT 5.0 and later).
#pragma once

#include "common/CRegKeyHandle_win.h"

#include <windows.h>

extern int g_fRegRedirect;

// Types of the name given to InitRegRedirect.
enum { REGREDIRECT_PRINTER = 1, REGREDIRECT_DRIVER = 2, REGREDIRECT_DATAFILE = 3, REGREDIRECT_LIBPATH = 4 };

// 1 redirection on (also when already on), 0 not applicable on this system, -1 required but failed.
int InitRegRedirect(int nType, const wchar_t* pszName);
// Unloads the helper library and clears the flag when redirection is on.
void TermRegRedirect();

// The constructor's open and Create go through the helper library while g_fRegRedirect is 1; a key
// opened that way is closed through the library too, whatever the switch says by then.
class CRedirectRegKey : public CRegKeyHandle {
public:
    CRedirectRegKey() = default;
    CRedirectRegKey(HKEY hParent, const wchar_t* pszSubKey, BOOL fCreate, REGSAM samAccess);
    ~CRedirectRegKey() override;

    // Open is not replaced: only the constructor's open and create and Create are routed.
    int Create(HKEY hParent, const wchar_t* pszSubKey, const wchar_t* pszClass, REGSAM samAccess);
    // Closes the key the way it was opened (CRegKeyHandle::Close).
    void Close();
};
