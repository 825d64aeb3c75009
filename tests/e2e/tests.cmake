# The program at a logon, end to end: many printers of the demo kit installed in the test prefix,
# their instances started together and watched from outside.
qx_win_test(NAME logon_e2e_wintests TIMEOUT 900
            SOURCES Logon_wintest.cpp IdentityCompletion_wintest.cpp StartUpSpooler_wintest.cpp ../support/QxE2ESupport.cpp
                    ../support/QxSpoolerAnswers.cpp
            LIBS qxkitinstall qxkitcommon
            DEPENDS Q_S40IC QxKitInstaller QxKitProgramCopy QxKitDemoDriver QXRESENU QXRESDEU QXBMP QxKitMonitor
                    QxKitUtility QxKitExtApp QxKitDriverUpdate qxhelperlib qxprinterlib)
