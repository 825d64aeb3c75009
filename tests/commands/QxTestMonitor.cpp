// Test monitor program: started as "<path> /FU "<file>"", it copies the parameter file's bytes
// unchanged to <QX_TEST_MON_OUT>\params-<pid>.bin, writes its command line and its own path to
// cmdline-<pid>.txt and exe-<pid>.txt (UTF-16LE), and deletes the parameter file, as a monitor
// program does once it has read it.
#include <windows.h>

#include <string>

namespace {

std::wstring Env(const wchar_t* pszName)
{
    wchar_t buf[1024];
    const DWORD n = GetEnvironmentVariableW(pszName, buf, 1024);
    return (n > 0 && n < 1024) ? std::wstring(buf, n) : std::wstring();
}

bool WriteBytes(const std::wstring& path, const void* p, DWORD cb)
{
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    const BOOL ok = WriteFile(h, p, cb, &written, nullptr);
    CloseHandle(h);
    return ok && written == cb;
}

std::string ReadBytes(const std::wstring& path)
{
    std::string bytes;
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return bytes;
    char buf[4096];
    DWORD n = 0;
    while (ReadFile(h, buf, sizeof(buf), &n, nullptr) && n > 0)
        bytes.append(buf, n);
    CloseHandle(h);
    return bytes;
}

}   // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    const std::wstring out = Env(L"QX_TEST_MON_OUT");
    const std::wstring cmdLine = GetCommandLineW();
    const std::wstring pid = std::to_wstring(GetCurrentProcessId());
    std::wstring file;
    const size_t fu = cmdLine.find(L"/FU \"");
    if (fu != std::wstring::npos) {
        const size_t start = fu + 5;
        const size_t end = cmdLine.find(L'"', start);
        if (end != std::wstring::npos)
            file = cmdLine.substr(start, end - start);
    }
    wchar_t exe[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, exe, MAX_PATH);
    if (!out.empty()) {
        const std::string bytes = file.empty() ? std::string() : ReadBytes(file);
        WriteBytes(out + L"\\params-" + pid + L".bin", bytes.data(), static_cast<DWORD>(bytes.size()));
        WriteBytes(out + L"\\exe-" + pid + L".txt", exe, static_cast<DWORD>(lstrlenW(exe) * 2));
        // Written last: its presence tells that the other files are complete.
        WriteBytes(out + L"\\cmdline-" + pid + L".txt", cmdLine.data(), static_cast<DWORD>(cmdLine.size() * 2));
    }
    if (!file.empty())
        DeleteFileW(file.c_str());
    return 0;
}
