qx_core_tests(PrinterMapCore_test.cpp RunEntry_test.cpp)

if(QX_WINDOWS)
  # Resource libraries with the tray icons and menu, and a peer process that uses the shared map.
  # The resource compiler's dependencies are not tracked: a changed icon must rebuild the libraries.
  file(GLOB qx_frame_test_icons ${CMAKE_CURRENT_LIST_DIR}/res/*.ico ${CMAKE_CURRENT_LIST_DIR}/res/*.bmp)
  set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/res/frame_testres.rc
                              ${CMAKE_CURRENT_LIST_DIR}/res/frame_testres_nosub.rc
                              ${CMAKE_CURRENT_LIST_DIR}/res/frame_testres_code.rc
                              PROPERTIES OBJECT_DEPENDS "${qx_frame_test_icons}")
  foreach(res frame_testres frame_testres_nosub)
    add_library(${res} MODULE ${CMAKE_CURRENT_LIST_DIR}/res/${res}.rc ${CMAKE_CURRENT_LIST_DIR}/res/resdll.c)
    set_target_properties(${res} PROPERTIES PREFIX "" SUFFIX .DLL LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  endforeach()
  add_library(frame_testres_code MODULE ${CMAKE_CURRENT_LIST_DIR}/res/frame_testres_code.rc
              ${CMAKE_CURRENT_LIST_DIR}/res/resdll_code.c)
  set_target_properties(frame_testres_code PROPERTIES PREFIX "" SUFFIX .DLL
                        LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  add_executable(frame_mappeer ${CMAKE_CURRENT_LIST_DIR}/frame_mappeer.cpp)
  target_link_libraries(frame_mappeer PRIVATE qwin)
  target_link_options(frame_mappeer PRIVATE -municode)
  set_target_properties(frame_mappeer PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)

  # Frames with a real window, the shared map seen from outside, message boxes; also used by tests/e2e.
  add_library(qxframetestsupport STATIC ${CMAKE_CURRENT_LIST_DIR}/FrameTestSupport.cpp)
  target_include_directories(qxframetestsupport PUBLIC ${CMAKE_CURRENT_LIST_DIR})
  target_link_libraries(qxframetestsupport PUBLIC qwin qxtestsupport)
endif()
qx_win_test(NAME frame_wintests
            SOURCES PrinterMap_wintest.cpp MainFrame_wintest.cpp TrayIcon_wintest.cpp PrinterRemoval_wintest.cpp
                    SharedObjects_wintest.cpp
                    ../support/QxSpoolerAnswers.cpp ../support/QxShellAnswers.cpp
            LIBS qxframetestsupport ole32
            DEPENDS frame_testres frame_testres_nosub frame_testres_code frame_mappeer)
