// Our setup-data lookup against the system's INF parser on the same file, side by side in one run.
// Both sides open the file from disk, parse it and find the same value (the driver program of the last
// group in the file); ours also builds both of its tables and evaluates every line.
//   bench_setupdata_inf.exe [seconds per measurement, default 2]
#include "setupdata/CSetupDataFile.h"
#include "setupdata/CSetupDataReg.h"
#include "setupdata/SetupDataRules.h"

#include "SetupDataBenchInput.h"

#include <windows.h>
#include <setupapi.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

double Now()
{
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return static_cast<double>(t.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// Runs cycle until seconds have passed (at least 3 times); the mean time of one cycle in milliseconds.
template <class TCycle>
double MeasureMs(double seconds, TCycle cycle, bool& fAllRight)
{
    fAllRight = true;
    int count = 0;
    const double start = Now();
    double elapsed = 0;
    do {
        fAllRight = cycle() && fAllRight;
        ++count;
        elapsed = Now() - start;
    } while (elapsed < seconds || count < 3);
    return elapsed * 1000.0 / count;
}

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

}  // namespace

int main(int argc, char** argv)
{
    const double seconds = argc > 1 ? std::atof(argv[1]) : 2.0;
    wchar_t temp[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH, temp);
    const std::wstring driverDir = L"C:\\windows\\system32\\spool\\drivers\\x64\\3";
    const size_t sizes[] = {100u << 10, 1u << 20};
    int failures = 0;
    std::printf("%-8s %12s %10s %12s %10s %8s\n", "size", "ours ms", "ours MB/s", "INF ms", "INF MB/s", "INF/ours");
    for (size_t size : sizes) {
        const CSetupDataBenchInput input = MakeSetupDataBenchInput(size);
        const std::wstring path = std::wstring(temp) + L"qx_bench_setupdata_" + std::to_wstring(size) + L".inf";
        if (!WriteBytes(path, input.m_text)) {
            std::printf("cannot write the test file\n");
            return 2;
        }
        // Both must find the value before their times mean anything.
        const std::wstring ours = OurAnswer(path, driverDir, input);
        const std::wstring infs = InfAnswer(path, input.m_szValueName);
        if (!EndsWith(ours, input.m_szSuffix) || infs.find(L"QXBENCH") == std::wstring::npos) {
            std::printf("wrong answers: ours \"%ls\", INF \"%ls\"\n", ours.c_str(), infs.c_str());
            ++failures;
        }
        bool fOurs = true;
        bool fInf = true;
        const double oursMs = MeasureMs(seconds, [&] { return !OurAnswer(path, driverDir, input).empty(); }, fOurs);
        const double infMs = MeasureMs(seconds, [&] { return !InfAnswer(path, input.m_szValueName).empty(); }, fInf);
        const double mb = static_cast<double>(input.m_text.size()) / (1024.0 * 1024.0);
        std::printf("%-8s %12.3f %10.1f %12.3f %10.1f %8.2f\n", size < (1u << 20) ? "100 KB" : "1 MB", oursMs,
                    mb * 1000.0 / oursMs, infMs, mb * 1000.0 / infMs, infMs / oursMs);
        failures += !fOurs + !fInf;
        DeleteFileW(path.c_str());
    }
    return failures == 0 ? 0 : 1;
}
