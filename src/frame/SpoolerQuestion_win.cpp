#include "frame/SpoolerQuestion_win.h"

#include <process.h>

#include <new>

#include "common/QxHandles_win.h"
#include "common/QxIds.h"
#include "common/QxString.h"
#include "settings/DriverSettings.h"
#include "settings/PrinterPresence_win.h"

namespace {

// Everything the worker touches is its own; it frees this when it has posted.
struct CQuestion {
    HWND hWnd;
    int nKind;
    wchar_t szPrinterName[QX_MAX_PATH];
};

unsigned __stdcall AskThread(void* pParam)
{
    CQuestion* pQuestion = static_cast<CQuestion*>(pParam);
    const CSpoolerAnswer answer = QxAskSpoolerNow(pQuestion->nKind, pQuestion->szPrinterName);
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    QxPackSpoolerAnswer(answer, &wParam, &lParam);
    // Fails harmlessly when the window is gone.
    ::PostMessageW(pQuestion->hWnd, WM_SPOOLERANSWER, wParam, lParam);
    delete pQuestion;
    return 0;
}

}   // namespace

CSpoolerAnswer QxAskSpoolerNow(int nKind, const wchar_t* pszPrinterName)
{
    CSpoolerAnswer answer = {nKind, 0, QX_PRINTER_PRESENT, ERROR_SUCCESS};
    if (pszPrinterName == nullptr || pszPrinterName[0] == L'\0')
        return answer;
    if (nKind == QX_ASK_MASK_CHECK) {
        answer.nInvalid = IsKVZInvalid(pszPrinterName);
        // A failed mask check runs the removal check, whose open is asked here as well.
        if (answer.nInvalid != 1)
            return answer;
    }
    answer.nState = QxProbePrinter(pszPrinterName, nullptr, &answer.dwError);
    return answer;
}

int QxAskSpoolerOnWorker(HWND hWnd, int nKind, const wchar_t* pszPrinterName)
{
    CQuestion* pQuestion = new (std::nothrow) CQuestion{hWnd, nKind, {}};
    if (pQuestion == nullptr)
        return 0;
    if (!QxCopy(pQuestion->szPrinterName, QX_MAX_PATH, pszPrinterName != nullptr ? pszPrinterName : L"")) {
        delete pQuestion;
        return 0;
    }
    // The thread's handle is not kept: nobody waits for the worker.
    CKernelHandle thread(reinterpret_cast<HANDLE>(::_beginthreadex(nullptr, 0, AskThread, pQuestion, 0, nullptr)));
    if (!thread) {
        delete pQuestion;
        return 0;
    }
    return 1;
}

void QxPackSpoolerAnswer(const CSpoolerAnswer& answer, WPARAM* pwParam, LPARAM* plParam)
{
    // Kind, mask result and open state are small numbers (the last two from -1 to 1): one byte each.
    *pwParam = static_cast<WPARAM>((answer.nKind & 0xFF) | ((answer.nInvalid + 1) & 0xFF) << 8 |
                                   ((answer.nState + 1) & 0xFF) << 16);
    *plParam = static_cast<LPARAM>(answer.dwError);
}

CSpoolerAnswer QxUnpackSpoolerAnswer(WPARAM wParam, LPARAM lParam)
{
    CSpoolerAnswer answer;
    answer.nKind = static_cast<int>(wParam & 0xFF);
    answer.nInvalid = static_cast<int>((wParam >> 8) & 0xFF) - 1;
    answer.nState = static_cast<int>((wParam >> 16) & 0xFF) - 1;
    answer.dwError = static_cast<DWORD>(lParam);
    return answer;
}
