// Whole-file reading for the Windows side; parsers of the portable core then take the bytes.
#pragma once

#include <string>

// Reads the whole file at path into bytes. False (bytes empty) when the file cannot be opened or read
// completely.
bool QxReadFileBytes(const wchar_t* path, std::string& bytes);
