// The application object: start-up, the start delay, and clean-up after a failed start or at exit.
#pragma once

#include <windows.h>

class CTrayCmdInfo;

// The waits of start-up (the start delay, the wait for the spooler): Sleep, unless a test puts a
// function here that records the waits instead of waiting.
extern void(WINAPI* g_pfnStartWait)(DWORD dwMilliseconds);

class CTrayIconApp {
public:
    // Nonzero when the message loop is to run, 0 when the process ends at once. COM is left to the
    // user's first use of the icon (launch/ComOnDemand_win.h).
    int InitInstance(const wchar_t* pszCmdLine, HINSTANCE hInstance);
    // Sleeps 2000 ms for /EF "HKLM"; else 100 ms, plus 1500 ms when another instance's window exists
    // (never for /R).
    void StartDelay(const CTrayCmdInfo& cmdInfo);
    // Removes one value of the user's Run key: by name, or the first value whose command's /FU
    // argument is the parameter file.
    void DeleteStartupReg(const wchar_t* pszValueName, const wchar_t* pszParamFile);
    // Deletes the main frame, ends registry redirection and undoes the COM initialisation of this thread.
    void ExitCleanup();
    // Deletes the parameter file named in the Run value entry of rootKey\subKey (the printer removal's
    // DelOldIconRegFile, frame/CMainFrame_win.h).
    static void DelOldIconRegFile(HKEY hRootKey, const wchar_t* pszSubKey, const wchar_t* pszEntry);
};
