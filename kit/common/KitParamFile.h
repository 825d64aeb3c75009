// Parameter files as the kit writes and reads them: UTF-16LE text without byte-order mark, followed
// by one zero character, in the user's temporary folder under a unique "Q_S" name.
#pragma once

#include <string>

// The text of a parameter file: up to the first zero character, or the whole file. False when the
// file cannot be read; a file of an odd length loses its last byte.
bool KitReadParamFile(const std::wstring& path, std::wstring& text);

// Writes text and one zero character to a new unique file "Q_S….TMP" in the temporary folder.
// True with the file's full path.
bool KitWriteParamFile(const std::wstring& text, std::wstring& path);

// The monitor-program form: "/P%d "%s"\n/O%d "%s"\n/M%d "%s"\n" with "/E" at the end for the
// monitoring preferences. Lengths count UTF-16 units, so every name passes unchanged.
std::wstring KitMonitorParamText(const std::wstring& printer, const std::wstring& port, const std::wstring& model,
                                 bool fPreferences);

// One option in the length form: /<name><length> "<value>" and a line feed.
std::wstring KitLengthOption(const wchar_t* pszName, const std::wstring& value);

// The quoted value after "/FU" (any letter case) in a command line, or empty when there is none.
std::wstring KitFindFuValue(const std::wstring& cmdLine);

// A parameter-file name as given after /FU: a path that exists is used as is, anything else is
// looked for in the temporary folder (the program passes bare names such as Q_S1F.TMP too).
std::wstring KitResolveParamPath(const std::wstring& value);
