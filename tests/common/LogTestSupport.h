// Debug-log files in tests: reading one back (lines ended by CR LF, each with the strict prefix
// "%04X;%5u:%02u.%03u; "), and the bodies that the log-concurrency tests and their writer process write.
#pragma once

#include <string>
#include <vector>

struct CQxLogLine {
    unsigned long pid = 0;
    std::string body;
};

inline bool QxTestIsHexUpper(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}
inline bool QxTestIsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// True when line (without its CR LF) has the exact prefix; fills pid and body.
inline bool QxTestParseLogLine(const std::string& line, CQxLogLine& out)
{
    const size_t semi = line.find(';');
    if (semi == std::string::npos || semi < 4 || semi > 8)
        return false;
    unsigned long pid = 0;
    for (size_t i = 0; i < semi; ++i) {
        if (!QxTestIsHexUpper(line[i]))
            return false;
        pid = pid * 16 + (QxTestIsDigit(line[i]) ? line[i] - '0' : line[i] - 'A' + 10);
    }
    // "%5u:%02u.%03u; " is 14 characters after the semicolon.
    const std::string time = line.substr(semi + 1, 14);
    if (time.size() != 14)
        return false;
    size_t i = 0;
    while (i < 4 && time[i] == ' ')
        ++i;
    for (; i < 5; ++i) {
        if (!QxTestIsDigit(time[i]))
            return false;
    }
    if (time[5] != ':' || !QxTestIsDigit(time[6]) || time[6] > '5' || !QxTestIsDigit(time[7]) || time[8] != '.' ||
        !QxTestIsDigit(time[9]) || !QxTestIsDigit(time[10]) || !QxTestIsDigit(time[11]) || time[12] != ';' ||
        time[13] != ' ')
        return false;
    out.pid = pid;
    out.body = line.substr(semi + 1 + 14);
    return true;
}

// Splits a whole file into lines at CR LF. False when a line feed stands without its carriage return
// or the file does not end with a line end.
inline bool QxTestSplitLogLines(const std::string& bytes, std::vector<std::string>& lines)
{
    lines.clear();
    size_t start = 0;
    while (start < bytes.size()) {
        const size_t lf = bytes.find('\n', start);
        if (lf == std::string::npos || lf == start || bytes[lf - 1] != '\r')
            return false;
        lines.push_back(bytes.substr(start, lf - 1 - start));
        start = lf + 1;
    }
    return true;
}

// The body that the log-concurrency tests write as line n of a writer: long enough that a torn or
// interleaved line cannot pass for a whole one, and different per line.
inline std::wstring QxTestLogLineBody(const std::wstring& tag, int n)
{
    std::wstring body = tag + L" " + std::to_wstring(n) + L" ";
    body.append(120 + n % 61, static_cast<wchar_t>(L'a' + n % 26));
    body += L"|";
    return body;
}
