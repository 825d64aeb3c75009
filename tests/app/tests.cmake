qx_win_test(NAME app_wintests SOURCES WinMain_wintest.cpp StartDelay_wintest.cpp DEPENDS Q_S40IC)
