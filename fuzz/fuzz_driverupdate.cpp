// Driver-update command values of any content (the driver's setup data names them): the folder goes
// in place of the first "%s" and "%%" reads as one "%", with nothing else read as a format, and the
// split at the first "/" gives a program and parameters that make up the command again.
#include "commands/CommandCore.h"
#include "common/QxString.h"

#include "FuzzRequire.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

constexpr wchar_t kSyntax[] = {L'%', L's', L'/', L' ', L'\t', L'\\', L'd', L'n', L'x', L'*'};

std::wstring ConsumeText(FuzzedDataProvider& fdp, size_t maxLength)
{
    return QxFuzzText(fdp, maxLength, kSyntax);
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

void SplitMakesUpTheCommand(const std::wstring& command)
{
    std::wstring program;
    std::wstring parameters;
    QxSplitDriverUpdateCommand(command, program, parameters);
    const size_t slash = command.find(L'/');
    if (slash == std::wstring::npos) {
        QX_FUZZ_CHECK(program == command && parameters.empty());
        return;
    }
    QX_FUZZ_CHECK(parameters == command.substr(slash) && program.size() <= slash);
    QX_FUZZ_CHECK(command.compare(0, program.size(), program) == 0);
    for (size_t i = program.size(); i < slash; ++i)
        QX_FUZZ_CHECK(QxIsBlank(command[i]));   // only blanks are dropped, and only at the program's end
    QX_FUZZ_CHECK(program.empty() || !QxIsBlank(program.back()));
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
    QX_FUZZ_CHECK(made == before + folder + after);
    // Without a "%s" the value only loses its doubled "%".
    QX_FUZZ_CHECK(QxSubstituteFolder(Escaped(before), folder) == before);

    // Any value: the folder is put in at most once, and a value without "%" is copied unchanged.
    const std::wstring any = QxSubstituteFolder(raw, folder);
    if (raw.find(L'%') == std::wstring::npos)
        QX_FUZZ_CHECK(any == raw);
    QX_FUZZ_CHECK(any.size() <= raw.size() + folder.size());

    SplitMakesUpTheCommand(made);
    SplitMakesUpTheCommand(any);
    SplitMakesUpTheCommand(raw);
    return 0;
}
