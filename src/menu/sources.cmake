qx_core_sources(ExMenuText.cpp)
qx_win_sources(Pending_win.cpp)
