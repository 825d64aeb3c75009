/*
 * Carries program options through text files: it builds option lines, stores them in a temporary
 * file, and later finds and reads that file again. On the writing side, text built from
 * KitLengthOption goes to KitWriteParamFile, whose path is then quoted after /FU in a command
 * line. On the reading side, KitFindFuValue takes that value out, KitResolveParamPath turns it
 * into a path, and KitReadParamFile returns the text.
 */
#include "KitParamFile.h"

#include <windows.h>

#include <cwctype>
#include <vector>

bool KitReadParamFile(const std::wstring& path, std::wstring& text)
{
    text.clear();
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    std::vector<unsigned char> bytes;
    unsigned char buf[4096];
    DWORD got = 0;
    bool ok = true;
    // A successful read of 0 bytes marks the end of the file, while a failed read leaves ok false,
    // so the two ways out can be told apart below.
    while ((ok = ReadFile(h, buf, sizeof buf, &got, nullptr) != FALSE) && got > 0)
        bytes.insert(bytes.end(), buf, buf + got);
    CloseHandle(h);
    if (!ok)
        return false;
    // Joins two bytes, low byte first: 2F 00 50 00 gives "/P".
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        wchar_t c = static_cast<wchar_t>(bytes[i] | (bytes[i + 1] << 8));
        if (c == L'\0')
            break;
        text += c;
    }
    return true;
}

bool KitWriteParamFile(const std::wstring& text, std::wstring& path)
{
    path.clear();
    wchar_t dir[MAX_PATH + 1] = {};
    DWORD cch = GetTempPathW(MAX_PATH + 1, dir);
    if (cch == 0 || cch > MAX_PATH)
        return false;
    wchar_t name[MAX_PATH + 1] = {};
    // With a unique number of 0 this call also creates the empty file, so each later failure has
    // to delete it.
    if (GetTempFileNameW(dir, L"Q_S", 0, name) == 0)
        return false;
    std::vector<unsigned char> bytes;
    for (wchar_t c : text) {
        bytes.push_back(static_cast<unsigned char>(c & 0xFF));
        bytes.push_back(static_cast<unsigned char>((c >> 8) & 0xFF));
    }
    bytes.push_back(0);
    bytes.push_back(0);
    HANDLE h =
        CreateFileW(name, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        DeleteFileW(name);
        return false;
    }
    DWORD written = 0;
    BOOL ok = WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(h);
    if (!ok || written != bytes.size()) {
        DeleteFileW(name);
        return false;
    }
    path = name;
    return true;
}

std::wstring KitLengthOption(const wchar_t* pszName, const std::wstring& value)
{
    // For example, O with USB001 gives /O6 "USB001" and a line feed.
    return std::wstring(L"/") + pszName + std::to_wstring(value.size()) + L" \"" + value + L"\"\n";
}

std::wstring KitMonitorParamText(const std::wstring& printer, const std::wstring& port, const std::wstring& model,
                                 bool fPreferences)
{
    return KitLengthOption(L"P", printer) + KitLengthOption(L"O", port) + KitLengthOption(L"M", model) +
           (fPreferences ? L"/E" : L"");
}

std::wstring KitFindFuValue(const std::wstring& cmdLine)
{
    bool inQuotes = false;
    for (size_t i = 0; i < cmdLine.size(); ++i) {
        wchar_t c = cmdLine[i];
        if (c == L'"') {
            inQuotes = !inQuotes;
            continue;
        }
        // A slash inside quotes belongs to a path or value, not to an option.
        if (inQuotes || c != L'/' || i + 2 >= cmdLine.size())
            continue;
        if (std::towupper(cmdLine[i + 1]) != L'F' || std::towupper(cmdLine[i + 2]) != L'U')
            continue;
        size_t open = cmdLine.find(L'"', i + 3);
        if (open == std::wstring::npos)
            return std::wstring();
        size_t close = cmdLine.find(L'"', open + 1);
        if (close == std::wstring::npos)
            return std::wstring();
        return cmdLine.substr(open + 1, close - open - 1);
    }
    return std::wstring();
}

std::wstring KitResolveParamPath(const std::wstring& value)
{
    if (value.empty() || GetFileAttributesW(value.c_str()) != INVALID_FILE_ATTRIBUTES)
        return value;
    wchar_t dir[MAX_PATH + 1] = {};
    DWORD cch = GetTempPathW(MAX_PATH + 1, dir);
    if (cch == 0 || cch > MAX_PATH)
        return value;
    // GetTempPathW ends its result with a backslash, so the name can follow directly.
    std::wstring inTemp = std::wstring(dir) + value;
    return GetFileAttributesW(inTemp.c_str()) != INVALID_FILE_ATTRIBUTES ? inTemp : value;
}
