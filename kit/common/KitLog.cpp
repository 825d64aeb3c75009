/*
 * Gives the kit's programs a shared event log, with the environment, path and UTF-8 helpers it
 * needs. KitLogEvent builds one line of tab-separated name=value fields, escapes the values and
 * appends it to the file named by QX_KIT_LOG. KitReadLog reverses this: it cuts the text at line
 * ends, tabs and the first "=" and unescapes the values. Escape and Unescape must therefore change
 * together, and field names, which are not escaped, must hold no tab, line end or "=".
 */
#include "KitLog.h"

// The first field of that name wins. A missing field and an empty one both give an empty string;
// Has tells them apart.
std::wstring CKitLogEntry::Get(const char* pszKey) const
{
    for (const auto& f : m_fields)
        if (f.first == pszKey)
            return f.second;
    return std::wstring();
}

bool CKitLogEntry::Has(const char* pszKey) const
{
    for (const auto& f : m_fields)
        if (f.first == pszKey)
            return true;
    return false;
}

std::wstring KitGetEnv(const wchar_t* pszName)
{
    // The size asked for here counts the terminator, the length returned below does not: "abc"
    // gives 4, then 3. If the value grew between the calls, got is at least cch and the result is
    // empty.
    DWORD cch = GetEnvironmentVariableW(pszName, nullptr, 0);
    if (cch == 0)
        return std::wstring();
    std::wstring value(cch, L'\0');
    DWORD got = GetEnvironmentVariableW(pszName, &value[0], cch);
    if (got >= cch)
        return std::wstring();
    value.resize(got);
    return value;
}

bool KitHasEnv(const wchar_t* pszName)
{
    // A variable set to nothing also returns 0, so only the error code separates it from a missing
    // one. Clearing it first keeps a leftover error from an earlier call out of the answer.
    SetLastError(0);
    wchar_t one[1];
    DWORD cch = GetEnvironmentVariableW(pszName, one, 1);
    return cch > 0 || GetLastError() != ERROR_ENVVAR_NOT_FOUND;
}

// Only a path that starts with "/" is changed: /tmp/a.log becomes Z:\tmp\a.log. Windows paths,
// relative paths and empty text come back as they are.
std::wstring KitUnixToWinPath(const std::wstring& path)
{
    if (path.empty() || path[0] != L'/')
        return path;
    std::wstring out = L"Z:";
    for (wchar_t c : path)
        out += (c == L'/') ? L'\\' : c;
    return out;
}

std::wstring KitLogPath()
{
    return KitUnixToWinPath(KitGetEnv(L"QX_KIT_LOG"));
}

std::string KitToUtf8(const std::wstring& text)
{
    // The conversion call fails for a length of 0, so empty text is answered here. The length is
    // passed explicitly, so no terminator is counted into the result.
    if (text.empty())
        return std::string();
    int cb = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(cb > 0 ? cb : 0, '\0');
    if (cb > 0)
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &out[0], cb, nullptr, nullptr);
    return out;
}

std::wstring KitFromUtf8(const std::string& text)
{
    if (text.empty())
        return std::wstring();
    int cch = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(cch > 0 ? cch : 0, L'\0');
    if (cch > 0)
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &out[0], cch);
    return out;
}

// A path that ends in a separator gives an empty name; one without a separator is returned whole.
std::wstring KitFileName(const std::wstring& path)
{
    size_t cut = path.find_last_of(L"\\/");
    return cut == std::wstring::npos ? path : path.substr(cut + 1);
}

// Tabs and line ends separate fields and entries, so they must not appear raw in a value. The
// backslash is doubled to keep the escaping reversible. Working on single bytes is sound because
// UTF-8 uses no ASCII byte inside a longer character.
static std::string Escape(const std::wstring& value)
{
    std::string in = KitToUtf8(value);
    std::string out;
    for (char c : in) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\n':
            out += "\\n";
            break;
        default:
            out += c;
            break;
        }
    }
    return out;
}

static std::wstring Unescape(const std::string& value)
{
    std::string out;
    for (size_t i = 0; i < value.size(); ++i) {
        char c = value[i];
        if (c == '\\' && i + 1 < value.size()) {
            // Both characters are consumed together, so an escaped backslash followed by t gives a
            // backslash and a t, not a tab. A backslash at the very end has no partner and is
            // kept.
            char n = value[++i];
            out += n == 't' ? '\t' : n == 'r' ? '\r' : n == 'n' ? '\n' : n;
        } else {
            out += c;
        }
    }
    return KitFromUtf8(out);
}

// One WriteFile call per line on a handle opened for appending: lines from several processes
// never interleave. A writer that finds the file busy retries for a moment.
static int AppendLine(const std::wstring& path, const std::string& line)
{
    // Fifty attempts with 20 ms between them wait about a second. Only a sharing violation is
    // retried; other errors, such as a missing folder, fail at once.
    for (int attempt = 0; attempt < 50; ++attempt) {
        HANDLE h = CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE) {
            if (GetLastError() != ERROR_SHARING_VIOLATION)
                return -1;
            Sleep(20);
            continue;
        }
        DWORD written = 0;
        BOOL ok = WriteFile(h, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
        CloseHandle(h);
        return ok && written == line.size() ? 1 : -1;
    }
    return -1;
}

// Returns 1 when the line was written, 0 when no log is configured and -1 when writing failed. The
// four fixed fields come first, so a caller's field that is also named "pid" would be hidden from
// Get by the fixed one.
int KitLogEvent(const wchar_t* pszProg, const wchar_t* pszEvent, const CKitLogFields& fields)
{
    std::wstring path = KitLogPath();
    if (path.empty())
        return 0;
    std::string line = "prog=" + Escape(pszProg) + "\tevent=" + Escape(pszEvent) +
                       "\tpid=" + std::to_string(GetCurrentProcessId()) + "\ttick=" + std::to_string(GetTickCount64());
    for (const auto& f : fields)
        line += "\t" + f.first + "=" + Escape(f.second);
    line += "\r\n";
    return AppendLine(path, line);
}

std::vector<CKitLogEntry> KitReadLog(const std::wstring& path)
{
    std::vector<CKitLogEntry> entries;
    // Sharing for writing and deleting lets programs go on logging while the file is read. A file
    // that can't be opened gives an empty list, the same as an empty log.
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return entries;
    std::string text;
    char buf[4096];
    DWORD got = 0;
    while (ReadFile(h, buf, sizeof buf, &got, nullptr) && got > 0)
        text.append(buf, got);
    CloseHandle(h);

    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos)
            break;   // a line still being written is not complete yet
        std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty())
            continue;
        CKitLogEntry entry;
        size_t start = 0;
        while (start <= line.size()) {
            size_t tab = line.find('\t', start);
            std::string field = line.substr(start, tab == std::string::npos ? std::string::npos : tab - start);
            size_t eq = field.find('=');
            // Only the first "=" separates name and value, so a value may contain more: a=b=c
            // gives "a" and "b=c". A piece without "=" is dropped.
            if (eq != std::string::npos)
                entry.m_fields.emplace_back(field.substr(0, eq), Unescape(field.substr(eq + 1)));
            if (tab == std::string::npos)
                break;
            start = tab + 1;
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}
