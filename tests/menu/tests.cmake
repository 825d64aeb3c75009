qx_core_tests(ExMenuText_test.cpp)
