qx_core_sources(CommandCore.cpp)
qx_win_sources(CUtyCall_win.cpp PortRefresh_win.cpp MonitorLaunch_win.cpp CommandDispatch_win.cpp)
