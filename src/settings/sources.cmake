qx_core_sources(LanguageTable.cpp DriverKey.cpp)
qx_win_sources(TargetReg_win.cpp DriverSettings_win.cpp DefaultSettings_win.cpp LanguageSection_win.cpp
               PrinterInfo_win.cpp PrinterPresence_win.cpp)
