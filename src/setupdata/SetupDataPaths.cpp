/*
 * Pure string cuts and joins: the directory cut from the driver path is what the two joining
 * functions put before a file name.
 */
#include "setupdata/SetupDataPaths.h"

std::wstring DriverDirFromDriverPath(const std::wstring& driverPath)
{
    const size_t slash = driverPath.rfind(L'\\');
    if (slash == std::wstring::npos)
        return driverPath;
    // "C:\drv\a.dll" gives "C:\drv"; "\a.dll" gives an empty directory, which the joins treat as
    // none.
    return driverPath.substr(0, slash);
}

std::wstring DataFilePathIn(const std::wstring& driverDir, const std::wstring& dataFile)
{
    if (dataFile.empty() || dataFile.find(L'\\') != std::wstring::npos || driverDir.empty())
        return dataFile;
    return driverDir + L"\\" + dataFile;
}

std::wstring SetupDataPathIn(const std::wstring& driverDir, const std::wstring& name)
{
    if (name.empty() || driverDir.empty())
        return name;
    return driverDir + L"\\" + name;
}

std::wstring CutAtFirstComma(const std::wstring& text)
{
    return text.substr(0, text.find(L','));
}
