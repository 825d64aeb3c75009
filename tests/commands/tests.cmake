qx_core_tests(CommandText_test.cpp)
