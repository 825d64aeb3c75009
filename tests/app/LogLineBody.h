// The body that the log-concurrency tests write as line n of a writer: long enough that a torn or
// interleaved line cannot pass for a whole one, and different per line.
#pragma once

#include <string>

inline std::wstring QxTestLogLineBody(const std::wstring& tag, int n)
{
    std::wstring body = tag + L" " + std::to_wstring(n) + L" ";
    body.append(120 + n % 61, static_cast<wchar_t>(L'a' + n % 26));
    body += L"|";
    return body;
}
