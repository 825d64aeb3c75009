qx_core_sources(CommandText.cpp)
qx_win_sources(Pending_win.cpp)
