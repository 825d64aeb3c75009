// The kit's event log: every kit program and library appends one line per event to the file named
// by the environment variable QX_KIT_LOG, so tests and the demo see what the program started or
// called without handling any window.
//
// Line format (UTF-8, CR LF at the end): fields separated by one TAB, each "key=value". The first
// fields are always prog=<file name of the component>, event=<what happened>, pid=<process id> and
// tick=<GetTickCount64 in ms>. In values, backslash, TAB, CR and LF are written as \\, \t, \r, \n.
#pragma once

#include <windows.h>

#include <string>
#include <utility>
#include <vector>

using CKitLogFields = std::vector<std::pair<std::string, std::wstring>>;

// One parsed line of the log.
struct CKitLogEntry {
    CKitLogFields m_fields;
    // Value of the first field named key, or empty.
    std::wstring Get(const char* pszKey) const;
    bool Has(const char* pszKey) const;
};

// Value of an environment variable, or empty when it is not set.
std::wstring KitGetEnv(const wchar_t* pszName);
// True when the variable is set (also when empty).
bool KitHasEnv(const wchar_t* pszName);
// A Unix path (beginning with "/") in Wine's Z: drive form; any other text unchanged.
std::wstring KitUnixToWinPath(const std::wstring& path);
// The log file named by QX_KIT_LOG (a Unix path is mapped to Z:), or empty when logging is off.
std::wstring KitLogPath();

// Appends one line "prog=… event=… pid=… tick=…" followed by the fields. 1 written, 0 logging
// off, -1 the file could not be written.
int KitLogEvent(const wchar_t* pszProg, const wchar_t* pszEvent, const CKitLogFields& fields);

// Reads and parses every line of a log file (empty when the file cannot be read).
std::vector<CKitLogEntry> KitReadLog(const std::wstring& path);

std::string KitToUtf8(const std::wstring& text);
std::wstring KitFromUtf8(const std::string& text);
// The file name part of a path (after the last backslash or slash).
std::wstring KitFileName(const std::wstring& path);
