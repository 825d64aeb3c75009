// Driver-update command values of any content (the driver's setup data names them): the folder goes
// in place of the first "%s" and "%%" reads as one "%", with nothing else read as a format, and the
// split at the first "/" gives a program and parameters that make up the command again.
#include "commands/CommandCore.h"
#include "common/QxString.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::wstring ConsumeText(FuzzedDataProvider& fdp, size_t maxLength)
{
    static const wchar_t kSyntax[] = {L'%', L's', L'/', L' ', L'\t', L'\\', L'd', L'n', L'x', L'*'};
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

// The text as a value that stands for itself: every "%" doubled.
std::wstring Escaped(const std::wstring& text)
{
    std::wstring out;
    for (wchar_t c : text) {
        out += c;
        if (c == L'%')
            out += L'%';
    }
    return out;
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

void SplitMakesUpTheCommand(const std::wstring& command)
{
    std::wstring program;
    std::wstring parameters;
    QxSplitDriverUpdateCommand(command, program, parameters);
    const size_t slash = command.find(L'/');
    if (slash == std::wstring::npos) {
        Require(program == command && parameters.empty());
        return;
    }
    Require(parameters == command.substr(slash) && program.size() <= slash);
    Require(command.compare(0, program.size(), program) == 0);
    for (size_t i = program.size(); i < slash; ++i)
        Require(QxIsBlank(command[i]));   // only blanks are dropped, and only at the program's end
    Require(program.empty() || !QxIsBlank(program.back()));
}

}   // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider fdp(data, size);
    const std::wstring before = ConsumeText(fdp, 120);
    const std::wstring after = ConsumeText(fdp, 120);
    const std::wstring folder = ConsumeText(fdp, 260);
    const std::wstring raw = ConsumeText(fdp, 300);

    // Made from plain texts and one "%s": the folder appears between them, and nothing else moves.
    const std::wstring made = QxSubstituteFolder(Escaped(before) + L"%s" + Escaped(after), folder);
    Require(made == before + folder + after);
    // Without a "%s" the value only loses its doubled "%".
    Require(QxSubstituteFolder(Escaped(before), folder) == before);

    // Any value: the folder is put in at most once, and a value without "%" is copied unchanged.
    const std::wstring any = QxSubstituteFolder(raw, folder);
    if (raw.find(L'%') == std::wstring::npos)
        Require(any == raw);
    Require(any.size() <= raw.size() + folder.size());

    SplitMakesUpTheCommand(made);
    SplitMakesUpTheCommand(any);
    SplitMakesUpTheCommand(raw);
    return 0;
}
