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
    // GetSetupDataPathByDriver are these without the directory. When false, *pfUnreadable (when given)
    // says why: true when nothing could be read (the spooler gave no answer about the printer or the
    // drivers, the driver's data file cannot be opened, memory ran out), false when what was read names
    // no setup data (no such driver, no data file, no setup-data name in it).
    bool GetSetupDataLocation(const std::wstring& printerName, std::wstring& path, std::wstring& driverDir,
                              bool* pfUnreadable = nullptr);
    bool GetSetupDataLocationByDriver(const std::wstring& driverName, std::wstring& path, std::wstring& driverDir,
                                      bool* pfUnreadable = nullptr);
};

// Reads of this thread that could not be done at all: the spooler gave no answer about the driver, or the
// setup data or the profile could not be opened or read. An empty answer then says nothing about the
// value, so a piece of work that would act on a missing value (the start-up's clean-up) compares the count
// before and after its reads and acts only when it did not change. Counted since the thread began.
size_t QxUnreadCount();
// Counts one such read (the profile's readers report theirs here).
void QxNoteUnread();

// Unless a test puts a function here, every lookup reads the setup data. The function is asked before
// each lookup with its key path and value name; when it answers true, that lookup finds the setup data
// unreadable, as while a driver update replaces the file: it answers empty, counts as unread, and an
// active batch (CSetupDataBatch.h) drops its load of that setup data.
extern bool (*g_pfnQxSetupDataUnreadable)(const std::wstring& keyPath, const std::wstring& valueName);
