// The parts of option handling that touch the system: following a /FU parameter file, deleting one,
// and completing the printer identity from the spooler and the driver settings.
//
// A parameter file may itself hold /FU. Such a nested /FU is ignored: it is neither followed nor
// stored, so a file that names itself (or two files naming each other) is read once, and
// m_szParamFile keeps naming the file of the command line, which is the one the start-up entry and
// the clean-up after a failed start refer to.
#include "launch/CTrayCmdInfo.h"

#include "launch/CTempParamFile_win.h"
#include "launch/ParamFileText.h"
#include "common/QxHandles_win.h"
#include "common/QxPathName.h"
#include "common/QxString.h"
#include "settings/DriverSettings.h"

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
            return 0;
        }
        const std::wstring inTempDir = m_szTempDir + m_szParamFile;
        // A file that cannot be read is never deleted: it may not be a parameter file at all.
        if (!FitsPathBuffer(inTempDir) || !file.Read(inTempDir.c_str(), &pContent, &cbContent)) {
            file.Release();
            return 0;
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
