qx_core_sources(ExMenuCore.cpp)
qx_win_sources(ExMenu_win.cpp OwnerDraw_win.cpp TrayNotify_win.cpp)
