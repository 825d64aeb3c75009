// Values that the printer driver's setup-data file defines, located through the spooler.
#pragma once

#include <string>

class CSetupData {
public:
    CSetupData() = default;
    virtual ~CSetupData() = default;

    // The REG_SZ value valueName under HKEY_LOCAL_MACHINE\keyPath as the setup data of the printer's
    // driver defines it; empty when there is none, an argument is empty, or anything fails.
    std::wstring GetRegValue(const std::wstring& printerName, const std::wstring& keyPath,
                             const std::wstring& valueName);
    // The same for an installed driver given by name.
    std::wstring GetRegValueByDriver(const std::wstring& driverName, const std::wstring& keyPath,
                                     const std::wstring& valueName);

    // Spooler queries: true when the result is not empty.
    bool GetDriverDir(const std::wstring& printerName, std::wstring& directory);
    bool GetDataFilePath(const std::wstring& printerName, std::wstring& path);
    bool GetDriverName(const std::wstring& printerName, std::wstring& name);
    bool GetDriverFiles(const std::wstring& driverName, std::wstring& dataFilePath, std::wstring& driverDir);
    bool GetSetupDataPath(const std::wstring& printerName, std::wstring& path);
    bool GetSetupDataPathByDriver(const std::wstring& driverName, std::wstring& path);
    // The setup-data file's path and the driver directory (GetDriverDir; by driver, the directory of
    // GetDriverFiles) from one query of the spooler. True when path is not empty. GetSetupDataPath and
    // GetSetupDataPathByDriver are these without the directory.
    bool GetSetupDataLocation(const std::wstring& printerName, std::wstring& path, std::wstring& driverDir);
    bool GetSetupDataLocationByDriver(const std::wstring& driverName, std::wstring& path, std::wstring& driverDir);
};
