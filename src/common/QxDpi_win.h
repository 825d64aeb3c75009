// Display scale: the DPI a window is shown at, and the system metrics and menu font for a DPI. The
// per-DPI functions of newer systems are looked up at run time; without them every answer is the
// system's one DPI (96 on systems that know no scaling).
#pragma once

#include <windows.h>

constexpr UINT QX_DPI_DEFAULT = 96;   // 100 %: the DPI every pixel quantity of the program is given in

// The DPI of the window (or of the system when the window is null or the system cannot say).
UINT QxDpiForWindow(HWND hWnd);
// The DPI of the monitor under the mouse pointer, where a popup tracked at the pointer opens; the
// window's DPI when the system cannot say.
UINT QxDpiAtCursor(HWND hWnd);
// The DPI of the system, which a window that is not per-monitor aware is drawn at.
UINT QxSystemDpi();
// A length given at 96 DPI, scaled to this DPI (rounded to the nearest pixel).
int QxScaleForDpi(int nPixels, UINT nDpi);
// GetSystemMetrics at this DPI.
int QxMetricForDpi(int nIndex, UINT nDpi);
// The font menus are drawn in at this DPI; false when the system does not give it.
bool QxMenuFontForDpi(UINT nDpi, LOGFONTW* pFont);
