// The one object that represents the served printer for the life of the process: the hidden main
// window, the tray icon, the popup menu, the shared-map record, the timers and the printer's names.
// Its operations live with their subsystems: frame/ (life cycle, window procedure, tray icon, shared
// map, removal check), menu/ (extension menu, owner drawing, tray notifications) and commands/
// (command dispatch, monitor program launch).
#pragma once

#include <windows.h>
#include <shellapi.h>

#include "commands/CUtyCall_win.h"
#include "common/QxHandles_win.h"
#include "common/QxString.h"
#include "menu/CExMenuItem_win.h"

LRESULT CALLBACK MainWndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);

// The shell's "TaskbarCreated" message, registered when the main window is created (0 before).
extern UINT g_uTaskbarCreatedMsg;

// The shell's notification-area call: Shell_NotifyIconW, unless a test puts a function here to give
// answers that the shell of a test machine never gives (not ready at logon, too slow to answer).
using QxShellNotifyIconFn = BOOL(WINAPI*)(DWORD dwMessage, PNOTIFYICONDATAW pData);
extern QxShellNotifyIconFn g_pfnQxShellNotifyIcon;

// The system's per-window message filter (ChangeWindowMessageFilterEx, Windows 7 and later): looked up
// in user32 when the main window is created, unless a test puts a function here first.
using QxMessageFilterFn = BOOL(WINAPI*)(HWND hWnd, UINT message, DWORD dwAction, PCHANGEFILTERSTRUCT pInfo);
extern QxMessageFilterFn g_pfnQxChangeWindowMessageFilterEx;
// The post of a request to a running instance's window (PostMessageW), unless a test puts a function
// here to make it fail as it does on Windows when the peer runs at a higher integrity level.
using QxPostMessageFn = BOOL(WINAPI*)(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
extern QxPostMessageFn g_pfnQxPostToPeer;

// Status of the stock shield request, or -1 when the request was not made. The shield's inset and
// shrink are given at 96 DPI and scaled to nDpi.
long Qx_SHGetStockSmallIconInfo(HDC hdc, int nLeft, int nTop, int nWidth, int nHeight, UINT nDpi = 96);

class CMainFrame {
public:
    CMainFrame();
    virtual BOOL DestroyWindow();   // tear-down, safe in any state; returns 0
    virtual ~CMainFrame();
    CMainFrame(const CMainFrame&) = delete;
    CMainFrame& operator=(const CMainFrame&) = delete;

    // --- life cycle (frame/) ---
    int Create(const wchar_t* pszClassName, const wchar_t* pszTitle, DWORD dwStyle, HINSTANCE hInstance, LPVOID pParam);
    int StartUp();      // 1 running, 0 nothing to run, -1 hard failure
    int LoadRegSet();   // 1 when the tray icon is enabled for this printer
    int LoadResDll(const wchar_t* pszPath);
    void FreeResDlls();                  // frees the resource and bitmap libraries of start-up
    const wchar_t* RecordName() const;   // the printer name, or the port name when it is empty

    // --- window procedure, timers, tray icon (frame/) ---
    int SetTrayIcon(int nIndex, BOOL fAdd);
    // Hands the filled icon record to the shell: 1 when the icon is in the notification area (added,
    // or found there already when fFindKept is set or an earlier add timed out), 0 while the shell has
    // not taken it (m_fIconPending).
    int AddTrayIcon(BOOL fFindKept, const wchar_t* pszLogLabel);
    void StartTrayRetry();   // while the icon is pending, the add is tried again on TIMER_TRAY_RETRY
    void OnTimer(UINT_PTR nTimerId);
    int OnIconSelChange();
    void OnTaskbarCreated();   // the shell (re)made its taskbar: add the icon again
    // Loads icons 700-702 from the library at the small-icon size of nDpi (the library's image of that
    // size where it has one, else one scaled by the system) into m_hIcon; the old ones are destroyed.
    void LoadTrayIcons(HMODULE hLibrary, UINT nDpi);
    // Loads the icons again at the window's DPI from the bitmap library (opened for this reading only)
    // and, with fModify, tells the shell; 1 done, 0 no library could be opened (icons unchanged).
    int ReloadTrayIcons(BOOL fModify);
    void OnDpiChanged();   // the window's DPI changed: the shown icon is loaded again at the new size
    void CheckUtyCall();
    // The spooler is asked on a worker (frame/SpoolerQuestion_win.h), one question at a time: 1 when a
    // question for nKind went out (its answer comes as WM_SPOOLERANSWER), 0 when one is still out or
    // the frame has been torn down (nothing asked).
    int AskSpooler(int nKind);
    // Acts on a worker's answer as the timers and clicks did on the spooler's answer: 1 when the
    // instance has been told to close. An answer nobody waits for (no question out, or the frame torn
    // down) changes nothing.
    int OnSpoolerAnswer(WPARAM wParam, LPARAM lParam);
    // The session ends (wParam of WM_ENDSESSION set): the normal close when the Restart Manager closes
    // the application (ENDSESSION_CLOSEAPP), else the icon and the map slot go at once, without waits.
    void OnEndSession(LPARAM lParam);

    // --- single instance and removal check (frame/) ---
    int DuplicationChk();
    // The same with the map's name resolved beforehand (GetMapFileName), outside the claim lock.
    int DuplicationChk(const wchar_t* pszMapName);
    // 1 printer exists (or is known only by its port), 0 proven gone (traces removed), -1 no certain
    // answer from the spooler (nothing removed; ask again at the next check).
    int ChkDelPrn();
    // The same for an open that has been asked already: nState and dwError as QxProbePrinter answers.
    int ChkDelPrnAnswered(int nState, DWORD dwError);
    int DisableIconReg();

    // --- extension menu (menu/) ---
    BOOL AddExMenu(HMENU hMenu);
    BOOL GetDepExeName(wchar_t* pszName, int cchName);
    BOOL IsEnableInkOrder();
    BOOL IsInkOrderMenu(UINT nID, const wchar_t* pszDepExeName);
    BOOL GetDriverUpdateExeName(wchar_t* pszName, int cchName, wchar_t* pszFolder, int cchFolder);
    BOOL IsDriverUpdateMenu(UINT nID, const wchar_t* pszExeName);
    BOOL IsDriverUpdateMenu(const wchar_t* pszValue, const wchar_t* pszExeName);
    int IsDriverUpdateItem(UINT nID);

    // --- owner drawing and tray notifications (menu/) ---
    void OnMeasureItem(WPARAM wParam, MEASUREITEMSTRUCT* pMeasure);
    void OnDrawItem(WPARAM wParam, const DRAWITEMSTRUCT* pDraw);
    // A double click or right press asks the spooler first and acts when the answer comes
    // (OnTrayClickAnswered); only in icon-install mode does it act at once. 0, or what acting returned.
    int OnTrayNotify(WPARAM wParam, LPARAM lParam);
    // The click after the removal check's answer: 1 when the printer proved gone (close posted).
    int OnTrayClickAnswered(UINT nMouseMessage, int nState, DWORD dwError);
    // A letter typed in the open popup (WM_MENUCHAR): MNC_EXECUTE for the one entry it names,
    // MNC_SELECT for the next of several, MNC_IGNORE when none.
    LRESULT OnMenuChar(WPARAM wParam, HMENU hMenu);

    // --- commands (commands/) ---
    void OnUniAux(UINT nID);
    void OnPrinterStatus();
    void OnMonitoringPreferences();
    BOOL StartKVZExe(const wchar_t* pszExePath, BOOL fPref);
    BOOL StartExe(wchar_t* pszCmdLine, const wchar_t* pszProgram);

    // Fields: the printer's names, its window and menu, the shared-map handle, texts, icons, libraries, timers.
    CExMenuItem* m_pExMenu;
    wchar_t m_szPortName[QX_MAX_PATH];
    wchar_t m_szModelID[QX_MAX_PATH];
    wchar_t m_szPrinterName[QX_MAX_PATH];
    wchar_t m_szDriverName[QX_MAX_PATH];
    wchar_t m_szRegKey[QX_MAX_PATH];
    HWND m_hWnd;
    CMenuHandle m_hMenu;
    CKernelHandle m_hMapFile;
    wchar_t m_szCaption[QX_MAX_PATH];
    wchar_t m_szErrStatus[QX_MAX_PATH];
    wchar_t m_szErrPref[QX_MAX_PATH];
    wchar_t m_szErrMemory[QX_MAX_PATH];
    wchar_t m_szErrFile[QX_MAX_PATH];
    int m_fRemove;
    int m_fIconInstall;
    CIconHandle m_hIcon[3];   // destroyed at the tear-down, after the icon left the notification area
    int m_nIconSel;
    NOTIFYICONDATAW m_nid;   // used in its 936-byte (version 2) layout: cbSize = NOTIFYICONDATAW_V2_SIZE
    CModuleHandle m_hResDll;
    HMODULE m_hBmpDll;   // what icons and pictures come from: m_hOwnBmpDll, or else m_hResDll
    int m_fBmpDllLoaded;
    wchar_t m_szResDllPath[QX_MAX_PATH];
    CUtyCall m_UtyCall;
    wchar_t m_szDatPath[QX_MAX_PATH];
    UINT_PTR m_nPrinterTimer;
    UINT m_nEndTime;
    int m_nExMenuMax;
    UINT_PTR m_nMaskTimer;
    int m_nAskOut;          // the kind of the spooler question still out, 0 none
    UINT m_nClickWaiting;   // the mouse message of a click that came while a question was out, 0 none
    DWORD m_dwClickPos;     // the screen point of the last right press asked about (GetMessagePos form)
    int m_fAskClosed;       // set by the tear-down: late answers are ignored, no question goes out
    // The icon record is filled but the shell has not taken it yet (its notification area not made
    // at logon, or an add that failed): added at "TaskbarCreated" or at a retry.
    int m_fIconPending;
    int m_fIconAddTimedOut;   // the last add timed out: it may have landed, so ask with a modify first
    UINT_PTR m_nTrayRetryTimer;
    int m_nTrayRetries;   // retries made since the icon became pending

private:
    CModuleHandle m_hOwnBmpDll;   // the bitmap library loaded separately (held while m_fBmpDllLoaded is 1)

    // The removal check after its open: logs the answer and, for a printer proven gone, removes the traces.
    int ChkDelPrnVerdict(int nState, DWORD dwError);

    // Takes the icon out of the notification area (also a pending one) and stops its retries.
    void DeleteTrayIcon();
    // Gives this program's slot in the shared map back and closes the map handle, under the claim lock;
    // nothing when no map is held.
    void ReleaseMapSlot();
};

// The one frame of the process, null until the frame object exists. The application object creates
// and deletes it (app/CTrayIconApp_win.cpp); the window procedure reaches the frame only through it.
extern CMainFrame* g_pMainFrame;

// Deletes the parameter file named in the Run value entry of rootKey\subKey (the first trace that the
// printer removal takes away); CTrayIconApp::DelOldIconRegFile is this function under the
// application's name.
void DelOldIconRegFile(HKEY hRootKey, const wchar_t* pszSubKey, const wchar_t* pszEntry);
