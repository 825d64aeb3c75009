qx_core_sources(CommandText.cpp)
qx_win_sources(CUtyCall_win.cpp Pending_win.cpp)
