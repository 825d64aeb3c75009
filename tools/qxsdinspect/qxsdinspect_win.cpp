// Entry point of the setup-data inspector on Windows: wide arguments, files through the system, installed
// drivers and the running system's facts through the same code the program uses.
#include "InspectMain.h"
#include "InspectText.h"
#include "common/QxHandles_win.h"
#include "setupdata/CSetupData.h"

#include <windows.h>
#include <winspool.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>

namespace {

std::wstring SystemMessage(DWORD code)
{
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER the system allocates the text and stores its address
    // here, hence the cast of a pointer to the pointer. The buffer must be released with LocalFree
    // once copied.
    wchar_t* text = nullptr;
    const DWORD n =
        ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                         nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring message = n != 0 && text != nullptr ? std::wstring(text, n) : L"error " + std::to_wstring(code);
    if (text != nullptr)
        ::LocalFree(text);
    // System messages usually end in a full stop and a line break, which would not fit inside a
    // longer sentence.
    while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' || message.back() == L'.'))
        message.pop_back();
    return message;
}

// Answers the inspector's questions about files, installed drivers and the running system through
// Windows calls.
class CWindowsHost : public CInspectHost {
public:
    ERead ReadWholeFile(const std::wstring& path, std::string& bytes, std::wstring& error) override
    {
        // Asking for the attributes first separates a path that does not exist, reported as
        // Missing without an error text, from one that exists but cannot be read. It also lets a
        // folder get its own message before any attempt to open it.
        const DWORD attributes = ::GetFileAttributesW(path.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES) {
            const DWORD code = ::GetLastError();
            if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND || code == ERROR_INVALID_NAME)
                return ERead::Missing;
            error = SystemMessage(code);
            return ERead::Unreadable;
        }
        if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            error = L"it is a folder";
            return ERead::Unreadable;
        }
        // Sharing for writing lets the file be read while another process holds it open for
        // writing.
        CKernelHandle file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file.IsValid()) {
            error = SystemMessage(::GetLastError());
            return ERead::Unreadable;
        }
        bytes.clear();
        char buffer[65536];
        for (;;) {
            DWORD got = 0;
            // A failure part way through leaves the blocks read so far in bytes, so the content
            // counts only when Read is returned.
            if (!::ReadFile(file.Get(), buffer, sizeof(buffer), &got, nullptr)) {
                error = SystemMessage(::GetLastError());
                return ERead::Unreadable;
            }
            // A successful read of zero bytes marks the end of the file.
            if (got == 0)
                break;
            bytes.append(buffer, got);
        }
        return ERead::Read;
    }

    bool CanFindInstalled() const override { return true; }

    bool FindInstalled(const std::wstring& driver, std::wstring& path, std::wstring& driverDir,
                       std::wstring& error) override
    {
        CSetupData setup;
        std::wstring dataFile;
        // The driver is looked up first so that an unknown name and a driver without a setup-data
        // file get different messages.
        if (!setup.GetDriverFiles(driver, dataFile, driverDir)) {
            error = L"no installed printer driver has this name";
            return false;
        }
        if (!setup.GetSetupDataPathByDriver(driver, path)) {
            error = L"the driver's data file " + dataFile + L" names no setup-data file";
            return false;
        }
        return true;
    }

    bool GetRunningSystem(CPlatformFacts& facts, std::wstring& driverDir) override
    {
        facts = QueryPlatformFacts();
        wchar_t dir[MAX_PATH + 1] = {};
        DWORD needed = 0;
        // Cleared up front, so a failed directory query leaves it empty while the platform facts
        // are still reported as a success.
        driverDir.clear();
        // The size is in bytes and leaves out the last element of the zeroed array, so the text
        // stays terminated.
        if (::GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<BYTE*>(dir),
                                         sizeof(dir) - sizeof(wchar_t), &needed))
            driverDir = std::wstring(dir) + L"\\3";   // version-3 drivers keep their files in this subfolder
        return true;
    }
};

void WriteAll(FILE* stream, const std::string& text)
{
    // Writing by size rather than as a C string keeps embedded null characters.
    std::fwrite(text.data(), 1, text.size(), stream);
    std::fflush(stream);
}

}   // namespace

int wmain(int argc, wchar_t** argv)
{
    // The output is UTF-8 with plain line feeds, byte for byte what the tool prints elsewhere; a console
    // shows it right once told so.
    ::SetConsoleOutputCP(CP_UTF8);
    // In text mode the C runtime would write each line feed as CR LF, so both streams are switched
    // before anything is printed.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    std::vector<std::wstring> args;
    // Starts at 1 to leave out the program name.
    for (int i = 1; i < argc; ++i)
        args.emplace_back(argv[i]);
    CWindowsHost host;
    CInspectFileOutput output(stdout);
    std::string out;
    std::string err;
    const int code = QxiRunInspector(args, host, out, err, &output);
    WriteAll(stdout, out);
    WriteAll(stderr, err);
    return code;
}
