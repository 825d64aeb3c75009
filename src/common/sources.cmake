qx_core_sources(QxString.cpp QxPathName.cpp)
qx_win_sources(QxDpi_win.cpp QxFile_win.cpp QxLibrary_win.cpp QxSharedObject_win.cpp)
