qx_win_test(NAME regredirect_wintests
            SOURCES RegRedirect_wintest.cpp
            DEPENDS qxhelperlib qxhelperlib_no20 qxhelperlib_noopen qxdephelper)
