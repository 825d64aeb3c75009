// Loading the libraries that the printer driver and the model's installation provide. Such a library
// is only ever loaded by its full path; the program's own search order never takes part in it.
#pragma once

#include <windows.h>

// Takes the current directory and the folders of PATH out of the library search of the process: the
// default folders only, and no library folder of its own. 1 when the system offers that, 0 when it
// does not (the program then goes on with the search it has).
int QxRestrictLibrarySearch();

// A driver library (helper, printer, utility) by its full path, with its own dependencies looked for
// in its folder and the system folders; where the system lacks that form of loading, the folder of
// the library is still searched first. Null for a path that is not full, or when loading fails (the
// failure, with the system's error code, is written to the debug log).
HMODULE QxLoadDriverLibrary(const wchar_t* pszPath);

// A library that is only read for resources (menus, strings, bitmaps, icons), mapped as an image
// without running any of its code. Null for a path that is not full, or when loading fails (logged as
// above).
HMODULE QxLoadResourceLibrary(const wchar_t* pszPath);
