// Entry point of the setup-data inspector on POSIX systems: UTF-8 arguments and output.
#include "InspectMain.h"
#include "InspectPosixHost.h"
#include "InspectText.h"

#include <cstdio>

int main(int argc, char** argv)
{
    std::vector<std::wstring> args;
    for (int i = 1; i < argc; ++i)
        args.push_back(QxiFromUtf8(argv[i]));
    CPosixHost host;
    CInspectFileOutput output(stdout);
    std::string out;
    std::string err;
    const int code = QxiRunInspector(args, host, out, err, &output);
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fflush(stdout);
    std::fwrite(err.data(), 1, err.size(), stderr);
    return code;
}
