// The per-user list of monitored printers: numbered entry keys under QXLTarget (printer names) and
// QXNTarget (port names), and printer opening.
#include "settings/TargetReg_win.h"

#include "common/DebugLog.h"
#include "common/QxHandles_win.h"
#include "common/QxRegistry_win.h"
#include "common/QxSharedObject_win.h"
#include "common/QxString.h"
#include "settings/DriverSettings.h"
#include "settings/PrinterInfo_win.h"
#include "settings/PrinterPresence_win.h"
#include "common/RegLayout.h"
#include "common/CPrinterHandle_win.h"

#include <cwchar>
#include <new>
#include <string>
#include <vector>

namespace {

constexpr DWORD kSettingOnAdd = 0;
constexpr DWORD kTimerOnAdd = 10;
constexpr DWORD kSettingBeforeDelete = 255;
constexpr int kLastEntryNumber = 2147483646;
constexpr DWORD kNameValueBytes = 520;

constexpr DWORD kTargetLockWaitMs = 30000;

const wchar_t* TargetPath(BOOL fPortEntry)
{
    return fPortEntry ? QX_REG_QXNTARGET : QX_REG_QXLTARGET;
}

// "%s\%s" into a buffer of cch characters; false when it does not fit.
bool JoinKeyPath(wchar_t* pszOut, size_t cch, const wchar_t* pszParent, const wchar_t* pszChild)
{
    return QxCopy(pszOut, cch, pszParent) && QxAppend(pszOut, cch, L"\\") && QxAppend(pszOut, cch, pszChild);
}

// "%s\P%016d" of the target path and the number; false when it does not fit 260 characters.
bool FormatEntryPath(wchar_t* pszOut, const wchar_t* pszTarget, int nNumber)
{
    wchar_t szKey[32] = {};
    swprintf(szKey, 32, L"P%016d", nNumber);
    return JoinKeyPath(pszOut, QX_MAX_PATH, pszTarget, szKey);
}

// "Name" of an open entry; false when it cannot be read.
bool ReadName(HKEY hEntry, wchar_t (&szName)[kNameValueBytes / sizeof(wchar_t) + 1])
{
    return QxReadRegText(hEntry, QX_VAL_NAME, szName);
}

LONG WriteDword(HKEY hKey, const wchar_t* pszValue, DWORD dw)
{
    return RegSetValueExW(hKey, pszValue, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dw), sizeof dw);
}

// Names of every subkey, read before anything is deleted so that a deletion cannot shift the
// enumeration past the next entry.
std::vector<std::wstring> SubkeyNames(HKEY hKey)
{
    std::vector<std::wstring> names;
    for (DWORD index = 0;; ++index) {
        wchar_t szName[QX_MAX_PATH] = {};
        DWORD cch = QX_MAX_PATH;
        const LONG r = RegEnumKeyExW(hKey, index, szName, &cch, nullptr, nullptr, nullptr, nullptr);
        if (r == ERROR_MORE_DATA)
            continue;   // a name longer than any entry path allows; it cannot be ours
        if (r != ERROR_SUCCESS || szName[0] == L'\0')
            break;
        names.emplace_back(szName);
    }
    return names;
}

// True when a printer-name entry's printer is proven gone (PrinterPresence_win.h), or opens and has lost its
// driver or print processor. No certain answer from the spooler, or information that cannot be read
// completely, keeps the entry.
bool IsPrinterStale(const wchar_t* pszPrinterName)
{
    CPrinterHandle printer;
    const int state = QxProbePrinter(pszPrinterName, &printer, nullptr);
    if (state != QX_PRINTER_PRESENT || !printer.IsOpen())
        return state == QX_PRINTER_GONE;
    std::vector<BYTE> info;
    const PRINTER_INFO_2W* pInfo = QxReadPrinterInfo2(printer.Get(), info);
    return pInfo != nullptr && (!HasText(pInfo->pDriverName) || !HasText(pInfo->pPrintProcessor));
}

// Whether one entry of a target key is stale; an entry that cannot be examined (its key does not
// open, memory runs out) is kept.
bool IsEntryStale(HKEY hTarget, const std::wstring& name, bool fCheckPrinter)
{
    try {
        CUniqueRegKey entry;
        if (RegOpenKeyExW(hTarget, name.c_str(), 0, KEY_ALL_ACCESS, entry.Put()) != ERROR_SUCCESS)
            return false;
        wchar_t szName[kNameValueBytes / sizeof(wchar_t) + 1] = {};
        const bool fNamed = ReadName(entry.Get(), szName) && szName[0] != L'\0';
        entry.Reset();
        return !fNamed || (fCheckPrinter && IsPrinterStale(szName));
    } catch (const std::bad_alloc&) {
        return false;
    }
}

enum class CEntryKind { Printer, Port };

const wchar_t* TargetPath(CEntryKind kind)
{
    return TargetPath(kind == CEntryKind::Port ? TRUE : FALSE);
}

// Removes those of the named entries of a target key that are stale; an entry that is not is left.
// Printer-name entries are marked before they go; port-name entries without a name are deleted.
void RemoveStaleEntries(CEntryKind kind, HKEY hTarget, const std::vector<std::wstring>& names)
{
    for (const std::wstring& name : names) {
        if (!IsEntryStale(hTarget, name, kind == CEntryKind::Printer))
            continue;
        wchar_t szPath[QX_MAX_PATH] = {};
        if (!JoinKeyPath(szPath, QX_MAX_PATH, TargetPath(kind), name.c_str()))
            continue;
        if (kind == CEntryKind::Printer)
            RemoveTargetReg(szPath);
        else
            DeleteRegTree(szPath);
    }
}

// One pass over a target key.
int CleanTarget(CEntryKind kind)
{
    CUniqueRegKey target;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, TargetPath(kind), 0, KEY_ALL_ACCESS, target.Put()) != ERROR_SUCCESS)
        return -1;
    RemoveStaleEntries(kind, target.Get(), SubkeyNames(target.Get()));
    return 0;
}

// An entry found stale: its key's name and the "Name" it held then (empty when it had none).
struct CStaleEntry {
    std::wstring m_key;
    std::wstring m_name;
};

// "Name" of the entry key of hTarget, empty when it has none; false when the key does not open.
bool ReadEntryName(HKEY hTarget, const std::wstring& key, std::wstring& name)
{
    CUniqueRegKey entry;
    if (RegOpenKeyExW(hTarget, key.c_str(), 0, KEY_READ, entry.Put()) != ERROR_SUCCESS)
        return false;
    wchar_t szName[kNameValueBytes / sizeof(wchar_t) + 1] = {};
    name = ReadName(entry.Get(), szName) ? szName : L"";
    return true;
}

// The entries of a target key that are stale at this moment; none when the key does not open.
std::vector<CStaleEntry> FindStaleEntries(CEntryKind kind)
{
    std::vector<CStaleEntry> stale;
    CUniqueRegKey target;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, TargetPath(kind), 0, KEY_ALL_ACCESS, target.Put()) != ERROR_SUCCESS)
        return stale;
    for (const std::wstring& key : SubkeyNames(target.Get())) {
        if (!IsEntryStale(target.Get(), key, kind == CEntryKind::Printer))
            continue;
        CStaleEntry entry;
        entry.m_key = key;
        if (ReadEntryName(target.Get(), key, entry.m_name))
            stale.push_back(std::move(entry));
    }
    return stale;
}

// The clean-up pass of a creation in two halves. The examination asks the spooler about the printer of
// every entry, a millisecond or more each (far more for a print server that is offline), so it runs
// before the instances' lock is taken, side by side with the other instances' own. Under the lock only
// the registry is read again: an entry found stale is removed when it still holds the name it held then.
// One that had no name may have been another instance's entry, created but not yet named; once named,
// it stays. One whose printer was found gone or broken is still that printer's entry.
struct CStaleEntries {
    std::vector<CStaleEntry> m_printers;
    std::vector<CStaleEntry> m_ports;
};

CStaleEntries FindStaleEntries()
{
    CStaleEntries stale;
    try {
        stale.m_printers = FindStaleEntries(CEntryKind::Printer);
        stale.m_ports = FindStaleEntries(CEntryKind::Port);
    } catch (const std::bad_alloc&) {
        // An entry that was not examined is kept.
    }
    return stale;
}

void RemoveStillStale(CEntryKind kind, const std::vector<CStaleEntry>& entries)
{
    if (entries.empty())
        return;
    CUniqueRegKey target;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, TargetPath(kind), 0, KEY_ALL_ACCESS, target.Put()) != ERROR_SUCCESS)
        return;
    for (const CStaleEntry& entry : entries) {
        try {
            std::wstring name;
            if (!ReadEntryName(target.Get(), entry.m_key, name) || name != entry.m_name)
                continue;
            wchar_t szPath[QX_MAX_PATH] = {};
            if (!JoinKeyPath(szPath, QX_MAX_PATH, TargetPath(kind), entry.m_key.c_str()))
                continue;
            if (kind == CEntryKind::Printer)
                RemoveTargetReg(szPath);
            else
                DeleteRegTree(szPath);
        } catch (const std::bad_alloc&) {
            // the entry stays; a later clean-up examines it again
        }
    }
}

void RemoveStillStaleEntries(const CStaleEntries& stale)
{
    RemoveStillStale(CEntryKind::Printer, stale.m_printers);
    RemoveStillStale(CEntryKind::Port, stale.m_ports);
}

// Holds the cross-instance lock for one creation and the removal of stale entries before it. When the lock
// cannot be had in time the work goes on unguarded, as it would without the lock, rather than blocking
// start-up for good.
class CTargetLock {
public:
    CTargetLock()
    {
        DWORD dwError = ERROR_SUCCESS;
        m_hMutex.Reset(QxCreateSharedMutex(QX_TARGETREG_LOCK_NAME, &dwError));
        // Made first by a process this user may not share with: the one case worth a line in the log
        // from the settings code, since the work then goes on unguarded.
        if (!m_hMutex && dwError == ERROR_ACCESS_DENIED)
            LogWriteStr(L"CTargetLock : access denied, going on without the lock", QX_TARGETREG_LOCK_NAME);
        if (m_hMutex) {
            const DWORD wait = WaitForSingleObject(m_hMutex.Get(), kTargetLockWaitMs);
            m_fOwned = wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED;
        }
    }
    ~CTargetLock()
    {
        if (m_fOwned)
            ReleaseMutex(m_hMutex.Get());
    }
    CTargetLock(const CTargetLock&) = delete;
    CTargetLock& operator=(const CTargetLock&) = delete;

private:
    CKernelHandle m_hMutex;
    bool m_fOwned = false;
};

}   // namespace

int FindTargetReg(const wchar_t* pszName, BOOL fPortEntry, wchar_t* pszEntryPath, int cchEntryPath)
{
    const wchar_t* pszTarget = TargetPath(fPortEntry);
    CUniqueRegKey target;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, pszTarget, 0, KEY_READ, target.Put()) != ERROR_SUCCESS)
        return 4;
    const wchar_t* pszWanted = pszName ? pszName : L"";
    for (DWORD index = 0;; ++index) {
        wchar_t szKey[QX_MAX_PATH] = {};
        DWORD cch = QX_MAX_PATH;
        const LONG r = RegEnumKeyExW(target.Get(), index, szKey, &cch, nullptr, nullptr, nullptr, nullptr);
        if (r == ERROR_MORE_DATA)
            continue;
        if (r != ERROR_SUCCESS || szKey[0] == L'\0')
            return 1;
        CUniqueRegKey entry;
        if (RegOpenKeyExW(target.Get(), szKey, 0, KEY_READ, entry.Put()) != ERROR_SUCCESS)
            continue;
        wchar_t szName[kNameValueBytes / sizeof(wchar_t) + 1] = {};
        const bool fRead = ReadName(entry.Get(), szName);
        entry.Reset();
        if (fRead && lstrcmpiW(szName, pszWanted) == 0) {
            const bool fFits =
                cchEntryPath > 0 && JoinKeyPath(pszEntryPath, static_cast<size_t>(cchEntryPath), pszTarget, szKey);
            return fFits ? 0 : 1;
        }
    }
}

int AddTargetReg(const wchar_t* pszName, BOOL fPortEntry, wchar_t* pszEntryPath, int cchEntryPath)
{
    const wchar_t* pszTarget = TargetPath(fPortEntry);
    CUniqueRegKey target;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, pszTarget, 0, const_cast<wchar_t*>(L""), REG_OPTION_NON_VOLATILE,
                        KEY_ALL_ACCESS, nullptr, target.Put(), nullptr) != ERROR_SUCCESS)
        return QX_TARGET_KEY_NOT_CREATED;
    const wchar_t* pszValue = pszName ? pszName : L"";
    for (int nNumber = 0; nNumber <= kLastEntryNumber; ++nNumber) {
        wchar_t szPath[QX_MAX_PATH] = {};
        if (!FormatEntryPath(szPath, pszTarget, nNumber))
            return QX_TARGET_PATH_TOO_LONG;
        CUniqueRegKey entry;
        DWORD disposition = 0;
        if (RegCreateKeyExW(HKEY_CURRENT_USER, szPath, 0, const_cast<wchar_t*>(L""), REG_OPTION_NON_VOLATILE,
                            KEY_ALL_ACCESS, nullptr, entry.Put(), &disposition) != ERROR_SUCCESS)
            return QX_TARGET_ENTRY_NOT_CREATED;
        // Only a key this call created is ours: another instance may have made the existing one just now.
        if (disposition != REG_CREATED_NEW_KEY)
            continue;
        const DWORD cbName = static_cast<DWORD>((wcslen(pszValue) + 1) * sizeof(wchar_t));
        if (RegSetValueExW(entry.Get(), QX_VAL_NAME, 0, REG_SZ, reinterpret_cast<const BYTE*>(pszValue), cbName) !=
            ERROR_SUCCESS)
            return QX_TARGET_NAME_NOT_WRITTEN;
        if (cchEntryPath <= 0 || !QxCopy(pszEntryPath, static_cast<size_t>(cchEntryPath), szPath))
            return QX_TARGET_PATH_DOES_NOT_FIT;
        WriteDword(entry.Get(), QX_VAL_SETTING, kSettingOnAdd);
        WriteDword(entry.Get(), QX_VAL_TIMER, kTimerOnAdd);
        DWORD dwSetting = kSettingBeforeDelete;
        return (QxReadRegDword(entry.Get(), QX_VAL_SETTING, &dwSetting, QX_REG_NUMBER_EXACTLY_4_BYTES) &&
                dwSetting == kSettingOnAdd)
                   ? QX_TARGET_CREATED
                   : QX_TARGET_NOT_SETTLED;
    }
    return QX_TARGET_NOT_SETTLED;
}

int GetTargetReg(const wchar_t* pszPrinterName, const wchar_t* pszPortName, const wchar_t* pszModelID,
                 BOOL* pfPortEntry, wchar_t* pszEntryPath, int cchEntryPath, BOOL* pfCreated)
{
    if (pfCreated)
        *pfCreated = FALSE;
    const BOOL fPortEntry = !HasText(pszPrinterName) && HasText(pszPortName);
    const wchar_t* pszName = fPortEntry ? pszPortName : (pszPrinterName ? pszPrinterName : L"");
    if (pfPortEntry)
        *pfPortEntry = fPortEntry;
    if (FindTargetReg(pszName, fPortEntry, pszEntryPath, cchEntryPath) == 0)
        return 0;
    const CStaleEntries stale = FindStaleEntries();
    int nAdded;
    {
        CTargetLock lock;
        RemoveStillStaleEntries(stale);
        nAdded = AddTargetReg(pszName, fPortEntry, pszEntryPath, cchEntryPath);
    }
    if (nAdded != QX_TARGET_CREATED)
        return 1;
    const int nResult = ApplyDefaultSettings(pszPrinterName ? pszPrinterName : L"", pszPortName ? pszPortName : L"",
                                             pszModelID ? pszModelID : L"");
    if (pfCreated)
        *pfCreated = nResult == QX_DEFAULTS_APPLIED;
    return nResult;
}

int CleanTargetReg()
{
    try {
        if (CleanTarget(CEntryKind::Printer) != 0)
            return -1;
        return CleanTarget(CEntryKind::Port);
    } catch (const std::bad_alloc&) {
        return -1;
    }
}

int RemoveTargetReg(const wchar_t* pszEntryPath)
{
    {
        CUniqueRegKey entry;
        if (!HasText(pszEntryPath) ||
            RegOpenKeyExW(HKEY_CURRENT_USER, pszEntryPath, 0, KEY_ALL_ACCESS, entry.Put()) != ERROR_SUCCESS)
            return -1;
        WriteDword(entry.Get(), QX_VAL_SETTING, kSettingBeforeDelete);
    }
    DeleteRegTree(pszEntryPath);
    return 0;
}

int DeleteRegTree(const wchar_t* pszKeyPath)
{
    if (!HasText(pszKeyPath))
        return -1;
    {
        CUniqueRegKey key;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, pszKeyPath, 0, KEY_ALL_ACCESS, key.Put()) != ERROR_SUCCESS)
            return -1;
        // Always the first child: each one is gone before the next is taken, and a child that stays
        // ends the deletion instead of being taken again.
        for (;;) {
            wchar_t szChild[QX_MAX_PATH] = {};
            DWORD cch = QX_MAX_PATH;
            const LONG r = RegEnumKeyExW(key.Get(), 0, szChild, &cch, nullptr, nullptr, nullptr, nullptr);
            if (r == ERROR_NO_MORE_ITEMS)
                break;
            wchar_t szPath[QX_MAX_PATH] = {};
            if (r != ERROR_SUCCESS || !JoinKeyPath(szPath, QX_MAX_PATH, pszKeyPath, szChild))
                return -1;
            if (DeleteRegTree(szPath) != 0)
                return -1;
        }
    }
    return RegDeleteKeyW(HKEY_CURRENT_USER, pszKeyPath) == ERROR_SUCCESS ? 0 : -1;
}
