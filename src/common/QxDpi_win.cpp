/*
 * Answers display-scale questions by trying the newest system function first and falling back to
 * older ones. The cursor query falls back to the window's DPI, that to the system's, and that to
 * the screen device context and finally to 96. Exports are looked up by name, so the program still
 * starts on systems that lack them.
 */
#include "common/QxDpi_win.h"

namespace {

using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
using GetDpiForSystemFn = UINT(WINAPI*)();
using GetSystemMetricsForDpiFn = int(WINAPI*)(int, UINT);
using SystemParametersInfoForDpiFn = BOOL(WINAPI*)(UINT, UINT, PVOID, UINT, UINT);

// An export of the user-interface library, which every program with a window has loaded.
FARPROC UserExport(const char* pszName)
{
    // GetModuleHandleW adds no reference, so there is nothing to free afterwards.
    HMODULE hUser = ::GetModuleHandleW(L"user32.dll");
    return hUser != nullptr ? ::GetProcAddress(hUser, pszName) : nullptr;
}

}   // namespace

UINT QxSystemDpi()
{
    auto pGetDpiForSystem = reinterpret_cast<GetDpiForSystemFn>(UserExport("GetDpiForSystem"));
    if (pGetDpiForSystem != nullptr) {
        const UINT nDpi = pGetDpiForSystem();
        if (nDpi != 0)
            return nDpi;
    }
    // The device context of the whole screen carries the system's vertical DPI; it has to be
    // released again.
    HDC hdc = ::GetDC(nullptr);
    const int nDpi = hdc != nullptr ? ::GetDeviceCaps(hdc, LOGPIXELSY) : 0;
    if (hdc != nullptr)
        ::ReleaseDC(nullptr, hdc);
    return nDpi > 0 ? static_cast<UINT>(nDpi) : QX_DPI_DEFAULT;
}

UINT QxDpiForWindow(HWND hWnd)
{
    auto pGetDpiForWindow = reinterpret_cast<GetDpiForWindowFn>(UserExport("GetDpiForWindow"));
    if (hWnd != nullptr && pGetDpiForWindow != nullptr) {
        const UINT nDpi = pGetDpiForWindow(hWnd);
        // Zero means the window handle was not valid, and the system's DPI is used instead.
        if (nDpi != 0)
            return nDpi;
    }
    return QxSystemDpi();
}

UINT QxDpiAtCursor(HWND hWnd)
{
    // MDT_EFFECTIVE_DPI; the export is in the scaling library of Windows 8.1 and later, which only a
    // per-monitor aware program needs (it is loaded on first use and stays for the process).
    using GetDpiForMonitorFn = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
    // The static makes the lookup run once, and a failed lookup is remembered as null too. The
    // search flag limits loading to the system directory.
    static const GetDpiForMonitorFn pGetDpiForMonitor = [] {
        HMODULE hShcore = ::LoadLibraryExW(L"shcore.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        return hShcore != nullptr ? reinterpret_cast<GetDpiForMonitorFn>(::GetProcAddress(hShcore, "GetDpiForMonitor"))
                                  : nullptr;
    }();
    POINT pt = {};
    if (pGetDpiForMonitor != nullptr && ::GetCursorPos(&pt)) {
        UINT dpiX = 0, dpiY = 0;
        // Asking for the nearest monitor gives an answer even for a point that lies on none.
        HMONITOR hMonitor = ::MonitorFromPoint(pt, MONITOR_DEFAULTTONEAREST);
        if (hMonitor != nullptr && pGetDpiForMonitor(hMonitor, 0, &dpiX, &dpiY) == S_OK && dpiY != 0)
            return dpiY;
    }
    return QxDpiForWindow(hWnd);
}

int QxScaleForDpi(int nPixels, UINT nDpi)
{
    // MulDiv multiplies in 64 bits before dividing: 5 pixels at 144 DPI are 7.5, rounded to 8.
    return ::MulDiv(nPixels, static_cast<int>(nDpi), static_cast<int>(QX_DPI_DEFAULT));
}

int QxMetricForDpi(int nIndex, UINT nDpi)
{
    auto pMetricForDpi = reinterpret_cast<GetSystemMetricsForDpiFn>(UserExport("GetSystemMetricsForDpi"));
    if (pMetricForDpi != nullptr)
        return pMetricForDpi(nIndex, nDpi);
    // Without the per-DPI export nDpi has no effect, and the metric is the one for the system's
    // scale.
    return ::GetSystemMetrics(nIndex);
}

bool QxMenuFontForDpi(UINT nDpi, LOGFONTW* pFont)
{
    if (pFont == nullptr)
        return false;
    NONCLIENTMETRICSW ncm = {};
    ncm.cbSize = sizeof(ncm);
    auto pInfoForDpi = reinterpret_cast<SystemParametersInfoForDpiFn>(UserExport("SystemParametersInfoForDpi"));
    BOOL fGot = FALSE;
    if (pInfoForDpi != nullptr)
        fGot = pInfoForDpi(SPI_GETNONCLIENTMETRICS, sizeof(ncm), &ncm, 0, nDpi);
    // This second try ignores nDpi, so the font then has the size for the system's scale.
    if (!fGot)
        fGot = ::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(ncm), &ncm, 0);
    // On failure *pFont is left as the caller had it.
    if (!fGot)
        return false;
    *pFont = ncm.lfMenuFont;
    return true;
}
