// Small helpers shared by the setup-data fuzz targets.
#pragma once

#include "FuzzRequire.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

// The bytes as characters, one per byte (as the reader makes them).
inline std::wstring FuzzWide(std::string_view bytes)
{
    std::wstring out;
    for (unsigned char c : bytes)
        out.push_back(static_cast<wchar_t>(c));
    return out;
}
