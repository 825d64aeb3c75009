qx_core_sources(PrinterMapCore.cpp RunEntry.cpp)
# The application object lives with the start-up code but is built from here.
qx_win_sources(CMainFrame_win.cpp MainWndProc_win.cpp NamedLock_win.cpp PrinterMap_win.cpp
               PrinterRemoval_win.cpp ../app/CTrayIconApp.cpp)
