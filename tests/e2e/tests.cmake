# The program end to end: printers of the demo kit installed in the test prefix by the kit installer,
# Q_S40IC.EXE started for them and watched only from outside.
set(QX_E2E_DEPENDS Q_S40IC QxKitInstaller QxKitProgramCopy QxKitDemoDriver QXRESENU QXRESDEU QXBMP QxKitMonitor
    QxKitUtility QxKitExtApp QxKitDriverUpdate)

# One printer's instance: start-up, single instance, removal, icons, the shared map.
qx_win_test(NAME frame_e2e_wintests TIMEOUT 900
            SOURCES FrameE2E_wintest.cpp
            LIBS qxe2etestsupport qxframetestsupport qxkitinstall qxkitcommon gdi32
            DEPENDS ${QX_E2E_DEPENDS} qxhelperlib qxprinterlib)

# The tray popup and its commands: the program started from its start-up entry.
qx_win_test(NAME menucmd_e2e_wintests TIMEOUT 400
            SOURCES MenuCmdE2E_wintest.cpp
            LIBS qxe2etestsupport qxkittestsupport qxkitcommon gdi32
            DEPENDS ${QX_E2E_DEPENDS} qxtestmon)

# A logon: many printers installed, their instances started together.
qx_win_test(NAME logon_e2e_wintests TIMEOUT 900
            SOURCES Logon_wintest.cpp IdentityCompletion_wintest.cpp StartUpSpooler_wintest.cpp
                    StartUpShell_wintest.cpp ../support/QxSpoolerAnswers.cpp ../support/QxShellAnswers.cpp
            LIBS qxe2etestsupport qxframetestsupport qxkitinstall qxkitcommon
            DEPENDS ${QX_E2E_DEPENDS} qxhelperlib qxprinterlib)
