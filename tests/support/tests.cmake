# Shared helpers of the Windows tests, each compiled once: qxtestsupport (linked into every Windows test
# executable) and qxe2etestsupport (the end-to-end tests of tests/e2e).
if(QX_WINDOWS)
  add_library(qxtestsupport STATIC ${CMAKE_CURRENT_LIST_DIR}/QxTestSupport.cpp)
  target_include_directories(qxtestsupport PUBLIC ${CMAKE_CURRENT_LIST_DIR})
  target_link_libraries(qxtestsupport PUBLIC winspool advapi32 shell32)

  add_library(qxe2etestsupport STATIC ${CMAKE_CURRENT_LIST_DIR}/QxE2ETestSupport.cpp)
  target_include_directories(qxe2etestsupport PUBLIC ${CMAKE_CURRENT_LIST_DIR})
  target_link_libraries(qxe2etestsupport PUBLIC qxtestsupport qwin)
endif()
