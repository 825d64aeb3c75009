# Installs the demo kit itself and starts the program and the logon yardstick in turn.
target_link_libraries(${name} PRIVATE qxkitinstall qxkitcommon)
target_link_options(${name} PRIVATE -municode)
add_dependencies(${name} bench_minimal_tray Q_S40IC QxKitProgramCopy QxKitDemoDriver QXRESENU QXRESDEU QXBMP qxhelperlib
                 qxprinterlib QxKitUtility)
target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/bench)
