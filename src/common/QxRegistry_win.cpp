/*
 * Reads single registry values into a number, a caller's buffer or a string. The buffer size given
 * to RegQueryValueExW is the limit: a larger value makes the query fail and is not cut short.
 */
#include "common/QxRegistry_win.h"

#include <cstdint>
#include <new>
#include <vector>

bool QxReadRegDword(HKEY hKey, const wchar_t* pszValue, DWORD* pdwData, QxRegNumberSize size)
{
    // Starts as zeros because a short value fills only the front: the bytes 34 12 give 0x1234.
    BYTE data[sizeof(DWORD)] = {};
    DWORD cb = sizeof data;
    if (::RegQueryValueExW(hKey, pszValue, nullptr, nullptr, data, &cb) != ERROR_SUCCESS)
        return false;
    if (size == QX_REG_NUMBER_EXACTLY_4_BYTES && cb != sizeof data)
        return false;
    *pdwData = static_cast<DWORD>(data[0]) | static_cast<DWORD>(data[1]) << 8 | static_cast<DWORD>(data[2]) << 16 |
               static_cast<DWORD>(data[3]) << 24;
    return true;
}

bool QxReadRegText(HKEY hKey, const wchar_t* pszValue, wchar_t* pszText, DWORD cbMax)
{
    DWORD cb = cbMax;
    const LONG r = ::RegQueryValueExW(hKey, pszValue, nullptr, nullptr, reinterpret_cast<BYTE*>(pszText), &cb);
    // A failed query may leave the needed size in cb, so index 0 is used then. After success 5
    // bytes give index 2, inside the extra character.
    pszText[(r == ERROR_SUCCESS ? cb : 0) / sizeof(wchar_t)] = L'\0';
    return r == ERROR_SUCCESS;
}

bool QxReadRegString(HKEY hKey, const wchar_t* pszValue, std::wstring& text, DWORD cbMax)
{
    text.clear();
    DWORD cbSize = cbMax;
    if (cbSize == 0) {
        if (::RegQueryValueExW(hKey, pszValue, nullptr, nullptr, nullptr, &cbSize) != ERROR_SUCCESS)
            return false;
        if (cbSize == 0)
            return false;
    }
    try {
        // Two zero bytes beyond the value terminate it whatever the registry stored.
        const uint64_t cbBuffer = static_cast<uint64_t>(cbSize) + 2;
        // For 5 bytes cbBuffer is 7 and the buffer 4 characters: the odd byte lands in the third,
        // and the fourth stays zero.
        std::vector<wchar_t> buffer(static_cast<size_t>((cbBuffer + 1) / sizeof(wchar_t)), L'\0');
        DWORD cbRead = cbSize;
        if (::RegQueryValueExW(hKey, pszValue, nullptr, nullptr, reinterpret_cast<BYTE*>(buffer.data()), &cbRead) !=
            ERROR_SUCCESS)
            return false;
        text.assign(buffer.data());
        return true;
    } catch (const std::bad_alloc&) {
        text.clear();
        return false;
    }
}
