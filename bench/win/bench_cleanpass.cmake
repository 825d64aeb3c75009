target_link_libraries(${name} PRIVATE qxkitinstall qxkitcommon)
target_link_options(${name} PRIVATE -municode)
add_dependencies(${name} QxKitDemoDriver qxhelperlib qxprinterlib)
target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/bench)
