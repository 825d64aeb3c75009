// Our setup-data lookup against the system's INF parser on the same file, side by side in one run.
// Both sides open the file from disk, parse it and find the same value; ours also builds both of its
// tables and evaluates every line. The sides take turns (InterleavedRuns.h).
//   bench_setupdata_inf.exe [rounds [file key-path value-name]]   (default 15 rounds on generated files)
// With a file, the INF side looks for the REGENTER line whose value name (field 2) is value-name.
#include "setupdata/CSetupDataFile.h"
#include "setupdata/CSetupDataReg.h"
#include "setupdata/SetupDataRules.h"

#include "InterleavedRuns.h"
#include "SetupDataBenchInput.h"

#include <windows.h>
#include <setupapi.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::wstring OurAnswer(const std::wstring& path, const std::wstring& driverDir, const CSetupDataBenchInput& input)
{
    CSetupDataFile file;
    if (!file.Open(path))
        return std::wstring();
    CSetupDataReg reg;
    if (!reg.LoadFile(file, driverDir, QueryPlatformFacts()))
        return std::wstring();
    return reg.LookupValue(input.m_szKeyPath, input.m_szValueName);
}

// The same value through the INF parser: the REGENTER line whose value name (field 2) is the wanted
// one, then its datum (field 3).
std::wstring InfAnswer(const std::wstring& path, const std::wstring& valueName)
{
    UINT errorLine = 0;
    HINF inf = SetupOpenInfFileW(path.c_str(), nullptr, INF_STYLE_WIN4, &errorLine);
    if (inf == INVALID_HANDLE_VALUE)
        return std::wstring();
    std::wstring answer;
    INFCONTEXT context;
    BOOL found = SetupFindFirstLineW(inf, L"Install", L"REGENTER", &context);
    wchar_t field[512];
    while (found) {
        DWORD needed = 0;
        if (SetupGetStringFieldW(&context, 2, field, 512, &needed) && _wcsicmp(field, valueName.c_str()) == 0) {
            if (SetupGetStringFieldW(&context, 3, field, 512, &needed))
                answer = field;
            break;
        }
        found = SetupFindNextMatchLineW(&context, L"REGENTER", &context);
    }
    SetupCloseInfFile(inf);
    return answer;
}

bool EndsWith(const std::wstring& text, const std::wstring& suffix)
{
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool WriteBytes(const std::wstring& path, const std::string& bytes)
{
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    const BOOL ok = WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(h);
    return ok && written == bytes.size();
}

std::wstring Widen(const char* text)
{
    const std::string narrow(text);
    return std::wstring(narrow.begin(), narrow.end());
}

// Both sides on one file; ours must end with suffix (any non-empty answer when suffix is empty).
bool Compare(const char* title, const std::wstring& path, const std::wstring& driverDir, const std::wstring& keyPath,
             const std::wstring& valueName, const std::wstring& suffix, int rounds)
{
    CSetupDataBenchInput asked;
    asked.m_szKeyPath = keyPath;
    asked.m_szValueName = valueName;
    const std::wstring ours = OurAnswer(path, driverDir, asked);
    const std::wstring infs = InfAnswer(path, valueName);
    if (ours.empty() || !EndsWith(ours, suffix) || infs.empty()) {
        std::printf("%s: wrong answers: ours \"%ls\", INF \"%ls\"\n", title, ours.c_str(), infs.c_str());
        return false;
    }
    std::vector<CBenchSide> sides(4);
    sides[0].m_name = "ours: open, tables, lookup";
    sides[0].m_cycle = [&] { return OurAnswer(path, driverDir, asked) == ours; };
    sides[1].m_name = "INF parser: open, find, field";
    sides[1].m_cycle = [&] { return InfAnswer(path, valueName) == infs; };
    // Where ours goes: the file read alone, and the read with the walk over the key lines.
    sides[2].m_name = "ours, part: open";
    sides[2].m_cycle = [&] {
        CSetupDataFile file;
        return file.Open(path);
    };
    sides[3].m_name = "ours, part: open, key lines";
    sides[3].m_cycle = [&] {
        CSetupDataFile file;
        std::string_view value;
        bool fRegEnter = false;
        size_t found = 0;
        if (file.Open(path) && file.FindSection(L"Install")) {
            while (file.FindEitherKeyBytes(L"REGPATH", L"REGENTER", fRegEnter, value))
                ++found;
        }
        return found > 0;
    };
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data);
    const std::string load = BenchLoadAverage();
    RunInterleaved(sides, rounds);
    const bool ok = PrintInterleaved(title, sides, 0, data.nFileSizeLow, load);
    std::printf("  INF parser / ours: %.2f\n", BenchMedian(sides[1].m_ms) / BenchMedian(sides[0].m_ms));
    return ok;
}

}   // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    const std::wstring driverDir = L"C:\\windows\\system32\\spool\\drivers\\x64\\3";
    if (argc > 4)
        return Compare(argv[2], Widen(argv[2]), driverDir, Widen(argv[3]), Widen(argv[4]), L"", rounds) ? 0 : 1;

    wchar_t temp[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH, temp);
    struct Input {
        const char* title;
        CSetupDataBenchInput input;
    } inputs[] = {
        {"100 KB, 5 values per key", MakeSetupDataBenchInput(100u << 10)},
        {"1 MB, 5 values per key", MakeSetupDataBenchInput(1u << 20)},
    };
    const std::wstring path = std::wstring(temp) + L"qx_bench_setupdata.inf";
    int failures = 0;
    for (const Input& in : inputs) {
        if (!WriteBytes(path, in.input.m_text)) {
            std::printf("cannot write the test file\n");
            return 2;
        }
        failures += Compare(in.title, path, driverDir, in.input.m_szKeyPath, in.input.m_szValueName,
                            in.input.m_szSuffix, rounds)
                        ? 0
                        : 1;
    }
    DeleteFileW(path.c_str());
    return failures == 0 ? 0 : 1;
}
