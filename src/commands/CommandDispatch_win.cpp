// Extension commands (920..999): the entry's setup-data value is read again and carried out as a
// utility call, a driver update opened through the shell, or a program started with a parameter file.
#include "frame/CMainFrame_win.h"

#include <shellapi.h>

#include <new>
#include <string>
#include <vector>

#include "launch/CTempParamFile_win.h"
#include "common/DebugLog.h"
#include "commands/PortRefresh_win.h"
#include "commands/CommandCore.h"
#include "common/QxPathName.h"
#include "settings/DriverKey.h"
#include "settings/DriverSettings.h"
#include "common/RegLayout.h"
#include "setupdata/CSetupData.h"

namespace {

void OpenDriverUpdate(const std::wstring& value, const wchar_t* pszFolder)
{
    LogWrite(L"DriverUpdate(Unicode)");
    const std::wstring command = QxSubstituteFolder(value, pszFolder);
    LogWriteStr(L"CmdLine", command.c_str());
    std::wstring program, params;
    QxSplitDriverUpdateCommand(command, program, params);
    LogWriteStr(L"Driver update exe", program.c_str());
    LogWriteStr(L"Driver update param", params.c_str());
    // The outcome is not looked at: nothing is shown when the shell cannot open it.
    ::ShellExecuteW(nullptr, L"open", program.c_str(), params.c_str(), nullptr, SW_SHOWNORMAL);
}

// The spooler's folder of the frame's driver, without a trailing backslash; empty when unknown.
std::wstring DriverFolder(const CMainFrame& frame)
{
    CSetupData setupData;
    std::wstring folder;
    if (frame.m_szPrinterName[0] != L'\0') {
        setupData.GetDriverDir(frame.m_szPrinterName, folder);
    } else {
        std::wstring dataFile;
        setupData.GetDriverFiles(frame.m_szDriverName, dataFile, folder);
    }
    return folder;
}

// Where a relative program of an extension entry is looked for, in the order of the system's usual
// search of a command line: the program's own folder (the driver folder), the system folder, the
// Windows folder, then the folders of PATH. The current folder, which that search also takes, is left
// out: it is wherever the instance happened to be started; so is a PATH entry that is no full path,
// which would be taken from the current folder as well.
std::vector<std::wstring> ProgramSearchFolders(const std::wstring& driverDir)
{
    std::vector<std::wstring> folders = {driverDir};
    wchar_t szFolder[QX_MAX_PATH] = {};
    const UINT cchSystem = ::GetSystemDirectoryW(szFolder, QX_MAX_PATH);
    if (cchSystem > 0 && cchSystem < static_cast<UINT>(QX_MAX_PATH))
        folders.emplace_back(szFolder, cchSystem);
    const UINT cchWindows = ::GetWindowsDirectoryW(szFolder, QX_MAX_PATH);
    if (cchWindows > 0 && cchWindows < static_cast<UINT>(QX_MAX_PATH))
        folders.emplace_back(szFolder, cchWindows);
    const DWORD cchList = ::GetEnvironmentVariableW(L"PATH", nullptr, 0);
    if (cchList == 0)
        return folders;
    std::vector<wchar_t> list(cchList);
    const DWORD cchRead = ::GetEnvironmentVariableW(L"PATH", list.data(), cchList);
    if (cchRead == 0 || cchRead >= cchList)
        return folders;
    const std::wstring text(list.data(), cchRead);
    for (size_t start = 0; start <= text.size();) {
        size_t end = text.find(L';', start);
        if (end == std::wstring::npos)
            end = text.size();
        std::wstring entry = text.substr(start, end - start);
        if (entry.size() >= 2 && entry.front() == L'"' && entry.back() == L'"')
            entry = entry.substr(1, entry.size() - 2);
        if (QxIsFullPath(entry))
            folders.push_back(entry);
        start = end + 1;
    }
    return folders;
}

bool IsProgramFile(const std::wstring& path)
{
    const DWORD dwAttributes = ::GetFileAttributesW(path.c_str());
    return dwAttributes != INVALID_FILE_ATTRIBUTES && (dwAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool HasPlainNames(const CMainFrame& frame)
{
    return QxIsPlainOptionValue(frame.m_szPrinterName) && QxIsPlainOptionValue(frame.m_szModelID) &&
           QxIsPlainOptionValue(frame.m_szDriverName) && QxIsPlainOptionValue(frame.m_szPortName);
}

void LaunchProgram(CMainFrame& frame, const std::wstring& value)
{
    if (!QxRefreshPortName(frame))
        return;
    LogWriteStr(L"CMainFrame::OnUniAux : printer name", frame.m_szPrinterName);
    LogWriteStr(L"CMainFrame::OnUniAux : port name", frame.m_szPortName);
    LogWriteStr(L"CMainFrame::OnUniAux : model id", frame.m_szModelID);
    LogWriteStr(L"CMainFrame::OnUniAux : driver name", frame.m_szDriverName);

    std::wstring program, arguments;
    std::wstring cmdLine;
    const bool fArguments = QxSplitAtFirstBlank(value, program, arguments);
    std::wstring programPath;
    if (!QxPlaceExtensionProgram(program, ProgramSearchFolders(DriverFolder(frame)), IsProgramFile, programPath)) {
        LogWriteStr(L"CMainFrame::OnUniAux : refused program", program.c_str());
        return;
    }
    LogWriteStr(L"CMainFrame::OnUniAux : program", programPath.c_str());
    if (!fArguments) {
        cmdLine = value;
    } else {
        // The plain form quotes each name on a line of its own; a quote or a line break in one would
        // smuggle options of its own into the file.
        if (!HasPlainNames(frame)) {
            LogWrite(L"CMainFrame::OnUniAux : refused, a name holds a double quote or a line break");
            return;
        }
        const std::wstring params = QxFormatExtensionParams(arguments, frame.m_szPrinterName, frame.m_szModelID,
                                                            frame.m_szDriverName, frame.m_szPortName);
        LogWriteStr(L"CMainFrame::OnUniAux : command line", params.c_str());
        std::wstring path;
        {
            CTempParamFile file;
            DWORD cbWritten = 0;
            if (!file.Write(params.c_str(), static_cast<DWORD>((params.size() + 1) * sizeof(wchar_t)), &cbWritten))
                return;
            path = file.GetPath();
        }   // the file object is released here; the file stays for the started program
        cmdLine = QxFormatFuCommandLine(program, path);
    }
    std::vector<wchar_t> writable(cmdLine.begin(), cmdLine.end());
    writable.push_back(L'\0');
    frame.StartExe(writable.data(), programPath.c_str());
}

}   // namespace

void CMainFrame::OnUniAux(UINT nID)
{
    LogWriteInt(L"CMainFrame::OnAux : id", nID);
    try {
        wchar_t szMenuKey[QX_MAX_PATH] = {};
        if (!QxFormatDriverKey(szMenuKey, QX_MAX_PATH, m_szDriverName, QX_REG_MENU_SUFFIX))
            return;
        CSetupData setupData;
        const std::wstring value = setupData.GetRegValue(m_szPrinterName, szMenuKey, std::to_wstring(nID));
        LogWriteStr(L"CMainFrame::OnAux : Param", value.c_str());
        if (value.empty())
            return;

        const BOOL fUtyCall = m_UtyCall.IsUtyCallMenu(m_szDriverName, m_szPrinterName, m_szModelID, value.c_str());
        wchar_t szUpdateName[QX_MAX_PATH] = {};
        wchar_t szUpdateFolder[QX_MAX_PATH] = {};
        BOOL fDriverUpdate = FALSE;
        if (GetDriverUpdateExeName(szUpdateName, QX_MAX_PATH, szUpdateFolder, QX_MAX_PATH))
            fDriverUpdate = IsDriverUpdateMenu(value.c_str(), szUpdateName);

        if (fUtyCall == TRUE) {
            LogWriteStr(L"CMainFrame::OnUniAux : UtyCall Param", value.c_str());
            // A library named without a full path lies in the model's installation folder.
            wchar_t szInstallDir[QX_MAX_PATH] = {};
            if (GetInstallPath(szInstallDir, QX_MAX_PATH, m_szDriverName, m_szModelID, m_szPrinterName) != 1)
                szInstallDir[0] = L'\0';
            m_UtyCall.StartUtyCall(m_szPrinterName, value.c_str(), szInstallDir);
        } else if (fDriverUpdate) {
            OpenDriverUpdate(value, szUpdateFolder);
        } else {
            LaunchProgram(*this, value);
        }
    } catch (const std::bad_alloc&) {
        LogWrite(L"CMainFrame::OnUniAux : out of memory");
    }
}
