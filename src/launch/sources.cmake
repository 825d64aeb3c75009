# What the process is started with (the command line and its parameter files) and COM on demand:
# used by the frame, the popup and the commands, so they sit below them (scripts/check-layers.sh).
qx_core_sources(CTrayCmdInfo.cpp ParamFileText.cpp)
qx_win_sources(CTrayCmdInfo_win.cpp CTempParamFile_win.cpp ComOnDemand_win.cpp)
