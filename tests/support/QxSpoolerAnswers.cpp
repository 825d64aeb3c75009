/*
 * Replaces the program's three spooler calls with functions that fail, wait or pass on to the real
 * spooler as a test has chosen. The choices live in globals because the replaced functions are
 * plain callbacks without an object, so only one CSpoolerAnswers may exist at a time. An open is
 * counted first, then waits if its name is blocked, and only then gets its answer. Once a spooler
 * set to stop has refused an open, the printer and driver lists fail too.
 */
#include "QxSpoolerAnswers.h"

#include <winspool.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include "settings/PrinterPresence_win.h"

namespace {

// The choice for one printer name. fListed decides alone whether the list of printers still shows
// it, whatever the real spooler knows.
struct CFailure {
    DWORD dwError;
    bool fListed;
    int nAnswered;   // opens of the name the real spooler still answers before the failures begin
};

// Keys are upper-cased: the spooler compares printer names without case. The program may ask from
// another thread than the test's (a creation waiting for the instances' lock), so g_lock guards them.
std::mutex g_lock;
std::map<std::wstring, CFailure> g_failures;
std::map<std::wstring, int> g_opens;
DWORD g_dwListError = ERROR_SUCCESS;
// The error of a spooler that stopped answering (StopAnswering), and whether it has stopped yet: from
// then on the lists of printers and of drivers fail with it as well.
DWORD g_dwStopError = ERROR_SUCCESS;
bool g_fStopped = false;

DWORD g_dwDriverListError = ERROR_SUCCESS;

// The error the list of printers (of drivers) answers with now, ERROR_SUCCESS when it can be read.
// Called under g_lock.
DWORD ListError(DWORD dwChosen)
{
    // An error chosen for this list wins over that of a stopped spooler.
    if (dwChosen != ERROR_SUCCESS)
        return dwChosen;
    return g_fStopped ? g_dwStopError : ERROR_SUCCESS;
}

// Names whose next open waits, with its longest wait; the opens waiting now; their wake-up call.
std::map<std::wstring, DWORD> g_blocks;
std::map<std::wstring, int> g_waiting;
std::condition_variable g_released;

std::wstring Key(const std::wstring& name)
{
    std::wstring key = name;
    // An empty name has no characters to convert and stays an empty key.
    if (!key.empty())
        ::CharUpperBuffW(&key[0], static_cast<DWORD>(key.size()));
    return key;
}

BOOL WINAPI ChosenOpenPrinter(LPWSTR pPrinterName, LPHANDLE phPrinter, LPPRINTER_DEFAULTSW pDefault)
{
    const std::wstring key = Key(pPrinterName != nullptr ? pPrinterName : L"");
    DWORD dwError = ERROR_SUCCESS;
    {
        std::unique_lock<std::mutex> hold(g_lock);
        // Counted before any waiting or failing, so OpenCount includes opens that are still
        // blocked and those that are refused.
        const int nOpens = ++g_opens[key];
        const auto block = g_blocks.find(key);
        if (block != g_blocks.end()) {
            const DWORD dwMs = block->second;
            // The block is used up by this open; the next one of the same name passes unless it is
            // blocked again.
            g_blocks.erase(block);
            ++g_waiting[key];
            // Release sets the count to 0, and the condition is tested again after each wake-up,
            // so a spurious one or a release of another name does not end the wait. Waiting gives
            // up g_lock, without which Release could never get in.
            auto released = [&] { return g_waiting[key] == 0; };
            if (dwMs == INFINITE)
                g_released.wait(hold, released);
            else
                g_released.wait_for(hold, std::chrono::milliseconds(dwMs), released);
            // After a timeout this open is still counted as waiting and has to take itself out;
            // after a release the count is already 0.
            if (g_waiting[key] > 0)
                --g_waiting[key];
        }
        // Looked up after the wait, so a failure chosen while the open was blocked still applies
        // to it.
        const auto found = g_failures.find(key);
        // With nAnswered 2, opens 1 and 2 reach the real spooler and open 3 fails. The number
        // counts from the creation of the object, so opens made before StopAnswering are included.
        if (found != g_failures.end() && nOpens > found->second.nAnswered) {
            dwError = found->second.dwError;
            // FailOpen stores 0 here, so a single failing printer leaves the lists readable.
            if (found->second.nAnswered > 0)
                g_fStopped = true;
        }
    }
    // The real call is made without g_lock, so a slow spooler does not hold up other threads or
    // the test.
    if (dwError == ERROR_SUCCESS)
        return ::OpenPrinterW(pPrinterName, phPrinter, pDefault);
    if (phPrinter != nullptr)
        *phPrinter = nullptr;
    ::SetLastError(dwError);
    return FALSE;
}

// The real list's names plus the chosen ones, at level 4, packed as the spooler packs them: the
// records first, then their strings.
BOOL WINAPI ChosenEnumPrinters(DWORD Flags, LPWSTR Name, DWORD Level, LPBYTE pPrinterEnum, DWORD cbBuf,
                               LPDWORD pcbNeeded, LPDWORD pcReturned)
{
    std::lock_guard<std::mutex> hold(g_lock);
    if (ListError(g_dwListError) != ERROR_SUCCESS) {
        ::SetLastError(ListError(g_dwListError));
        return FALSE;
    }
    // Only level 4 records are built below, so any other level is refused.
    if (Level != 4) {
        ::SetLastError(ERROR_INVALID_LEVEL);
        return FALSE;
    }
    std::vector<std::wstring> names;
    DWORD cbReal = 0;
    DWORD count = 0;
    ::EnumPrintersW(Flags, Name, 4, nullptr, 0, &cbReal, &count);
    // The call without a buffer only asks for the size; 0 means that the real list is empty.
    if (cbReal > 0) {
        std::vector<BYTE> real(cbReal, 0);
        if (!::EnumPrintersW(Flags, Name, 4, real.data(), cbReal, &cbReal, &count))
            return FALSE;
        const PRINTER_INFO_4W* pInfo = reinterpret_cast<const PRINTER_INFO_4W*>(real.data());
        for (DWORD i = 0; i < count; ++i) {
            const std::wstring name = pInfo[i].pPrinterName != nullptr ? pInfo[i].pPrinterName : L"";
            // Names with a chosen failure are dropped from the real list, so an installed printer
            // can appear to be gone and none is listed twice.
            if (g_failures.count(Key(name)) == 0)
                names.push_back(name);
        }
    }
    // These names come from the keys and so appear in upper case.
    for (const auto& failure : g_failures) {
        if (failure.second.fListed)
            names.push_back(failure.first);
    }
    // Each string counts with its terminating zero. In a 64-bit build a record takes 24 bytes, so
    // a single printer named "A" needs 24 + 4 = 28.
    DWORD cbNeeded = static_cast<DWORD>(names.size() * sizeof(PRINTER_INFO_4W));
    for (const std::wstring& name : names)
        cbNeeded += static_cast<DWORD>((name.size() + 1) * sizeof(wchar_t));
    *pcbNeeded = cbNeeded;
    *pcReturned = 0;
    // As the spooler does, an empty list is read in full without a buffer.
    if (cbBuf < cbNeeded || (pPrinterEnum == nullptr && cbNeeded > 0)) {
        ::SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    PRINTER_INFO_4W* pRecords = reinterpret_cast<PRINTER_INFO_4W*>(pPrinterEnum);
    // The text begins right behind the last record. The records point into the caller's own
    // buffer, so they stay valid just as long as it does.
    wchar_t* pText = reinterpret_cast<wchar_t*>(pPrinterEnum + names.size() * sizeof(PRINTER_INFO_4W));
    for (size_t i = 0; i < names.size(); ++i) {
        std::memcpy(pText, names[i].c_str(), (names[i].size() + 1) * sizeof(wchar_t));
        pRecords[i] = PRINTER_INFO_4W{pText, nullptr, PRINTER_ATTRIBUTE_LOCAL};
        pText += names[i].size() + 1;
    }
    *pcReturned = static_cast<DWORD>(names.size());
    return TRUE;
}

// The real list of installed drivers, unless it was chosen to fail or the spooler has stopped answering.
BOOL WINAPI ChosenEnumPrinterDrivers(LPWSTR pName, LPWSTR pEnvironment, DWORD Level, LPBYTE pDriverInfo, DWORD cbBuf,
                                     LPDWORD pcbNeeded, LPDWORD pcReturned)
{
    DWORD dwError = ERROR_SUCCESS;
    {
        std::lock_guard<std::mutex> hold(g_lock);
        // Only the choice is read under the lock; the real call below runs without it.
        dwError = ListError(g_dwDriverListError);
    }
    if (dwError == ERROR_SUCCESS)
        return ::EnumPrinterDriversW(pName, pEnvironment, Level, pDriverInfo, cbBuf, pcbNeeded, pcReturned);
    // Both outputs are zeroed on failure, so a caller does not go on with an old size or count.
    if (pcbNeeded != nullptr)
        *pcbNeeded = 0;
    if (pcReturned != nullptr)
        *pcReturned = 0;
    ::SetLastError(dwError);
    return FALSE;
}

}   // namespace

const std::vector<CSpoolerFailure>& QxSpoolerFailures()
{
    // The columns are the label, the error of the open, whether the printer is listed, the error
    // of the list, and whether the printer counts as gone. The last is true in the first row only:
    // the name is refused as invalid and a readable list lacks it too.
    static const std::vector<CSpoolerFailure> failures = {
        {"gone and confirmed", ERROR_INVALID_PRINTER_NAME, false, ERROR_SUCCESS, true},
        {"gone but still listed", ERROR_INVALID_PRINTER_NAME, true, ERROR_SUCCESS, false},
        {"gone but the list cannot be read", ERROR_INVALID_PRINTER_NAME, false, RPC_S_SERVER_UNAVAILABLE, false},
        {"access denied", ERROR_ACCESS_DENIED, true, ERROR_SUCCESS, false},
        {"RPC server unavailable", RPC_S_SERVER_UNAVAILABLE, false, RPC_S_SERVER_UNAVAILABLE, false},
        {"any other answer", ERROR_NOT_ENOUGH_MEMORY, true, ERROR_SUCCESS, false},
    };
    return failures;
}

CSpoolerAnswers::CSpoolerAnswers()
{
    // The choices of an earlier object are cleared before the functions are put in place, so the
    // first call meets a clean state.
    g_failures.clear();
    g_opens.clear();
    g_dwListError = ERROR_SUCCESS;
    g_dwStopError = ERROR_SUCCESS;
    g_fStopped = false;
    g_dwDriverListError = ERROR_SUCCESS;
    g_pfnQxOpenPrinter = ChosenOpenPrinter;
    g_pfnQxEnumPrinters = ChosenEnumPrinters;
    g_pfnQxEnumPrinterDrivers = ChosenEnumPrinterDrivers;
}

CSpoolerAnswers::~CSpoolerAnswers()
{
    {
        std::lock_guard<std::mutex> hold(g_lock);
        // An open that still waits finds no entry for its name, which reads as 0, and so ends its
        // wait at the wake-up below.
        g_blocks.clear();
        g_waiting.clear();
    }
    g_released.notify_all();
    g_pfnQxOpenPrinter = ::OpenPrinterW;
    g_pfnQxEnumPrinters = ::EnumPrintersW;
    g_pfnQxEnumPrinterDrivers = ::EnumPrinterDriversW;
    g_failures.clear();
    g_opens.clear();
}

void CSpoolerAnswers::FailOpen(const std::wstring& name, DWORD dwError, bool fListed)
{
    std::lock_guard<std::mutex> hold(g_lock);
    // Replaces any earlier choice for the name; the 0 makes the very first open fail.
    g_failures[Key(name)] = CFailure{dwError, fListed, 0};
}

void CSpoolerAnswers::StopAnswering(const std::wstring& name, int nAnswered, DWORD dwError)
{
    std::lock_guard<std::mutex> hold(g_lock);
    g_failures[Key(name)] = CFailure{dwError, false, nAnswered};
    g_dwStopError = dwError;
    // With nothing left to answer, the lists fail at once; otherwise they work until the first
    // refused open.
    g_fStopped = nAnswered <= 0;
}

void CSpoolerAnswers::Fail(const std::wstring& name, const CSpoolerFailure& failure)
{
    // Both calls take g_lock themselves. It is not recursive, so it must not be held here.
    FailOpen(name, failure.dwOpenError, failure.fListed);
    FailList(failure.dwListError);
}

void CSpoolerAnswers::Answer(const std::wstring& name)
{
    std::lock_guard<std::mutex> hold(g_lock);
    g_failures.erase(Key(name));
    // Revives the lists as well, but an error set by FailList or FailDriverList stays until it is
    // set to ERROR_SUCCESS.
    g_fStopped = false;
}

void CSpoolerAnswers::FailList(DWORD dwError)
{
    std::lock_guard<std::mutex> hold(g_lock);
    g_dwListError = dwError;
}

void CSpoolerAnswers::FailDriverList(DWORD dwError)
{
    std::lock_guard<std::mutex> hold(g_lock);
    g_dwDriverListError = dwError;
}

int CSpoolerAnswers::OpenCount(const std::wstring& name) const
{
    std::lock_guard<std::mutex> hold(g_lock);
    const auto found = g_opens.find(Key(name));
    return found == g_opens.end() ? 0 : found->second;
}

void CSpoolerAnswers::BlockNextOpen(const std::wstring& name, DWORD dwMs)
{
    std::lock_guard<std::mutex> hold(g_lock);
    // Calling this again before the open arrives only replaces the waiting time.
    g_blocks[Key(name)] = dwMs;
}

void CSpoolerAnswers::Release(const std::wstring& name)
{
    {
        std::lock_guard<std::mutex> hold(g_lock);
        // Also withdraws a block that no open has met yet, so a release that comes early is not
        // lost.
        g_blocks.erase(Key(name));
        g_waiting[Key(name)] = 0;
    }
    // One condition variable serves all names, so every waiting open is woken and those of other
    // names go back to waiting.
    g_released.notify_all();
}

// Lets a test make sure that the other thread is really blocked before it goes on.
int CSpoolerAnswers::WaitingCount(const std::wstring& name) const
{
    std::lock_guard<std::mutex> hold(g_lock);
    const auto found = g_waiting.find(Key(name));
    return found == g_waiting.end() ? 0 : found->second;
}
