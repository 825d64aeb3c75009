// QXUTY.DLL, the demo model's utility library. A real driver prints a nozzle check pattern, cleans
// the head and so on; the demo records each call in the kit log (QX_KIT_LOG): a "call" line when
// the export is entered and a "return" line when it returns, each with the export's name and its
// four arguments. QX_KIT_UTY_SLEEP_MS makes every export take that long, so that a test can watch
// a caller wait for a running utility.
#include "KitLog.h"

#include <windows.h>

#include <cwchar>

namespace {

std::wstring Arg(const wchar_t* psz)
{
    return psz != nullptr ? psz : L"(null)";
}

int RunUtility(const wchar_t* pszExport, const wchar_t* pszPrinter, const wchar_t* pszArg2, const wchar_t* pszArg3,
               const wchar_t* pszArg4)
{
    CKitLogFields fields = {{"export", pszExport},  {"printer", Arg(pszPrinter)},
                            {"arg2", Arg(pszArg2)}, {"arg3", Arg(pszArg3)},
                            {"arg4", Arg(pszArg4)}, {"thread", std::to_wstring(GetCurrentThreadId())}};
    KitLogEvent(L"QXUTY.DLL", L"call", fields);
    long sleepMs = std::wcstol(KitGetEnv(L"QX_KIT_UTY_SLEEP_MS").c_str(), nullptr, 10);
    if (sleepMs > 0)
        Sleep(static_cast<DWORD>(sleepMs));
    KitLogEvent(L"QXUTY.DLL", L"return", fields);
    return 1;
}

}   // namespace

#define QX_UTILITY_EXPORT(name)                                                                                        \
    extern "C" int __stdcall name(const wchar_t* pszPrinter, const wchar_t* pszArg2, const wchar_t* pszArg3,           \
                                  const wchar_t* pszArg4)                                                              \
    {                                                                                                                  \
        return RunUtility(L## #name, pszPrinter, pszArg2, pszArg3, pszArg4);                                           \
    }

QX_UTILITY_EXPORT(UtPrintNozzleTestPatternW)
QX_UTILITY_EXPORT(UtCleanHeadW)
QX_UTILITY_EXPORT(UtAlignGapW)
QX_UTILITY_EXPORT(WndInkReplacementW)
QX_UTILITY_EXPORT(UtInkReplacementW)
QX_UTILITY_EXPORT(UtSetupW)
QX_UTILITY_EXPORT(UtAbsInkRepW)
QX_UTILITY_EXPORT(UtSetupfromKvzW)
QX_UTILITY_EXPORT(UtAlignCutterW)
QX_UTILITY_EXPORT(UtCleanCutterW)
QX_UTILITY_EXPORT(UtAutoCleanHeadW)
QX_UTILITY_EXPORT(UtSetupAutoCleanHeadW)
QX_UTILITY_EXPORT(WndMaintenanceTankReplacementW)
