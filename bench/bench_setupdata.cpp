// What one setup-data load costs, against the reader's own pass over the same file, side by side.
//
//   bench_setupdata [rounds [file key-path value-name]]   (default 15 rounds on generated files)
//   bench_setupdata --write folder   writes the generated files there and prints what to ask of each
//
// Both sides start from the file on disk and read it into a fresh buffer, as CSetupDataFile::Open does on
// Windows (size, a zero-filled buffer, reads until it is full), then:
//   program      builds the path and entry tables (every line evaluated) and answers one lookup
//   reader only  walks the "Install" section's REGPATH and REGENTER lines, as the tables' build does,
//                and does nothing with them (the yardstick)
//   read only    nothing more: the file read alone
// The sides take turns (InterleavedRuns.h); the ratio of medians to the reader-only pass is the figure.
#include "setupdata/CSetupDataFile.h"
#include "setupdata/CSetupDataReg.h"

#include "InterleavedRuns.h"
#include "SetupDataBenchInput.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

CPlatformFacts BenchFacts()
{
    CPlatformFacts facts;
    facts.m_nPlatformId = 2;
    facts.m_nMajorVersion = 10;
    facts.m_szSystemDir = L"C:\\windows\\system32";
    return facts;
}

const std::wstring kDriverDir = L"C:\\windows\\system32\\spool\\drivers\\x64\\3";

// The file into a fresh, zero-filled buffer; false when it cannot be read whole.
bool ReadFresh(const std::string& path, std::string& bytes)
{
    bytes = std::string();
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0)
        return false;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && st.st_size > 0;
    if (ok) {
        bytes.resize(static_cast<size_t>(st.st_size));
        size_t done = 0;
        while (ok && done < bytes.size()) {
            const ssize_t n = ::read(fd, &bytes[done], bytes.size() - done);
            ok = n > 0;
            done += ok ? static_cast<size_t>(n) : 0;
        }
    }
    ::close(fd);
    return ok;
}

bool OpenFresh(const std::string& path, CSetupDataFile& file)
{
    std::string bytes;
    return ReadFresh(path, bytes) && file.Load(std::move(bytes));
}

bool EndsWith(const std::wstring& text, const std::wstring& suffix)
{
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool WriteFile(const std::string& path, const std::string& bytes)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr)
        return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

// The three sides on one file; the answer must end with suffix (any non-empty answer when suffix is empty).
bool Compare(const char* title, const std::string& path, const std::wstring& keyPath, const std::wstring& valueName,
             const std::wstring& suffix, int rounds)
{
    const CPlatformFacts facts = BenchFacts();
    const std::wstring install = L"Install";
    std::vector<CBenchSide> sides(3);
    sides[0].m_name = "program: read, tables, lookup";
    sides[0].m_cycle = [&] {
        CSetupDataFile file;
        if (!OpenFresh(path, file))
            return false;
        CSetupDataReg reg;
        reg.LoadFile(file, kDriverDir, facts);
        const std::wstring answer = reg.LookupValue(keyPath, valueName);
        return !answer.empty() && EndsWith(answer, suffix);
    };
    sides[1].m_name = "reader only: read, key lines";
    sides[1].m_cycle = [&] {
        CSetupDataFile file;
        if (!OpenFresh(path, file) || !file.FindSection(install))
            return false;
        std::string_view value;
        bool fRegEnter = false;
        size_t found = 0;
        while (file.FindEitherKeyBytes(L"REGPATH", L"REGENTER", fRegEnter, value))
            ++found;
        return found > 0;
    };
    sides[2].m_name = "read only";
    sides[2].m_cycle = [&] {
        std::string bytes;
        return ReadFresh(path, bytes);
    };
    std::string bytes;
    ReadFresh(path, bytes);
    const std::string load = BenchLoadAverage();
    RunInterleaved(sides, rounds);
    return PrintInterleaved(title, sides, 1, bytes.size(), load);
}

}   // namespace

int main(int argc, char** argv)
{
    const bool fWrite = argc > 2 && std::string(argv[1]) == "--write";
    const int rounds = argc > 1 && !fWrite ? std::max(1, std::atoi(argv[1])) : 15;
    if (argc > 4) {
        const std::string key(argv[3]), value(argv[4]);
        return Compare(argv[2], argv[2], std::wstring(key.begin(), key.end()), std::wstring(value.begin(), value.end()),
                       L"", rounds)
                   ? 0
                   : 1;
    }
    struct Input {
        const char* title;
        CSetupDataBenchInput input;
    } inputs[] = {
        {"100 KB, 5 values per key", MakeSetupDataBenchInput(100u << 10)},
        {"1 MB, 5 values per key", MakeSetupDataBenchInput(1u << 20)},
        {"400 keys of 40 values", MakeSetupDataBenchInputWide(400, 40)},
    };
    const char* tmp = std::getenv("TMPDIR");
    const std::string path =
        std::string(tmp != nullptr ? tmp : "/tmp") + "/qx_bench_setupdata_" + std::to_string(::getpid()) + ".inf";
    bool ok = true;
    int n = 0;
    for (const Input& in : inputs) {
        if (fWrite) {
            const std::string out = std::string(argv[2]) + "/setupdata-" + std::to_string(++n) + ".inf";
            const std::wstring& k = in.input.m_szKeyPath;
            const std::wstring& v = in.input.m_szValueName;
            std::printf("%s (%s): '%s' '%s'\n", out.c_str(), in.title, std::string(k.begin(), k.end()).c_str(),
                        std::string(v.begin(), v.end()).c_str());
            ok = WriteFile(out, in.input.m_text) && ok;
            continue;
        }
        if (!WriteFile(path, in.input.m_text)) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 2;
        }
        ok = Compare(in.title, path, in.input.m_szKeyPath, in.input.m_szValueName, in.input.m_szSuffix, rounds) && ok;
    }
    std::remove(path.c_str());
    return ok ? 0 : 1;
}
