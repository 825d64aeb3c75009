// The whole setup-data cycle of one lookup: read the bytes, build the path and entry tables, answer.
#include "setupdata/CSetupDataFile.h"
#include "setupdata/CSetupDataReg.h"

#include "SetupDataBenchInput.h"

#include <benchmark/benchmark.h>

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

void EndsWithOrFail(benchmark::State& state, const std::wstring& answer, const std::wstring& suffix)
{
    if (answer.size() < suffix.size() || answer.compare(answer.size() - suffix.size(), suffix.size(), suffix) != 0)
        state.SkipWithError("wrong answer");
}

void BM_SetupDataLookupCycle(benchmark::State& state)
{
    const CSetupDataBenchInput input = MakeSetupDataBenchInput(static_cast<size_t>(state.range(0)));
    const CPlatformFacts facts = BenchFacts();
    std::wstring answer;
    for (auto _ : state) {
        CSetupDataReg reg;
        reg.LoadBytes(input.m_text.data(), input.m_text.size(), kDriverDir, facts);
        answer = reg.LookupValue(input.m_szKeyPath, input.m_szValueName);
        benchmark::DoNotOptimize(answer);
    }
    EndsWithOrFail(state, answer, input.m_szSuffix);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * input.m_text.size()));
    state.counters["lines"] = static_cast<double>(input.m_nLines);
}
BENCHMARK(BM_SetupDataLookupCycle)->Arg(100 << 10)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

// The reader alone: every REGENTER value of the section, as the entry table's build walks them.
void BM_SetupDataReaderOnly(benchmark::State& state)
{
    const CSetupDataBenchInput input = MakeSetupDataBenchInput(static_cast<size_t>(state.range(0)));
    const std::wstring install = L"Install";
    const std::wstring key = L"REGENTER";
    std::wstring value;
    size_t found = 0;
    for (auto _ : state) {
        CSetupDataFile file;
        file.Load(input.m_text.data(), input.m_text.size());
        file.FindSection(install);
        found = 0;
        while (file.FindKey(key, value))
            ++found;
        benchmark::DoNotOptimize(found);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * input.m_text.size()));
}
BENCHMARK(BM_SetupDataReaderOnly)->Arg(100 << 10)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
