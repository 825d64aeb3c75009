/*
 * Reads whole files into a byte string, all or nothing. The path version opens and measures the
 * file, then leaves the reading to the handle version, which does not close the handle it is
 * given.
 */
#include "common/QxFile_win.h"

#include "common/QxHandles_win.h"

bool QxReadFileBytes(const wchar_t* path, std::string& bytes)
{
    bytes.clear();
    if (path == nullptr || path[0] == L'\0')
        return false;
    CKernelHandle file(::CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                     FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
        return false;
    // Files above 0x7FFFFFFF bytes are refused, so the size fits the DWORD count that ReadFile
    // takes.
    LARGE_INTEGER size;
    if (!::GetFileSizeEx(file.Get(), &size) || size.QuadPart < 0 ||
        static_cast<unsigned long long>(size.QuadPart) > 0x7FFFFFFFull)
        return false;
    return QxReadOpenFileBytes(file.Get(), static_cast<size_t>(size.QuadPart), bytes);
}

bool QxReadOpenFileBytes(HANDLE file, size_t size, std::string& bytes)
{
    try {
        bytes.resize(size);
    } catch (...) {
        bytes.clear();
        return false;
    }
    size_t done = 0;
    while (done < bytes.size()) {
        DWORD chunk = 0;
        const DWORD want = static_cast<DWORD>(bytes.size() - done);
        // A successful read of 0 bytes means the file ended before size was reached, for instance
        // because it was shortened; the partial content is dropped.
        if (!::ReadFile(file, &bytes[done], want, &chunk, nullptr) || chunk == 0) {
            bytes.clear();
            return false;
        }
        done += chunk;
    }
    return true;
}

bool QxCanOpenForReading(const wchar_t* path)
{
    if (path == nullptr || path[0] == L'\0')
        return false;
    // Sharing delete access as well lets this probe open a file that another program holds open
    // for deletion or renaming.
    CKernelHandle file(::CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    return static_cast<bool>(file);
}
