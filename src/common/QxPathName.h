// Tests of file names and paths that come from outside the program (profile, setup data, driver data
// file, command line) before they are joined to a folder or handed to the loader. Portable: no
// Windows header.
#pragma once

#include <string>

// A plain file name that stays in the folder it is joined to: not empty, and no backslash, slash,
// colon (drive or stream), ".." or zero character.
bool QxIsBareFileName(const std::wstring& name);

// A relative name that stays below the folder it is joined to, sub-folders allowed ("Res\QXRESENU.DLL"):
// not empty, and no "..", colon (drive or stream), zero character or leading separator.
bool QxIsNameBelowFolder(const std::wstring& name);
// The text with every forward slash made a backslash: a full path handed to the loader must hold
// backslashes only.
void QxUseBackslashes(wchar_t* pszText);

// A full path that names its own root: a drive and a separator ("C:\..."), or two leading separators
// (a share or a device namespace, "\\server\..."). Relative, drive-relative ("C:x") and
// root-relative ("\x") paths are not.
bool QxIsFullPath(const std::wstring& path);
