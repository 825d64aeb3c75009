qx_core_tests(PrinterMapCore_test.cpp RunEntry_test.cpp)
