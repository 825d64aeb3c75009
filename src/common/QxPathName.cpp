/*
 * Judges names and paths by their characters alone, without asking the file system, so a true
 * result says nothing about whether the file exists. Both separators count alike in the tests, and
 * only QxUseBackslashes changes its input.
 */
#include "common/QxPathName.h"

namespace {

bool IsSeparator(wchar_t c)
{
    return c == L'\\' || c == L'/';
}

bool IsAsciiLetter(wchar_t c)
{
    return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z');
}

}   // namespace

bool QxIsBareFileName(const std::wstring& name)
{
    if (name.empty() || name.find(L"..") != std::wstring::npos)
        return false;
    for (wchar_t c : name) {
        if (IsSeparator(c) || c == L':' || c == L'\0')
            return false;
    }
    return true;
}

bool QxIsNameBelowFolder(const std::wstring& name)
{
    // The ".." search is plain text, so "a..b" is refused as well as "..\b".
    if (name.empty() || IsSeparator(name[0]) || name.find(L"..") != std::wstring::npos)
        return false;
    for (wchar_t c : name) {
        if (c == L':' || c == L'\0')
            return false;
    }
    return true;
}

void QxUseBackslashes(wchar_t* pszText)
{
    for (wchar_t* p = pszText; p != nullptr && *p != L'\0'; ++p) {
        if (*p == L'/')
            *p = L'\\';
    }
}

bool QxIsFullPath(const std::wstring& path)
{
    // The size test comes first so that path[2] exists.
    if (path.size() >= 3 && IsAsciiLetter(path[0]) && path[1] == L':' && IsSeparator(path[2]))
        return true;
    return path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1]);
}
