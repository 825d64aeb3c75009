// The portable half of the debug log: how one line is made of bytes, and the writers that hand a
// finished body to the platform's file appender. No Windows header: unit-tested and fuzzed natively.
#pragma once

#include <cstdint>
#include <string>

// Writes one line holding body (the appender adds the prefix and the line end); 1 written, 0 lost.
using QxLogSink = int (*)(const std::wstring& body);

// Installs the appender that the writers use; null switches logging off (the initial state). The
// platform's LogInit calls this once, before any second thread exists.
void QxLogSetSink(QxLogSink sink);
// True while a sink is installed.
bool QxLogIsOn();

// Bodies of the three writers, without the line end: "text", "label : text", "label : number".
// The text of "label : text" is a value that others control (a printer name, a path): its control
// characters are escaped (QxLogEscapeValue) so that it cannot end its line or forge another. Labels
// and the text of LogWrite are the program's own literals and pass unchanged.
std::wstring QxLogBodyStr(const wchar_t* pszLabel, const wchar_t* pszText);
std::wstring QxLogBodyInt(const wchar_t* pszLabel, long long nValue);

// A logged value with every control character (U+0000..U+001F, U+007F..U+009F) written as "\u" and
// four uppercase hexadecimal digits, the form that QxFormatLogLine gives characters above 255. All
// other characters pass unchanged, so ordinary values read as before.
std::wstring QxLogEscapeValue(const wchar_t* pszValue);

// The log never grows past this size: a write that would take it further first renames the file to
// its old-log name (QxLogOldPath), replacing an older one, and starts a new file.
constexpr uint64_t QX_LOG_CAP_BYTES = 16u * 1024u * 1024u;
// The lock every writer of the log takes for the size check and the rename of a full log, so that two
// writers that both found it full never both rename it: the second rename would put the new, nearly
// empty log in place of the full old one.
constexpr const wchar_t* QX_LOG_RENAME_LOCK_NAME = L"Q_S40IC.LogRenameLock";
// True when a file of cbFile bytes must be renamed before cbLine more bytes are appended. An empty
// file is never renamed, whatever the line.
bool QxLogNeedsNewFile(uint64_t cbFile, uint64_t cbLine);
// The old-log path: the log path with the extension of its file name replaced by ".OLD" (added when
// the name has none), so "...\Q_S40IC.LOG" gives "...\Q_S40IC.OLD". Empty for an empty path.
std::wstring QxLogOldPath(const std::wstring& logPath);

// The bytes of one log line: "%04X;" process id, "%5u:%02u.%03u; " tick time (minutes, seconds,
// milliseconds since system start), the body, CR LF. Every line feed inside the body also becomes
// CR LF. Characters 0..255 are single bytes; every character above 255 is written as "\u" and four
// uppercase hexadecimal digits (one escape per UTF-16 code unit, so surrogate pairs give two), which
// keeps the file 8-bit and loses nothing. The escape is not itself escaped: a body that already holds
// the six characters "\u263A" reads the same as one holding U+263A.
std::string QxFormatLogLine(uint32_t nProcessId, uint32_t nTickMs, const std::wstring& body);
