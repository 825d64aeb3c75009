// The Windows half of the debug log: the registry switch and the file appender.
#include "app/DebugLog.h"

#include "app/DebugLogCore.h"
#include "common/QxHandles_win.h"
#include "common/QxString.h"

#include <windows.h>

namespace {

// Written only by LogInit, before the process starts a second thread; read by every writer.
wchar_t s_szLogPath[QX_MAX_PATH];

const wchar_t kSwitchKey[] = L"SOFTWARE\\ORVEX\\KVZ3";
// The byte whose lock gives a writer its turn: at 2^63 - 2^32, beyond the end of any log file.
constexpr DWORD kWriteTurnOffsetHigh = 0x7FFFFFFF;

// Every line is its own open-append-close with one write. FILE_APPEND_DATA without FILE_WRITE_DATA
// sends each write to the current end of the file. Not every system makes that append atomic (Wine
// looks up the end and writes in two steps, so two writers can land on the same offset), so the write
// also holds an exclusive lock on one byte far beyond any log's end: writers of every thread and
// process take turns for the moment of the write, and readers never meet the locked byte. If the lock
// cannot be had, the line is written all the same.
int AppendLogLine(const std::wstring& body)
{
    const std::string line = QxFormatLogLine(::GetCurrentProcessId(), ::GetTickCount(), body);
    CKernelHandle file(::CreateFileW(s_szLogPath, GENERIC_READ | FILE_APPEND_DATA,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                                     FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
        return 0;
    const DWORD cbLine = static_cast<DWORD>(line.size());
    OVERLAPPED writeTurn = {};
    writeTurn.OffsetHigh = kWriteTurnOffsetHigh;
    const BOOL fLocked = ::LockFileEx(file.Get(), LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &writeTurn);
    DWORD cbWritten = 0;
    const BOOL fWritten = ::WriteFile(file.Get(), line.data(), cbLine, &cbWritten, nullptr);
    if (fLocked)
        ::UnlockFileEx(file.Get(), 0, 1, 0, &writeTurn);
    return fWritten && cbWritten == cbLine ? 1 : 0;
}

// The switch is a value of at most four bytes whose bytes, read as a number, are not 0. The value's
// type is deliberately not looked at. The plain registry functions are used: this runs before
// registry redirection exists and must never depend on it.
bool IsSwitchOn(const wchar_t* pszValueName)
{
    CUniqueRegKey key;
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, kSwitchKey, 0, KEY_READ, key.Put()) != ERROR_SUCCESS)
        return false;
    BYTE data[4] = {};
    DWORD cbData = sizeof data;
    const LONG rc = ::RegQueryValueExW(key.Get(), pszValueName, nullptr, nullptr, data, &cbData);
    if (rc != ERROR_SUCCESS || cbData > sizeof data)
        return false;
    const DWORD value = static_cast<DWORD>(data[0]) | static_cast<DWORD>(data[1]) << 8 |
                        static_cast<DWORD>(data[2]) << 16 | static_cast<DWORD>(data[3]) << 24;
    return value != 0;
}

}   // namespace

int LogInit(const wchar_t* pszPath, const wchar_t* pszValueName)
{
    QxLogSetSink(nullptr);
    s_szLogPath[0] = L'\0';
    if (pszPath == nullptr || pszPath[0] == L'\0' || !QxCopy(s_szLogPath, QX_MAX_PATH, pszPath))
        return 0;
    if (!IsSwitchOn(pszValueName))
        return 0;
    QxLogSetSink(&AppendLogLine);
    return 1;
}

// No write ever leaves its file open (each one closes it before returning), so there is nothing to
// close here; the function stays for the shape of the start-up and shut-down sequence.
void LogClose() {}
