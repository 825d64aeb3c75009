// What every fuzz target shares: stopping on a broken expectation, and making texts from the input.
#pragma once

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

// Stops the run with a message that names the broken expectation: the fuzzer records the input that
// led here.
#define QX_FUZZ_CHECK(cond)                                                                                            \
    do {                                                                                                               \
        if (!(cond)) {                                                                                                 \
            std::fprintf(stderr, "check failed: %s (%s:%d)\n", #cond, __FILE__, __LINE__);                             \
            std::abort();                                                                                              \
        }                                                                                                              \
    } while (0)

// A text of at most maxLength characters, never a zero character: each one is, by a toss of the
// input, one of the syntax characters (so that the syntax under test is met often) or any other
// UTF-16 code unit.
template <size_t N>
std::wstring QxFuzzText(FuzzedDataProvider& fdp, size_t maxLength, const wchar_t (&syntax)[N])
{
    const size_t length = fdp.ConsumeIntegralInRange<size_t>(0, maxLength);
    std::wstring text;
    for (size_t i = 0; i < length && fdp.remaining_bytes() > 0; ++i) {
        if (fdp.ConsumeBool())
            text += syntax[fdp.ConsumeIntegralInRange<size_t>(0, N - 1)];
        else
            text += static_cast<wchar_t>(fdp.ConsumeIntegralInRange<uint32_t>(1, 0xFFFF));
    }
    return text;
}
