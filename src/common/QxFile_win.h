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
// True when the file at path opens for reading now (others may go on using it). A file that does not
// is missing, locked or being replaced: its reader cannot tell an empty answer from a missing value.
bool QxCanOpenForReading(const wchar_t* path);
