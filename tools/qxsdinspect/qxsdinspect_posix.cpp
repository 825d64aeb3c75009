// Entry point of the setup-data inspector on POSIX systems: UTF-8 arguments, files through stdio.
#include "InspectMain.h"
#include "InspectText.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

class CPosixHost : public CInspectHost {
public:
    ERead ReadWholeFile(const std::wstring& path, std::string& bytes, std::wstring& error) override
    {
        const std::string name = QxiToUtf8(path);
        struct stat info {};
        if (::stat(name.c_str(), &info) != 0)
            return errno == ENOENT || errno == ENOTDIR ? ERead::Missing : Unreadable(error);
        if (S_ISDIR(info.st_mode)) {
            error = L"it is a folder";
            return ERead::Unreadable;
        }
        FILE* file = std::fopen(name.c_str(), "rb");
        if (file == nullptr)
            return Unreadable(error);
        bytes.clear();
        char buffer[65536];
        size_t got = 0;
        while ((got = std::fread(buffer, 1, sizeof(buffer), file)) > 0)
            bytes.append(buffer, got);
        const bool failed = std::ferror(file) != 0;
        std::fclose(file);
        if (failed) {
            error = L"read error";
            return ERead::Unreadable;
        }
        return ERead::Read;
    }
    bool CanFindInstalled() const override { return false; }
    bool FindInstalled(const std::wstring&, std::wstring&, std::wstring&, std::wstring& error) override
    {
        error = L"installed drivers are known only on Windows";
        return false;
    }
    bool GetRunningSystem(CPlatformFacts&, std::wstring&) override { return false; }

private:
    static ERead Unreadable(std::wstring& error)
    {
        error = QxiFromUtf8(std::strerror(errno));
        return ERead::Unreadable;
    }
};

}  // namespace

int main(int argc, char** argv)
{
    std::vector<std::wstring> args;
    for (int i = 1; i < argc; ++i)
        args.push_back(QxiFromUtf8(argv[i]));
    CPosixHost host;
    std::string out;
    std::string err;
    const int code = QxiRunInspector(args, host, out, err);
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fflush(stdout);
    std::fwrite(err.data(), 1, err.size(), stderr);
    return code;
}
