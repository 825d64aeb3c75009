// Ways to get a whole file into memory under Wine, side by side on one file, each followed by a walk that
// reads every page once (as a parser does):
//   read into a fresh buffer   the file read of QxReadFileBytes: size, a zero-filled buffer, ReadFile
//   view of the file           CreateFileMapping and MapViewOfFile, the pages from the file cache
//   fresh buffer, no file      only the zero-filled buffer: what fresh memory costs by itself
//   read into a kept buffer    ReadFile into one buffer kept from cycle to cycle: what the read costs by itself
// The sides take turns (InterleavedRuns.h).
//   bench_fileread.exe [rounds [file]]   (default 15 rounds on generated setup data of 100 KB to 1 MB)
#include "common/QxFile_win.h"
#include "common/QxHandles_win.h"

#include "InterleavedRuns.h"
#include "SetupDataBenchInput.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

// One byte of every page added up, so that no page is left untouched.
size_t TouchPages(std::string_view bytes)
{
    size_t sum = 0;
    for (size_t i = 0; i < bytes.size(); i += 4096)
        sum += static_cast<unsigned char>(bytes[i]);
    return sum + bytes.size();
}

CKernelHandle OpenForReading(const std::wstring& path)
{
    return CKernelHandle(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
}

size_t SizeOf(HANDLE file)
{
    LARGE_INTEGER size;
    return ::GetFileSizeEx(file, &size) ? static_cast<size_t>(size.QuadPart) : 0;
}

size_t ViaView(const std::wstring& path)
{
    CKernelHandle file = OpenForReading(path);
    const size_t size = file ? SizeOf(file.Get()) : 0;
    CKernelHandle mapping(file ? ::CreateFileMappingW(file.Get(), nullptr, PAGE_READONLY, 0, 0, nullptr) : nullptr);
    if (!mapping)
        return 0;
    CMappedView view(::MapViewOfFile(mapping.Get(), FILE_MAP_READ, 0, 0, size));
    return view ? TouchPages(std::string_view(static_cast<const char*>(view.Get()), size)) : 0;
}

bool WriteBytes(const std::wstring& path, const std::string& bytes)
{
    CKernelHandle file(
        ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD written = 0;
    return file && ::WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
           written == bytes.size();
}

bool Compare(const char* title, const std::wstring& path, int rounds)
{
    std::string kept;
    if (!QxReadFileBytes(path.c_str(), kept)) {
        std::printf("%s: cannot read the file\n", title);
        return false;
    }
    const size_t expected = TouchPages(kept);
    std::vector<CBenchSide> sides(4);
    sides[0].m_name = "read into a fresh buffer";
    sides[0].m_cycle = [&] {
        std::string bytes;
        return QxReadFileBytes(path.c_str(), bytes) && TouchPages(bytes) == expected;
    };
    sides[1].m_name = "view of the file";
    sides[1].m_cycle = [&] { return ViaView(path) == expected; };
    sides[2].m_name = "fresh buffer, no file";
    sides[2].m_cycle = [&] {
        std::string bytes(kept.size(), '\0');
        return TouchPages(bytes) == bytes.size();
    };
    sides[3].m_name = "read into a kept buffer";
    sides[3].m_cycle = [&] {
        CKernelHandle file = OpenForReading(path);
        return file && QxReadOpenFileBytes(file.Get(), kept.size(), kept) && TouchPages(kept) == expected;
    };
    const std::string load = BenchLoadAverage();
    RunInterleaved(sides, rounds);
    return PrintInterleaved(title, sides, 0, kept.size(), load);
}

std::wstring Widen(const char* text)
{
    const std::string narrow(text);
    return std::wstring(narrow.begin(), narrow.end());
}

}   // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    if (argc > 2)
        return Compare(argv[2], Widen(argv[2]), rounds) ? 0 : 1;

    wchar_t temp[MAX_PATH + 1] = {};
    ::GetTempPathW(MAX_PATH, temp);
    const std::wstring path = std::wstring(temp) + L"qx_bench_fileread.inf";
    struct Input {
        const char* title;
        size_t bytes;
    } inputs[] = {{"100 KB", 100u << 10}, {"256 KB", 256u << 10}, {"512 KB", 512u << 10}, {"1 MB", 1u << 20}};
    int failures = 0;
    for (const Input& in : inputs) {
        if (!WriteBytes(path, MakeSetupDataBenchInput(in.bytes).m_text)) {
            std::printf("cannot write the test file\n");
            return 2;
        }
        failures += Compare(in.title, path, rounds) ? 0 : 1;
    }
    ::DeleteFileW(path.c_str());
    return failures == 0 ? 0 : 1;
}
