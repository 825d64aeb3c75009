# A graphical program with a wide entry and the program's own manifest (common controls 6).
set_target_properties(${name} PROPERTIES WIN32_EXECUTABLE ON)
target_link_options(${name} PRIVATE -municode)
target_link_libraries(${name} PRIVATE comctl32 gdi32 user32 advapi32 winspool shell32)
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/bench_samelibs_tray.rc
     "#include <windows.h>\nCREATEPROCESS_MANIFEST_RESOURCE_ID RT_MANIFEST \"${CMAKE_SOURCE_DIR}/src/res/Q_S40IC.manifest\"\n")
target_sources(${name} PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/bench_samelibs_tray.rc)
