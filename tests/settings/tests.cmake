qx_core_tests(LanguageTable_test.cpp DriverKey_test.cpp)
qx_win_test(NAME settings_wintests
            SOURCES SettingsTestSupport.cpp TargetReg_wintest.cpp TargetRegRace_wintest.cpp LanguageSection_wintest.cpp
                    DriverSettings_wintest.cpp PrinterInfo_wintest.cpp ../support/QxSpoolerAnswers.cpp
            DEPENDS qxprinterlib qxprinterlib_fail qxprinterlib_noexport qxdepprinter)
