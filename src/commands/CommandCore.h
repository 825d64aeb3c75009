// Texts that the commands build and take apart: parameter files, command lines, extension values of
// the three kinds, and the utility-call names. Portable: no Windows header.
#pragma once

#include <functional>
#include <string>
#include <vector>

// Parameter file for the monitor program: "/P%d "%s"\n/O%d "%s"\n/M%d "%s"\n%s" with the lengths
// in UTF-16 characters, ending with "/E" for the preferences, else with the line feed.
std::wstring QxFormatMonitorParams(const std::wstring& printer, const std::wstring& port, const std::wstring& modelID,
                                   bool fPreferences);

// Parameter file for an extension program: "%s\n/P "%s"\n/M "%s"\n/D "%s"\n/O "%s"".
std::wstring QxFormatExtensionParams(const std::wstring& arguments, const std::wstring& printer,
                                     const std::wstring& modelID, const std::wstring& driver, const std::wstring& port);

// A value that the plain form can carry: between double quotes on a line of its own, so it must hold
// neither a double quote nor a line break (either would let it add options of its own).
bool QxIsPlainOptionValue(const std::wstring& value);

// The program of an extension entry as the process to start: a full path as it stands. Any other name
// is looked for as the system's usual search of a command line does, in each of folders in order (the
// caller gives the driver folder, the system folder, the Windows folder, then PATH; the current folder
// is never among them), with ".exe" added when its file name has no extension: the first candidate
// that fExists accepts. False for a relative name that would leave a folder ("..", a drive or stream,
// a leading separator), and when no folder holds the program. Empty folders are skipped; a candidate
// that does not fit a path buffer is none.
bool QxPlaceExtensionProgram(const std::wstring& program, const std::vector<std::wstring>& folders,
                             const std::function<bool(const std::wstring&)>& fExists, std::wstring& path);

// Command line naming a parameter file: program, " /FU ", then the file path in double quotes.
std::wstring QxFormatFuCommandLine(const std::wstring& program, const std::wstring& paramFile);

// The arguments of a command line that starts program: what follows its program part, leading blanks
// left out. The program part is the quoted text when the line begins with a double quote, else the
// program's own text when the line begins with it (a path with blanks), else the text up to the
// first blank. With an empty program, program receives the program part (without quotes).
std::wstring QxArgumentsOfCommandLine(const std::wstring& cmdLine, std::wstring& program);

// A program entry: true with program and arguments when the value has a blank (split at the first
// one); false (program = whole value, no arguments) without a blank.
bool QxSplitAtFirstBlank(const std::wstring& value, std::wstring& program, std::wstring& arguments);

// Driver-update command text: the folder in place of the first "%s", "%%" read as one "%"; every other
// character, a later "%s" included, is copied unchanged. The value is never used as a format.
std::wstring QxSubstituteFolder(const std::wstring& value, const std::wstring& folder);

// Splits a driver-update command at its first "/": program = the text before it without trailing
// blanks, parameters = the rest from the "/" on. Without "/", the whole text and no parameters.
void QxSplitDriverUpdateCommand(const std::wstring& command, std::wstring& program, std::wstring& parameters);

// A utility entry "<library> /U<number>": true with the library (text before the first " /U") and the
// number read like a decimal long; false when there is no " /U".
bool QxParseUtilityValue(const std::wstring& value, std::wstring& library, int& number);

// Name of the per-printer utility semaphore: the printer name with every backslash made a slash.
std::wstring QxUtilitySemaphoreName(const std::wstring& printer);

// Export name of utility number n (1..13), or null when the table has no such number.
const char* QxUtilityExportName(int number);
// True for the numbers whose export is ever called: 1, 2, 3 and 11.
bool QxIsCalledUtility(int number);
