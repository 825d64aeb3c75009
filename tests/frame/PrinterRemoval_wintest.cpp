// The removal check against the real spooler and registry: a printer that exists keeps everything; a
// deleted one loses its start-up value, the parameter file that value names, and its monitored-printer
// entry. Also the icon switch-off and the timers of a printer that exists.
#include "frame/CMainFrame_win.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "FrameTestSupport.h"
#include "QxSpoolerAnswers.h"
#include "QxTestSupport.h"
#include "app/CTrayIconApp_win.h"
#include "common/DebugLog.h"
#include "common/QxHandles_win.h"
#include "common/QxIds.h"
#include "frame/SpoolerQuestion_win.h"
#include "settings/TargetReg_win.h"

#include <string>
#include <vector>

namespace {

constexpr const wchar_t* kDriver = L"QX Frame Test Driver";
constexpr const wchar_t* kRunKey = L"software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr const wchar_t* kTestRunKey = L"Software\\QxFrameTest\\Run";

bool RunValueExists(const wchar_t* pszKey, const std::wstring& name)
{
    std::wstring data;
    return QxTestRegGetString(HKEY_CURRENT_USER, pszKey, name.c_str(), &data);
}

void DeleteRunValue(const std::wstring& name)
{
    CUniqueRegKey run;
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, kRunKey, 0, KEY_ALL_ACCESS, run.Put()) == ERROR_SUCCESS)
        ::RegDeleteValueW(run.Get(), name.c_str());
}

// Start-up values of the user's Run key that a case made; removed when the case ends, however it
// ends, so that a failed assertion leaves nothing for the next case.
class CRunValues {
public:
    CRunValues() = default;
    CRunValues(const CRunValues&) = delete;
    CRunValues& operator=(const CRunValues&) = delete;
    ~CRunValues()
    {
        for (const std::wstring& name : m_names)
            DeleteRunValue(name);
    }
    // Sets the value and takes it into the clean-up.
    bool Set(const std::wstring& name, const std::wstring& command)
    {
        m_names.push_back(name);
        return QxTestRegSetString(HKEY_CURRENT_USER, kRunKey, name.c_str(), command);
    }
    bool SetNumber(const std::wstring& name, DWORD dwValue)
    {
        m_names.push_back(name);
        return QxTestRegSetDword(HKEY_CURRENT_USER, kRunKey, name.c_str(), dwValue);
    }

private:
    std::vector<std::wstring> m_names;
};

std::wstring AddEntry(const std::wstring& name, BOOL fPort)
{
    wchar_t path[QX_MAX_PATH] = {};
    return AddTargetReg(name.c_str(), fPort, path, QX_MAX_PATH) == 0 ? std::wstring(path) : std::wstring();
}

bool KeyExists(const std::wstring& path)
{
    CUniqueRegKey key;
    return ::RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, key.Put()) == ERROR_SUCCESS;
}

// A parameter file in the temporary folder, and the start-up command that names it.
std::wstring MakeParamFile()
{
    const std::wstring path = QxTestMakeTempFolder(L"QxFrameRm") + L"\\Q_S1A2.tmp";
    QxTestWriteFile(path, std::string("/\0P\0", 4));
    return path;
}

class PrinterRemoval : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(QxTestWriteDriverFile(L"QXFRTDRV.DLL", "driver"));
        ASSERT_TRUE(QxTestWriteDriverFile(L"QXFRT.INI", "[x]\r\n"));
        ASSERT_TRUE(QxTestWriteDriverFile(L"QXFRTCFG.TXT", "config"));
        ASSERT_TRUE(QxTestAddDriver(kDriver, L"QXFRTDRV.DLL", L"QXFRT.INI", L"QXFRTCFG.TXT"));
    }
    static void TearDownTestSuite() { QxTestDeleteDriver(kDriver); }

    void SetUp() override
    {
        DrainMessages();
        m_printer = UniqueName(L"QX Frame Removal ");
        ASSERT_TRUE(QxTestAddPrinter(m_printer.c_str(), kDriver, L"LPT1:"));
        QxCopy(m_frame->m_szPrinterName, QX_MAX_PATH, m_printer);
        QxCopy(m_frame->m_szPortName, QX_MAX_PATH, L"LPT1:");
    }
    void TearDown() override
    {
        QxTestDeletePrinter(m_printer.c_str());
        for (const std::wstring& printer : m_printers)
            QxTestDeletePrinter(printer.c_str());
        for (const std::wstring& file : m_files)
            ::DeleteFileW(file.c_str());
        DeleteRunValue(m_printer);
        QxTestRegDeleteTree(HKEY_CURRENT_USER, L"Software\\ORVEX\\KVZ3\\KVZData");
        QxTestRegDeleteTree(HKEY_CURRENT_USER, L"Software\\QxFrameTest");
        DrainMessages();
    }

    // A parameter file that goes when the case ends.
    std::wstring ParamFile()
    {
        m_files.push_back(MakeParamFile());
        return m_files.back();
    }
    // A printer of the test driver that goes when the case ends (unless the case deleted it).
    bool AddPrinter(const std::wstring& printer)
    {
        m_printers.push_back(printer);
        return QxTestAddPrinter(printer.c_str(), kDriver, L"LPT1:");
    }

    std::wstring m_printer;
    CTestFrame m_frame;
    CRunValues m_runValues;   // Run values beyond the one named after m_printer

private:
    std::vector<std::wstring> m_printers;
    std::vector<std::wstring> m_files;
};

TEST_F(PrinterRemoval, PrinterThatExistsKeepsEverything)
{
    const std::wstring paramFile = ParamFile();
    ASSERT_TRUE(QxTestRegSetString(HKEY_CURRENT_USER, kRunKey, m_printer.c_str(),
                                   L"\"Q_S40IC.EXE\" /FU \"" + paramFile + L"\" /EF \"HKCU\""));
    const std::wstring entry = AddEntry(m_printer, FALSE);
    ASSERT_FALSE(entry.empty());
    m_frame->m_nPrinterTimer = ::SetTimer(m_frame->m_hWnd, TIMER_PRINTER_CHECK, 60000, nullptr);

    EXPECT_EQ(m_frame->ChkDelPrn(), 1);
    EXPECT_TRUE(QxTestFileExists(paramFile));
    EXPECT_TRUE(RunValueExists(kRunKey, m_printer));
    EXPECT_TRUE(KeyExists(entry));
    EXPECT_EQ(m_frame->m_nPrinterTimer, TIMER_PRINTER_CHECK);
}

// Known only by its port, the printer cannot be looked up by name (an empty name fails to open here):
// the check must not take that for a deleted printer.
TEST_F(PrinterRemoval, PrinterKnownOnlyByItsPortKeepsEverything)
{
    const std::wstring port = UniqueName(L"QXPORT");
    m_frame->m_szPrinterName[0] = L'\0';
    QxCopy(m_frame->m_szPortName, QX_MAX_PATH, port);
    const std::wstring paramFile = ParamFile();
    ASSERT_TRUE(m_runValues.Set(port, L"\"Q_S40IC.EXE\" /FU \"" + paramFile + L"\" /EF \"HKCU\""));
    const std::wstring entry = AddEntry(port, TRUE);
    ASSERT_FALSE(entry.empty());
    m_frame->m_nPrinterTimer = ::SetTimer(m_frame->m_hWnd, TIMER_PRINTER_CHECK, 60000, nullptr);

    EXPECT_EQ(m_frame->ChkDelPrn(), 1);
    EXPECT_TRUE(QxTestFileExists(paramFile));
    EXPECT_TRUE(RunValueExists(kRunKey, port));
    EXPECT_TRUE(KeyExists(entry));
    EXPECT_EQ(m_frame->m_nPrinterTimer, TIMER_PRINTER_CHECK);
    ::KillTimer(m_frame->m_hWnd, TIMER_PRINTER_CHECK);
}

TEST_F(PrinterRemoval, GonePrinterLosesItsTraces)
{
    struct Row {
        const char* what;
        bool longCommand;         // start-up data over 260 bytes: read at its real size all the same
        bool withFile;            // the command names the file after /FU
        bool entrySubkey;         // the entry has a key of its own below it
        const wchar_t* program;   // what the start-up value starts
        bool fileGone;
        bool runGone;
        bool entryGone;
    } rows[] = {
        {"file named after /FU", false, true, false, L"\"Q_S40IC.EXE\"", true, true, true},
        {"start-up data over 260 bytes", true, true, false, L"\"Q_S40IC.EXE\"", true, true, true},
        {"no /F in the command", false, false, false, L"\"Q_S40IC.EXE\"", false, true, true},
        {"entry with a subkey", false, true, true, L"\"Q_S40IC.EXE\"", true, true, false},
        {"our program in a folder, unquoted", false, true, false, L"C:\\Program Files\\KVZ3\\q_s40ic.exe", true, true,
         true},
        {"another program's value of that name", false, true, false, L"\"C:\\Tools\\Backup.exe\"", false, false, true},
        {"another program that names ours", false, true, false, L"\"C:\\Tools\\Run.exe\" Q_S40IC.EXE", false, false,
         true},
    };
    ASSERT_TRUE(QxTestRegSetString(HKEY_CURRENT_USER, kRunKey, m_printer.c_str(), L"\"Q_S40IC.EXE\" /P \"x\""));
    for (const Row& row : rows) {
        const std::wstring printer = UniqueName(L"QX Frame Gone ");
        QxCopy(m_frame->m_szPrinterName, QX_MAX_PATH, printer);
        const std::wstring paramFile = ParamFile();
        std::wstring command = row.program;
        if (row.withFile)
            command += L" /FU \"" + paramFile + L"\"";
        if (row.longCommand)
            command += L" /EF \"HKCU\"" + std::wstring(140, L' ');
        ASSERT_TRUE(m_runValues.Set(printer, command));
        const std::wstring entry = AddEntry(printer, FALSE);
        ASSERT_FALSE(entry.empty()) << row.what;
        if (row.entrySubkey) {
            ASSERT_TRUE(QxTestRegSetDword(HKEY_CURRENT_USER, (entry + L"\\Sub").c_str(), L"x", 1));
        }
        m_frame->m_nPrinterTimer = ::SetTimer(m_frame->m_hWnd, TIMER_PRINTER_CHECK, 60000, nullptr);

        EXPECT_EQ(m_frame->ChkDelPrn(), 0) << row.what;
        EXPECT_EQ(QxTestFileExists(paramFile), !row.fileGone) << row.what;
        EXPECT_EQ(RunValueExists(kRunKey, printer), !row.runGone) << row.what;
        EXPECT_EQ(KeyExists(entry), !row.entryGone) << row.what;
        EXPECT_EQ(m_frame->m_nPrinterTimer, 0u) << row.what;
        EXPECT_FALSE(::KillTimer(m_frame->m_hWnd, TIMER_PRINTER_CHECK)) << row.what;
        // A second run finds nothing left to remove, and another printer's value is never touched.
        EXPECT_EQ(m_frame->ChkDelPrn(), 0) << row.what;
        EXPECT_TRUE(RunValueExists(kRunKey, m_printer)) << row.what;
        QxTestRegDeleteTree(HKEY_CURRENT_USER, entry.c_str());   // the next row starts without it
    }
}

// Only a printer proven gone loses its traces. Every other answer of the spooler (one that is being
// restarted, refuses access, cannot be reached, or still lists the printer) keeps everything: the
// printer check stays armed, and neither the check nor a click on the icon closes the instance.
TEST_F(PrinterRemoval, OnlyAPrinterProvenGoneLosesItsTraces)
{
    HWND hWnd = m_frame->m_hWnd;
    m_frame->m_nEndTime = 60000;
    for (const CSpoolerFailure& row : QxSpoolerFailures()) {
        SCOPED_TRACE(row.what);
        const std::wstring printer = UniqueName(L"QX Frame Answer ");
        ASSERT_TRUE(AddPrinter(printer));
        QxCopy(m_frame->m_szPrinterName, QX_MAX_PATH, printer);
        const std::wstring paramFile = ParamFile();
        ASSERT_TRUE(m_runValues.Set(printer, L"\"Q_S40IC.EXE\" /FU \"" + paramFile + L"\" /EF \"HKCU\""));
        const std::wstring entry = AddEntry(printer, FALSE);
        ASSERT_FALSE(entry.empty());
        auto expectTraces = [&](bool fKept, const char* how) {
            EXPECT_EQ(QxTestFileExists(paramFile), fKept) << how;
            EXPECT_EQ(RunValueExists(kRunKey, printer), fKept) << how;
            EXPECT_EQ(KeyExists(entry), fKept) << how;
        };
        {
            CSpoolerAnswers spooler;
            spooler.Fail(printer, row);

            // The removal check itself.
            m_frame->m_nPrinterTimer = ::SetTimer(hWnd, TIMER_PRINTER_CHECK, 60000, nullptr);
            EXPECT_EQ(m_frame->ChkDelPrn(), row.fGone ? 0 : -1);
            expectTraces(!row.fGone, "removal check");
            EXPECT_EQ(m_frame->m_nPrinterTimer, row.fGone ? 0u : TIMER_PRINTER_CHECK);

            // The printer-check timer: closes only for a printer proven gone, else stays armed.
            if (!row.fGone) {
                m_frame->OnTimer(TIMER_PRINTER_CHECK);
                EXPECT_EQ(AwaitSpoolerAnswer(*m_frame), 0) << "printer check";
                EXPECT_EQ(m_frame->m_nPrinterTimer, TIMER_PRINTER_CHECK) << "printer check re-armed";
                EXPECT_FALSE(TakePostedMessage(hWnd, WM_CLOSE)) << "printer check";
                expectTraces(true, "printer check");

                // The mask check keeps the instance as well.
                m_frame->m_nMaskTimer = ::SetTimer(hWnd, TIMER_MASK_CHECK, 60000, nullptr);
                m_frame->OnTimer(TIMER_MASK_CHECK);
                EXPECT_EQ(AwaitSpoolerAnswer(*m_frame), 0) << "mask check";
                EXPECT_EQ(m_frame->m_nMaskTimer, TIMER_MASK_CHECK) << "mask check re-armed";
                EXPECT_FALSE(TakePostedMessage(hWnd, WM_CLOSE)) << "mask check";
                expectTraces(true, "mask check");
                ::KillTimer(hWnd, TIMER_MASK_CHECK);
                m_frame->m_nMaskTimer = 0;

                // The gate of a right press lets the popup steps run (there is no menu to track here).
                EXPECT_EQ(m_frame->OnTrayNotify(0, WM_RBUTTONDOWN), 0) << "tray gate";
                EXPECT_EQ(AwaitSpoolerAnswer(*m_frame), 0) << "tray gate";
                EXPECT_FALSE(TakePostedMessage(hWnd, WM_CLOSE)) << "tray gate";
                expectTraces(true, "tray gate");
            }
        }
        ::KillTimer(hWnd, TIMER_PRINTER_CHECK);
        m_frame->m_nPrinterTimer = 0;
        // The next row starts without this row's printer and entry.
        QxTestRegDeleteTree(HKEY_CURRENT_USER, entry.c_str());
        QxTestDeletePrinter(printer.c_str());
    }
}

// The printer-check timer and the tray gate, each the first to hear a failure answer: the timer or the
// click of a printer proven gone closes the instance after the removal; any other answer keeps it.
TEST_F(PrinterRemoval, PrinterCheckAndTrayGateCloseOnlyForAPrinterProvenGone)
{
    HWND hWnd = m_frame->m_hWnd;
    m_frame->m_nEndTime = 60000;
    // A double click on a printer that is kept opens the status window; here that ends in the box
    // that says it cannot be opened, which the watcher closes.
    QxCopy(m_frame->m_szCaption, QX_MAX_PATH, QX_TEST_BOX_CAPTION);
    QxCopy(m_frame->m_szErrStatus, QX_MAX_PATH, L"status");
    // Each asks the spooler and acts on its answer: the result of acting, 1 when told to close.
    struct Trigger {
        const char* what;
        int (*pfnRun)(CMainFrame&);
    } triggers[] = {
        {"printer-check timer",
         [](CMainFrame& f) {
             f.OnTimer(TIMER_PRINTER_CHECK);
             return AwaitSpoolerAnswer(f);
         }},
        {"double click",
         [](CMainFrame& f) {
             EXPECT_EQ(f.OnTrayNotify(0, WM_LBUTTONDBLCLK), 0) << "acts only on the answer";
             return AwaitSpoolerAnswer(f);
         }},
        {"right press",
         [](CMainFrame& f) {
             EXPECT_EQ(f.OnTrayNotify(0, WM_RBUTTONDOWN), 0) << "acts only on the answer";
             return AwaitSpoolerAnswer(f);
         }},
    };
    for (const Trigger& trigger : triggers) {
        for (const CSpoolerFailure& row : QxSpoolerFailures()) {
            SCOPED_TRACE(std::string(trigger.what) + ", " + row.what);
            QxTestRegDeleteTree(HKEY_CURRENT_USER, L"Software\\ORVEX\\KVZ3\\KVZData");
            const std::wstring entry = AddEntry(m_printer, FALSE);
            ASSERT_FALSE(entry.empty());
            CMessageBoxWatcher boxes;
            CSpoolerAnswers spooler;
            spooler.Fail(m_printer, row);
            m_frame->m_nPrinterTimer = ::SetTimer(hWnd, TIMER_PRINTER_CHECK, 60000, nullptr);
            EXPECT_EQ(trigger.pfnRun(*m_frame), row.fGone ? 1 : 0);
            EXPECT_EQ(TakePostedMessage(hWnd, WM_CLOSE), row.fGone);
            EXPECT_EQ(KeyExists(entry), !row.fGone);
            EXPECT_EQ(m_frame->m_nPrinterTimer, row.fGone ? 0u : TIMER_PRINTER_CHECK);
            if (row.fGone) {
                EXPECT_EQ(boxes.Count(), 0) << "nothing opens";
            }
            ::KillTimer(hWnd, TIMER_PRINTER_CHECK);
            m_frame->m_nPrinterTimer = 0;
        }
    }
}

// After the printer was really deleted, a double click and a right press each remove its traces and
// close the instance; neither the status window (nor its message box) nor the popup opens.
TEST_F(PrinterRemoval, ClickOnTheIconOfADeletedPrinterClosesAndOpensNothing)
{
    HMODULE hRes = ::LoadLibraryW(TestDllPath(L"frame_testres.DLL").c_str());
    ASSERT_NE(hRes, nullptr);
    m_frame->m_hMenu.Reset(::LoadMenuW(hRes, MAKEINTRESOURCEW(IDR_TRAY_MENU)));
    ASSERT_TRUE(m_frame->m_hMenu);
    HWND hWnd = m_frame->m_hWnd;
    for (UINT mouse : {WM_LBUTTONDBLCLK, WM_RBUTTONDOWN}) {
        SCOPED_TRACE(mouse);
        const std::wstring printer = UniqueName(L"QX Frame Deleted ");
        ASSERT_TRUE(AddPrinter(printer));
        QxCopy(m_frame->m_szPrinterName, QX_MAX_PATH, printer);
        ASSERT_TRUE(m_runValues.Set(printer, L"\"Q_S40IC.EXE\""));
        const std::wstring entry = AddEntry(printer, FALSE);
        ASSERT_FALSE(entry.empty());
        ASSERT_TRUE(QxTestDeletePrinter(printer.c_str()));

        CMessageBoxWatcher boxes;
        CPopupWatcher popups(hWnd);
        EXPECT_EQ(m_frame->OnTrayNotify(0, mouse), 0) << "acts only on the answer";
        EXPECT_EQ(AwaitSpoolerAnswer(*m_frame), 1);
        EXPECT_TRUE(TakePostedMessage(hWnd, WM_CLOSE));
        EXPECT_FALSE(RunValueExists(kRunKey, printer));
        EXPECT_FALSE(KeyExists(entry));
        EXPECT_EQ(boxes.Count(), 0) << "no status window, no message";
        EXPECT_EQ(popups.Count(), 0) << "no popup";
    }
    m_frame->m_hMenu.Reset();
    ::FreeLibrary(hRes);
}

// The file after /F goes only when this program's own value names it and it is a parameter file: at
// its full path, or named bare, in the temporary folder (never the current one); a disk file of at
// most 64 KiB that holds at least one option. Any other file there is the user's and stays.
TEST_F(PrinterRemoval, ParameterFileOfAStartUpValue)
{
    enum Where { kFullPath, kBareInTemp, kBareInCurrent, kRelative };
    const std::string option("/\0P\0", 4);
    const std::wstring own = L"\"C:\\Program Files\\KVZ3\\Q_S40IC.EXE\" /FU \"";
    struct Row {
        const char* what;
        std::wstring before;   // data before the path
        std::wstring after;
        std::string content;
        Where where;
        bool gone;
    } rows[] = {
        {"/FU and quotes", own, L"\"", option, kFullPath, true},
        {"/F and quotes, unquoted program", L"Q_S40IC.EXE /F \"", L"\" /EF \"HKCU\"", option, kFullPath, true},
        {"no option", L"Q_S40IC.EXE \"", L"\"", option, kFullPath, false},
        {"no closing quote", L"Q_S40IC.EXE /FU \"", L"", option, kFullPath, false},
        // Values of long profile folders: read at their real size, whatever a path buffer holds.
        {"over 260 bytes", L"Q_S40IC.EXE" + std::wstring(130, L' ') + L"/FU \"", L"\"", option, kFullPath, true},
        {"over 260 characters", L"\"C:\\" + std::wstring(280, L'x') + L"\\Q_S40IC.EXE\" /FU \"", L"\" /EF \"HKCU\"",
         option, kFullPath, true},
        {"another program's value", L"\"C:\\Tools\\Q.EXE\" /FU \"", L"\"", option, kFullPath, false},
        {"a document without an option", own, L"\"", std::string("r\0e\0p\0o\0r\0t\0", 12), kFullPath, false},
        {"an empty file", own, L"\"", std::string(), kFullPath, false},
        {"over 64 KiB", own, L"\"", option + std::string(64 * 1024, ' '), kFullPath, false},
        {"a bare name in the temporary folder", own, L"\"", option, kBareInTemp, true},
        {"a bare name in the current folder only", own, L"\"", option, kBareInCurrent, false},
        {"a relative path", own, L"\"", option, kRelative, false},
    };
    wchar_t szCurrent[MAX_PATH] = {};
    ASSERT_NE(::GetCurrentDirectoryW(MAX_PATH, szCurrent), 0u);
    const std::wstring current = QxTestMakeTempFolder(L"QxFrameCur");
    ::CreateDirectoryW((current + L"\\sub").c_str(), nullptr);
    ASSERT_TRUE(::SetCurrentDirectoryW(current.c_str()));
    for (const Row& row : rows) {
        const std::wstring bare = UniqueName(L"Q_S") + L".tmp";
        std::wstring named, file;
        switch (row.where) {
        case kFullPath:
            file = named = QxTestMakeTempFolder(L"QxFrameRm") + L"\\" + bare;
            break;
        case kBareInTemp:
            named = bare;
            file = QxTestTempDir() + bare;
            break;
        case kBareInCurrent:
            named = bare;
            file = current + L"\\" + bare;
            break;
        case kRelative:
            named = L"sub\\" + bare;
            file = current + L"\\sub\\" + bare;
            break;
        }
        ASSERT_TRUE(QxTestWriteFile(file, row.content)) << row.what;
        ASSERT_TRUE(QxTestRegSetString(HKEY_CURRENT_USER, kTestRunKey, L"Entry", row.before + named + row.after));
        CTrayIconApp::DelOldIconRegFile(HKEY_CURRENT_USER, kTestRunKey, L"Entry");
        EXPECT_EQ(QxTestFileExists(file), !row.gone) << row.what;
        ::DeleteFileW(file.c_str());
    }
    ::SetCurrentDirectoryW(szCurrent);
    // A missing value or key changes nothing (the key is created, nothing else).
    CTrayIconApp::DelOldIconRegFile(HKEY_CURRENT_USER, kTestRunKey, L"Missing");
    CTrayIconApp::DelOldIconRegFile(HKEY_CURRENT_USER, L"Software\\QxFrameTest\\NoKey", L"Entry");
    CTrayIconApp::DelOldIconRegFile(HKEY_CURRENT_USER, nullptr, nullptr);
}

// What the removal check found in the start-up value is logged whatever the value is: missing, another
// program's, or ours; only ours is removed.
TEST_F(PrinterRemoval, RemovalLogsTheStartUpValueWhateverItIs)
{
    constexpr const wchar_t* kLogSwitch = L"QxFrameRemovalLog";
    ASSERT_TRUE(QxTestRegSetDword(HKEY_CURRENT_USER, L"SOFTWARE\\ORVEX\\KVZ3", kLogSwitch, 1));
    const std::wstring logPath = QxTestMakeTempFolder(L"QxFrameLog") + L"\\frame.log";
    const std::wstring paramFile = MakeParamFile();
    struct Row {
        const char* what;
        bool fValue;
        std::wstring command;
        bool fPathLine;
        bool fRemoved;
    } rows[] = {
        {"missing", false, L"", false, false},
        {"another program's", true, L"\"C:\\Tools\\Q.EXE\" /FU \"" + paramFile + L"\"", true, false},
        {"ours", true, L"\"Q_S40IC.EXE\" /FU \"" + paramFile + L"\"", true, true},
    };
    ASSERT_TRUE(QxTestDeletePrinter(m_printer.c_str()));
    for (const Row& row : rows) {
        DeleteRunValue(m_printer);
        if (row.fValue)
            ASSERT_TRUE(QxTestRegSetString(HKEY_CURRENT_USER, kRunKey, m_printer.c_str(), row.command));
        ::DeleteFileW(logPath.c_str());
        ASSERT_EQ(LogInit(logPath.c_str(), kLogSwitch), 1);
        EXPECT_EQ(m_frame->ChkDelPrn(), 0) << row.what;
        LogInit(nullptr, nullptr);
        std::string log;
        QxTestReadFile(logPath, log);
        const std::string printer = QxTestNarrow(m_printer);
        // The label "csParam\n" ends its line, as it always did.
        std::vector<std::string> expected = {
            "; CTrayIconApp::DelOldIconRegFile\r\n", "; SubKey : software\\Microsoft\\Windows\\CurrentVersion\\Run\r\n",
            "; Entry : " + printer + "\r\n", "; csParam\r\n : " + QxTestNarrow(row.command) + "\r\n"};
        if (row.fPathLine)
            expected.push_back("; Path : " + QxTestNarrow(paramFile) + "\r\n");
        size_t at = 0;
        for (const std::string& line : expected) {
            at = log.find(line, at);
            EXPECT_NE(at, std::string::npos) << row.what << ": no line " << line;
            if (at == std::string::npos)
                break;
        }
        EXPECT_EQ(RunValueExists(kRunKey, m_printer), row.fValue && !row.fRemoved) << row.what;
        EXPECT_EQ(QxTestFileExists(paramFile), !row.fRemoved) << row.what;
    }
    QxTestRegDeleteValue(HKEY_CURRENT_USER, L"SOFTWARE\\ORVEX\\KVZ3", kLogSwitch);
}

TEST_F(PrinterRemoval, DisableIconWritesZeroOnlyIntoAnEntryThatExists)
{
    EXPECT_EQ(m_frame->DisableIconReg(), 0);
    const std::wstring entry = AddEntry(m_printer, FALSE);
    ASSERT_FALSE(entry.empty());
    ASSERT_TRUE(QxTestRegSetDword(HKEY_CURRENT_USER, entry.c_str(), L"TrayIconEnable", 1));
    EXPECT_EQ(m_frame->DisableIconReg(), 1);
    DWORD enable = 99;
    ASSERT_TRUE(QxTestRegGetDword(HKEY_CURRENT_USER, entry.c_str(), L"TrayIconEnable", &enable));
    EXPECT_EQ(enable, 0u);

    // A printer known by its port: the port entry is the one switched off.
    m_frame->m_szPrinterName[0] = L'\0';
    const std::wstring portEntry = AddEntry(L"LPT1:", TRUE);
    ASSERT_FALSE(portEntry.empty());
    EXPECT_EQ(m_frame->DisableIconReg(), 1);
    ASSERT_TRUE(QxTestRegGetDword(HKEY_CURRENT_USER, portEntry.c_str(), L"TrayIconEnable", &enable));
    EXPECT_EQ(enable, 0u);
}

TEST_F(PrinterRemoval, TimersOfAPrinterThatExists)
{
    HWND hWnd = m_frame->m_hWnd;
    m_frame->m_nEndTime = 60000;
    const std::wstring entry = AddEntry(m_printer, FALSE);

    m_frame->m_nMaskTimer = ::SetTimer(hWnd, TIMER_MASK_CHECK, 60000, nullptr);
    m_frame->OnTimer(TIMER_MASK_CHECK);
    EXPECT_EQ(AwaitSpoolerAnswer(*m_frame), 0);
    EXPECT_EQ(m_frame->m_nMaskTimer, TIMER_MASK_CHECK) << "re-armed";
    EXPECT_FALSE(TakePostedMessage(hWnd, WM_CLOSE));

    m_frame->m_nPrinterTimer = ::SetTimer(hWnd, TIMER_PRINTER_CHECK, 60000, nullptr);
    m_frame->OnTimer(TIMER_PRINTER_CHECK);
    EXPECT_EQ(AwaitSpoolerAnswer(*m_frame), 0);
    EXPECT_EQ(m_frame->m_nPrinterTimer, TIMER_PRINTER_CHECK) << "re-armed";
    EXPECT_FALSE(TakePostedMessage(hWnd, WM_CLOSE));

    // Monitoring switched off: the mask check closes, and the removal check removes nothing.
    ASSERT_TRUE(QxTestSetPrinterDword(m_printer.c_str(), L"KVZSetting", 1));
    m_frame->OnTimer(TIMER_MASK_CHECK);
    EXPECT_EQ(AwaitSpoolerAnswer(*m_frame), 1);
    EXPECT_EQ(m_frame->m_nMaskTimer, 0u);
    EXPECT_TRUE(TakePostedMessage(hWnd, WM_CLOSE));
    EXPECT_TRUE(KeyExists(entry));
    ::KillTimer(hWnd, TIMER_PRINTER_CHECK);
}

// With the mask check not running, the printer-check timer alone watches the printer: it re-arms
// while the printer exists and, once it is deleted, removes the traces and closes the window.
TEST_F(PrinterRemoval, PrinterCheckTimerAloneNoticesADeletedPrinter)
{
    const std::wstring paramFile = ParamFile();
    ASSERT_TRUE(QxTestRegSetString(HKEY_CURRENT_USER, kRunKey, m_printer.c_str(),
                                   L"\"Q_S40IC.EXE\" /FU \"" + paramFile + L"\" /EF \"HKCU\""));
    const std::wstring entry = AddEntry(m_printer, FALSE);
    ASSERT_FALSE(entry.empty());
    HWND hWnd = m_frame->m_hWnd;
    m_frame->m_nEndTime = 50;
    m_frame->m_nPrinterTimer = ::SetTimer(hWnd, TIMER_PRINTER_CHECK, m_frame->m_nEndTime, nullptr);
    ASSERT_EQ(m_frame->m_nMaskTimer, 0u);

    // Runs the window's timers and the spooler's answers until it has been asked to close or the
    // deadline passes; the number of printer checks in *pnChecks.
    auto pump = [&](int nChecksWanted, int* pnChecks) {
        const DWORD start = ::GetTickCount();
        while (::GetTickCount() - start < 20000) {
            MSG msg;
            while (::PeekMessageW(&msg, hWnd, WM_TIMER, WM_TIMER, PM_REMOVE)) {
                if (msg.wParam == TIMER_PRINTER_CHECK)
                    ++*pnChecks;
                ::DispatchMessageW(&msg);
            }
            // The spooler's answer to a check, which re-arms the timer or closes.
            while (::PeekMessageW(&msg, hWnd, WM_SPOOLERANSWER, WM_SPOOLERANSWER, PM_REMOVE))
                ::DispatchMessageW(&msg);
            if (TakePostedMessage(hWnd, WM_CLOSE))
                return true;
            if (nChecksWanted > 0 && *pnChecks >= nChecksWanted && m_frame->m_nAskOut == 0)
                return false;
            ::Sleep(10);
        }
        return false;
    };
    int checks = 0;
    EXPECT_FALSE(pump(3, &checks)) << "closed while the printer exists";
    EXPECT_EQ(checks, 3);
    EXPECT_EQ(m_frame->m_nPrinterTimer, TIMER_PRINTER_CHECK) << "re-armed after each check";
    EXPECT_TRUE(RunValueExists(kRunKey, m_printer));

    ASSERT_TRUE(QxTestDeletePrinter(m_printer.c_str()));
    EXPECT_TRUE(pump(0, &checks)) << "the printer check never noticed the deleted printer";
    EXPECT_EQ(m_frame->m_nPrinterTimer, 0u);
    EXPECT_FALSE(QxTestFileExists(paramFile));
    EXPECT_FALSE(RunValueExists(kRunKey, m_printer));
    EXPECT_FALSE(KeyExists(entry));
}

// Lets messages sent to this thread's windows from other threads in, for up to dwMs or until fDone;
// nothing posted is taken from the queue.
void LetSentMessagesIn(const std::atomic<bool>& fDone, DWORD dwMs)
{
    const DWORD start = ::GetTickCount();
    while (!fDone && ::GetTickCount() - start < dwMs) {
        MSG msg;
        ::PeekMessageW(&msg, nullptr, WM_APP + 999, WM_APP + 999, PM_REMOVE);
        ::Sleep(5);
    }
}

// While the spooler does not answer an open (a connection whose server cannot be reached), the window
// still answers messages sent to it, no second question goes out whatever the timers and clicks ask,
// and nothing is decided; when the answer comes, it has the verdict the answer calls for: a printer
// proven gone loses its traces and the instance closes, a spooler that cannot be reached keeps all,
// and a printer that exists gets its check re-armed or its click's window.
TEST_F(PrinterRemoval, WindowAnswersWhileTheSpoolerDoesNotAndActsOnTheAnswer)
{
    HMODULE hRes = ::LoadLibraryW(TestDllPath(L"frame_testres.DLL").c_str());
    ASSERT_NE(hRes, nullptr);
    m_frame->m_hMenu.Reset(::LoadMenuW(hRes, MAKEINTRESOURCEW(IDR_TRAY_MENU)));
    ASSERT_TRUE(m_frame->m_hMenu);
    HWND hWnd = m_frame->m_hWnd;
    m_frame->m_nEndTime = 60000;
    QxCopy(m_frame->m_szCaption, QX_MAX_PATH, QX_TEST_BOX_CAPTION);
    QxCopy(m_frame->m_szErrStatus, QX_MAX_PATH, L"status");
    auto armMask = [&] { m_frame->m_nMaskTimer = ::SetTimer(hWnd, TIMER_MASK_CHECK, 60000, nullptr); };
    auto armPrinter = [&] { m_frame->m_nPrinterTimer = ::SetTimer(hWnd, TIMER_PRINTER_CHECK, 60000, nullptr); };
    struct Trigger {
        const char* what;
        int nKind;
    } triggers[] = {
        {"mask check", QX_ASK_MASK_CHECK},
        {"printer check", QX_ASK_PRINTER_CHECK},
        {"double click", QX_ASK_DOUBLE_CLICK},
        {"right press", QX_ASK_RIGHT_PRESS},
    };
    auto fire = [&](int nKind) {
        if (nKind == QX_ASK_MASK_CHECK) {
            armMask();
            m_frame->OnTimer(TIMER_MASK_CHECK);
        } else if (nKind == QX_ASK_PRINTER_CHECK) {
            armPrinter();
            m_frame->OnTimer(TIMER_PRINTER_CHECK);
        } else {
            EXPECT_EQ(m_frame->OnTrayNotify(0, nKind == QX_ASK_DOUBLE_CLICK ? WM_LBUTTONDBLCLK : WM_RBUTTONDOWN), 0);
        }
    };
    // The printer exists (nullptr), is proven gone, or the spooler cannot be reached.
    const CSpoolerFailure* answers[] = {nullptr, nullptr, nullptr};
    for (const CSpoolerFailure& row : QxSpoolerFailures()) {
        if (row.fGone)
            answers[1] = &row;
        else if (row.dwOpenError == RPC_S_SERVER_UNAVAILABLE)
            answers[2] = &row;
    }
    ASSERT_TRUE(answers[1] != nullptr && answers[2] != nullptr);
    for (const Trigger& trigger : triggers) {
        for (const CSpoolerFailure* pAnswer : answers) {
            const bool fGone = pAnswer != nullptr && pAnswer->fGone;
            SCOPED_TRACE(std::string(trigger.what) + ", " + (pAnswer != nullptr ? pAnswer->what : "printer exists"));
            const std::wstring paramFile = MakeParamFile();
            ASSERT_TRUE(QxTestRegSetString(HKEY_CURRENT_USER, kRunKey, m_printer.c_str(),
                                           L"\"Q_S40IC.EXE\" /FU \"" + paramFile + L"\" /EF \"HKCU\""));
            const std::wstring entry = AddEntry(m_printer, FALSE);
            ASSERT_FALSE(entry.empty());
            auto expectTraces = [&](bool fKept, const char* how) {
                EXPECT_EQ(QxTestFileExists(paramFile), fKept) << how;
                EXPECT_EQ(RunValueExists(kRunKey, m_printer), fKept) << how;
                EXPECT_EQ(KeyExists(entry), fKept) << how;
            };
            CMessageBoxWatcher boxes;
            CPopupWatcher popups(hWnd);
            CSpoolerAnswers spooler;
            if (pAnswer != nullptr)
                spooler.Fail(m_printer, *pAnswer);
            // Bounded, so that a window that waits for it is slow rather than stuck.
            spooler.BlockNextOpen(m_printer, 4000);

            std::atomic<bool> fSent{false};
            std::atomic<bool> fAnswered{false};
            std::thread sender([&] {
                const DWORD start = ::GetTickCount();
                while (spooler.WaitingCount(m_printer) == 0 && ::GetTickCount() - start < 5000)
                    ::Sleep(5);
                DWORD_PTR result = 0;
                fAnswered = ::SendMessageTimeoutW(hWnd, WM_NULL, 0, 0, SMTO_NORMAL, 1500, &result) != 0;
                fSent = true;
            });
            fire(trigger.nKind);
            LetSentMessagesIn(fSent, 10000);
            sender.join();
            EXPECT_TRUE(fAnswered) << "the window did not answer while the spooler was asked";
            EXPECT_EQ(m_frame->m_nAskOut, trigger.nKind);

            // Every check and click again while the question is out: none asks the spooler.
            for (const Trigger& again : triggers)
                fire(again.nKind);
            EXPECT_EQ(spooler.OpenCount(m_printer), 1) << "a second question went out";
            // (The timers fired again are armed for their next round; only the answer's arming is looked at.)
            ::KillTimer(hWnd, TIMER_MASK_CHECK);
            ::KillTimer(hWnd, TIMER_PRINTER_CHECK);
            m_frame->m_nMaskTimer = 0;
            m_frame->m_nPrinterTimer = 0;
            EXPECT_FALSE(TakePostedMessage(hWnd, WM_CLOSE)) << "decided without an answer";
            expectTraces(true, "without an answer");
            EXPECT_EQ(boxes.Count() + popups.Count(), 0) << "a click acted without an answer";

            spooler.Release(m_printer);
            EXPECT_EQ(AwaitSpoolerAnswer(*m_frame), fGone ? 1 : 0);
            EXPECT_EQ(TakePostedMessage(hWnd, WM_CLOSE), fGone);
            expectTraces(!fGone, "after the answer");
            if (fGone) {
                EXPECT_EQ(m_frame->m_nAskOut, 0) << "a question after the close";
                EXPECT_EQ(m_frame->m_nMaskTimer + m_frame->m_nPrinterTimer, 0u) << "a check armed after the close";
                EXPECT_EQ(boxes.Count() + popups.Count(), 0) << "a click acted for a printer gone";
            } else if (trigger.nKind == QX_ASK_MASK_CHECK || trigger.nKind == QX_ASK_PRINTER_CHECK) {
                EXPECT_NE(trigger.nKind == QX_ASK_MASK_CHECK ? m_frame->m_nMaskTimer : m_frame->m_nPrinterTimer, 0u)
                    << "the check is not armed again";
                // The click that came meanwhile is asked about now, and acts on its own answer.
                EXPECT_EQ(m_frame->m_nAskOut, QX_ASK_RIGHT_PRESS);
                EXPECT_EQ(AwaitSpoolerAnswer(*m_frame), 0);
                EXPECT_EQ(popups.Count(), 1) << "the waiting click's popup";
            } else {
                // The later clicks were dropped: the first click's window, and only that.
                EXPECT_EQ(boxes.Count(), trigger.nKind == QX_ASK_DOUBLE_CLICK ? 1 : 0) << "status window";
                EXPECT_EQ(popups.Count(), trigger.nKind == QX_ASK_RIGHT_PRESS ? 1 : 0) << "popup";
                EXPECT_EQ(m_frame->m_nAskOut, 0);
            }
            ::KillTimer(hWnd, TIMER_MASK_CHECK);
            ::KillTimer(hWnd, TIMER_PRINTER_CHECK);
            m_frame->m_nMaskTimer = 0;
            m_frame->m_nPrinterTimer = 0;
            m_frame->m_nAskOut = 0;
            m_frame->m_nClickWaiting = 0;
            DrainMessages();
            ::DeleteFileW(paramFile.c_str());
            QxTestRegDeleteTree(HKEY_CURRENT_USER, entry.c_str());
            DeleteRunValue(m_printer);
        }
    }
    m_frame->m_hMenu.Reset();
    ::FreeLibrary(hRes);
}

// The tear-down does not wait for a question still out (its own last check asks the spooler itself),
// and an answer that comes after it changes nothing.
// Neither the close's tear-down nor a logoff waits for a question still out, and its late answer
// changes nothing: no timer armed again, no close, no new question.
TEST_F(PrinterRemoval, TearDownDoesNotWaitForAQuestionStillOut)
{
    struct Row {
        const char* what;
        bool fLogoff;
        int nOpens;   // the question's open, and the tear-down's own check
    } rows[] = {
        {"close", false, 2},
        {"logoff", true, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        CTestFrame frame;   // each end leaves its frame torn down
        QxCopy(frame->m_szPrinterName, QX_MAX_PATH, m_printer);
        QxCopy(frame->m_szPortName, QX_MAX_PATH, L"LPT1:");
        HWND hWnd = frame->m_hWnd;
        CSpoolerAnswers spooler;
        spooler.BlockNextOpen(m_printer, 8000);
        const DWORD start = ::GetTickCount();
        frame->m_nMaskTimer = ::SetTimer(hWnd, TIMER_MASK_CHECK, 60000, nullptr);
        frame->OnTimer(TIMER_MASK_CHECK);
        while (spooler.WaitingCount(m_printer) == 0 && ::GetTickCount() - start < 10000)
            ::Sleep(5);
        if (row.fLogoff)
            ::SendMessageW(hWnd, WM_ENDSESSION, TRUE, 0);
        else
            frame->DestroyWindow();
        EXPECT_LT(::GetTickCount() - start, 5000u) << "the end waited for the spooler";
        EXPECT_EQ(spooler.OpenCount(m_printer), row.nOpens);

        spooler.Release(m_printer);
        EXPECT_EQ(AwaitSpoolerAnswer(*frame), 0);
        EXPECT_EQ(frame->m_nMaskTimer, 0u) << "armed again after the end";
        EXPECT_FALSE(::KillTimer(hWnd, TIMER_MASK_CHECK));
        EXPECT_FALSE(TakePostedMessage(hWnd, WM_CLOSE));
        frame->m_nMaskTimer = ::SetTimer(hWnd, TIMER_MASK_CHECK, 60000, nullptr);
        frame->OnTimer(TIMER_MASK_CHECK);
        EXPECT_EQ(spooler.OpenCount(m_printer), row.nOpens) << "a question after the end";
        ::KillTimer(hWnd, TIMER_MASK_CHECK);
        frame->m_nMaskTimer = 0;
    }
}

}   // namespace

namespace {

// The start-up value of a failed instance: by its name, or, for an instance known only by its port,
// by the parameter file its command names after /FU; and only a value that starts this program. Values
// that merely mention the file, name a longer path that begins with it, or start another program (by
// the same name, or naming the same file) are another's and stay; they come first in the key.
TEST(StartupEntry, RemovedByNameOrByTheParameterFileItNames)
{
    const std::wstring a = UniqueName(L"QX Startup A ");
    const std::wstring b = UniqueName(L"QX Startup B ");
    const std::wstring mention = UniqueName(L"QX Startup 0 mention ");
    const std::wstring longer = UniqueName(L"QX Startup 1 longer ");
    const std::wstring foreignByName = UniqueName(L"QX Startup 2 foreign ");
    const std::wstring foreignByFile = UniqueName(L"QX Startup 3 foreign file ");
    // Values of other programs, ahead of ours, longer than a path buffer: in their data or their name.
    const std::wstring longData = UniqueName(L"QX Startup 00 long data ");
    const std::wstring longName = UniqueName((L"QX Startup 01 long name " + std::wstring(300, L'n')).c_str());
    const std::wstring fileA = L"C:\\users\\root\\Temp\\" + UniqueName(L"Q_S") + L".tmp";
    const std::wstring fileB = L"C:\\users\\root\\Temp\\" + UniqueName(L"Q_S") + L".tmp";
    const std::wstring fileC = L"C:\\users\\root\\Temp\\" + UniqueName(L"Q_S") + L".tmp";
    const std::wstring ours = L"\"C:\\Program Files\\KVZ3\\Q_S40IC.EXE\" /FU \"";
    const std::wstring another = L"\"Q.EXE\" /FU \"";
    const std::vector<std::pair<std::wstring, std::wstring>> commands = {
        {longData, L"\"C:\\" + std::wstring(600, L'd') + L"\\Other.exe\" /background"},
        {longName, L"\"Other.exe\""},
        {mention, L"\"Backup.exe\" /X \"" + fileB + L"\""},
        {longer, ours + fileB + L".bak\""},
        {foreignByFile, another + fileC + L"\""},
        {foreignByName, another + fileA + L"\""},
        {a, ours + fileA + L"\""},
        {b, ours + fileB + L"\""},
    };
    struct Row {
        const char* what;
        std::wstring name;
        std::wstring paramFile;
        std::wstring gone;   // the one value removed, or empty
    } rows[] = {
        {"by name", a, fileB, a},
        {"by name, another program's value", foreignByName, fileB, L""},
        {"by parameter file", L"", fileB, b},
        {"parameter file compared without its case", L"", QxUpperAscii(fileB), b},
        {"by parameter file, another program's value", L"", fileC, L""},
        {"only the start of a path", L"", fileB.substr(0, fileB.size() - 4), L""},
        {"neither", L"", L"", L""},
        {"a name that has no value", UniqueName(L"QX Startup None "), L"", L""},
    };
    CTrayIconApp app;
    CRunValues values;
    for (const Row& row : rows) {
        for (const auto& command : commands)
            ASSERT_TRUE(values.Set(command.first, command.second));
        ASSERT_TRUE(values.SetNumber(L"QX Startup 02 number", 1));
        app.DeleteStartupReg(row.name.c_str(), row.paramFile.c_str());
        for (const auto& command : commands)
            EXPECT_EQ(RunValueExists(kRunKey, command.first), command.first != row.gone)
                << row.what << ": " << QxTestNarrow(command.first);
    }
}

}   // namespace
