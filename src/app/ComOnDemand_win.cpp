#include "app/ComOnDemand_win.h"

#include <windows.h>
#include <objbase.h>

#include "app/DebugLog.h"

namespace {

using CoInitializeExFn = HRESULT(WINAPI*)(LPVOID, DWORD);
using CoUninitializeFn = void(WINAPI*)();

// Only the thread that runs the main window calls these.
bool g_fTried = false;
DWORD g_dwComThread = 0;   // the thread whose initialisation is to be undone, or 0
CoUninitializeFn g_pfnCoUninitialize = nullptr;

// COM's library is loaded by name from the system's folders (QxRestrictLibrarySearch) and stays loaded.
FARPROC ComExport(const char* pszName)
{
    const HMODULE hOle = ::LoadLibraryW(L"ole32.dll");
    return hOle != nullptr ? ::GetProcAddress(hOle, pszName) : nullptr;
}

}   // namespace

int QxEnsureCom()
{
    if (!g_fTried) {
        g_fTried = true;
        const auto pfnInit = reinterpret_cast<CoInitializeExFn>(reinterpret_cast<void*>(ComExport("CoInitializeEx")));
        g_pfnCoUninitialize = reinterpret_cast<CoUninitializeFn>(reinterpret_cast<void*>(ComExport("CoUninitialize")));
        const HRESULT hr = pfnInit != nullptr && g_pfnCoUninitialize != nullptr
                               ? pfnInit(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE)
                               : HRESULT_FROM_WIN32(::GetLastError());
        if (SUCCEEDED(hr))
            g_dwComThread = ::GetCurrentThreadId();
        else
            LogWriteInt(L"QxEnsureCom : CoInitializeEx failed", static_cast<int>(hr));
    }
    return g_dwComThread != 0 ? 1 : 0;
}

void QxReleaseCom()
{
    if (g_dwComThread == 0 || g_dwComThread != ::GetCurrentThreadId())
        return;
    g_pfnCoUninitialize();
    g_dwComThread = 0;
    g_fTried = false;
}
