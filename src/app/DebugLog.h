// The diagnostic log: one 8-bit text file shared by all instances, switched on by a registry value.
// Each line: "%04X;" process id, "%5u:%02u.%03u; " tick time, the body, CR LF (formatting and the
// writers: DebugLogCore.h). One open-append-close with a single write per line, taken in turns, so
// lines of threads and processes never mix.
#pragma once

// 1 when logging is on (valueName under HKCU\SOFTWARE\ORVEX\KVZ3 is a non-zero 4-byte value), else 0.
int LogInit(const wchar_t* pszPath, const wchar_t* pszValueName);
// Writers: 1 when the line was written; 0 when logging is off, an argument is null or the file fails.
int LogWrite(const wchar_t* pszText);
int LogWriteStr(const wchar_t* pszLabel, const wchar_t* pszText);   // "label : text"
int LogWriteInt(const wchar_t* pszLabel, long long nValue);         // "label : number" (signed)
// Closes a file that a write left open (normally nothing to do).
void LogClose();
