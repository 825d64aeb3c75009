# Shared helpers of the Windows tests (linked into every Windows test executable).
if(QX_WINDOWS)
  add_library(qxtestsupport STATIC ${CMAKE_CURRENT_LIST_DIR}/QxTestSupport.cpp)
  target_include_directories(qxtestsupport PUBLIC ${CMAKE_CURRENT_LIST_DIR})
  target_link_libraries(qxtestsupport PUBLIC winspool advapi32 shell32)
endif()
