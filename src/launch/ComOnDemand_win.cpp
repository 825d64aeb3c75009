#include "launch/ComOnDemand_win.h"

#include <windows.h>
#include <objbase.h>

#include "common/DebugLog.h"

namespace {

using CoInitializeExFn = HRESULT(WINAPI*)(LPVOID, DWORD);
using CoUninitializeFn = void(WINAPI*)();

// COM is a matter of each thread: the program's window thread is its only one, a test may have more.
thread_local bool t_fTried = false;
thread_local bool t_fComInit = false;   // this thread's initialisation is to be undone

struct CComFunctions {
    CoInitializeExFn pfnInit;
    CoUninitializeFn pfnUninit;
};

// COM's library, loaded once by name from the system's folders (QxRestrictLibrarySearch); it stays loaded.
const CComFunctions& Com()
{
    static const CComFunctions functions = [] {
        const HMODULE hOle = ::LoadLibraryW(L"ole32.dll");
        if (hOle == nullptr)
            return CComFunctions{nullptr, nullptr};
        return CComFunctions{
            reinterpret_cast<CoInitializeExFn>(reinterpret_cast<void*>(::GetProcAddress(hOle, "CoInitializeEx"))),
            reinterpret_cast<CoUninitializeFn>(reinterpret_cast<void*>(::GetProcAddress(hOle, "CoUninitialize")))};
    }();
    return functions;
}

}   // namespace

int QxEnsureCom()
{
    if (!t_fTried) {
        t_fTried = true;
        const CComFunctions& com = Com();
        const HRESULT hr = com.pfnInit != nullptr && com.pfnUninit != nullptr
                               ? com.pfnInit(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE)
                               : E_NOINTERFACE;
        if (SUCCEEDED(hr))
            t_fComInit = true;
        else
            LogWriteInt(L"QxEnsureCom : CoInitializeEx failed", static_cast<int>(hr));
    }
    return t_fComInit ? 1 : 0;
}

void QxReleaseCom()
{
    if (!t_fComInit)
        return;
    Com().pfnUninit();
    t_fComInit = false;
    t_fTried = false;
}
