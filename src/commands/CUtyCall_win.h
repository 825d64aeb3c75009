// Runs one driver utility (nozzle check, head cleaning, ...) on a worker thread; a named semaphore per
// printer admits one call at a time, also across processes.
#pragma once

#include <windows.h>

#include "common/QxHandles_win.h"
#include "common/QxString.h"

class CUtyCall {
public:
    CUtyCall();
    // Waits for the last worker thread to end, then closes its handle and the semaphore (which this
    // object never keeps taken: the worker gives it back).
    ~CUtyCall();
    CUtyCall(const CUtyCall&) = delete;
    CUtyCall& operator=(const CUtyCall&) = delete;

    // TRUE when value is a utility entry of this model (it contains the profile's "UTILITY" text).
    BOOL IsUtyCallMenu(const wchar_t* pszDriverName, const wchar_t* pszPrinterName, const wchar_t* pszModelID,
                       const wchar_t* pszValue);
    // Starts the utility call on a worker thread, or does nothing (a call already runs, the value is no
    // utility request, a text does not fit, the library cannot be placed, or the thread cannot be
    // started). A library named by its full path is loaded from there; a bare file name from the
    // model's installation folder pszInstallDir (ending with a backslash), and without one not at all;
    // any other name is refused.
    void StartUtyCall(const wchar_t* pszPrinterName, const wchar_t* pszValue, const wchar_t* pszInstallDir = nullptr);
    // Waits until this object's own worker has ended and lets no further call start. It never waits for
    // the named semaphore: any program of the session can hold that name, and a peer's long call must
    // not hold this instance's close. Messages sent to this thread's windows are handled while it
    // waits, so a utility that broadcasts (a setting change, say) cannot deadlock against them.
    void CheckUtyCall();

private:
    static unsigned __stdcall ThreadEntry(void* pThis);
    void UtyCallMain();

    wchar_t m_szUtyArg3[QX_MAX_PATH];
    wchar_t m_szUtyArg4[QX_MAX_PATH];
    wchar_t m_szUtyPrinter[QX_MAX_PATH];
    wchar_t m_szUtyArg2[QX_MAX_PATH];
    wchar_t m_szUtyDll[QX_MAX_PATH];
    int m_nUtyNo;
    CKernelHandle m_hUtySem;
    CKernelHandle m_hUtyThread;
    BOOL m_fUtyClosed;   // CheckUtyCall ran: the instance is ending, no further call starts
};
