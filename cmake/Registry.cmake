# Helpers with which every folder registers its own files, so that folders can grow without touching
# the top-level list.
# The _win rule: only a file (header or source) whose name ends in _win includes Windows headers or _win headers.

# qx_core_sources(files...): portable files (no Windows header), built natively and for Windows.
function(qx_core_sources)
  foreach(f ${ARGN})
    set_property(GLOBAL APPEND PROPERTY QX_CORE_SOURCES ${CMAKE_CURRENT_LIST_DIR}/${f})
  endforeach()
endfunction()

# qx_win_sources(files...): files that use the Windows API; part of the program.
function(qx_win_sources)
  foreach(f ${ARGN})
    set_property(GLOBAL APPEND PROPERTY QX_WIN_SOURCES ${CMAKE_CURRENT_LIST_DIR}/${f})
  endforeach()
endfunction()

# qx_core_tests(files...): GoogleTest files of the portable core; one native executable, core_tests.
function(qx_core_tests)
  foreach(f ${ARGN})
    set_property(GLOBAL APPEND PROPERTY QX_CORE_TESTS ${CMAKE_CURRENT_LIST_DIR}/${f})
  endforeach()
endfunction()

# qx_win_test(NAME n SOURCES files... [LIBS libs...] [DEPENDS targets...]): one Windows GoogleTest
# executable, registered as one CTest test (a Wine process start costs a fraction of a second, so
# cases are not split into processes). The test gets QX_BUILD_DIR (Unix path of the build folder).
function(qx_win_test)
  cmake_parse_arguments(T "" "NAME;TIMEOUT" "SOURCES;LIBS;DEPENDS" ${ARGN})
  if(NOT QX_WINDOWS)
    return()
  endif()
  set(srcs)
  foreach(f ${T_SOURCES})
    list(APPEND srcs ${CMAKE_CURRENT_LIST_DIR}/${f})
  endforeach()
  add_executable(${T_NAME} ${srcs})
  target_link_libraries(${T_NAME} PRIVATE qwin qxtestsupport ${T_LIBS} GTest::gtest_main GTest::gmock)
  target_include_directories(${T_NAME} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  set_target_properties(${T_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  if(T_DEPENDS)
    add_dependencies(${T_NAME} ${T_DEPENDS})
  endif()
  add_test(NAME ${T_NAME} COMMAND ${T_NAME})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  set_tests_properties(${T_NAME} PROPERTIES TIMEOUT ${T_TIMEOUT}
                       ENVIRONMENT "QX_BUILD_DIR=${CMAKE_BINARY_DIR};QX_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
endfunction()

# Called once after all test lists: builds the native core test executable.
function(qx_finish_tests)
  if(QX_WINDOWS)
    return()
  endif()
  get_property(tests GLOBAL PROPERTY QX_CORE_TESTS)
  if(NOT tests)
    return()
  endif()
  add_executable(core_tests ${tests})
  target_link_libraries(core_tests PRIVATE qcore GTest::gtest_main GTest::gmock)
  target_include_directories(core_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  add_test(NAME core_tests COMMAND core_tests)
  set_tests_properties(core_tests PROPERTIES ENVIRONMENT "QX_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
  # The _win rule above, checked over the tree.
  add_test(NAME portable_includes COMMAND ${CMAKE_SOURCE_DIR}/scripts/check-portable.sh ${CMAKE_SOURCE_DIR})
  # Dependencies run downward: no folder of src/ includes a header of a folder above it.
  add_test(NAME layer_includes COMMAND ${CMAKE_SOURCE_DIR}/scripts/check-layers.sh ${CMAKE_SOURCE_DIR})
endfunction()
