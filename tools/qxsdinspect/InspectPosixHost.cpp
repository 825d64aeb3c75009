/*
 * Reads a whole file for the inspector through stat and stdio, telling a missing file from one
 * that exists but cannot be read.
 */
#include "InspectPosixHost.h"

#include "InspectText.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

CInspectHost::ERead Unreadable(std::wstring& error)
{
    // Has to run straight after the failed call, before another library call can change errno.
    error = QxiFromUtf8(std::strerror(errno));
    return CInspectHost::ERead::Unreadable;
}

}   // namespace

CInspectHost::ERead CPosixHost::ReadWholeFile(const std::wstring& path, std::string& bytes, std::wstring& error)
{
    const std::string name = QxiToUtf8(path);
    struct stat info {};
    if (::stat(name.c_str(), &info) != 0)
        return errno == ENOENT || errno == ENOTDIR ? ERead::Missing : Unreadable(error);
    // Tested before opening, because fopen can succeed on a folder for reading and fail only
    // later.
    if (S_ISDIR(info.st_mode)) {
        error = L"it is a folder";
        return ERead::Unreadable;
    }
    FILE* file = std::fopen(name.c_str(), "rb");
    if (file == nullptr)
        return Unreadable(error);
    bytes.clear();
    bytes.reserve(static_cast<size_t>(info.st_size));   // a hint: a file that grows meanwhile is still read whole
    char buffer[65536];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof(buffer), file)) > 0)
        bytes.append(buffer, got);
    // fread gives 0 both at the end and on an error; only ferror tells them apart, and it needs
    // the file still open.
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) {
        error = L"read error";
        return ERead::Unreadable;
    }
    return ERead::Read;
}
