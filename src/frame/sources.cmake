qx_core_sources(PrinterMapCore.cpp RunEntry.cpp)
qx_win_sources(CMainFrame_win.cpp MainWndProc_win.cpp TrayIcon_win.cpp NamedLock_win.cpp PrinterMap_win.cpp
               PrinterRemoval_win.cpp SpoolerQuestion_win.cpp)
