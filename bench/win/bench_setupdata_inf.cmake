# Wine's own INF parser is the yardstick of this benchmark.
target_link_libraries(${name} PRIVATE setupapi)
target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/bench)
