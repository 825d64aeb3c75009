# Installs the demo kit itself and runs the program and the yardstick side by side.
target_link_libraries(${name} PRIVATE qxkitinstall qxkitcommon psapi)
target_link_options(${name} PRIVATE -municode)
add_dependencies(${name} bench_minimal_tray bench_samelibs_tray Q_S40IC QxKitProgramCopy QxKitDemoDriver QXRESENU QXRESDEU QXBMP qxhelperlib
                 qxprinterlib QxKitUtility)
target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/bench)
