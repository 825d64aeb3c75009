qx_core_tests(ExMenuCore_test.cpp)
qx_win_test(NAME menu_wintests
            SOURCES OwnerDraw_wintest.cpp ExMenu_wintest.cpp MenuChar_wintest.cpp MenuTestSupport.cpp
            DEPENDS qxtestuty QXRESENU QXBMP)
