// Paths of the Windows benchmarks.
#pragma once

#include <windows.h>

#include <string>

// The folder of the running benchmark's executable (build/<config>/bench), where the other benchmark
// programs are; the kit's build is in the folder beside it.
inline std::wstring QxBenchExeDir()
{
    wchar_t path[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    const std::wstring dir = path;
    return dir.substr(0, dir.find_last_of(L'\\'));
}
