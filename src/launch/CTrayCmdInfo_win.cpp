// The parts of option handling that touch the system: following a /FU parameter file, deleting one,
// and completing the printer identity from the spooler and the driver settings.
//
// A parameter file may itself hold /FU. Such a nested /FU is ignored: it is neither followed nor
// stored, so a file that names itself (or two files naming each other) is read once, and
// m_szParamFile keeps naming the file of the command line, which is the one the start-up entry and
// the clean-up after a failed start refer to.
#include "launch/CTrayCmdInfo.h"

#include "common/DebugLog.h"
#include "launch/CTempParamFile_win.h"
#include "launch/ParamFileText.h"
#include "common/QxHandles_win.h"
#include "common/QxPathName.h"
#include "common/QxString.h"
#include "regredirect/RegRedirect_win.h"
#include "settings/DriverSettings.h"
#include "common/RegLayout.h"

#include <windows.h>

#include <new>

namespace {

// The user's temporary directory with its trailing backslash, or ".\" when the system has none that
// fits a path buffer.
std::wstring TempDirOrCurrent()
{
    wchar_t dir[QX_MAX_PATH + 1] = {};
    const DWORD cch = ::GetTempPathW(QX_MAX_PATH + 1, dir);
    if (cch == 0 || cch > QX_MAX_PATH)
        return L".\\";
    return std::wstring(dir, cch);
}

// Only what would be read as a parameter file is ever deleted as one: a device, a pipe or an
// oversized file named by a command line stays.
bool CanOpenForReading(const std::wstring& path)
{
    DWORD cbFile = 0;
    CKernelHandle file(QxOpenParamFileForReading(path.c_str(), FILE_SHARE_READ | FILE_SHARE_WRITE, &cbFile));
    return file.IsValid();
}

bool FitsPathBuffer(const std::wstring& path)
{
    return path.size() < static_cast<size_t>(QX_MAX_PATH);
}

// Nothing is at the path: a file that exists but cannot be read (held open, access denied) is not
// missing.
bool IsMissing(const std::wstring& path)
{
    if (::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES)
        return false;
    const DWORD dwError = ::GetLastError();
    return dwError == ERROR_FILE_NOT_FOUND || dwError == ERROR_PATH_NOT_FOUND || dwError == ERROR_INVALID_NAME;
}

// A start-up command is the parameter file's own when its /FU argument, read as this program reads
// its command line, is that whole path (case ignored, as the file system does); a value that merely
// mentions the path, or names a longer one that begins with it, belongs to someone else.
bool CommandNamesParamFile(const std::wstring& command, const std::wstring& paramFile)
{
    CTrayCmdInfo options;
    options.m_strCmdLine = command;
    if (!options.ParseOptions(1))
        return false;
    const std::wstring& named = options.m_szParamFile;
    return ::CompareStringOrdinal(named.c_str(), static_cast<int>(named.size()), paramFile.c_str(),
                                  static_cast<int>(paramFile.size()), TRUE) == CSTR_EQUAL;
}

}   // namespace

CTrayCmdInfo::CTrayCmdInfo(const std::wstring& cmdLine)
{
    try {
        m_strCmdLine = cmdLine;
    } catch (const std::bad_alloc&) {
        return;   // nothing parsed: the identity checks of start-up then end the process
    }
    ParseCommandLine();
}

int CTrayCmdInfo::ParseCommandLine()
{
    try {
        if (ParseOptions(1) && !FollowParamFile())
            return 0;
    } catch (const std::bad_alloc&) {
        return 0;
    }
    CompleteDriverAndPort();
    CompleteModelID();
    return 1;
}

bool CTrayCmdInfo::FindValueNamingParamFile(CRegKeyHandle& key, const std::wstring& paramFile, std::wstring& valueName,
                                            bool (*pfnAccept)(const std::wstring& command))
{
    for (DWORD index = 0;; ++index) {
        std::wstring name;
        LONG lResult = ERROR_SUCCESS;
        const std::wstring data = key.EnumValue(index, name, &lResult);
        if (lResult != ERROR_SUCCESS && lResult != ERROR_MORE_DATA)
            return false;
        if (lResult == ERROR_SUCCESS && !name.empty() && CommandNamesParamFile(data, paramFile) &&
            (pfnAccept == nullptr || pfnAccept(data))) {
            valueName = name;
            return true;
        }
    }
}

bool CTrayCmdInfo::FindRunValueOfParamFile(int nIconFrom, const std::wstring& paramFile, std::wstring& valueName)
{
    if (paramFile.empty())
        return false;
    try {
        if (nIconFrom == QX_ICONFROM_HKCU) {
            CRegKeyHandle key(HKEY_CURRENT_USER, QX_REG_RUN, FALSE, KEY_READ);
            return key.IsOpen() && FindValueNamingParamFile(key, paramFile, valueName);
        }
        if (nIconFrom != QX_ICONFROM_HKLM)
            return false;
        // A 32-bit installer writes the machine's entry in the 32-bit view of the registry.
        for (REGSAM samView : {KEY_WOW64_64KEY, KEY_WOW64_32KEY}) {
            CRegKeyHandle key(HKEY_LOCAL_MACHINE, QX_REG_RUN, FALSE, KEY_READ | samView);
            if (key.IsOpen() && FindValueNamingParamFile(key, paramFile, valueName))
                return true;
        }
    } catch (const std::bad_alloc&) {
        // no name: the start ends as it would without the entry
    }
    return false;
}

int CTrayCmdInfo::TakePrinterFromRunValue()
{
    if (m_IconFrom == QX_ICONFROM_NONE || !m_szPrinterName.empty())
        return 0;
    std::wstring valueName;
    if (!FindRunValueOfParamFile(m_IconFrom, m_szParamFile, valueName))
        return 0;
    // Start-up values are named after their printer; the temporary-file cleaner of the system may
    // have removed the file that the value names.
    LogWriteStr(L"CTrayCmdInfo::ParseCommandLine : parameter file missing, printer taken from its start-up value",
                valueName.c_str());
    m_szPrinterName = valueName;
    return 1;
}

int CTrayCmdInfo::FollowParamFile()
{
    CTempParamFile file;
    const BYTE* pContent = nullptr;
    DWORD cbContent = 0;
    if (!file.Read(m_szParamFile.c_str(), &pContent, &cbContent)) {
        m_szTempDir = TempDirOrCurrent();
        // Only a bare name is looked for in the temporary directory: "..", a drive or a separator
        // would lead out of it, to another folder or a share.
        if (!QxIsBareFileName(m_szParamFile)) {
            file.Release();
            return IsMissing(m_szParamFile) ? TakePrinterFromRunValue() : 0;
        }
        const std::wstring inTempDir = m_szTempDir + m_szParamFile;
        // A file that cannot be read is never deleted: it may not be a parameter file at all.
        if (!FitsPathBuffer(inTempDir) || !file.Read(inTempDir.c_str(), &pContent, &cbContent)) {
            file.Release();
            return IsMissing(m_szParamFile) && IsMissing(inTempDir) ? TakePrinterFromRunValue() : 0;
        }
    }
    // The content ends with two zero bytes of the reader's own; the file's bytes come before them.
    m_strCmdLine = QxDecodeParamFileText(pContent, cbContent - 2);
    int nOptions = 0;
    ParseOptions(0, &nOptions);
    // Only a file that held an option was a parameter file; any other file named by /FU stays.
    m_fParamFileRead = nOptions > 0 ? 1 : 0;
    if (m_IconFrom == QX_ICONFROM_NONE && nOptions > 0)
        file.Remove();
    file.Release();
    return 1;
}

int CTrayCmdInfo::DeleteParamFile(const std::wstring& path)
{
    try {
        if (m_szTempDir.empty())
            m_szTempDir = TempDirOrCurrent();
        if (CanOpenForReading(path))
            return ::DeleteFileW(path.c_str()) ? 1 : 0;
        if (!QxIsBareFileName(path))
            return 0;
        const std::wstring inTempDir = m_szTempDir + path;
        if (!FitsPathBuffer(inTempDir) || !CanOpenForReading(inTempDir))
            return 0;
        return ::DeleteFileW(inTempDir.c_str()) ? 1 : 0;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

int CTrayCmdInfo::DeleteParamFileOfRunValue(const std::wstring& path)
{
    try {
        std::wstring at;
        if (QxIsFullPath(path))
            at = path;
        else if (QxIsBareFileName(path))
            at = TempDirOrCurrent() + path;
        else
            return 0;
        if (!FitsPathBuffer(at))
            return 0;
        CTempParamFile file;
        const BYTE* pContent = nullptr;
        DWORD cbContent = 0;
        if (!file.Read(at.c_str(), &pContent, &cbContent))
            return 0;
        CTrayCmdInfo options;
        options.m_strCmdLine = QxDecodeParamFileText(pContent, cbContent - 2);
        file.Release();
        int nOptions = 0;
        options.ParseOptions(0, &nOptions);
        if (nOptions == 0)
            return 0;
        return ::DeleteFileW(at.c_str()) ? 1 : 0;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

int CTrayCmdInfo::CompleteDriverAndPort()
{
    if (!m_szDriverName.empty() && !m_szPortName.empty())
        return 1;
    if (m_szPrinterName.empty())
        return 0;
    wchar_t driver[QX_MAX_PATH] = {};
    wchar_t port[QX_MAX_PATH] = {};
    if (!GetPrinterDriverPort(m_szPrinterName.c_str(), driver, QX_MAX_PATH, port, QX_MAX_PATH))
        return 0;
    try {
        m_szDriverName = driver;
        m_szPortName = port;
    } catch (const std::bad_alloc&) {
        return 0;
    }
    return 1;
}

int CTrayCmdInfo::CompleteModelID()
{
    if (!m_szModelID.empty())
        return 1;
    if (m_szDriverName.empty())
        return 0;
    try {
        std::wstring modelID;
        GetModelID(m_szPrinterName.c_str(), m_szDriverName.c_str(), modelID);
        m_szModelID = modelID;
    } catch (const std::bad_alloc&) {
        return 0;
    }
    return m_szModelID.empty() ? 0 : 1;
}
