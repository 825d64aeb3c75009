// The named shared map through which the programs of the monitoring software find the instances that
// serve a printer (layout in PrinterMapCore.h). The record name is the printer name, or the port name
// when the printer name is empty.
#pragma once

#include <windows.h>

// Length of the map name put in pszBuffer (the driver's "MapFileName", else "KvzV5MapFile_Ink"), or 0.
int GetMapFileName(const wchar_t* pszName, wchar_t* pszBuffer, int cchBuffer);
// The map, created (with an empty list) or opened; null on failure.
HANDLE CreatePrinterMap(const wchar_t* pszMapName);
// QX_MAP_CLAIM_TAKEN the selector's slot is now the caller's (value stored), QX_MAP_CLAIM_HELD a live
// window holds it (in *phWndOut), QX_MAP_CLAIM_ERROR no view, name too long or map full
// (PrinterMapCore.h). Never closes hMap.
int CheckMapPrinter(HANDLE hMap, const wchar_t* pszName, int nAppSel, LONG nValue, HWND* phWndOut);
// CheckMapPrinter on the printer's map; QX_MAP_CLAIM_TAKEN also when the map cannot be had at all
// (*phMapOut null).
int MultiExecuteCheck(const wchar_t* pszPrinterName, const wchar_t* pszPortName, int nAppSel, LONG nValue,
                      HWND* phWndOut, HANDLE* phMapOut);
// The same, also giving the map's name in pszMapName (at least 260 characters; empty when none was found), so
// that the window-handle step (SethWindowSub) need not look it up again.
int MultiExecuteCheck(const wchar_t* pszPrinterName, const wchar_t* pszPortName, int nAppSel, LONG nValue,
                      HWND* phWndOut, HANDLE* phMapOut, wchar_t* pszMapName, int cchMapName);
// The same on the map named pszMapName, resolved beforehand with GetMapFileName: the resolution asks the
// spooler and reads the setup data, which a caller holding a lock does before it takes the lock.
int MultiExecuteCheckIn(const wchar_t* pszMapName, const wchar_t* pszPrinterName, const wchar_t* pszPortName,
                        int nAppSel, LONG nValue, HWND* phWndOut, HANDLE* phMapOut);
// QX_MAP_SET_STORED, QX_MAP_SET_NO_MAP (no map name, no map or no view), QX_MAP_SET_END_OF_LIST or
// QX_MAP_SET_NOT_MET (PrinterMapCore.h).
int SethWindow(const wchar_t* pszPrinterName, const wchar_t* pszPortName, HWND hWnd, int nAppSel);
int SethWindowSub(const wchar_t* pszPrinterName, const wchar_t* pszPortName, HWND hWnd, int nAppSel,
                  const wchar_t* pszMapName);
// Clears the selector's slot and frees the record when no other program holds one. Never closes hMap.
void ReleaseMapPrinter(HANDLE hMap, const wchar_t* pszPrinterName, const wchar_t* pszPortName, int nAppSel);
