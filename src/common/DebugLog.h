// The diagnostic log: one 8-bit text file shared by all instances, switched on by a registry value.
// Each line: "%04X;" process id, "%5u:%02u.%03u; " tick time, the body, CR LF (formatting and the
// writers: DebugLogCore.h). One open-append-close with a single write per line, taken in turns (a
// turn is waited for at most about 100 ms), so lines of threads and processes do not mix.
#pragma once

// 1 when logging is on (valueName under HKCU\SOFTWARE\ORVEX\KVZ3 is a non-zero 4-byte value), else 0.
// The file is pszPath, or pszFallbackPath when pszPath cannot be opened for appending; when neither
// can, logging is off. A file that reaches 16 MiB is renamed to the same name with ".OLD" (replacing
// an older one) and a new file is started.
int LogInit(const wchar_t* pszPath, const wchar_t* pszValueName, const wchar_t* pszFallbackPath = nullptr);
// Writers: 1 when the line was written; 0 when logging is off, an argument is null or the file fails.
int LogWrite(const wchar_t* pszText);
int LogWriteStr(const wchar_t* pszLabel, const wchar_t* pszText);   // "label : text"
int LogWriteInt(const wchar_t* pszLabel, long long nValue);         // "label : number" (signed)
// Closes a file that a write left open (normally nothing to do).
void LogClose();

// How long a writer waits for its turn before it writes without one: about 100 ms unless changed.
// Tests that load many writers at once on a busy machine set a longer wait, so that what they check
// (whole lines while writers take turns) does not depend on the machine's speed.
void LogSetTurnWait(unsigned int nMilliseconds);
