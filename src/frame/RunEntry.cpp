/*
 * Takes a Run value's command text apart by plain searching, without touching registry or disk.
 * The ownership test builds on the program parser, while the parameter-file parser works alone and
 * does not ask whose command it is.
 */
#include "frame/RunEntry.h"

#include "common/QxString.h"

namespace {

constexpr const wchar_t* kOwnProgram = L"Q_S40IC.EXE";

}   // namespace

std::wstring QxParamFileOfRunCommand(const std::wstring& command)
{
    const size_t option = command.find(L"/F");
    if (option == std::wstring::npos)
        return {};
    // The search begins at the option, so quotes around the program are passed over:
    // "C:\A\Q_S40IC.EXE" /FU "C:\T\x.tmp" gives C:\T\x.tmp.
    const size_t open = command.find(L'"', option);
    if (open == std::wstring::npos)
        return {};
    const size_t close = command.find(L'"', open + 1);
    if (close == std::wstring::npos)
        return {};
    return command.substr(open + 1, close - open - 1);
}

std::wstring QxProgramOfRunCommand(const std::wstring& command)
{
    size_t start = 0;
    while (start < command.size() && QxIsBlank(command[start]))
        ++start;
    if (start < command.size() && command[start] == L'"') {
        const size_t close = command.find(L'"', start + 1);
        if (close == std::wstring::npos)
            return {};
        return command.substr(start + 1, close - start - 1);
    }
    // Unquoted, a path may still hold blanks ("C:\Program Files\...\Q_S40IC.EXE /FU ..."), as the
    // system's own search of such a command allows.
    const std::wstring upper = QxUpperAscii(command);
    // Offsets found in the upper-cased copy are applied to the original, so both must have the
    // same length. In C:\A.EXEC\Q_S40IC.EXE /FU the first hit is followed by C and is skipped.
    for (size_t at = upper.find(L".EXE", start); at != std::wstring::npos; at = upper.find(L".EXE", at + 1)) {
        const size_t end = at + 4;
        if (end == command.size() || QxIsBlank(command[end]))
            return command.substr(start, end - start);
    }
    return {};
}

bool QxIsOwnRunCommand(const std::wstring& command)
{
    const std::wstring program = QxProgramOfRunCommand(command);
    const size_t slash = program.find_last_of(L"\\/");
    // An empty program leaves an empty file name, which matches nothing.
    const std::wstring file = slash == std::wstring::npos ? program : program.substr(slash + 1);
    return QxEqualNoCaseAscii(file, kOwnProgram);
}
