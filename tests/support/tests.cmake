# Shared helpers of the Windows tests, each compiled once: qxtestsupport (linked into every Windows test
# executable) and qxe2etestsupport (the end-to-end tests of tests/e2e).
if(QX_WINDOWS)
  add_library(qxtestsupport STATIC ${CMAKE_CURRENT_LIST_DIR}/QxTestSupport.cpp
              ${CMAKE_CURRENT_LIST_DIR}/QxTestProcess.cpp)
  target_include_directories(qxtestsupport PUBLIC ${CMAKE_CURRENT_LIST_DIR})
  target_link_libraries(qxtestsupport PUBLIC winspool advapi32 shell32)

  add_library(qxe2etestsupport STATIC ${CMAKE_CURRENT_LIST_DIR}/QxE2ETestSupport.cpp)
  target_include_directories(qxe2etestsupport PUBLIC ${CMAKE_CURRENT_LIST_DIR})
  target_link_libraries(qxe2etestsupport PUBLIC qxtestsupport qwin gdi32)
endif()

# Copies of the driver libraries (helper, printer, utility) that import QXTSTDEP.DLL, all in
# tests/deplib and nowhere else: they load only when a library's own folder is searched for what it
# imports.
if(QX_WINDOWS)
  set(QX_DEPLIB_DIR ${CMAKE_BINARY_DIR}/tests/deplib)
  add_library(qxtestdep SHARED ${CMAKE_CURRENT_LIST_DIR}/deplib/QxTestDep.c)
  set_target_properties(qxtestdep PROPERTIES PREFIX "" OUTPUT_NAME QXTSTDEP SUFFIX .DLL
                        RUNTIME_OUTPUT_DIRECTORY ${QX_DEPLIB_DIR} ARCHIVE_OUTPUT_DIRECTORY ${QX_DEPLIB_DIR})
  function(qx_dep_library target output_name)
    add_library(${target} SHARED ${ARGN} ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/deplib/QxTestDepRef.c)
    target_link_libraries(${target} PRIVATE qxtestdep advapi32)
    set_target_properties(${target} PROPERTIES PREFIX "" OUTPUT_NAME ${output_name} SUFFIX .DLL
                          RUNTIME_OUTPUT_DIRECTORY ${QX_DEPLIB_DIR} ARCHIVE_OUTPUT_DIRECTORY ${QX_DEPLIB_DIR})
  endfunction()
  qx_dep_library(qxdephelper QXDEPHLP ${CMAKE_SOURCE_DIR}/kit/helperlib/helperlib.c
                 ${CMAKE_SOURCE_DIR}/kit/helperlib/Q_DAUDF1.def)
  qx_dep_library(qxdepprinter QXDEPPRN ${CMAKE_SOURCE_DIR}/kit/printerlib/printerlib.c)
  qx_dep_library(qxdeputility QXDEPUTY ${CMAKE_SOURCE_DIR}/tests/commands/QxTestUty.cpp)
  target_link_options(qxdeputility PRIVATE -Wl,--kill-at)
endif()
