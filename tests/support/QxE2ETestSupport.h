// Helpers of the end-to-end tests, which start Q_S40IC.EXE for printers of the demo kit and watch it
// only from outside: the kit installer run to its end, started instances with their windows, the
// shared debug log, and a virtual desktop of the test's own.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "common/QxHandles_win.h"

constexpr DWORD QX_E2E_EXIT_MS = 10000;   // a process ends 1-2 s after its window is gone
constexpr const wchar_t* QX_E2E_WINDOW_CLASS = L"TrayIconWClass";

// The build's kit folder (driver\, app\ and QXKITINST.EXE).
std::wstring QxE2EKitDir();
// Runs a program to its end; its exit code, or -1 when it cannot start or does not end in time.
int QxE2ERunToEnd(const std::wstring& commandLine, DWORD timeoutMs = 60000);
// Runs the kit installer with these arguments; its exit code (0 success).
int QxE2EInstaller(const std::wstring& args);

// The parameter file named after /FU in a start-up command line (empty when there is none).
std::wstring QxE2EParamFileOf(const std::wstring& command);

// One started Q_S40IC.EXE; killed when the object goes while the process still runs.
class CProgramInstance {
public:
    CProgramInstance() = default;
    explicit CProgramInstance(HANDLE hProcess) : m_process(hProcess), m_pid(::GetProcessId(hProcess)) {}
    // Starts a command line; an invalid instance when the start fails.
    static CProgramInstance Start(const std::wstring& commandLine);
    CProgramInstance(CProgramInstance&&) = default;
    CProgramInstance& operator=(CProgramInstance&&) = default;
    ~CProgramInstance() { Kill(); }

    bool IsValid() const { return m_process.IsValid(); }
    DWORD Pid() const { return m_pid; }
    // The exit code once the process has ended within timeoutMs, else -1.
    int WaitExit(DWORD timeoutMs = QX_E2E_EXIT_MS);
    bool IsRunning();
    // The process's window of the program's class, or null.
    HWND Window() const;
    void Kill();
    // Asks the running instance to close (WM_CLOSE), as another program would; its exit code or -1.
    int Close();

private:
    CKernelHandle m_process;
    DWORD m_pid = 0;
};

// Every top-level window of the program's class on this desktop.
std::vector<HWND> QxE2EProgramWindows();
// Running processes whose executable is named pszExe (case ignored).
int QxE2ECountProcesses(const wchar_t* pszExe);

// The debug log that all instances share, and the bodies of the lines one process wrote.
std::wstring QxE2ELogPath();
std::vector<std::string> QxE2ELogLinesOf(DWORD pid);
bool QxE2ELogHas(DWORD pid, const std::string& body);

// True once the instance has logged a successful start-up and owns its window.
bool QxE2EWaitRunning(CProgramInstance& instance, DWORD timeoutMs);

// Runs this test program again on a virtual desktop named pszDesktop (a Wine desktop with a taskbar,
// so icons can be seen, deleting one is fast, and started programs inherit that desktop) and ends
// with its exit code; returns at once in that second process. Call it before any test runs.
void QxE2ERunOnOwnDesktop(const wchar_t* pszDesktop);
// The same from the constructor of a global object of the test file, so that it runs before any test.
struct CQxE2EOwnDesktop {
    explicit CQxE2EOwnDesktop(const wchar_t* pszDesktop) { QxE2ERunOnOwnDesktop(pszDesktop); }
};

// A screenshot of the whole screen: its pixels (top-down, 32 bits), what they show, and a copy as a
// BMP file.
class CQxScreenShot {
public:
    bool Take();
    COLORREF At(int x, int y) const;
    // Pixels of exactly this colour.
    int Count(COLORREF color) const;
    // Topmost row inside rc that holds the colour, or -1.
    int FirstRowWith(const RECT& rc, COLORREF color) const;
    // Leftmost and rightmost columns in rc holding the colour; false when none does.
    bool InkSpan(const RECT& rc, COLORREF color, int* pLeft, int* pRight) const;
    bool SaveBmp(const std::wstring& path) const;
    // Only the pixels inside rc.
    bool SaveBmp(const std::wstring& path, const RECT& rc) const;
    // Reads a picture file (any BMP the system reads) in place of a screenshot.
    bool Load(const std::wstring& path);
    int Width() const { return m_width; }
    int Height() const { return m_height; }

private:
    int m_width = 0;
    int m_height = 0;
    std::vector<DWORD> m_pixels;
};
