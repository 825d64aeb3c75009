# Tests of the setup-data inspector (tools/qxsdinspect). The native tests link the tool's portable logic,
# so they have their own executable beside core_tests.
if(NOT QX_WINDOWS AND TARGET qxinspect)
  add_executable(inspect_tests
    ${CMAKE_CURRENT_LIST_DIR}/InspectTestSupport.cpp
    ${CMAKE_CURRENT_LIST_DIR}/InspectLines_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/InspectWarnings_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/InspectMenu_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/InspectAgreement_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/InspectCli_test.cpp)
  target_link_libraries(inspect_tests PRIVATE qxinspect GTest::gtest_main GTest::gmock)
  target_include_directories(inspect_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  add_test(NAME inspect_tests COMMAND inspect_tests)
  set_tests_properties(inspect_tests PROPERTIES ENVIRONMENT "QX_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
endif()

if(TARGET qxinspect)
  qx_win_test(NAME inspect_wintests SOURCES Inspect_wintest.cpp InspectTestSupport.cpp LIBS qxinspect
              DEPENDS qxsdinspect)
endif()
