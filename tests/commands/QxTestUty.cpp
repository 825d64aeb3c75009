// Test utility library: every export of the utility table appends "<export>|<a1>|<a2>|<a3>|<a4>" to the
// file named by QX_TEST_UTY_LOG; loading and unloading append "attach" and "detach". When
// QX_TEST_UTY_GATE names an event, a call writes "begin <export>" first and waits (at most 20 s) for it.
// When QX_TEST_UTY_BROADCAST is set, a call first broadcasts WM_SETTINGCHANGE with that text, as a
// utility that changes a system setting does, and waits at most 10 s for each window to answer.
// When QX_TEST_UTY_COM is set, a call first writes "com <state>": the COM apartment of the calling
// thread, "sta", "mta" or "none".
#include <windows.h>

#include <string>

namespace {

std::wstring Env(const wchar_t* pszName)
{
    wchar_t buf[1024];
    const DWORD n = GetEnvironmentVariableW(pszName, buf, 1024);
    return (n > 0 && n < 1024) ? std::wstring(buf, n) : std::wstring();
}

std::string Utf8(const std::wstring& text)
{
    if (text.empty())
        return std::string();
    const int n =
        WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(n, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), &out[0], n, nullptr, nullptr);
    return out;
}

void AppendLine(const std::string& line)
{
    const std::wstring path = Env(L"QX_TEST_UTY_LOG");
    if (path.empty())
        return;
    HANDLE h = CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return;
    const std::string text = line + "\n";
    DWORD written = 0;
    WriteFile(h, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(h);
}

// COM as the calling thread has it; the probe's own initialisation is undone at once. COM's library is
// looked up at run time so that the copies of this library import nothing but the test dependency.
const char* ComState()
{
    using InitFn = HRESULT(WINAPI*)(LPVOID, DWORD);
    using UninitFn = void(WINAPI*)();
    const HMODULE hOle = LoadLibraryW(L"ole32.dll");
    if (hOle == nullptr)
        return "no ole32";
    const auto pfnInit = reinterpret_cast<InitFn>(reinterpret_cast<void*>(GetProcAddress(hOle, "CoInitializeEx")));
    const auto pfnUninit = reinterpret_cast<UninitFn>(reinterpret_cast<void*>(GetProcAddress(hOle, "CoUninitialize")));
    const HRESULT hr = pfnInit(nullptr, 0x2 /* COINIT_APARTMENTTHREADED */);
    if (SUCCEEDED(hr))
        pfnUninit();
    return hr == S_FALSE ? "sta" : hr == S_OK ? "none" : hr == static_cast<HRESULT>(0x80010106L) ? "mta" : "error";
}

int Call(const char* pszExport, const wchar_t* a1, const wchar_t* a2, const wchar_t* a3, const wchar_t* a4)
{
    if (!Env(L"QX_TEST_UTY_COM").empty())
        AppendLine(std::string("com ") + ComState());
    const std::wstring gate = Env(L"QX_TEST_UTY_GATE");
    if (!gate.empty()) {
        AppendLine(std::string("begin ") + pszExport);
        HANDLE h = OpenEventW(SYNCHRONIZE, FALSE, gate.c_str());
        if (h != nullptr) {
            WaitForSingleObject(h, 20000);
            CloseHandle(h);
        }
    }
    const std::wstring broadcast = Env(L"QX_TEST_UTY_BROADCAST");
    if (!broadcast.empty()) {
        DWORD_PTR result = 0;
        SendMessageTimeoutW(HWND_BROADCAST, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(broadcast.c_str()),
                            SMTO_NORMAL, 10000, &result);
    }
    AppendLine(std::string(pszExport) + "|" + Utf8(a1 ? a1 : L"<null>") + "|" + Utf8(a2 ? a2 : L"<null>") + "|" +
               Utf8(a3 ? a3 : L"<null>") + "|" + Utf8(a4 ? a4 : L"<null>"));
    return 1;
}

}   // namespace

#define QX_UTY_EXPORT(name)                                                                                            \
    extern "C" __declspec(dllexport) int WINAPI name(const wchar_t* a1, const wchar_t* a2, const wchar_t* a3,          \
                                                     const wchar_t* a4)                                                \
    {                                                                                                                  \
        return Call(#name, a1, a2, a3, a4);                                                                            \
    }

QX_UTY_EXPORT(UtPrintNozzleTestPatternW)
QX_UTY_EXPORT(UtCleanHeadW)
QX_UTY_EXPORT(UtAlignGapW)
QX_UTY_EXPORT(WndInkReplacementW)
QX_UTY_EXPORT(UtInkReplacementW)
QX_UTY_EXPORT(UtSetupW)
QX_UTY_EXPORT(UtAbsInkRepW)
QX_UTY_EXPORT(UtSetupfromKvzW)
QX_UTY_EXPORT(UtAlignCutterW)
QX_UTY_EXPORT(UtCleanCutterW)
QX_UTY_EXPORT(UtAutoCleanHeadW)
QX_UTY_EXPORT(UtSetupAutoCleanHeadW)
QX_UTY_EXPORT(WndMaintenanceTankReplacementW)

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH)
        AppendLine("attach");
    else if (reason == DLL_PROCESS_DETACH)
        AppendLine("detach");
    return TRUE;
}
