qx_win_sources(Pending_win.cpp)
