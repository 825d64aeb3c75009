// Loading the libraries that the printer driver and the model's installation provide. Such a library
// is only ever loaded by its full path; the program's own search order never takes part in it.
#pragma once

#include <windows.h>

// Takes the current directory and the folders of PATH out of the library search of the process: the
// default folders only, and no library folder of its own. 1 when the system offers that, 0 when it
// does not (the program then goes on with the search it has).
int QxRestrictLibrarySearch();

// Adds a folder of the driver or of the model's installation to the library search of the process,
// for the libraries that the driver's libraries load later themselves (by bare name, or through
// delayed imports). "/" counts as "\\". Once per folder (case ignored); 1 when the folder is in the
// search, 0 for a path that is not full or a system without AddDllDirectory.
int QxAddLibraryFolder(const wchar_t* pszFolder);

// A driver library (helper, printer, utility) by its full path ("/" counts as "\\"), with its own
// dependencies looked for in its folder and the system folders; where the system lacks that form of
// loading, the folder of the library is still searched first. Its folder joins the library search of
// the process (QxAddLibraryFolder). Null for a path that is not full, or when loading fails (the
// failure, with the system's error code, is written to the debug log).
HMODULE QxLoadDriverLibrary(const wchar_t* pszPath);

// A library that is only read for resources (menus, strings, bitmaps, icons), mapped as an image
// without running any of its code ("/" counts as "\\"). Null for a path that is not full, or when loading fails (logged as
// above).
HMODULE QxLoadResourceLibrary(const wchar_t* pszPath);
