qx_core_tests(CTrayCmdTokenizer_test.cpp CTrayCmdInfo_test.cpp ParamFileText_test.cpp)

qx_win_test(NAME app_wintests
            SOURCES CTempParamFile_wintest.cpp ParamFileFollow_wintest.cpp WinMain_wintest.cpp StartDelay_wintest.cpp
            DEPENDS Q_S40IC)
