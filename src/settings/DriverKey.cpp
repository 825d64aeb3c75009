/*
 * Builds a driver's registry key path by putting the driver name behind one fixed prefix, either
 * as a string or in a caller's buffer, which is emptied when an append fails.
 */
#include "settings/DriverKey.h"

#include "common/QxString.h"
#include "common/RegLayout.h"

std::wstring QxDriverKeyPath(const std::wstring& driverName)
{
    return QX_REG_DRIVER_PREFIX + driverName;
}

bool QxFormatDriverKey(wchar_t* pszKey, size_t cchKey, const wchar_t* pszDriverName, const wchar_t* pszSuffix)
{
    if (!QxCopy(pszKey, cchKey, QX_REG_DRIVER_PREFIX))
        return false;
    if (QxAppend(pszKey, cchKey, pszDriverName != nullptr ? pszDriverName : L"") &&
        (pszSuffix == nullptr || QxAppend(pszKey, cchKey, pszSuffix)))
        return true;
    pszKey[0] = L'\0';
    return false;
}
