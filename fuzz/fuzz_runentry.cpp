// Start-up entry commands of any content (any program of the session can write the Run key): the
// parameter file named after "/F" and the program at the front are read back exactly when the command
// was made with them, and on any text the file is the text between two quotes that follow the first
// "/F", or nothing.
#include "common/QxString.h"
#include "frame/RunEntry.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::wstring ConsumeText(FuzzedDataProvider& fdp, size_t maxLength)
{
    static const wchar_t kSyntax[] = {L'"', L'/', L'F', L'U', L' ', L'\\', L':', L'f'};
    const size_t length = fdp.ConsumeIntegralInRange<size_t>(0, maxLength);
    std::wstring text;
    for (size_t i = 0; i < length && fdp.remaining_bytes() > 0; ++i) {
        if (fdp.ConsumeBool())
            text += kSyntax[fdp.ConsumeIntegralInRange<size_t>(0, sizeof kSyntax / sizeof kSyntax[0] - 1)];
        else
            text += static_cast<wchar_t>(fdp.ConsumeIntegralInRange<uint32_t>(1, 0xFFFF));
    }
    return text;
}

// Names the broken expectation before aborting, so that a finding says what went wrong.
void RequireAt(bool condition, const char* pszWhat, int nLine)
{
    if (!condition) {
        std::fprintf(stderr, "expectation failed at line %d: %s\n", nLine, pszWhat);
        std::abort();
    }
}
#define Require(condition) RequireAt((condition), #condition, __LINE__)

}   // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider fdp(data, size);
    if (fdp.ConsumeBool()) {
        // A command as this program writes it: program, "/FU" or "/F", blanks, the quoted file, more.
        const std::wstring program = ConsumeText(fdp, 40);
        const std::wstring option = fdp.ConsumeBool() ? L"/FU" : L"/F";
        const std::wstring gap(fdp.ConsumeIntegralInRange<size_t>(0, 3), L' ');
        const std::wstring file = ConsumeText(fdp, 300);
        const std::wstring rest = ConsumeText(fdp, 40);
        const std::wstring command = program + L" " + option + gap + L"\"" + file + L"\"" + rest;
        const std::wstring got = QxParamFileOfRunCommand(command);
        if (program.find(L"/F") == std::wstring::npos && file.find(L'"') == std::wstring::npos)
            Require(got == file);

        // The program of a command made with it, quoted or not, and whether that program is this one.
        const std::wstring folder = ConsumeText(fdp, 40);
        const std::wstring exe = fdp.ConsumeBool()   ? L"Q_S40IC.EXE"
                                 : fdp.ConsumeBool() ? L"q_s40ic.exe"
                                                     : L"Q_S41IC.EXE";
        const std::wstring path = folder + L"\\" + exe;
        const bool fOwn = exe != L"Q_S41IC.EXE";
        const bool fQuoted = fdp.ConsumeBool();
        const std::wstring started = (fQuoted ? L"\"" + path + L"\"" : path) + L" /FU \"" + file + L"\"" + rest;
        std::wstring upperFolder;
        for (wchar_t c : folder)
            upperFolder += c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - 32) : c;
        const bool fPlainPath = fQuoted ? path.find(L'"') == std::wstring::npos
                                        : path.find(L'"') == std::wstring::npos &&
                                              upperFolder.find(L".EXE") == std::wstring::npos &&
                                              (folder.empty() || !QxIsBlank(folder[0]));
        if (fPlainPath) {
            Require(QxProgramOfRunCommand(started) == path);
            Require(QxIsOwnRunCommand(started) == fOwn);
        }
        return 0;
    }
    const std::wstring command = ConsumeText(fdp, 600);
    const std::wstring got = QxParamFileOfRunCommand(command);
    const size_t option = command.find(L"/F");
    const size_t open = option == std::wstring::npos ? option : command.find(L'"', option);
    const size_t close = open == std::wstring::npos ? open : command.find(L'"', open + 1);
    if (close == std::wstring::npos)
        Require(got.empty());
    else
        Require(got == command.substr(open + 1, close - open - 1) && got.find(L'"') == std::wstring::npos);
    return 0;
}
