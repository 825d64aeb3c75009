/*
 * Lets an instance claim, fill in and give up its record in a named shared map, adding Windows
 * mappings, handles and name comparison to the byte-level walks. MultiExecuteCheck or
 * MultiExecuteCheckIn comes first, SethWindow or SethWindowSub then stores the real window, and
 * ReleaseMapPrinter clears it. These steps find the record by name, so they need the same printer
 * and port each time. The map handle from the claim has to stay open in between, since a named
 * mapping goes away with its last handle and view. No lock is taken here.
 */
#include "frame/PrinterMap_win.h"

#include <winspool.h>

#include <new>
#include <string>
#include <vector>

#include "common/DebugLog.h"
#include "common/QxHandles_win.h"
#include "common/QxIds.h"
#include "common/QxSharedObject_win.h"
#include "common/QxString.h"
#include "frame/PrinterMapCore.h"
#include "settings/DriverKey.h"
#include "settings/PrinterInfo_win.h"
#include "common/RegLayout.h"
#include "settings/PrinterPresence_win.h"
#include "common/CPrinterHandle_win.h"
#include "setupdata/CSetupData.h"

namespace {

// Names that differ only in case find the same record. CompareStringW gives 0 when it fails, which
// counts as different.
bool NamesEqual(const std::wstring& a, const std::wstring& b)
{
    return ::CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a.c_str(), static_cast<int>(a.size()), b.c_str(),
                            static_cast<int>(b.size())) == CSTR_EQUAL;
}

// Window handles are stored in 32 bits; the system keeps them 32-bit significant and sign-extends.
HWND WindowFromStored(uint32_t value)
{
    // The cast to LONG comes first so that the widening copies the sign: on 64-bit, 0x80001234
    // becomes 0xFFFFFFFF80001234 and not 0x0000000080001234.
    return reinterpret_cast<HWND>(static_cast<LONG_PTR>(static_cast<LONG>(value)));
}

uint32_t StoredFromWindow(HWND hWnd)
{
    return static_cast<uint32_t>(reinterpret_cast<ULONG_PTR>(hWnd));
}

bool IsLiveWindow(uint32_t value)
{
    return ::IsWindow(WindowFromStored(value)) != FALSE;
}

// A handle in this program's slot is trusted only when it is the main window of another instance:
// after an instance was killed its handle value can name any program's window, and any process of
// the session can write the map. Anything else counts as a window that is gone.
bool IsOtherInstanceWindow(uint32_t value)
{
    HWND hWnd = WindowFromStored(value);
    if (!::IsWindow(hWnd))
        return false;
    // Stays 0 when the window goes away after the IsWindow test; the class read below then fails
    // too and the result is false.
    DWORD pid = 0;
    ::GetWindowThreadProcessId(hWnd, &pid);
    // A window of this very process is no other instance, so its field is taken over instead of
    // being reported as held.
    if (pid == ::GetCurrentProcessId())
        return false;
    wchar_t szClass[64] = {};
    const int cch = ::GetClassNameW(hWnd, szClass, 64);
    // The length cch bounds the name just read, -1 means that the constant ends at its terminator,
    // and TRUE ignores case. A cch of 0 means the read failed.
    return cch > 0 && ::CompareStringOrdinal(szClass, cch, QX_MAIN_WINDOW_CLASS, -1, TRUE) == CSTR_EQUAL;
}

// The port name stands in for a missing or empty printer name. The result points at an argument or
// a literal and is no copy, so it must not outlive the arguments.
const wchar_t* RecordName(const wchar_t* pszPrinterName, const wchar_t* pszPortName)
{
    if (pszPrinterName != nullptr && pszPrinterName[0] != L'\0')
        return pszPrinterName;
    return pszPortName != nullptr ? pszPortName : L"";
}

// One view of the whole map, released when it goes out of scope.
class CWholeMapView {
public:
    // A null handle, or a mapping too small to be viewed at the full size, leaves zero slots.
    // Check IsMapped() before using the records, as a walk over zero slots ends like one over a
    // map without a marker.
    explicit CWholeMapView(HANDLE hMap)
        : m_view(hMap != nullptr ? ::MapViewOfFile(hMap, FILE_MAP_ALL_ACCESS, 0, 0, QX_MAP_SIZE) : nullptr),
          m_records(static_cast<uint8_t*>(m_view.Get()), m_view ? QX_MAP_SIZE : 0)
    {}
    bool IsMapped() const { return m_view.IsValid(); }
    CPrinterMapView& Records() { return m_records; }

private:
    // Declared before m_records, whose initializer reads it: members are initialized in
    // declaration order.
    CMappedView m_view;
    CPrinterMapView m_records;
};

// The driver name of an installed printer, or empty.
std::wstring DriverOfPrinter(const wchar_t* pszPrinterName)
{
    HANDLE hPrinter = nullptr;
    const int opened = QX_OpenPrinter(pszPrinterName, &hPrinter, nullptr);
    CPrinterHandle printer;
    printer.Attach(hPrinter);
    if (!opened || !printer.IsOpen())
        return {};
    std::vector<BYTE> info;
    // The driver name lies in the info buffer, so the return builds its own string while that
    // buffer still exists.
    const PRINTER_INFO_2W* pInfo = QxReadPrinterInfo2(printer.Get(), info);
    return (pInfo != nullptr && pInfo->pDriverName != nullptr) ? pInfo->pDriverName : L"";
}

}   // namespace

// Returns the length of the name written, or 0 when there is no buffer or even the default does
// not fit. A printer that does not open, an absent setting and a configured name too long for the
// buffer all lead to the default.
int GetMapFileName(const wchar_t* pszName, wchar_t* pszBuffer, int cchBuffer)
{
    if (pszBuffer == nullptr || cchBuffer <= 0)
        return 0;
    try {
        if (pszName != nullptr && pszName[0] != L'\0') {
            const std::wstring driver = DriverOfPrinter(pszName);
            if (!driver.empty()) {
                CSetupData setupData;
                const std::wstring mapName =
                    setupData.GetRegValue(pszName, QxDriverKeyPath(driver), QX_VAL_MAPFILENAME);
                if (!mapName.empty() && QxCopy(pszBuffer, static_cast<size_t>(cchBuffer), mapName))
                    return static_cast<int>(mapName.size());
            }
        }
    } catch (const std::bad_alloc&) {
        // fall back to the default name
    }
    if (!QxCopy(pszBuffer, static_cast<size_t>(cchBuffer), QX_MAP_DEFAULT_NAME))
        return 0;
    return static_cast<int>(QxLength(pszBuffer, static_cast<size_t>(cchBuffer)));
}

// Creates the map or opens the existing one of that name. The returned handle is the caller's to
// close; null means there is no map to work with.
HANDLE CreatePrinterMap(const wchar_t* pszMapName)
{
    DWORD dwError = ERROR_SUCCESS;
    HANDLE hMap = QxCreateSharedMapping(static_cast<DWORD>(QX_MAP_SIZE), pszMapName, &dwError);
    if (hMap == nullptr) {
        // Made first by another user's process (or one this user may not share with): no slot can be
        // claimed, and the instance runs without one.
        if (dwError == ERROR_ACCESS_DENIED)
            LogWriteStr(L"CreatePrinterMap : access denied, running without the map", pszMapName);
        else
            LogWriteInt(L"CreatePrinterMap : map not created, error", static_cast<long long>(dwError));
        return nullptr;
    }
    // The call also succeeds for a map that is already there, and this code alone tells the two
    // cases apart.
    const bool existed = dwError == ERROR_ALREADY_EXISTS;
    CKernelHandle map(hMap);
    // One record is enough, as the marker goes into slot 0.
    CMappedView first(::MapViewOfFile(hMap, FILE_MAP_ALL_ACCESS, 0, 0, QX_MAP_RECORD_SIZE));
    if (!first)
        return nullptr;
    // Putting the marker into an existing map would end its list at slot 0 and hide the records
    // already in it.
    if (!existed) {
        CPrinterMapView view(static_cast<uint8_t*>(first.Get()), QX_MAP_RECORD_SIZE);
        QxMapInitNew(view);
    }
    return map.Release();
}

int CheckMapPrinter(HANDLE hMap, const wchar_t* pszName, int nAppSel, LONG nValue, HWND* phWndOut)
{
    LogWrite(L"enter : CheckMapPrinter");
    if (phWndOut != nullptr)
        *phWndOut = nullptr;
    if (pszName == nullptr)
        return QX_MAP_CLAIM_ERROR;
    try {
        CWholeMapView view(hMap);
        if (!view.IsMapped())
            return QX_MAP_CLAIM_ERROR;
        // For the other selectors a window that exists is enough, since IsOtherInstanceWindow
        // accepts this program's own window class and no other.
        const QxMapWindowLiveFn live = nAppSel == QX_MAP_APPSEL_TRAYICON ? IsOtherInstanceWindow : IsLiveWindow;
        // An nValue of -1 becomes 0xFFFFFFFF, the claimed mark, which suits a caller whose window
        // does not exist yet.
        const QxMapCheckResult r =
            QxMapCheckPrinter(view.Records(), pszName, nAppSel, static_cast<uint32_t>(nValue), NamesEqual, live);
        if (r.pszExitLog != nullptr)
            LogWrite(r.pszExitLog);
        // A held result can come with nWindow 0, for a selector without a window field; the
        // caller's window then stays null.
        if (r.nResult == QX_MAP_CLAIM_HELD && phWndOut != nullptr && r.nWindow != 0)
            *phWndOut = WindowFromStored(r.nWindow);
        return r.nResult;
    } catch (const std::bad_alloc&) {
        return QX_MAP_CLAIM_ERROR;
    }
}

int MultiExecuteCheck(const wchar_t* pszPrinterName, const wchar_t* pszPortName, int nAppSel, LONG nValue,
                      HWND* phWndOut, HANDLE* phMapOut)
{
    wchar_t szMapName[QX_MAX_PATH] = {};
    return MultiExecuteCheck(pszPrinterName, pszPortName, nAppSel, nValue, phWndOut, phMapOut, szMapName, QX_MAX_PATH);
}

int MultiExecuteCheck(const wchar_t* pszPrinterName, const wchar_t* pszPortName, int nAppSel, LONG nValue,
                      HWND* phWndOut, HANDLE* phMapOut, wchar_t* pszMapName, int cchMapName)
{
    if (pszMapName != nullptr && cchMapName > 0)
        pszMapName[0] = L'\0';
    // GetMapFileName is given QX_MAX_PATH below, not cchMapName, so a smaller buffer has to be
    // refused here.
    if (phWndOut == nullptr || phMapOut == nullptr || pszMapName == nullptr || cchMapName < QX_MAX_PATH) {
        // MultiExecuteCheckIn writes the enter line on the normal path, so the early exits write
        // it themselves.
        LogWrite(L"enter : MultiExecuteCheck");
        return QX_MAP_CLAIM_ERROR;
    }
    if (GetMapFileName(RecordName(pszPrinterName, pszPortName), pszMapName, QX_MAX_PATH) == 0) {
        LogWrite(L"enter : MultiExecuteCheck");
        return QX_MAP_CLAIM_ERROR;
    }
    return MultiExecuteCheckIn(pszMapName, pszPrinterName, pszPortName, nAppSel, nValue, phWndOut, phMapOut);
}

// Works from a known map name and so does not ask the printer for it. Once a map is open its
// handle goes to phMapOut whatever the claim gave, held and error included, and the caller has to
// close it.
int MultiExecuteCheckIn(const wchar_t* pszMapName, const wchar_t* pszPrinterName, const wchar_t* pszPortName,
                        int nAppSel, LONG nValue, HWND* phWndOut, HANDLE* phMapOut)
{
    LogWrite(L"enter : MultiExecuteCheck");
    if (phWndOut == nullptr || phMapOut == nullptr || pszMapName == nullptr || pszMapName[0] == L'\0')
        return QX_MAP_CLAIM_ERROR;
    const wchar_t* pszName = RecordName(pszPrinterName, pszPortName);
    // A name that begins with the end marker would end the list for every program that walks it.
    if (pszName[0] == static_cast<wchar_t>(QX_MAP_END_MARKER)) {
        LogWriteStr(L"MultiExecuteCheck : name not stored in the map, running without a record", pszName);
        *phWndOut = nullptr;
        *phMapOut = nullptr;
        LogWrite(L"exit  : MultiExecuteCheck");
        // Passed on to the walk, such a name would be refused by WriteName and end as an error;
        // this result lets the caller go on, with no map handle to release.
        return QX_MAP_CLAIM_TAKEN;
    }
    HANDLE hMap = CreatePrinterMap(pszMapName);
    // Keeps this value when no map could be opened, so the caller goes on without a record and
    // gets a null map handle.
    int result = QX_MAP_CLAIM_TAKEN;
    if (hMap != nullptr)
        result = CheckMapPrinter(hMap, pszName, nAppSel, nValue, phWndOut);
    *phMapOut = hMap;
    LogWrite(L"exit  : MultiExecuteCheck");
    return result;
}

int SethWindow(const wchar_t* pszPrinterName, const wchar_t* pszPortName, HWND hWnd, int nAppSel)
{
    wchar_t szMapName[QX_MAX_PATH] = {};
    if (GetMapFileName(RecordName(pszPrinterName, pszPortName), szMapName, QX_MAX_PATH) == 0)
        return QX_MAP_SET_NO_MAP;
    return SethWindowSub(pszPrinterName, pszPortName, hWnd, nAppSel, szMapName);
}

// Overwrites the selector's field without looking at its old value, so it belongs after a claim
// that gave QX_MAP_CLAIM_TAKEN. It adds no record when the name is not listed.
int SethWindowSub(const wchar_t* pszPrinterName, const wchar_t* pszPortName, HWND hWnd, int nAppSel,
                  const wchar_t* pszMapName)
{
    LogWrite(L"enter : SethWindowSub");
    LogWriteStr(L"MapName", pszMapName != nullptr ? pszMapName : L"");
    LogWriteStr(L"PrnName", pszPrinterName != nullptr ? pszPrinterName : L"");
    LogWriteStr(L"PortName", pszPortName != nullptr ? pszPortName : L"");
    LogWriteInt(L"hWnd", static_cast<long long>(reinterpret_cast<LONG_PTR>(hWnd)));
    LogWriteInt(L"AppSel", nAppSel);
    if (pszMapName == nullptr)
        return QX_MAP_SET_NO_MAP;
    // Opens but does not create, so a handle from the claim must still keep the map alive. The
    // handle taken here serves this call alone.
    CKernelHandle map(::OpenFileMappingW(FILE_MAP_ALL_ACCESS, FALSE, pszMapName));
    if (!map) {
        // The error code is read ahead of the log call, which could change it.
        if (::GetLastError() == ERROR_ACCESS_DENIED)
            LogWriteStr(L"SethWindowSub : access denied to the map", pszMapName);
        return QX_MAP_SET_NO_MAP;
    }
    try {
        CWholeMapView view(map.Get());
        if (!view.IsMapped())
            return QX_MAP_SET_NO_MAP;
        const int result = QxMapSetWindow(view.Records(), RecordName(pszPrinterName, pszPortName), nAppSel,
                                          StoredFromWindow(hWnd), NamesEqual);
        if (result == QX_MAP_SET_NOT_MET)
            LogWrite(L"exit : SethWindowSub");
        return result;
    } catch (const std::bad_alloc&) {
        // The names are built before the store, so running out of memory there leaves the map
        // unchanged.
        return QX_MAP_SET_NO_MAP;
    }
}

// The handle stays open and remains the caller's to close. A null one does nothing, since its view
// is not mapped.
void ReleaseMapPrinter(HANDLE hMap, const wchar_t* pszPrinterName, const wchar_t* pszPortName, int nAppSel)
{
    try {
        CWholeMapView view(hMap);
        if (view.IsMapped())
            QxMapRelease(view.Records(), RecordName(pszPrinterName, pszPortName), nAppSel, NamesEqual);
    } catch (const std::bad_alloc&) {
        // the slot stays; the next instance finds its window gone and takes it over
    }
}
