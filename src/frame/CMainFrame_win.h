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

// Status of the stock shield request, or -1 when the request was not made.
long Qx_SHGetStockSmallIconInfo(HDC hdc, int nLeft, int nTop, int nWidth, int nHeight);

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
    void OnTimer(UINT_PTR nTimerId);
    int OnIconSelChange();
    void OnTaskbarCreated();   // the shell restarted: add the icon again
    void CheckUtyCall();

    // --- single instance and removal check (frame/) ---
    int DuplicationChk();
    // 1 printer exists (or is known only by its port), 0 proven gone (traces removed), -1 no certain
    // answer from the spooler (nothing removed; ask again at the next check).
    int ChkDelPrn();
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
    int OnTrayNotify(WPARAM wParam, LPARAM lParam);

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

private:
    CModuleHandle m_hOwnBmpDll;   // the bitmap library loaded separately (held while m_fBmpDllLoaded is 1)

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
