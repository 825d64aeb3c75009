qx_core_tests(CTrayCmdTokenizer_test.cpp CTrayCmdInfo_test.cpp DebugLogCore_test.cpp ParamFileText_test.cpp)

if(QX_WINDOWS)
  # A second process that writes log lines from two threads, for the several-writers test.
  add_executable(app_logwriter ${CMAKE_CURRENT_LIST_DIR}/LogWriterHelper_win.cpp)
  target_link_libraries(app_logwriter PRIVATE qwin)
  target_link_options(app_logwriter PRIVATE -municode)
  set_target_properties(app_logwriter PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
endif()
qx_win_test(NAME app_wintests
            SOURCES DebugLog_wintest.cpp CTempParamFile_wintest.cpp ParamFileFollow_wintest.cpp WinMain_wintest.cpp
                    StartDelay_wintest.cpp
            DEPENDS app_logwriter Q_S40IC)
