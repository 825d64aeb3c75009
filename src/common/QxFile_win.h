// Whole-file reading for the Windows side; parsers of the portable core then take the bytes.
#pragma once

#include <windows.h>

#include <string>

// Reads the whole file at path into bytes. False (bytes empty) when the file cannot be opened or read
// completely.
bool QxReadFileBytes(const wchar_t* path, std::string& bytes);
// The same from an open file of size bytes, read from its current position (the start of a file just
// opened).
bool QxReadOpenFileBytes(HANDLE file, size_t size, std::string& bytes);
