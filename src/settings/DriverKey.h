// The registry path of a driver's key, "Software\ORVEX\KVZ3\Driver\" + driver name: the real registry's
// and the setup data's driver values live under it. Every user builds it here.
#pragma once

#include <cstddef>
#include <string>

// The path for driverName, of any length (the setup-data lookups take a string).
std::wstring QxDriverKeyPath(const std::wstring& driverName);

// The path for pszDriverName (null counts as empty), followed by pszSuffix when one is given (for
// instance QX_REG_MENU_SUFFIX), in pszKey[cchKey] with its terminator. False, with pszKey empty, when it
// does not fit: nothing is ever cut.
bool QxFormatDriverKey(wchar_t* pszKey, size_t cchKey, const wchar_t* pszDriverName,
                       const wchar_t* pszSuffix = nullptr);
