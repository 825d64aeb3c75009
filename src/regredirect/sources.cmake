qx_win_sources(RegRedirect_win.cpp CRedirectRegKey_win.cpp CDriverRegLib_win.cpp CRegLibLoader_win.cpp
               CRegLibLocator_win.cpp CRegLibFuncs_win.cpp)
