// Small helpers shared by the setup-data fuzz targets.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

// Stops the run with a message: the fuzzer records the input that led here.
#define QX_FUZZ_CHECK(cond)                                                                                            \
    do {                                                                                                               \
        if (!(cond)) {                                                                                                 \
            std::fprintf(stderr, "check failed: %s (%s:%d)\n", #cond, __FILE__, __LINE__);                             \
            std::abort();                                                                                              \
        }                                                                                                              \
    } while (0)

// The bytes as characters, one per byte (as the reader makes them).
inline std::wstring FuzzWide(std::string_view bytes)
{
    std::wstring out;
    for (unsigned char c : bytes)
        out.push_back(static_cast<wchar_t>(c));
    return out;
}
