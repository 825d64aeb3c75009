# The tray popup and its commands end to end: the kit installed through its installer, the program
# started from its start-up entry, observed from outside.
qx_win_test(NAME menucmd_e2e_wintests
  SOURCES MenuCmdE2E_wintest.cpp ../kit/KitTestSupport.cpp
  LIBS qxkitcommon gdi32
  DEPENDS Q_S40IC QxKitInstaller QXRESENU QXRESDEU QXBMP QxKitMonitor QxKitUtility QxKitExtApp QxKitDriverUpdate
          QxKitDemoDriver QxKitProgramCopy qxtestmon
  TIMEOUT 400)
if(QX_WINDOWS AND TARGET menucmd_e2e_wintests)
  target_include_directories(menucmd_e2e_wintests PRIVATE ${CMAKE_SOURCE_DIR}/tests/kit ${CMAKE_SOURCE_DIR}/kit/common)
endif()
