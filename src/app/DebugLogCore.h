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
std::wstring QxLogBodyStr(const wchar_t* pszLabel, const wchar_t* pszText);
std::wstring QxLogBodyInt(const wchar_t* pszLabel, long long nValue);

// The bytes of one log line: "%04X;" process id, "%5u:%02u.%03u; " tick time (minutes, seconds,
// milliseconds since system start), the body, CR LF. Every line feed inside the body also becomes
// CR LF. Characters 0..255 are single bytes; every character above 255 is written as "\u" and four
// uppercase hexadecimal digits (one escape per UTF-16 code unit, so surrogate pairs give two), which
// keeps the file 8-bit and loses nothing. The escape is not itself escaped: a body that already holds
// the six characters "\u263A" reads the same as one holding U+263A.
std::string QxFormatLogLine(uint32_t nProcessId, uint32_t nTickMs, const std::wstring& body);
