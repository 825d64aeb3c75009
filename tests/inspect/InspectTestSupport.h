// Helpers of the inspector tests: setup-data texts, platform facts, and a small JSON syntax check.
#pragma once

#include "setupdata/SetupDataRules.h"

#include <string>

namespace inspecttest {

// The folders the tests evaluate data with.
extern const wchar_t kDriverDir[];
extern const wchar_t kSystemDir[];

// Facts of a named platform ("9x", "nt4", "nt5.0", "nt5.1", "nt6", "nt10") and build width.
CPlatformFacts Facts(const wchar_t* platform = L"nt10", int bits = 32);

// "[Install]" followed by the lines, each ended with CR LF.
std::string Install(const std::string& lines);

// True when text is one well-formed JSON value (objects, arrays, strings, numbers, true/false/null).
bool IsWellFormedJson(const std::string& text);

// The decoded JSON string that follows the first occurrence of key (e.g. "\"answer\": ") in text from
// offset on; pos receives the offset after it. Empty with pos npos when there is none.
std::string JsonStringAfter(const std::string& text, const std::string& key, size_t& pos);

// The file of the kit's setup data in the source tree; empty when the tree has none.
std::string KitSetupDataPath();
bool ReadBytes(const std::string& path, std::string& bytes);

}   // namespace inspecttest
