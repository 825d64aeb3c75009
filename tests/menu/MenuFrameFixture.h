// A main frame prepared for calling the menu and command operations directly: empty texts, null handles
// and its 79 entry records, whatever state the frame's own constructor leaves.
#pragma once

#include "frame/CMainFrame_win.h"

#include <gtest/gtest.h>

#include "common/QxIds.h"

// SetUp blanks the texts, handles, flags and timers of m_frame and overwrites each menu record
// with a default one, so a test sees only what it sets itself. Records are allocated here only if
// the frame has none, and TearDown frees just those, leaving the frame's own array to the frame. A
// derived fixture must run this SetUp before it calls Record.
class MenuFrameFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        CMainFrame& f = m_frame;
        for (wchar_t* text :
             {f.m_szPortName, f.m_szModelID, f.m_szPrinterName, f.m_szDriverName, f.m_szRegKey, f.m_szCaption,
              f.m_szErrStatus, f.m_szErrPref, f.m_szErrMemory, f.m_szErrFile, f.m_szResDllPath, f.m_szDatPath})
            text[0] = L'\0';
        f.m_hWnd = nullptr;
        f.m_hMenu.Reset();
        f.m_hMapFile.Reset();
        f.m_fRemove = 0;
        f.m_fIconInstall = 0;
        f.m_hResDll.Reset();
        f.m_hBmpDll = nullptr;
        f.m_fBmpDllLoaded = 0;
        f.m_nPrinterTimer = 0;
        f.m_nMaskTimer = 0;
        if (f.m_pExMenu == nullptr) {
            f.m_pExMenu = new CExMenuItem[QX_EXMENU_MAX];
            f.m_nExMenuMax = QX_EXMENU_MAX;
            m_fOwnRecords = true;
        }
        for (int i = 0; i < f.m_nExMenuMax; ++i)
            f.m_pExMenu[i] = CExMenuItem();
    }
    void TearDown() override
    {
        CMainFrame& f = m_frame;
        for (int i = 0; i < f.m_nExMenuMax; ++i)
            f.m_pExMenu[i].m_hBitmap.Reset();
        if (m_fOwnRecords) {
            delete[] f.m_pExMenu;
            f.m_pExMenu = nullptr;
            f.m_nExMenuMax = 0;
        }
    }
    // The index is not checked: nID must lie between ID_EXMENU_FIRST, which gives record 0, and
    // ID_EXMENU_FIRST + m_nExMenuMax - 1.
    CExMenuItem& Record(UINT nID) { return m_frame.m_pExMenu[nID - ID_EXMENU_FIRST]; }

    CMainFrame m_frame;
    bool m_fOwnRecords = false;
};
