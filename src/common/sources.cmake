qx_core_sources(QxString.cpp QxPathName.cpp DebugLogCore.cpp)
qx_win_sources(QxDpi_win.cpp QxFile_win.cpp QxLibrary_win.cpp QxSharedObject_win.cpp DebugLog_win.cpp
               CPrinterHandle_win.cpp CRegKeyHandle_win.cpp QxRegistry_win.cpp
               QxSpoolerCalls_win.cpp)
