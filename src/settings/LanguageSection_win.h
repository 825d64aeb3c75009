// The language section of a model profile: which section serves the user's language, and its values.
// Section-name buffers hold 260 characters; capacities here are in bytes and, on success, come back as
// the bytes written including the terminator.
#pragma once

#include <windows.h>

// Negative results of the section choice.
enum {
    QX_LANG_BAD_ARGUMENT = -1,   // missing argument or empty profile path
    QX_LANG_NO_MEMORY = -2,      // section text or table could not be had
    QX_LANG_NO_ROOM = -3,        // the chosen name does not fit the caller's buffer
};

// >= 0 with a section name written (empty when none qualifies); negative as above.
int GetLanguageSection(wchar_t* pszSection, DWORD* pcbSection, const wchar_t* pszProfilePath);
// 0 with the section picked for langId by the table's order; negative as above.
int PickLanguageSection(wchar_t* pszSection, DWORD* pcbSection, const wchar_t* pszProfilePath, LANGID langId);
// 0 with the first section whose "ResDll" names an existing file, or an empty name; negative as above.
int FindResDllSection(wchar_t* pszSection, DWORD* pcbSection, const wchar_t* pszProfilePath);
// 1 when the profile's directory joined with pszFileName (at most 259 characters) names an existing
// file, else 0.
int IsResDllPresent(const wchar_t* pszFileName, const wchar_t* pszProfilePath);
