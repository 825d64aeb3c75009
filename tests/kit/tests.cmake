# Windows tests of the reference driver kit: its libraries, setup data, programs and installer.
if(QX_WINDOWS)
  # Where the built kit lies and running its programs with a fresh log; also used by tests/e2e.
  add_library(qxkittestsupport STATIC ${CMAKE_CURRENT_LIST_DIR}/KitTestSupport.cpp)
  target_include_directories(qxkittestsupport PUBLIC ${CMAKE_CURRENT_LIST_DIR} ${CMAKE_SOURCE_DIR}/tests
                             ${CMAKE_SOURCE_DIR}/kit/common)
  target_link_libraries(qxkittestsupport PUBLIC qxkitcommon qxtestsupport)
endif()
qx_win_test(NAME kit_wintests
  SOURCES KitResources_wintest.cpp KitSetupData_wintest.cpp KitPrograms_wintest.cpp KitInstaller_wintest.cpp
  LIBS qxkittestsupport qxkitinstall qxkitcommon gdi32
  DEPENDS QXRESENU QXRESDEU QXBMP QxKitMonitor QxKitUtility QxKitExtApp QxKitDriverUpdate QxKitInstaller
          QxKitDemoDriver QxKitProgramCopy)
