// Reading a small registry number the way the frame's settings are read.
#pragma once

#include <windows.h>

// Reads a value of at most 4 bytes as a number (its type is not examined); false when the value is
// missing or larger, and *pdwData is then unchanged.
inline bool QxReadRegDword(HKEY hKey, const wchar_t* pszValue, DWORD* pdwData)
{
    DWORD data = 0;
    DWORD cb = sizeof(data);
    if (::RegQueryValueExW(hKey, pszValue, nullptr, nullptr, reinterpret_cast<BYTE*>(&data), &cb) != ERROR_SUCCESS)
        return false;
    *pdwData = data;
    return true;
}
