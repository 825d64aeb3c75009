qx_core_tests(QxString_test.cpp QxPathName_test.cpp)
qx_win_test(NAME common_wintests SOURCES QxFile_wintest.cpp QxTestSupport_wintest.cpp QxLibrary_wintest.cpp
            DEPENDS qxtestdep qxdepprinter)
