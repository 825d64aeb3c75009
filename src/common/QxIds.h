// Every resource id, command id, timer id and private window message of the program, in one place.
// Ranges are disjoint: icons 700-702, menu 801, commands 900-901 and 920-999.
#pragma once

// Resources of the resource and bitmap libraries (addressed by number only).
constexpr unsigned IDI_TRAY_FIRST = 700;   // three 16x16 tray icons: 700, 701, 702
constexpr int QX_TRAY_ICON_COUNT = 3;
constexpr unsigned IDR_TRAY_MENU = 801;   // its first submenu is the tray popup

// Menu commands.
constexpr unsigned ID_PRINTER_STATUS = 900;           // printer status window (the printer item)
constexpr unsigned ID_MONITORING_PREFERENCES = 901;   // monitoring preferences
constexpr unsigned ID_EXMENU_FIRST = 920;             // extension entries 920..998
constexpr unsigned ID_EXMENU_LAST = 998;
constexpr unsigned ID_UNIAUX_LAST = 999;   // extension dispatch accepts up to 999
constexpr int QX_EXMENU_MAX = 79;          // records 0..78 for ids 920..998

// Private window messages.
constexpr unsigned WM_TRAYNOTIFY = 0x0400 + 100;      // 1124: tray icon callback
constexpr unsigned WM_ICONSELCHANGE = 0x0400 + 200;   // 1224: re-read the icon selection
constexpr unsigned WM_SPOOLERANSWER = 0x0400 + 300;   // 1324: a spooler worker's answer (frame/SpoolerQuestion_win.h)

// The main window of every instance, found by class (and title) by later instances and other programs.
constexpr const wchar_t* QX_MAIN_WINDOW_CLASS = L"TrayIconWClass";
constexpr const wchar_t* QX_MAIN_WINDOW_TITLE = L"KVZ3 TrayIcon";

// Timers on the main window.
constexpr unsigned TIMER_PRINTER_CHECK = 2;
constexpr unsigned TIMER_MASK_CHECK = 4;
constexpr unsigned QX_MASK_CHECK_MS = 3000;
// While the shell has not taken the icon (its notification area not made yet at logon), the add is
// tried again every few seconds for about two minutes.
constexpr unsigned TIMER_TRAY_RETRY = 5;
constexpr unsigned QX_TRAY_RETRY_MS = 4000;
constexpr int QX_TRAY_RETRY_MAX = 30;
