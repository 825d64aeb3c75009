# The test driver of the menu tests and the test support library.
target_sources(bench_addexmenu PRIVATE ${CMAKE_SOURCE_DIR}/tests/menu/MenuTestSupport.cpp)
target_compile_definitions(bench_addexmenu PRIVATE "QX_MENUTEST_NAME=L\"QX Bench Test\"" "QX_MENUTEST_FILE=\"QXBENCHT\"")
target_include_directories(bench_addexmenu PRIVATE ${CMAKE_SOURCE_DIR}/tests/menu ${CMAKE_SOURCE_DIR}/tests/support)
target_link_libraries(bench_addexmenu PRIVATE qxtestsupport)
