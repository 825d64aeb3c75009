qx_core_sources(QxString.cpp)
qx_win_sources(QxFile_win.cpp)
