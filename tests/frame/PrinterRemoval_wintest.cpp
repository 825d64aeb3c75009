// The removal check against the real spooler and registry: a printer that exists keeps everything; a
// deleted one loses its start-up value, the parameter file that value names, and its monitored-printer
// entry. Also the icon switch-off and the timers of a printer that exists.
#include "frame/CMainFrame_win.h"

#include <gtest/gtest.h>

#include "FrameTestSupport.h"
#include "QxSpoolerAnswers.h"
#include "QxTestSupport.h"
#include "app/CTrayIconApp_win.h"
#include "common/QxHandles_win.h"
#include "common/QxIds.h"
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
        bool longCommand;         // start-up data over 260 bytes: the file is not found
        bool withFile;            // the command names the file after /FU
        bool entrySubkey;         // the entry has a key of its own below it
        const wchar_t* program;   // what the start-up value starts
        bool fileGone;
        bool runGone;
        bool entryGone;
    } rows[] = {
        {"file named after /FU", false, true, false, L"\"Q_S40IC.EXE\"", true, true, true},
        {"start-up data too long", true, true, false, L"\"Q_S40IC.EXE\"", false, true, true},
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
                EXPECT_EQ(m_frame->m_nPrinterTimer, TIMER_PRINTER_CHECK) << "printer check re-armed";
                EXPECT_FALSE(TakePostedMessage(hWnd, WM_CLOSE)) << "printer check";
                expectTraces(true, "printer check");

                // The mask check keeps the instance as well.
                m_frame->m_nMaskTimer = ::SetTimer(hWnd, TIMER_MASK_CHECK, 60000, nullptr);
                m_frame->OnTimer(TIMER_MASK_CHECK);
                EXPECT_EQ(m_frame->m_nMaskTimer, TIMER_MASK_CHECK) << "mask check re-armed";
                EXPECT_FALSE(TakePostedMessage(hWnd, WM_CLOSE)) << "mask check";
                expectTraces(true, "mask check");
                ::KillTimer(hWnd, TIMER_MASK_CHECK);
                m_frame->m_nMaskTimer = 0;

                // The gate of a right press lets the popup steps run (there is no menu to track here).
                EXPECT_EQ(m_frame->OnTrayNotify(0, WM_RBUTTONDOWN), 0) << "tray gate";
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
    struct Trigger {
        const char* what;
        int (*pfnRun)(CMainFrame&);   // the handler's result where it has one
    } triggers[] = {
        {"printer-check timer",
         [](CMainFrame& f) {
             f.OnTimer(TIMER_PRINTER_CHECK);
             return 0;
         }},
        {"double click", [](CMainFrame& f) { return f.OnTrayNotify(0, WM_LBUTTONDBLCLK); }},
        {"right press", [](CMainFrame& f) { return f.OnTrayNotify(0, WM_RBUTTONDOWN); }},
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
            const int result = trigger.pfnRun(*m_frame);
            if (trigger.pfnRun != triggers[0].pfnRun) {
                EXPECT_EQ(result, row.fGone ? 1 : 0);
            }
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
        EXPECT_EQ(m_frame->OnTrayNotify(0, mouse), 1);
        EXPECT_TRUE(TakePostedMessage(hWnd, WM_CLOSE));
        EXPECT_FALSE(RunValueExists(kRunKey, printer));
        EXPECT_FALSE(KeyExists(entry));
        EXPECT_EQ(boxes.Count(), 0) << "no status window, no message";
        EXPECT_EQ(popups.Count(), 0) << "no popup";
    }
    m_frame->m_hMenu.Reset();
    ::FreeLibrary(hRes);
}

TEST_F(PrinterRemoval, ParameterFileOfAStartUpValue)
{
    struct Row {
        const char* what;
        std::wstring before;   // data before the quoted path
        std::wstring after;
        bool gone;
    } rows[] = {
        {"/FU and quotes", L"\"x.exe\" /FU \"", L"\"", true},
        {"/F and quotes", L"x.exe /F \"", L"\" /EF \"HKCU\"", true},
        {"no option", L"x.exe \"", L"\"", false},
        {"no closing quote", L"x.exe /FU \"", L"", false},
        {"over 260 bytes", L"x.exe" + std::wstring(130, L' ') + L"/FU \"", L"\"", false},
    };
    for (const Row& row : rows) {
        const std::wstring paramFile = ParamFile();
        ASSERT_TRUE(QxTestRegSetString(HKEY_CURRENT_USER, kTestRunKey, L"Entry", row.before + paramFile + row.after));
        CTrayIconApp::DelOldIconRegFile(HKEY_CURRENT_USER, kTestRunKey, L"Entry");
        EXPECT_EQ(QxTestFileExists(paramFile), !row.gone) << row.what;
    }
    // A missing value or key changes nothing (the key is created, nothing else).
    CTrayIconApp::DelOldIconRegFile(HKEY_CURRENT_USER, kTestRunKey, L"Missing");
    CTrayIconApp::DelOldIconRegFile(HKEY_CURRENT_USER, L"Software\\QxFrameTest\\NoKey", L"Entry");
    CTrayIconApp::DelOldIconRegFile(HKEY_CURRENT_USER, nullptr, nullptr);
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
    EXPECT_EQ(m_frame->m_nMaskTimer, TIMER_MASK_CHECK) << "re-armed";
    EXPECT_FALSE(TakePostedMessage(hWnd, WM_CLOSE));

    m_frame->m_nPrinterTimer = ::SetTimer(hWnd, TIMER_PRINTER_CHECK, 60000, nullptr);
    m_frame->OnTimer(TIMER_PRINTER_CHECK);
    EXPECT_EQ(m_frame->m_nPrinterTimer, TIMER_PRINTER_CHECK) << "re-armed";
    EXPECT_FALSE(TakePostedMessage(hWnd, WM_CLOSE));

    // Monitoring switched off: the mask check closes, and the removal check removes nothing.
    ASSERT_TRUE(QxTestSetPrinterDword(m_printer.c_str(), L"KVZSetting", 1));
    m_frame->OnTimer(TIMER_MASK_CHECK);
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

    // Runs the window's timers until it has been asked to close or the deadline passes; the number of
    // printer checks in *pnChecks.
    auto pump = [&](int nChecksWanted, int* pnChecks) {
        const DWORD start = ::GetTickCount();
        while (::GetTickCount() - start < 20000) {
            MSG msg;
            while (::PeekMessageW(&msg, hWnd, WM_TIMER, WM_TIMER, PM_REMOVE)) {
                if (msg.wParam == TIMER_PRINTER_CHECK)
                    ++*pnChecks;
                ::DispatchMessageW(&msg);
            }
            if (TakePostedMessage(hWnd, WM_CLOSE))
                return true;
            if (nChecksWanted > 0 && *pnChecks >= nChecksWanted)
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

}   // namespace

namespace {

// The start-up value of a failed instance: by its name, or, for an instance known only by its port,
// by the parameter file its command names after /FU. Values that merely mention the file, or name a
// longer path that begins with it, are another's and stay; they come first in the key.
TEST(StartupEntry, RemovedByNameOrByTheParameterFileItNames)
{
    const std::wstring a = UniqueName(L"QX Startup A ");
    const std::wstring b = UniqueName(L"QX Startup B ");
    const std::wstring mention = UniqueName(L"QX Startup 0 mention ");
    const std::wstring longer = UniqueName(L"QX Startup 1 longer ");
    const std::wstring fileA = L"C:\\users\\root\\Temp\\" + UniqueName(L"Q_S") + L".tmp";
    const std::wstring fileB = L"C:\\users\\root\\Temp\\" + UniqueName(L"Q_S") + L".tmp";
    struct Row {
        const char* what;
        std::wstring name;
        std::wstring paramFile;
        bool aGone;
        bool bGone;
    } rows[] = {
        {"by name", a, fileB, true, false},
        {"by parameter file", L"", fileB, false, true},
        {"parameter file compared without its case", L"", QxUpperAscii(fileB), false, true},
        {"only the start of a path", L"", fileB.substr(0, fileB.size() - 4), false, false},
        {"neither", L"", L"", false, false},
        {"a name that has no value", UniqueName(L"QX Startup None "), L"", false, false},
    };
    CTrayIconApp app;
    CRunValues values;
    for (const Row& row : rows) {
        ASSERT_TRUE(values.Set(mention, L"\"Backup.exe\" /X \"" + fileB + L"\""));
        ASSERT_TRUE(values.Set(longer, L"\"Q.EXE\" /FU \"" + fileB + L".bak\""));
        ASSERT_TRUE(values.Set(a, L"\"Q.EXE\" /FU \"" + fileA + L"\""));
        ASSERT_TRUE(values.Set(b, L"\"Q.EXE\" /FU \"" + fileB + L"\""));
        app.DeleteStartupReg(row.name.c_str(), row.paramFile.c_str());
        EXPECT_EQ(RunValueExists(kRunKey, a), !row.aGone) << row.what;
        EXPECT_EQ(RunValueExists(kRunKey, b), !row.bGone) << row.what;
        EXPECT_TRUE(RunValueExists(kRunKey, mention)) << row.what;
        EXPECT_TRUE(RunValueExists(kRunKey, longer)) << row.what;
    }
}

}   // namespace
