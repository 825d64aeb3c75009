// Reading registry values, one function per form. None of them looks at the value's type: what the
// registry holds under a name is read as the form asks (the drivers' installers write numbers as
// REG_DWORD or REG_BINARY alike). Each says what it does with a value of another size. The number and
// bounded-text forms do not allocate, so they may run where an out-of-memory failure has no handler;
// the text at its real size allocates and takes a lack of memory for a value it could not read.
#pragma once

#include <windows.h>

#include <cstddef>
#include <string>

// How many bytes a number may take.
enum QxRegNumberSize {
    // 0 to 4 bytes, read as a little-endian number whose missing high bytes are 0 (the frame's
    // settings, the log switch).
    QX_REG_NUMBER_UP_TO_4_BYTES,
    // Exactly 4 bytes (the monitored-printer entries' "Setting", which this program writes itself as a
    // REG_DWORD: anything else there is not its own).
    QX_REG_NUMBER_EXACTLY_4_BYTES,
};

// Reads the value as a number; false when it is missing, larger than 4 bytes or of another size than
// the rule allows, and *pdwData is then unchanged.
bool QxReadRegDword(HKEY hKey, const wchar_t* pszValue, DWORD* pdwData,
                    QxRegNumberSize size = QX_REG_NUMBER_UP_TO_4_BYTES);

// Reads the value as text of at most cbMax bytes into pszText, which holds cbMax / sizeof(wchar_t) + 1
// characters: the text ends at its first zero character or at the value's end (the registry does not
// promise a terminator; an odd last byte is dropped). False when the value is missing or longer than
// cbMax bytes, and pszText is then empty.
bool QxReadRegText(HKEY hKey, const wchar_t* pszValue, wchar_t* pszText, DWORD cbMax);

// The same into an array, whose size sets cbMax.
template <size_t N>
bool QxReadRegText(HKEY hKey, const wchar_t* pszValue, wchar_t (&szText)[N])
{
    static_assert(N > 1, "room for one character and the terminator");
    return QxReadRegText(hKey, pszValue, szText, static_cast<DWORD>((N - 1) * sizeof(wchar_t)));
}

// Reads the value as text at its real size into text: cbMax 0 asks the registry for the size (no
// limit), and a value of 0 bytes then counts as missing; otherwise the value may take at most cbMax
// bytes. The text ends at its first zero character or at the value's end (the registry does not
// promise a terminator); an odd last byte is read as a character of its own, its high byte 0. False
// when the value is missing, longer than cbMax, grew between the size query and the read, or memory
// ran out, and text is then empty. The key owner's QueryString (common/CRegKeyHandle_win.h) reads
// with it and gives a default text for false.
bool QxReadRegString(HKEY hKey, const wchar_t* pszValue, std::wstring& text, DWORD cbMax = 0);
