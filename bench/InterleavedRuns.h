// Side-by-side timing for the benchmarks: the sides take turns (A B A B ...), each turn a fixed number of
// cycles, so that a slower or busier moment of a shared machine falls on both. Per side: the time of one
// cycle in each round; the summary gives medians, the spread and the ratio to the yardstick side, with the
// load average beside them. Portable (std::chrono only); the Windows benchmarks use it under Wine.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

struct CBenchSide {
    std::string m_name;
    std::function<bool()> m_cycle;   // one cycle; false when its answer is wrong
    std::vector<double> m_ms;        // per round: milliseconds of one cycle
    bool m_fAllRight = true;
};

inline double BenchNowMs()
{
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

inline double BenchMedian(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The machine's load average as "1m 5m 15m", or "n/a". Under Wine the Unix file is reached through drive Z:.
inline std::string BenchLoadAverage()
{
    for (const char* path : {"/proc/loadavg", "Z:\\proc\\loadavg"}) {
        if (FILE* f = std::fopen(path, "r")) {
            char text[64] = {};
            double a = 0, b = 0, c = 0;
            const bool ok =
                std::fgets(text, sizeof text, f) != nullptr && std::sscanf(text, "%lf %lf %lf", &a, &b, &c) == 3;
            std::fclose(f);
            if (ok) {
                char out[64];
                std::snprintf(out, sizeof out, "%.2f %.2f %.2f", a, b, c);
                return out;
            }
        }
    }
    return "n/a";
}

// Warms every side up once, chooses the cycles per turn so that a turn of the first side takes about
// turnMs, then runs rounds rounds of all sides in turn.
inline void RunInterleaved(std::vector<CBenchSide>& sides, int rounds, double turnMs = 150)
{
    double firstMs = 0;
    for (size_t i = 0; i < sides.size(); ++i) {
        const double start = BenchNowMs();
        sides[i].m_fAllRight = sides[i].m_cycle() && sides[i].m_fAllRight;
        if (i == 0)
            firstMs = BenchNowMs() - start;
    }
    const int cycles = std::max(1, std::min(1000, static_cast<int>(turnMs / std::max(firstMs, 1e-3))));
    for (int round = 0; round < rounds; ++round) {
        for (CBenchSide& side : sides) {
            bool fAllRight = true;
            const double start = BenchNowMs();
            for (int i = 0; i < cycles; ++i)
                fAllRight = side.m_cycle() && fAllRight;
            side.m_ms.push_back((BenchNowMs() - start) / cycles);
            side.m_fAllRight = side.m_fAllRight && fAllRight;
        }
    }
}

// One line per side: median, fastest and slowest round, and the ratio of medians to side yardstick.
// bytes (when not 0) gives a throughput. False when a side gave a wrong answer.
inline bool PrintInterleaved(const char* title, const std::vector<CBenchSide>& sides, size_t yardstick, size_t bytes,
                             const std::string& loadBefore)
{
    std::printf("%s  (%zu rounds, sides interleaved; load average before %s, after %s)\n", title,
                sides.empty() ? size_t(0) : sides[0].m_ms.size(), loadBefore.c_str(), BenchLoadAverage().c_str());
    const double base = BenchMedian(sides[yardstick].m_ms);
    bool fAllRight = true;
    for (const CBenchSide& side : sides) {
        const double median = BenchMedian(side.m_ms);
        const auto range = std::minmax_element(side.m_ms.begin(), side.m_ms.end());
        std::printf("  %-34s median %9.3f ms  (%9.3f .. %9.3f)", side.m_name.c_str(), median,
                    side.m_ms.empty() ? 0.0 : *range.first, side.m_ms.empty() ? 0.0 : *range.second);
        if (bytes != 0 && median > 0)
            std::printf("  %7.1f MB/s", static_cast<double>(bytes) / (1024.0 * 1024.0) / (median / 1000.0));
        std::printf("  %6.2fx%s\n", base > 0 ? median / base : 0.0, side.m_fAllRight ? "" : "  WRONG ANSWER");
        fAllRight = fAllRight && side.m_fAllRight;
    }
    return fAllRight;
}
