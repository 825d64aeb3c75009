qx_core_tests(LanguageTable_test.cpp)
