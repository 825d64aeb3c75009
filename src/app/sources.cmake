# WinMain_win.cpp belongs to the executable itself; everything else of the start-up subsystem goes here.
qx_core_sources(CTrayCmdInfo.cpp ParamFileText.cpp)
qx_win_sources(CTrayCmdInfo_win.cpp CTempParamFile_win.cpp CTrayIconApp_win.cpp ComOnDemand_win.cpp)
