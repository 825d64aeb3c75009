qx_core_sources(ExMenuCore.cpp)
qx_win_sources(MenuSetupValues_win.cpp ExMenu_win.cpp OwnerDraw_win.cpp TrayNotify_win.cpp)
