qx_core_sources(PrinterMapCore.cpp RunEntry.cpp)
qx_win_sources(Pending_win.cpp)
