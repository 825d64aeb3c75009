/*
 * End-to-end tests use these helpers to start programs, find their windows and read what they
 * logged, without any hook inside them. An instance owns its process handle, and its process id
 * links it to its windows and to its lines in the shared log. Waiting for a start-up combines
 * both: the log line and the window must be there. The screenshot class keeps its pixels as
 * top-down 32-bit rows, whether they come from the screen or from a file, so that searching and
 * saving work the same on both.
 */
#include "QxE2ETestSupport.h"

#include <tlhelp32.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "QxTestProcess.h"
#include "QxTestSupport.h"

std::wstring QxE2EKitDir()
{
    return QxTestBuildDir() + L"\\kit";
}

int QxE2ERunToEnd(const std::wstring& commandLine, DWORD timeoutMs)
{
    CQxTestRunOptions options;
    options.dwTimeoutMs = timeoutMs;
    return static_cast<int>(QxTestRunProcess(commandLine, options).ExitCode());
}

int QxE2EInstaller(const std::wstring& args)
{
    // The program path is quoted because the build folder may contain blanks; args is appended as
    // it is, so callers quote their own values.
    return QxE2ERunToEnd(L"\"" + QxE2EKitDir() + L"\\QXKITINST.EXE\" " + args);
}

CProgramInstance CProgramInstance::Start(const std::wstring& commandLine)
{
    // Release hands the process handle to the new instance, whose destructor then kills the
    // process if it still runs.
    CQxTestProcess started = QxTestStartProcess(commandLine);
    return started.process ? CProgramInstance(started.process.Release()) : CProgramInstance();
}

int CProgramInstance::WaitExit(DWORD timeoutMs)
{
    // The wait has to come first: the exit code of a process that still runs would read as
    // STILL_ACTIVE (259).
    if (!m_process || ::WaitForSingleObject(m_process.Get(), timeoutMs) != WAIT_OBJECT_0)
        return -1;
    DWORD code = 0;
    ::GetExitCodeProcess(m_process.Get(), &code);
    return static_cast<int>(code);
}

bool CProgramInstance::IsRunning()
{
    // A timeout of 0 only polls the handle; an instance without a process counts as not running.
    return m_process && ::WaitForSingleObject(m_process.Get(), 0) == WAIT_TIMEOUT;
}

void CProgramInstance::Kill()
{
    // TerminateProcess returns before the process is really gone, so the wait keeps callers from
    // going on while it still holds its files. The wait is bounded, and an ended process is left
    // alone.
    if (IsRunning()) {
        ::TerminateProcess(m_process.Get(), 1);
        ::WaitForSingleObject(m_process.Get(), QX_E2E_EXIT_MS);
    }
}

int CProgramInstance::Close()
{
    // The message is only posted, so the exit code comes from the wait that follows. That wait
    // also happens without a window, which covers an instance already on its way out.
    HWND hWnd = Window();
    if (hWnd != nullptr)
        ::PostMessageW(hWnd, WM_CLOSE, 0, 0);
    return WaitExit();
}

namespace {

struct CWindowSearch {
    DWORD pid;   // 0: every process
    std::vector<HWND> found;
};

BOOL CALLBACK CollectProgramWindow(HWND hWnd, LPARAM lParam)
{
    auto* search = reinterpret_cast<CWindowSearch*>(lParam);
    DWORD pid = 0;
    ::GetWindowThreadProcessId(hWnd, &pid);
    // A longer class name is cut to 63 characters, still more than the 14 of the class looked for,
    // so a cut name cannot match by accident.
    wchar_t cls[64] = {};
    ::GetClassNameW(hWnd, cls, 64);
    if ((search->pid == 0 || pid == search->pid) && lstrcmpW(cls, QX_E2E_WINDOW_CLASS) == 0)
        search->found.push_back(hWnd);
    // TRUE keeps the enumeration going, so that all matching windows are collected and not just
    // the first.
    return TRUE;
}

std::vector<HWND> WindowsOf(DWORD pid)
{
    // EnumWindows calls back before it returns, so the callback may write into this local
    // variable.
    CWindowSearch search = {pid, {}};
    ::EnumWindows(CollectProgramWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

}   // namespace

HWND CProgramInstance::Window() const
{
    const std::vector<HWND> windows = WindowsOf(m_pid);
    return windows.empty() ? nullptr : windows.front();
}

std::vector<HWND> QxE2EProgramWindows()
{
    return WindowsOf(0);
}

int QxE2ECountProcesses(const wchar_t* pszExe)
{
    CKernelHandle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot)
        return -1;
    PROCESSENTRY32W entry = {};
    // Process32FirstW fails unless dwSize is set beforehand.
    entry.dwSize = sizeof(entry);
    int count = 0;
    for (BOOL more = ::Process32FirstW(snapshot.Get(), &entry); more; more = ::Process32NextW(snapshot.Get(), &entry)) {
        // szExeFile holds the file name without its folder, so pszExe must be a bare name too.
        if (lstrcmpiW(entry.szExeFile, pszExe) == 0)
            ++count;
    }
    return count;
}

std::wstring QxE2ELogPath()
{
    // The name is appended without a separator, so the temporary directory has to end with a
    // backslash.
    return QxTestTempDir() + L"Q_S40IC.LOG";
}

std::vector<std::string> QxE2ELogLinesOf(DWORD pid)
{
    std::string bytes;
    std::vector<std::string> lines;
    if (!QxTestReadFile(QxE2ELogPath(), bytes))
        return lines;
    char prefix[16];
    // Process id 420 gives "01A4;". Ids above FFFF simply get more digits, and the semicolon keeps
    // 1234 from matching lines of 12345.
    std::snprintf(prefix, sizeof(prefix), "%04lX;", static_cast<unsigned long>(pid));
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find("\r\n", start);
        // A last line without its line end is still taken; start then lands beyond the text and
        // ends the loop.
        if (end == std::string::npos)
            end = bytes.size();
        const std::string line = bytes.substr(start, end - start);
        start = end + 2;
        if (line.compare(0, strlen(prefix), prefix) != 0)
            continue;
        // "%04X;%5u:%02u.%03u; body"
        const size_t second = line.find("; ", strlen(prefix));
        // The search begins behind the prefix because the time is padded with blanks, and the
        // prefix's own semicolon followed by such a blank would look like the separator. A line
        // without a separator adds an empty body, so the number of lines stays right.
        lines.push_back(second == std::string::npos ? std::string() : line.substr(second + 2));
    }
    return lines;
}

bool QxE2ELogHas(DWORD pid, const std::string& body)
{
    // The file is read anew on each call, so a caller that polls sees lines added meanwhile. The
    // body must match as a whole.
    for (const std::string& line : QxE2ELogLinesOf(pid)) {
        if (line == body)
            return true;
    }
    return false;
}

bool QxE2EWaitRunning(CProgramInstance& instance, DWORD timeoutMs)
{
    // The shared log may still hold lines of an earlier process with the same id; asking for the
    // window as well ties the answer to a living one.
    return QxTestWaitUntil(
        [&] { return QxE2ELogHas(instance.Pid(), "MainFrame.StartUp() : Result : 1") && instance.Window(); },
        timeoutMs);
}

void QxE2ERunOnOwnDesktop(const wchar_t* pszDesktop)
{
    static const wchar_t kChildVar[] = L"QX_E2E_ON_DESKTOP";
    // The variable marks the second process, which inherits it and returns here; without it each
    // copy would start another one. Asked without a buffer, the call returns the size needed,
    // which is 0 only when the variable is missing.
    if (::GetEnvironmentVariableW(kChildVar, nullptr, 0) != 0)
        return;
    // Wine looks up the size of a named desktop here when it creates it, so the value must be
    // written before the start below.
    QxTestRegSetString(HKEY_CURRENT_USER, L"Software\\Wine\\Explorer\\Desktops", pszDesktop, L"800x600");
    ::SetEnvironmentVariableW(kChildVar, L"1");
    CQxTestStartOptions options;
    options.pszDesktop = pszDesktop;
    // Lets the second process write its test output to the same console or pipe.
    options.fInheritHandles = true;
    const CQxTestProcess started = QxTestStartProcess(::GetCommandLineW(), options);
    // Stays 1 when the second process cannot be started, so the run fails instead of passing
    // without tests.
    DWORD code = 1;
    if (started.process) {
        ::WaitForSingleObject(started.process.Get(), INFINITE);
        ::GetExitCodeProcess(started.process.Get(), &code);
    }
    ::ExitProcess(code);
}

std::wstring QxE2EParamFileOf(const std::wstring& command)
{
    const size_t option = command.find(L"/FU \"");
    if (option == std::wstring::npos)
        return {};
    // The option text is 5 characters long, so the path begins at option + 5. In a.exe /FU
    // "C:\p.ini" the option is at 6, the path at 11 and the closing quotation mark at 19, which
    // gives 19 - 6 - 5 = 8 characters. Without a closing mark the rest of the line is taken.
    const size_t end = command.find(L'"', option + 5);
    return command.substr(option + 5, end - option - 5);
}

bool CQxScreenShot::Take()
{
    m_width = ::GetSystemMetrics(SM_CXSCREEN);
    m_height = ::GetSystemMetrics(SM_CYSCREEN);
    HDC screen = ::GetDC(nullptr);
    HDC memory = ::CreateCompatibleDC(screen);
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
    bi.bmiHeader.biWidth = m_width;
    // A negative height makes the rows top-down, so index 0 is the upper left pixel, as At
    // expects.
    bi.bmiHeader.biHeight = -m_height;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bitmap = ::CreateDIBSection(memory, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = ::SelectObject(memory, bitmap);
    const BOOL ok = ::BitBlt(memory, 0, 0, m_width, m_height, screen, 0, 0, SRCCOPY);
    ::GdiFlush();
    // GDI may batch its drawing, hence the flush before the bits are read directly. They belong to
    // the bitmap and must be copied before it is deleted.
    m_pixels.assign(static_cast<const DWORD*>(bits), static_cast<const DWORD*>(bits) + m_width * m_height);
    ::SelectObject(memory, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(memory);
    ::ReleaseDC(nullptr, screen);
    return ok != FALSE;
}

COLORREF CQxScreenShot::At(int x, int y) const
{
    // A pixel is stored as 0x00RRGGBB but a COLORREF as 0x00BBGGRR, so 0x112233 comes back as
    // 0x332211. The position is not checked and must lie inside the picture.
    const DWORD p = m_pixels[static_cast<size_t>(y) * m_width + x];
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
}

int CQxScreenShot::Count(COLORREF color) const
{
    // The colour is brought into pixel order once instead of converting each pixel; the fourth
    // byte is masked off because it carries no colour.
    const DWORD bgr = (GetRValue(color) << 16) | (GetGValue(color) << 8) | GetBValue(color);
    return static_cast<int>(
        std::count_if(m_pixels.begin(), m_pixels.end(), [&](DWORD p) { return (p & 0xFFFFFF) == bgr; }));
}

// Rows are scanned from the top, so the first hit is the answer. The right and bottom edges of rc
// are exclusive, and rc must lie inside the picture.
int CQxScreenShot::FirstRowWith(const RECT& rc, COLORREF color) const
{
    for (int y = rc.top; y < rc.bottom; ++y)
        for (int x = rc.left; x < rc.right; ++x)
            if (At(x, y) == color)
                return y;
    return -1;
}

// Both results start beyond the opposite end, so the first hit replaces both. If nothing is found
// they stay at rc.right and -1, and the -1 is what the return value tests. The right column is
// inclusive: a single pixel gives the same value twice.
bool CQxScreenShot::InkSpan(const RECT& rc, COLORREF color, int* pLeft, int* pRight) const
{
    *pLeft = rc.right;
    *pRight = -1;
    for (int y = rc.top; y < rc.bottom; ++y)
        for (int x = rc.left; x < rc.right; ++x)
            if (At(x, y) == color) {
                *pLeft = std::min(*pLeft, x);
                *pRight = std::max(*pRight, x);
            }
    return *pRight >= 0;
}

bool CQxScreenShot::SaveBmp(const std::wstring& path, const RECT& rc) const
{
    CQxScreenShot part;
    // Parts of rc outside the picture are cut off: on a picture 800 wide, columns -10 to 50 become
    // 0 to 50. If nothing is left, the size is 0 rather than negative.
    const int left = std::max(0L, rc.left), top = std::max(0L, rc.top);
    part.m_width = std::max(0, std::min<int>(rc.right, m_width) - left);
    part.m_height = std::max(0, std::min<int>(rc.bottom, m_height) - top);
    for (int y = 0; y < part.m_height; ++y)
        for (int x = 0; x < part.m_width; ++x)
            part.m_pixels.push_back(m_pixels[static_cast<size_t>(top + y) * m_width + left + x]);
    return part.SaveBmp(path);
}

bool CQxScreenShot::Load(const std::wstring& path)
{
    HBITMAP bitmap = static_cast<HBITMAP>(
        ::LoadImageW(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION));
    // Nothing has been changed yet, so an unreadable file leaves the earlier pixels in place.
    if (bitmap == nullptr)
        return false;
    BITMAP bm = {};
    ::GetObjectW(bitmap, sizeof(bm), &bm);
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
    bi.bmiHeader.biWidth = bm.bmWidth;
    bi.bmiHeader.biHeight = -bm.bmHeight;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    m_width = bm.bmWidth;
    m_height = bm.bmHeight;
    m_pixels.assign(static_cast<size_t>(m_width) * m_height, 0);
    HDC screen = ::GetDC(nullptr);
    // GetDIBits converts any colour depth to the 32-bit top-down layout asked for in bi, and
    // returns the number of rows it copied.
    const int rows = ::GetDIBits(screen, bitmap, 0, m_height, m_pixels.data(), &bi, DIB_RGB_COLORS);
    ::ReleaseDC(nullptr, screen);
    ::DeleteObject(bitmap);
    return rows == m_height;
}

bool CQxScreenShot::SaveBmp(const std::wstring& path) const
{
    BITMAPFILEHEADER fh = {};
    BITMAPINFOHEADER ih = {};
    ih.biSize = sizeof(ih);
    ih.biWidth = m_width;
    ih.biHeight = -m_height;
    ih.biPlanes = 1;
    ih.biBitCount = 32;
    const DWORD cbPixels = static_cast<DWORD>(m_pixels.size() * 4);
    fh.bfType = 0x4D42;
    // The pixels follow the two headers directly, at 14 + 40 = 54. A picture of 2 by 2 pixels adds
    // 16 bytes, so bfSize is 70.
    fh.bfOffBits = sizeof(fh) + sizeof(ih);
    fh.bfSize = fh.bfOffBits + cbPixels;
    std::string bytes(reinterpret_cast<const char*>(&fh), sizeof(fh));
    bytes.append(reinterpret_cast<const char*>(&ih), sizeof(ih));
    // The screen leaves the fourth byte 0, which viewers take for "fully transparent".
    std::vector<DWORD> opaque(m_pixels);
    for (DWORD& p : opaque)
        p |= 0xFF000000u;
    bytes.append(reinterpret_cast<const char*>(opaque.data()), cbPixels);
    return QxTestWriteFile(path, bytes);
}
