qx_core_sources(CSetupDataFile.cpp SetupDataRules.cpp SetupDataPaths.cpp CSetupDataReg.cpp)
qx_win_sources(CSetupDataFile_win.cpp PlatformFacts_win.cpp CSetupData_win.cpp
               CSetupDataReg_win.cpp CSetupDataBatch_win.cpp)
