// The small window with which the kit's programs show what they were given.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// How long the window stays, from QX_KIT_EXIT_MS: -1 until the user closes it (variable not set),
// 0 no window at all, otherwise that many milliseconds.
int KitExitDelayMs();

// Shows a window with the title and one text line per entry and runs its message loop until it is
// closed (by the user, by WM_CLOSE or by the QX_KIT_EXIT_MS timer). 1 after the window was shown,
// 0 when no window was wanted, -1 when it could not be created (no display).
int KitShowInfoWindow(HINSTANCE hInstance, const std::wstring& title, const std::vector<std::wstring>& lines);
