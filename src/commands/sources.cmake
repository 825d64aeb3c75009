qx_core_sources(CommandText.cpp)
qx_win_sources(CUtyCall_win.cpp CommandSupport_win.cpp MonitorLaunch_win.cpp CommandDispatch_win.cpp)
