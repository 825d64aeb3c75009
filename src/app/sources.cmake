# WinMain.cpp belongs to the executable itself; everything else of the start-up subsystem goes here.
qx_win_sources(Pending_win.cpp)
