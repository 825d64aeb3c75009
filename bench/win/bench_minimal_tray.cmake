# A graphical program with a wide entry, like the program it is compared with.
set_target_properties(${name} PROPERTIES WIN32_EXECUTABLE ON)
target_link_options(${name} PRIVATE -municode)
