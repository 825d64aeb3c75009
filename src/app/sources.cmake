# WinMain_win.cpp belongs to the executable itself; everything else of the start-up subsystem goes here.
qx_win_sources(CTrayIconApp_win.cpp)
