qx_core_tests(QxString_test.cpp QxPathName_test.cpp DebugLogCore_test.cpp)

if(QX_WINDOWS)
  # A second process that writes log lines from two threads, for the several-writers test.
  add_executable(app_logwriter ${CMAKE_CURRENT_LIST_DIR}/LogWriterHelper_win.cpp)
  target_link_libraries(app_logwriter PRIVATE qwin)
  target_link_options(app_logwriter PRIVATE -municode)
  set_target_properties(app_logwriter PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
endif()
qx_win_test(NAME common_wintests
            SOURCES QxFile_wintest.cpp QxTestSupport_wintest.cpp QxLibrary_wintest.cpp DebugLog_wintest.cpp
                    CRegKeyHandle_wintest.cpp QxRegistry_wintest.cpp
            DEPENDS qxtestdep qxdepprinter app_logwriter)
