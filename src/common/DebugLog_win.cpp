// The Windows half of the debug log: the registry switch and the file appender.
#include "common/DebugLog.h"

#include "common/DebugLogCore.h"
#include "common/QxHandles_win.h"
#include "common/QxRegistry_win.h"
#include "common/QxSharedObject_win.h"
#include "common/RegLayout.h"
#include "common/QxString.h"

#include <windows.h>

#include <atomic>
#include <cstdint>

namespace {

// Written only by LogInit, before the process starts a second thread; read by every writer.
wchar_t s_szLogPath[QX_MAX_PATH];
wchar_t s_szOldPath[QX_MAX_PATH];

// The byte whose lock gives a writer its turn: at 2^63 - 2^32, beyond the end of any log file.
constexpr DWORD kWriteTurnOffsetHigh = 0x7FFFFFFF;
// How long a writer waits for its turn before it writes without one. A writer holds the turn only
// for one write, so a longer wait means a writer that hangs (or a foreign lock): the line is worth
// less than the instance that would stall behind it. Without its turn, a line may mix with another
// writer's where the system's append is not atomic (Wine).
std::atomic<unsigned int> s_nTurnWaitMs{100};
// How long a writer that found the log full waits for the rename lock. Its holder only looks at a
// size and renames a file; a longer wait means a holder that hangs, and the rename is left to a later
// write rather than stall the instance.
constexpr DWORD kRenameWaitMs = 500;

HANDLE OpenLogFile(const wchar_t* pszPath)
{
    return ::CreateFileW(pszPath, GENERIC_READ | FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Exclusive lock on one byte far beyond any log's end, so that writers of every thread and process
// take turns for the moment of the write while readers never meet the locked byte. The wait is
// bounded: after s_nTurnWaitMs the line is written without the turn.
class CWriteTurn {
public:
    explicit CWriteTurn(HANDLE hFile) : m_hFile(hFile)
    {
        m_overlapped.OffsetHigh = kWriteTurnOffsetHigh;
        const ULONGLONG start = ::GetTickCount64();
        const ULONGLONG wait = s_nTurnWaitMs.load(std::memory_order_relaxed);
        for (;;) {
            if (::LockFileEx(m_hFile, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &m_overlapped)) {
                m_fLocked = true;
                return;
            }
            if (::GetLastError() != ERROR_LOCK_VIOLATION || ::GetTickCount64() - start >= wait)
                return;
            ::Sleep(1);
        }
    }
    ~CWriteTurn()
    {
        if (m_fLocked)
            ::UnlockFileEx(m_hFile, 0, 1, 0, &m_overlapped);
    }
    CWriteTurn(const CWriteTurn&) = delete;
    CWriteTurn& operator=(const CWriteTurn&) = delete;

private:
    HANDLE m_hFile;
    OVERLAPPED m_overlapped = {};
    bool m_fLocked = false;
};

bool FileSize(HANDLE hFile, uint64_t& cbFile)
{
    LARGE_INTEGER size = {};
    if (!::GetFileSizeEx(hFile, &size))
        return false;
    cbFile = static_cast<uint64_t>(size.QuadPart);
    return true;
}

// Renames a full log to the old-log name, replacing an older one, so that the next open starts a
// new file. The size is looked at again by path first: another writer may have renamed it meanwhile
// and started the new file, which must not replace the old one. Check and rename happen under the
// writers' rename lock (QX_LOG_RENAME_LOCK_NAME), so no other writer renames between them. The rename
// is left to the next write, and the line goes to the full file, when the lock cannot be had in a
// moment, and when another writer holds the log open (no writer shares delete access).
void StartNewLogFile(uint64_t cbLine)
{
    // Made for this user and SYSTEM, so an instance started elevated and the ordinary ones share it.
    DWORD dwError = ERROR_SUCCESS;
    CKernelHandle lock(QxCreateSharedMutex(QX_LOG_RENAME_LOCK_NAME, &dwError));
    if (!lock)
        return;
    const DWORD wait = ::WaitForSingleObject(lock.Get(), kRenameWaitMs);
    // A writer killed while renaming leaves the lock abandoned; it is ours then all the same.
    if (wait != WAIT_OBJECT_0 && wait != WAIT_ABANDONED)
        return;
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    if (::GetFileAttributesExW(s_szLogPath, GetFileExInfoStandard, &data)) {
        const uint64_t cbFile = static_cast<uint64_t>(data.nFileSizeHigh) << 32 | data.nFileSizeLow;
        if (QxLogNeedsNewFile(cbFile, cbLine))
            ::MoveFileExW(s_szLogPath, s_szOldPath, MOVEFILE_REPLACE_EXISTING);
    }
    ::ReleaseMutex(lock.Get());
}

// Every line is its own open-append-close with one write. FILE_APPEND_DATA without FILE_WRITE_DATA
// sends each write to the current end of the file. Not every system makes that append atomic (Wine
// looks up the end and writes in two steps, so two writers can land on the same offset), so the write
// also holds the write turn (CWriteTurn). A line that would take the file past QX_LOG_CAP_BYTES first
// starts a new file.
int AppendLogLine(const std::wstring& body)
{
    const std::string line = QxFormatLogLine(::GetCurrentProcessId(), ::GetTickCount(), body);
    const DWORD cbLine = static_cast<DWORD>(line.size());
    for (int nOpen = 0; nOpen < 2; ++nOpen) {
        CKernelHandle file(OpenLogFile(s_szLogPath));
        if (!file)
            return 0;
        uint64_t cbFile = 0;
        {
            CWriteTurn turn(file.Get());
            if (nOpen == 1 || !FileSize(file.Get(), cbFile) || !QxLogNeedsNewFile(cbFile, cbLine)) {
                DWORD cbWritten = 0;
                const BOOL fWritten = ::WriteFile(file.Get(), line.data(), cbLine, &cbWritten, nullptr);
                return fWritten && cbWritten == cbLine ? 1 : 0;
            }
        }
        file.Reset();
        StartNewLogFile(cbLine);
    }
    return 0;
}

// True when the file at pszPath can be opened for appending (it is created when missing).
bool CanAppendTo(const wchar_t* pszPath)
{
    CKernelHandle file(OpenLogFile(pszPath));
    return static_cast<bool>(file);
}

// The switch is a value of at most four bytes whose bytes, read as a number, are not 0. The value's
// type is deliberately not looked at. The plain registry functions are used: this runs before
// registry redirection exists and must never depend on it.
bool IsSwitchOn(const wchar_t* pszValueName)
{
    CUniqueRegKey key;
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, QX_REG_KVZ3, 0, KEY_READ, key.Put()) != ERROR_SUCCESS)
        return false;
    DWORD value = 0;
    return QxReadRegDword(key.Get(), pszValueName, &value) && value != 0;
}

// Takes pszPath as the log path when it and its old-log name fit the buffers and the file can be
// opened for appending.
bool UseLogPath(const wchar_t* pszPath)
{
    s_szLogPath[0] = L'\0';
    s_szOldPath[0] = L'\0';
    if (pszPath == nullptr || pszPath[0] == L'\0' || !QxCopy(s_szLogPath, QX_MAX_PATH, pszPath) ||
        !QxCopy(s_szOldPath, QX_MAX_PATH, QxLogOldPath(s_szLogPath)) || !CanAppendTo(s_szLogPath)) {
        s_szLogPath[0] = L'\0';
        s_szOldPath[0] = L'\0';
        return false;
    }
    return true;
}

}   // namespace

int LogInit(const wchar_t* pszPath, const wchar_t* pszValueName, const wchar_t* pszFallbackPath)
{
    QxLogSetSink(nullptr);
    s_szLogPath[0] = L'\0';
    s_szOldPath[0] = L'\0';
    if (pszPath == nullptr || pszPath[0] == L'\0' || QxLength(pszPath, QX_MAX_PATH) >= QX_MAX_PATH)
        return 0;
    if (!IsSwitchOn(pszValueName))
        return 0;
    if (!UseLogPath(pszPath) && (pszFallbackPath == nullptr || !UseLogPath(pszFallbackPath)))
        return 0;
    QxLogSetSink(&AppendLogLine);
    return 1;
}

void LogSetTurnWait(unsigned int nMilliseconds)
{
    s_nTurnWaitMs.store(nMilliseconds, std::memory_order_relaxed);
}

// No write ever leaves its file open (each one closes it before returning), so there is nothing to
// close here; the function stays for the shape of the start-up and shut-down sequence.
void LogClose()
{}
