// Questions to the print spooler asked on a worker thread, so that the window thread never waits on
// the network: the open of a printer connection whose server cannot be reached can take many seconds,
// and a window that does not answer for that long holds up the session's sign-out and every message
// sent to all windows. The worker posts its answer to the window (WM_SPOOLERANSWER). It owns all it
// touches (its copy of the printer name, its thread): a window destroyed meanwhile only makes the post
// fail, and the end of the process ends a worker that is still waiting.
#pragma once

#include <windows.h>

// What a question is asked for; its answer names it again.
constexpr int QX_ASK_MASK_CHECK = 1;      // the mask check, and when it fails, the removal check's open
constexpr int QX_ASK_PRINTER_CHECK = 2;   // the printer-check timer: the removal check's open
constexpr int QX_ASK_DOUBLE_CLICK = 3;    // a double click on the icon: the removal check's open
constexpr int QX_ASK_RIGHT_PRESS = 4;     // a right-button press on the icon: the removal check's open

struct CSpoolerAnswer {
    int nKind;       // one of QX_ASK_*
    int nInvalid;    // the mask check's IsKVZInvalid (1, 0 or -1); 0 for the other kinds
    int nState;      // the removal check's open, QxProbePrinter's answer; QX_PRINTER_PRESENT when not asked
    DWORD dwError;   // that open's error code
};

// Asks on the calling thread. A printer known only by its port is not asked about (an empty name says
// nothing about the printer): it answers present.
CSpoolerAnswer QxAskSpoolerNow(int nKind, const wchar_t* pszPrinterName);

// Starts a worker that asks for pszPrinterName and posts the answer to hWnd. 1 when it started; 0 when
// nothing was started (the name does not fit, or no memory or thread for the worker).
int QxAskSpoolerOnWorker(HWND hWnd, int nKind, const wchar_t* pszPrinterName);

// The answer in the two parameters of WM_SPOOLERANSWER, and back.
void QxPackSpoolerAnswer(const CSpoolerAnswer& answer, WPARAM* pwParam, LPARAM* plParam);
CSpoolerAnswer QxUnpackSpoolerAnswer(WPARAM wParam, LPARAM lParam);
