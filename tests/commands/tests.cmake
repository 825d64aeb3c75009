qx_core_tests(CommandText_test.cpp)

if(QX_WINDOWS)
  # A utility library that records every call; the tests load it as the driver's utility library.
  add_library(qxtestuty SHARED ${CMAKE_CURRENT_LIST_DIR}/QxTestUty.cpp)
  target_link_options(qxtestuty PRIVATE -Wl,--kill-at)
  set_target_properties(qxtestuty PROPERTIES PREFIX "" OUTPUT_NAME QXTESTUTY SUFFIX .DLL
                        RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
endif()
qx_win_test(NAME commands_wintests SOURCES CUtyCall_wintest.cpp DEPENDS qxtestuty)
