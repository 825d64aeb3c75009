# Windows tests of the reference driver kit: its libraries, setup data, programs and installer.
qx_win_test(NAME kit_wintests
  SOURCES KitTestSupport.cpp KitResources_wintest.cpp KitSetupData_wintest.cpp KitPrograms_wintest.cpp
          KitInstaller_wintest.cpp
  LIBS qxkitinstall qxkitcommon gdi32
  DEPENDS QXRESENU QXRESDEU QXBMP QxKitMonitor QxKitUtility QxKitExtApp QxKitDriverUpdate QxKitInstaller
          QxKitDemoDriver QxKitProgramCopy)
