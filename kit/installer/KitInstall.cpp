/*
 * Installs and removes the demo driver, its program files, printers and per-user start-up entries,
 * and starts those entries. The driver has to be registered before a printer is added, because
 * KitAddPrinter refers to it by name, and printers have to go before the driver does. A start-up
 * entry is a pair, a Run value and the parameter file its command names, and the functions here
 * create and delete the two together. Most results are 1 or 0 with a text in error, and things
 * already present or already gone generally count as success, so steps can be repeated.
 */
#include "KitInstall.h"

#include "KitParamFile.h"
#include "common/QxHandles_win.h"

#include <winspool.h>

#include <cwctype>

// The name the driver is registered under. FindInstalledDriver compares it with exact case, and
// the by-port parameter file carries it too.
const wchar_t kKitDriverName[] = L"ORVEX KVZ3 Demo";
const wchar_t kKitModelID[] = L"KVZDEMO1";
const wchar_t kKitAppDir[] = L"C:\\Program Files\\ORVEX\\KVZ3";
const wchar_t kKitRunKey[] = L"software\\Microsoft\\Windows\\CurrentVersion\\Run";
// Has to stay in capitals: KitStartAll converts each command to upper case before it searches for
// this name.
const wchar_t kKitProgramName[] = L"Q_S40IC.EXE";

namespace {

#ifdef _WIN64
// The environment follows the bitness of this build. The array is not const because the spooler
// interfaces take a pointer to writable text.
wchar_t kEnvironment[] = L"Windows x64";
#else
wchar_t kEnvironment[] = L"Windows NT x86";
#endif
const wchar_t kDriverFile[] = L"QXDEMODRV.DLL";
const wchar_t kDataFile[] = L"QXDEMO.INI";
const wchar_t kInkOrderKey[] = L"Software\\ORVEX\\ORVEX KVZ3 Demo IO_URL";

// A printer handle that is closed exactly once.
class CKitPrinter {
public:
    CKitPrinter() = default;
    ~CKitPrinter()
    {
        if (m_h != nullptr)
            ClosePrinter(m_h);
    }
    // A copy would hold the same handle and close it a second time.
    CKitPrinter(const CKitPrinter&) = delete;
    CKitPrinter& operator=(const CKitPrinter&) = delete;
    // Leaves the handle null on failure, so the destructor then has nothing to close. Open an
    // object once only, since a second call would overwrite the first handle without closing it.
    bool Open(const std::wstring& name, DWORD access)
    {
        PRINTER_DEFAULTSW defaults = {nullptr, nullptr, access};
        return OpenPrinterW(const_cast<wchar_t*>(name.c_str()), &m_h, &defaults) != FALSE;
    }
    HANDLE Get() const { return m_h; }

private:
    HANDLE m_h = nullptr;
};

std::wstring ErrorText(const wchar_t* pszWhat, DWORD code)
{
    return std::wstring(pszWhat) + L" (error " + std::to_wstring(code) + L")";
}

// Also true for a folder, since only the presence of attributes is tested.
bool FileExists(const std::wstring& path)
{
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Compares sizes first and then the bytes block by block. Anything that prevents the comparison,
// such as a file that cannot be opened, counts as different, so CopyOver reports its copy error.
bool SameContent(const std::wstring& a, const std::wstring& b)
{
    std::wstring textA, textB;
    // Sharing read, write and delete lets the file be opened while another process has it in use,
    // which is the case CopyOver needs this for.
    HANDLE ha = CreateFileW(a.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, 0, nullptr);
    HANDLE hb = CreateFileW(b.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, 0, nullptr);
    CKernelHandle fa(ha), fb(hb);
    if (!fa || !fb)
        return false;
    LARGE_INTEGER sa = {}, sb = {};
    if (!GetFileSizeEx(ha, &sa) || !GetFileSizeEx(hb, &sb) || sa.QuadPart != sb.QuadPart)
        return false;
    char bufA[4096], bufB[4096];
    for (;;) {
        DWORD gotA = 0, gotB = 0;
        if (!ReadFile(ha, bufA, sizeof bufA, &gotA, nullptr) || !ReadFile(hb, bufB, sizeof bufB, &gotB, nullptr))
            return false;
        if (gotA != gotB || memcmp(bufA, bufB, gotA) != 0)
            return false;
        // Both files ended together without a difference.
        if (gotA == 0)
            return true;
    }
}

// Copies source over target; a target in use that already holds the same bytes is left alone.
bool CopyOver(const std::wstring& source, const std::wstring& target, std::wstring& error)
{
    if (CopyFileW(source.c_str(), target.c_str(), FALSE))
        return true;
    // Kept before SameContent runs, because its own system calls can replace the last error.
    DWORD code = GetLastError();
    if (SameContent(source, target))
        return true;
    error = ErrorText((L"cannot copy " + source + L" to " + target).c_str(), code);
    return false;
}

// Creates each level of dir in turn, as CreateDirectoryW makes one level at a time. The search
// starts at index 3 to step over a drive root such as "C:\". For "C:\Program Files\ORVEX\KVZ3" it
// creates "C:\Program Files", then "C:\Program Files\ORVEX", and finally the whole path when no
// further backslash is found.
bool CreateFolders(const std::wstring& dir)
{
    for (size_t pos = dir.find(L'\\', 3);; pos = dir.find(L'\\', pos + 1)) {
        std::wstring part = dir.substr(0, pos);
        // A level that already exists is accepted, so a repeated installation passes.
        if (!CreateDirectoryW(part.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
            return false;
        if (pos == std::wstring::npos)
            return true;
    }
}

// "C:\a\b.dll" gives "C:\a"; a null pointer or a name without a backslash gives an empty text.
std::wstring FolderOf(const wchar_t* pszPath)
{
    std::wstring path = pszPath != nullptr ? pszPath : L"";
    size_t cut = path.find_last_of(L'\\');
    return cut == std::wstring::npos ? std::wstring() : path.substr(0, cut);
}

// Searches the drivers registered for this build's environment. A failed enumeration gives the
// same answer as a driver that is not there. The folder is optional output and is taken from the
// path the spooler reports, which need not be the folder the files were first copied to.
bool FindInstalledDriver(const wchar_t* pszDriverName, std::wstring* pDriverFolder)
{
    DWORD needed = 0, count = 0;
    // This call only asks for the buffer size; it is expected to fail when drivers exist.
    EnumPrinterDriversW(nullptr, kEnvironment, 3, nullptr, 0, &needed, &count);
    if (needed == 0)
        return false;
    std::vector<BYTE> buf(needed);
    if (!EnumPrinterDriversW(nullptr, kEnvironment, 3, buf.data(), needed, &needed, &count))
        return false;
    // The names and paths in these records point into buf, so the folder has to be copied out
    // before buf goes away.
    auto* info = reinterpret_cast<DRIVER_INFO_3W*>(buf.data());
    for (DWORD i = 0; i < count; ++i) {
        if (info[i].pName != nullptr && wcscmp(info[i].pName, pszDriverName) == 0) {
            if (pDriverFolder != nullptr)
                *pDriverFolder = FolderOf(info[i].pDriverPath);
            return true;
        }
    }
    return false;
}

// Multi-string of the files the driver depends on: every driver file except the driver file and
// the data file, which have fields of their own.
std::vector<wchar_t> DependentFiles()
{
    // Each name ends with a zero and one more zero ends the list. With the present files that is
    // QXDEMO.INF, Q_DAUDF1.DLL and QXEXTAPP.EXE, each with its zero, then the final zero.
    std::vector<wchar_t> list;
    for (const auto& name : KitDriverFiles()) {
        if (name == kDriverFile || name == kDataFile)
            continue;
        list.insert(list.end(), name.begin(), name.end());
        list.push_back(L'\0');
    }
    list.push_back(L'\0');
    return list;
}

}   // namespace

// One list drives both copy passes of KitInstallDriver and the dependent files given to the
// spooler. A name added here therefore reaches all of them.
const std::vector<std::wstring>& KitDriverFiles()
{
    static const std::vector<std::wstring> files = {L"QXDEMODRV.DLL", L"QXDEMO.INI", L"QXDEMO.INF", L"Q_DAUDF1.DLL",
                                                    L"QXEXTAPP.EXE"};
    return files;
}

// Files for the program folder. QXEXTAPP.EXE is in the driver list as well, so it is installed in
// both places.
const std::vector<std::wstring>& KitAppFiles()
{
    static const std::vector<std::wstring> files = {L"Q_S40IC.EXE",  L"Q_S20RN1.EXE", L"KVZDEMO1.INI", L"QXRESENU.DLL",
                                                    L"QXRESDEU.DLL", L"QXBMP.DLL",    L"QXPRN.DLL",    L"QXUTY.DLL",
                                                    L"QXDRVUPD.EXE", L"QXEXTAPP.EXE"};
    return files;
}

std::wstring KitDefaultKitDir()
{
    wchar_t path[MAX_PATH + 1] = {};
    DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH + 1);
    // A path too long for the buffer is cut and reported as MAX_PATH + 1 characters, which this
    // test turns into an empty result.
    if (n == 0 || n > MAX_PATH)
        return std::wstring();
    return FolderOf(path);
}

int KitGetDriverDirectory(std::wstring& dir, std::wstring& error)
{
    wchar_t buf[MAX_PATH + 1] = {};
    DWORD needed = 0;
    // The spooler takes the buffer size in bytes, hence sizeof: 261 characters are 522 bytes.
    if (!GetPrinterDriverDirectoryW(nullptr, kEnvironment, 1, reinterpret_cast<BYTE*>(buf), sizeof buf, &needed)) {
        error = ErrorText(L"GetPrinterDriverDirectoryW failed", GetLastError());
        return 0;
    }
    dir = buf;
    return 1;
}

int KitGetInstalledDriverFolder(const wchar_t* pszDriverName, std::wstring& dir)
{
    dir.clear();
    // A registered driver whose reported path has no folder part also counts as not found.
    return FindInstalledDriver(pszDriverName, &dir) && !dir.empty() ? 1 : 0;
}

// Copies the files to the spooler's folder, registers the driver unless it is already there, then
// completes the driver's own folder if that is a different one. Files missing from the kit are
// added to warnings, while a failed copy ends the installation. Nothing is rolled back on failure,
// but a later call copies over what is there and goes on.
int KitInstallDriver(const std::wstring& kitDir, std::vector<std::wstring>& warnings, std::wstring& error)
{
    std::wstring driverDir;
    if (!KitGetDriverDirectory(driverDir, error))
        return 0;
    // The spooler takes the files from its driver folder: copy first, then install.
    const std::wstring source = kitDir + L"\\driver\\";
    for (const auto& name : KitDriverFiles()) {
        if (!FileExists(source + name)) {
            warnings.push_back(source + name);
            continue;
        }
        if (!CopyOver(source + name, driverDir + L"\\" + name, error))
            return 0;
    }
    // These two files are required, the others are optional. The test looks at the target folder,
    // so a copy left by an earlier installation is enough even when the kit lacks the file.
    if (!FileExists(driverDir + L"\\" + kDriverFile) || !FileExists(driverDir + L"\\" + kDataFile)) {
        error = L"the kit's driver file or data file is missing in " + source;
        return 0;
    }

    if (!FindInstalledDriver(kKitDriverName, nullptr)) {
        // Has to live until AddPrinterDriverW returns, because info only holds a pointer to its
        // data.
        std::vector<wchar_t> dependent = DependentFiles();
        DRIVER_INFO_3W info = {};
        info.cVersion = 3;
        info.pName = const_cast<wchar_t*>(kKitDriverName);
        info.pEnvironment = kEnvironment;
        info.pDriverPath = const_cast<wchar_t*>(kDriverFile);
        info.pDataFile = const_cast<wchar_t*>(kDataFile);
        // No configuration library: the spooler would call into it when a printer is added.
        info.pConfigFile = const_cast<wchar_t*>(kDataFile);
        info.pDependentFiles = dependent.data();
        info.pDefaultDataType = const_cast<wchar_t*>(L"RAW");
        if (!AddPrinterDriverW(nullptr, 3, reinterpret_cast<BYTE*>(&info))) {
            error = ErrorText(L"AddPrinterDriverW failed", GetLastError());
            return 0;
        }
    }

    // Some spoolers move only the driver, data and configuration files into the driver's own
    // folder; the setup data and the helper library must lie there too.
    std::wstring installed;
    if (!KitGetInstalledDriverFolder(kKitDriverName, installed)) {
        error = L"the driver was not found after installing it";
        return 0;
    }
    // Windows paths ignore case, so a mere difference in letters must not cause a second copy into
    // the same folder.
    if (_wcsicmp(installed.c_str(), driverDir.c_str()) != 0) {
        for (const auto& name : KitDriverFiles()) {
            // Missing files are passed over silently here because the first loop has already put
            // them in warnings.
            if (FileExists(source + name) && !CopyOver(source + name, installed + L"\\" + name, error))
                return 0;
        }
    }
    return 1;
}

int KitUninstallDriver(std::wstring& error)
{
    // The key is removed even when the driver is not installed, and the outcome does not affect
    // the return value.
    KitSetInkOrder(false, error);
    if (!FindInstalledDriver(kKitDriverName, nullptr))
        return 1;
    // The spooler refuses this while a printer still uses the driver, so printers have to be
    // deleted first.
    if (!DeletePrinterDriverW(nullptr, kEnvironment, const_cast<wchar_t*>(kKitDriverName))) {
        error = ErrorText(L"DeletePrinterDriverW failed (is a printer still using the driver?)", GetLastError());
        return 0;
    }
    return 1;
}

// The presence of the key is the whole setting; no value is written in it. It lies under
// HKEY_LOCAL_MACHINE, so the caller normally needs administrator rights for both directions.
int KitSetInkOrder(bool fOn, std::wstring& error)
{
    if (fOn) {
        HKEY h = nullptr;
        LONG r = RegCreateKeyExW(HKEY_LOCAL_MACHINE, kInkOrderKey, 0, nullptr, 0, KEY_WRITE, nullptr, &h, nullptr);
        CUniqueRegKey key(h);
        if (r != ERROR_SUCCESS) {
            error = ErrorText(L"cannot create the ink-ordering key", static_cast<DWORD>(r));
            return 0;
        }
        return 1;
    }
    LONG r = RegDeleteTreeW(HKEY_LOCAL_MACHINE, kInkOrderKey);
    // A key that does not exist is already in the wanted state. The result of the second delete is
    // not looked at, since the tree call may have removed the key itself.
    if (r == ERROR_SUCCESS || r == ERROR_FILE_NOT_FOUND) {
        RegDeleteKeyW(HKEY_LOCAL_MACHINE, kInkOrderKey);
        return 1;
    }
    error = ErrorText(L"cannot delete the ink-ordering key", static_cast<DWORD>(r));
    return 0;
}

// Fills the program folder from the kit's app subfolder. Missing files are appended to the same
// kind of warning list as in KitInstallDriver, so a caller can pass one list through both; the
// first copy that fails ends the call with the earlier files left in place.
int KitInstallAppFiles(const std::wstring& kitDir, const std::wstring& appDir, std::vector<std::wstring>& warnings,
                       std::wstring& error)
{
    if (!CreateFolders(appDir)) {
        error = ErrorText((L"cannot create " + appDir).c_str(), GetLastError());
        return 0;
    }
    const std::wstring source = kitDir + L"\\app\\";
    for (const auto& name : KitAppFiles()) {
        if (!FileExists(source + name)) {
            warnings.push_back(source + name);
            continue;
        }
        if (!CopyOver(source + name, appDir + L"\\" + name, error))
            return 0;
    }
    return 1;
}

int KitAddPrinter(const std::wstring& printer, const std::wstring& port, std::wstring& error)
{
    PRINTER_INFO_2W info = {};
    info.pPrinterName = const_cast<wchar_t*>(printer.c_str());
    info.pPortName = const_cast<wchar_t*>(port.c_str());
    info.pDriverName = const_cast<wchar_t*>(kKitDriverName);
    info.pPrintProcessor = const_cast<wchar_t*>(L"WinPrint");
    info.pDatatype = const_cast<wchar_t*>(L"RAW");
    info.Attributes = PRINTER_ATTRIBUTE_LOCAL;
    HANDLE h = AddPrinterW(nullptr, 2, reinterpret_cast<BYTE*>(&info));
    if (h == nullptr) {
        DWORD code = GetLastError();
        // An existing printer of this name is left as it is, including its port and driver, even
        // if they differ from what was asked for.
        if (code == ERROR_PRINTER_ALREADY_EXISTS)
            return 1;
        error = ErrorText(L"AddPrinterW failed", code);
        return 0;
    }
    // AddPrinterW returns an open handle; closing it does not remove the printer.
    ClosePrinter(h);
    return 1;
}

int KitDeletePrinter(const std::wstring& printer, std::wstring& error)
{
    CKitPrinter handle;
    // DeletePrinter needs a handle opened with administrative access, which PRINTER_ALL_ACCESS
    // includes.
    if (!handle.Open(printer, PRINTER_ALL_ACCESS)) {
        DWORD code = GetLastError();
        // The spooler does not know the name, so there is nothing to delete.
        if (code == ERROR_INVALID_PRINTER_NAME)
            return 1;
        error = ErrorText(L"OpenPrinterW failed", code);
        return 0;
    }
    if (!DeletePrinter(handle.Get())) {
        error = ErrorText(L"DeletePrinter failed", GetLastError());
        return 0;
    }
    return 1;
}

bool KitPrinterExists(const std::wstring& printer)
{
    CKitPrinter handle;
    // An empty name is answered without asking the spooler. A printer that exists but cannot be
    // opened with use access gives false too.
    return !printer.empty() && handle.Open(printer, PRINTER_ACCESS_USE);
}

// Gives an empty text when the printer cannot be opened or queried. A caller that needs the port
// for cleaning up has to ask before it deletes the printer.
std::wstring KitGetPrinterPort(const std::wstring& printer)
{
    CKitPrinter handle;
    if (printer.empty() || !handle.Open(printer, PRINTER_ACCESS_USE))
        return std::wstring();
    DWORD needed = 0;
    // As with the driver list, the first call only finds the size, which covers the record and the
    // texts it points to.
    GetPrinterW(handle.Get(), 2, nullptr, 0, &needed);
    if (needed == 0)
        return std::wstring();
    std::vector<BYTE> buf(needed);
    if (!GetPrinterW(handle.Get(), 2, buf.data(), needed, &needed))
        return std::wstring();
    auto* info = reinterpret_cast<PRINTER_INFO_2W*>(buf.data());
    return info->pPortName != nullptr ? info->pPortName : L"";
}

std::wstring KitStartupParamText(const std::wstring& printer, const std::wstring& port, bool fByPort)
{
    // For printer "Demo" on USB001 this gives the lines /P4 "Demo", /O6 "USB001" and /M8
    // "KVZDEMO1".
    if (!fByPort)
        return KitMonitorParamText(printer, port, kKitModelID, false);
    // Without a printer name the program cannot ask the spooler for the driver: name it.
    return KitLengthOption(L"O", port) + KitLengthOption(L"D", kKitDriverName) + KitLengthOption(L"M", kKitModelID);
}

std::wstring KitStartupCommand(const std::wstring& appDir, const std::wstring& paramFile)
{
    // The quotes keep a folder such as "C:\Program Files" in one piece, and KitFindFuValue depends
    // on those around the parameter file to read its path back.
    return L"\"" + appDir + L"\\" + kKitProgramName + L"\" /FU \"" + paramFile + L"\" /EF \"HKCU\"";
}

// Creates a start-up entry in the order parameter file, then Run value, so the command never names
// a file that was not yet written. The value is named after the port or the printer, and the same
// name has to be given to KitRemoveStartup later.
int KitWriteStartup(const std::wstring& printer, const std::wstring& port, bool fByPort, const std::wstring& appDir,
                    std::wstring& valueName, std::wstring& paramFile, std::wstring& error)
{
    valueName = fByPort ? port : printer;
    if (valueName.empty()) {
        error = fByPort ? L"a start-up value by port needs a port name" : L"a start-up value needs a printer name";
        return 0;
    }
    // A value that is replaced leaves no parameter file behind.
    if (!KitRemoveStartup(valueName, error))
        return 0;
    if (!KitWriteParamFile(KitStartupParamText(printer, port, fByPort), paramFile)) {
        error = ErrorText(L"cannot write the parameter file", GetLastError());
        return 0;
    }
    std::wstring command = KitStartupCommand(appDir, paramFile);
    HKEY h = nullptr;
    LONG r = RegCreateKeyExW(HKEY_CURRENT_USER, kKitRunKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &h, nullptr);
    CUniqueRegKey key(h);
    // The size is in bytes and counts the closing zero, as REG_SZ data should: a command of 50
    // characters is stored as 102 bytes.
    if (r == ERROR_SUCCESS)
        r = RegSetValueExW(h, valueName.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(command.c_str()),
                           static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t)));
    if (r != ERROR_SUCCESS) {
        // Without its Run value nothing would lead to this file any more, so it is removed with
        // the failed entry.
        DeleteFileW(paramFile.c_str());
        error = ErrorText(L"cannot write the Run value", static_cast<DWORD>(r));
        return 0;
    }
    return 1;
}

// Returns false with an empty command when the value is missing or is not a string. It asks for
// the size first; if the value grows before the second call, that call fails and the result is
// false as well.
bool KitReadStartup(const std::wstring& valueName, std::wstring& command)
{
    command.clear();
    DWORD cb = 0;
    if (RegGetValueW(HKEY_CURRENT_USER, kKitRunKey, valueName.c_str(), RRF_RT_REG_SZ, nullptr, nullptr, &cb) !=
        ERROR_SUCCESS)
        return false;
    // cb counts bytes, so it is halved, and one extra zeroed element is added: 10 bytes give 6
    // characters of room.
    std::vector<wchar_t> buf(cb / sizeof(wchar_t) + 1);
    if (RegGetValueW(HKEY_CURRENT_USER, kKitRunKey, valueName.c_str(), RRF_RT_REG_SZ, nullptr, buf.data(), &cb) !=
        ERROR_SUCCESS)
        return false;
    command = buf.data();
    return true;
}

int KitRemoveStartup(const std::wstring& valueName, std::wstring& error)
{
    std::wstring command;
    // No readable value of this name means nothing to remove, which is a success.
    if (!KitReadStartup(valueName, command))
        return 1;
    // The command is the only record of the file's path, so it has to be read before the value is
    // deleted. The outcome of deleting the file is not checked, so a file already gone does not
    // keep the value alive.
    std::wstring paramFile = KitFindFuValue(command);
    if (!paramFile.empty())
        DeleteFileW(paramFile.c_str());
    HKEY h = nullptr;
    LONG r = RegOpenKeyExW(HKEY_CURRENT_USER, kKitRunKey, 0, KEY_SET_VALUE, &h);
    CUniqueRegKey key(h);
    if (r == ERROR_SUCCESS)
        r = RegDeleteValueW(h, valueName.c_str());
    if (r != ERROR_SUCCESS && r != ERROR_FILE_NOT_FOUND) {
        error = ErrorText(L"cannot delete the Run value", static_cast<DWORD>(r));
        return 0;
    }
    return 1;
}

namespace {

const wchar_t kPortTarget[] = L"Software\\ORVEX\\KVZ3\\KVZData\\QXNTarget";

// Key names of the entries under the port target whose Name equals port (ignoring case).
std::vector<std::wstring> FindPortEntries(const std::wstring& port)
{
    std::vector<std::wstring> found;
    HKEY h = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kPortTarget, 0, KEY_READ, &h) != ERROR_SUCCESS)
        return found;
    CUniqueRegKey target(h);
    for (DWORD index = 0;; ++index) {
        wchar_t name[260];
        // Set again on each pass, because RegEnumKeyExW replaces it with the length of the name it
        // returned.
        DWORD cch = 260;
        if (RegEnumKeyExW(h, index, name, &cch, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        wchar_t value[260] = {};
        // Leaves the last character of the zeroed buffer untouched, 518 of 520 bytes being
        // offered. A longer Name makes the query fail and the entry is passed over.
        DWORD cb = sizeof value - sizeof(wchar_t);
        if (RegGetValueW(h, name, L"Name", RRF_RT_REG_SZ, nullptr, value, &cb) == ERROR_SUCCESS &&
            _wcsicmp(value, port.c_str()) == 0)
            found.push_back(name);
    }
    return found;
}

bool SetDword(HKEY h, const wchar_t* pszName, DWORD value)
{
    return RegSetValueExW(h, pszName, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value) ==
           ERROR_SUCCESS;
}

}   // namespace

// Reuses the first entry that carries this port, or creates one under the lowest free number. A
// new entry gets its name and default values; an existing one keeps those and has only its tray
// values replaced. entryPath receives the key's path under HKEY_CURRENT_USER.
int KitWritePortEntry(const std::wstring& port, DWORD iconSel, std::wstring& entryPath, std::wstring& error)
{
    std::vector<std::wstring> existing = FindPortEntries(port);
    HKEY h = nullptr;
    if (!existing.empty()) {
        entryPath = std::wstring(kPortTarget) + L"\\" + existing.front();
        if (RegOpenKeyExW(HKEY_CURRENT_USER, entryPath.c_str(), 0, KEY_SET_VALUE, &h) != ERROR_SUCCESS)
            h = nullptr;
    } else {
        // Numbers are taken only by a key this call created, as the program itself does.
        for (int n = 0; n < 10000 && h == nullptr; ++n) {
            wchar_t name[32];
            // Pads the number to 16 digits: 12 gives P0000000000000012.
            swprintf(name, 32, L"P%016d", n);
            std::wstring path = std::wstring(kPortTarget) + L"\\" + name;
            DWORD disposition = 0;
            HKEY candidate = nullptr;
            if (RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &candidate,
                                &disposition) != ERROR_SUCCESS)
                break;
            // The key was there before, so it belongs to another entry and the next number is
            // tried.
            if (disposition != REG_CREATED_NEW_KEY) {
                RegCloseKey(candidate);
                continue;
            }
            h = candidate;
            entryPath = path;
            bool ok = RegSetValueExW(h, L"Name", 0, REG_SZ, reinterpret_cast<const BYTE*>(port.c_str()),
                                     static_cast<DWORD>((port.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
            // The defaults are written before the entry is used; && stops at the first one that
            // fails.
            ok = ok && SetDword(h, L"Setting", 0) && SetDword(h, L"Timer", 10);
            if (!ok) {
                RegCloseKey(h);
                h = nullptr;
                // Needed because h is null again, and the loop condition alone would go on to the
                // next number.
                break;
            }
        }
    }
    if (h == nullptr) {
        error = L"cannot write the monitored-printer entry of port " + port;
        return 0;
    }
    // Ownership passes to the wrapper only here, since the loop above closes its raw handles
    // itself.
    CUniqueRegKey entry(h);
    if (!SetDword(h, L"TrayIconEnable", 1) || !SetDword(h, L"TrayIconSelected", iconSel)) {
        error = L"cannot write the tray values of port " + port;
        return 0;
    }
    return 1;
}

int KitRemovePortEntry(const std::wstring& port, std::wstring& error)
{
    // Deletes each entry with this port, although KitWritePortEntry updates just the first. The
    // names are collected before any key is deleted, as deleting during the enumeration would
    // shift the indexes and skip entries.
    for (const auto& name : FindPortEntries(port)) {
        std::wstring path = std::wstring(kPortTarget) + L"\\" + name;
        LONG r = RegDeleteTreeW(HKEY_CURRENT_USER, path.c_str());
        if (r == ERROR_SUCCESS)
            r = RegDeleteKeyW(HKEY_CURRENT_USER, path.c_str());
        // The tree call may already have removed the key, so not finding it afterwards is fine.
        if (r != ERROR_SUCCESS && r != ERROR_FILE_NOT_FOUND) {
            error = ErrorText((L"cannot delete " + path).c_str(), static_cast<DWORD>(r));
            return 0;
        }
    }
    return 1;
}

int KitStartAll(std::vector<std::pair<std::wstring, DWORD>>& started, std::wstring& error)
{
    HKEY h = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kKitRunKey, 0, KEY_READ, &h) != ERROR_SUCCESS)
        return 1;   // no Run key, nothing to start
    CUniqueRegKey key(h);
    // All commands are gathered before the first program starts, because a started program may
    // change the Run key and disturb the enumeration.
    std::vector<std::pair<std::wstring, std::wstring>> commands;
    for (DWORD index = 0;; ++index) {
        wchar_t name[16384];
        DWORD cchName = 16384, type = 0, cbData = 0;
        // Only the name and type are used here; KitReadStartup fetches the text by name.
        LONG r = RegEnumValueW(h, index, name, &cchName, nullptr, &type, nullptr, &cbData);
        if (r == ERROR_NO_MORE_ITEMS)
            break;
        if (r != ERROR_SUCCESS || type != REG_SZ)
            continue;
        std::wstring command;
        if (!KitReadStartup(name, command))
            continue;
        // The comparison uses a capitalised copy so that any spelling of the program name matches,
        // while the original command is the one that is started.
        std::wstring upper = command;
        for (auto& c : upper)
            c = static_cast<wchar_t>(std::towupper(c));
        if (upper.find(kKitProgramName) != std::wstring::npos)
            commands.emplace_back(name, command);
    }
    int result = 1;
    for (auto& entry : commands) {
        STARTUPINFOW si = {};
        si.cb = sizeof si;
        PROCESS_INFORMATION pi = {};
        // CreateProcessW may write into the command line, so it gets a writable copy with its own
        // closing zero. With no separate program name given, it takes the program from the quoted
        // start of that line.
        std::vector<wchar_t> line(entry.second.begin(), entry.second.end());
        line.push_back(L'\0');
        if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
            error = ErrorText((L"cannot start " + entry.second).c_str(), GetLastError());
            // One failure does not stop the remaining programs. The result becomes 0 and error
            // holds the latest failure, while started still lists those that did run.
            result = 0;
            continue;
        }
        // Closing both handles does not end the process; it only shows that nobody here waits for
        // it.
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
        started.emplace_back(entry.first, pi.dwProcessId);
    }
    return result;
}
