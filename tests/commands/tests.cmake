qx_core_tests(CommandCore_test.cpp)

if(QX_WINDOWS)
  # A utility library that records every call; the tests load it as the driver's utility library.
  add_library(qxtestuty SHARED ${CMAKE_CURRENT_LIST_DIR}/QxTestUty.cpp)
  target_link_options(qxtestuty PRIVATE -Wl,--kill-at)
  set_target_properties(qxtestuty PROPERTIES PREFIX "" OUTPUT_NAME QXTESTUTY SUFFIX .DLL
                        RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  # A monitor program that records the parameter file it was given, byte for byte.
  add_executable(qxtestmon WIN32 ${CMAKE_CURRENT_LIST_DIR}/QxTestMonitor.cpp)
  target_link_options(qxtestmon PRIVATE -municode)
  set_target_properties(qxtestmon PROPERTIES OUTPUT_NAME QXTESTMON SUFFIX .EXE
                        RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
endif()
qx_win_test(NAME commands_wintests
            SOURCES CUtyCall_wintest.cpp Commands_wintest.cpp ../menu/MenuTestSupport.cpp
            LIBS qxkitcommon
            DEPENDS qxtestuty qxtestmon QxKitExtApp QxKitDriverUpdate qxdeputility)
if(QX_WINDOWS AND TARGET commands_wintests)
  target_compile_definitions(commands_wintests PRIVATE "QX_MENUTEST_NAME=L\"QX Command Test\""
                             "QX_MENUTEST_FILE=\"QXCMDT\"")
  target_include_directories(commands_wintests PRIVATE ${CMAKE_SOURCE_DIR}/tests/menu ${CMAKE_SOURCE_DIR}/kit/common)
endif()
