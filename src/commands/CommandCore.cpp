/*
 * Extension entry values (the setup-data value of a menu id) and what is made of them:
 *
 *   utility value   := library " /U" number          first " /U" (capital U) splits; number as a
 *                                                     decimal long (blanks, sign, digits, else 0)
 *   driver update   := text with "%s" and "%%"       first "%s" -> folder, "%%" -> "%", nothing else
 *                                                     is interpreted; then split at the first "/"
 *   program value   := program [ " " arguments ]     split at the first blank (U+0020)
 */
#include "commands/CommandCore.h"

#include "common/QxPathName.h"
#include "common/QxString.h"
#include "menu/ExMenuCore.h"

namespace {

// Quotes inside the text are not escaped, so the plain form depends on QxIsPlainOptionValue having
// passed its names.
std::wstring Quoted(const std::wstring& text)
{
    return L"\"" + text + L"\"";
}

// The count covers the value alone, without its quotes: the name "Ab 1" with L"/P" becomes /P4 "Ab
// 1".
std::wstring LengthOption(const wchar_t* pszName, const std::wstring& value)
{
    return pszName + std::to_wstring(value.size()) + L" " + Quoted(value);
}

}   // namespace

std::wstring QxFormatMonitorParams(const std::wstring& printer, const std::wstring& port, const std::wstring& modelID,
                                   bool fPreferences)
{
    std::wstring text = LengthOption(L"/P", printer) + L"\n";
    text += LengthOption(L"/O", port) + L"\n";
    text += LengthOption(L"/M", modelID) + L"\n";
    if (fPreferences)
        text += L"/E";
    return text;
}

std::wstring QxFormatExtensionParams(const std::wstring& arguments, const std::wstring& printer,
                                     const std::wstring& modelID, const std::wstring& driver, const std::wstring& port)
{
    return arguments + L"\n/P " + Quoted(printer) + L"\n/M " + Quoted(modelID) + L"\n/D " + Quoted(driver) + L"\n/O " +
           Quoted(port);
}

bool QxIsPlainOptionValue(const std::wstring& value)
{
    return value.find_first_of(L"\"\r\n") == std::wstring::npos;
}

bool QxPlaceExtensionProgram(const std::wstring& program, const std::vector<std::wstring>& folders,
                             const std::function<bool(const std::wstring&)>& fExists, std::wstring& path)
{
    // Cleared first, so that path is empty after each false return.
    path.clear();
    if (program.empty())
        return false;
    // A full path is taken without asking fExists, so a missing file only shows when the process
    // start fails.
    if (QxIsFullPath(program)) {
        path = program;
        return true;
    }
    if (!QxIsNameBelowFolder(program))
        return false;
    // As the system's search does, ".exe" is added to a file name without an extension.
    const size_t slash = program.find_last_of(L"\\/");
    // The dot is looked for after the last separator only, so a dot in a folder name does not
    // count as an extension: "v1.2\tool" has fileStart 5 and becomes "v1.2\tool.exe".
    const size_t fileStart = slash == std::wstring::npos ? 0 : slash + 1;
    const std::wstring name = program.find(L'.', fileStart) == std::wstring::npos ? program + L".exe" : program;
    for (const std::wstring& folder : folders) {
        if (folder.empty())
            continue;
        const bool fSeparated = folder.back() == L'\\' || folder.back() == L'/';
        const std::wstring candidate = fSeparated ? folder + name : folder + L"\\" + name;
        // Strictly less leaves room for the terminating null. The length is tested first, so
        // fExists is not called for an oversized path.
        if (candidate.size() < static_cast<size_t>(QX_MAX_PATH) && fExists(candidate)) {
            path = candidate;
            return true;
        }
    }
    return false;
}

// The program stays unquoted even when its path has blanks. StartExe therefore also gets the path
// as a separate argument, and QxArgumentsOfCommandLine can match that path against the start of
// the line.
std::wstring QxFormatFuCommandLine(const std::wstring& program, const std::wstring& paramFile)
{
    return program + L" /FU " + Quoted(paramFile);
}

std::wstring QxArgumentsOfCommandLine(const std::wstring& cmdLine, std::wstring& program)
{
    size_t end = 0;
    if (!cmdLine.empty() && cmdLine[0] == L'"') {
        const size_t close = cmdLine.find(L'"', 1);
        // For "a b" /q with the quotes in place, close is 4 and end is 5, so the program is a b
        // and the arguments are /q. Without a closing quote the whole line counts as program and
        // no arguments remain.
        end = close == std::wstring::npos ? cmdLine.size() : close + 1;
        if (program.empty())
            program = cmdLine.substr(1, (close == std::wstring::npos ? cmdLine.size() : close) - 1);
    } else if (!program.empty() && cmdLine.compare(0, program.size(), program) == 0 &&
               (cmdLine.size() == program.size() || cmdLine[program.size()] == L' ')) {
        // The match must end at a blank or at the end of the line; otherwise C:\a would match the
        // start of C:\ab. The comparison is case-sensitive.
        end = program.size();
    } else {
        const size_t blank = cmdLine.find(L' ');
        // Also reached when program holds the placed full path but the line starts with the
        // shorter name from the entry; program then keeps its full path and only the arguments are
        // taken from the line.
        end = blank == std::wstring::npos ? cmdLine.size() : blank;
        if (program.empty())
            program = cmdLine.substr(0, end);
    }
    while (end < cmdLine.size() && (cmdLine[end] == L' ' || cmdLine[end] == L'\t'))
        ++end;
    return cmdLine.substr(end);
}

bool QxSplitAtFirstBlank(const std::wstring& value, std::wstring& program, std::wstring& arguments)
{
    const size_t blank = value.find(L' ');
    if (blank == std::wstring::npos) {
        program = value;
        arguments.clear();
        return false;
    }
    // Just the one blank is dropped, so further blanks stay at the front of the arguments. A value
    // ending in its only blank still returns true, with empty arguments.
    program = value.substr(0, blank);
    arguments = value.substr(blank + 1);
    return true;
}

std::wstring QxSubstituteFolder(const std::wstring& value, const std::wstring& folder)
{
    std::wstring out;
    out.reserve(value.size() + folder.size());
    bool substituted = false;
    // One pass from left to right, and inserted text is not scanned again: a percent sign in the
    // folder survives, and "%%s" gives a literal "%s" rather than the folder.
    for (size_t i = 0; i < value.size(); ++i) {
        // The bound keeps the look-ahead inside the text; a lone "%" at the end is copied as it
        // is.
        if (value[i] == L'%' && i + 1 < value.size()) {
            if (value[i + 1] == L'%') {
                out += L'%';
                ++i;
                continue;
            }
            if (value[i + 1] == L's' && !substituted) {
                out += folder;
                substituted = true;
                ++i;
                continue;
            }
        }
        out += value[i];
    }
    return out;
}

void QxSplitDriverUpdateCommand(const std::wstring& command, std::wstring& program, std::wstring& parameters)
{
    const size_t slash = command.find(L'/');
    if (slash == std::wstring::npos) {
        program = command;
        parameters.clear();
        return;
    }
    size_t end = slash;
    // Trims back from the slash: "u.exe  /s /q" gives "u.exe" and "/s /q". The test for 0 covers a
    // command that starts with "/", which yields an empty program.
    while (end > 0 && QxIsBlank(command[end - 1]))
        --end;
    program = command.substr(0, end);
    parameters = command.substr(slash);
}

bool QxParseUtilityValue(const std::wstring& value, std::wstring& library, int& number)
{
    library.clear();
    number = 0;
    const size_t marker = value.find(L" /U");
    if (marker == std::wstring::npos)
        return false;
    library = value.substr(0, marker);
    // Skips the three characters of the marker: in "x.dll /U11" the marker is at 5 and the digits
    // start at 8, giving 11. Text without digits gives 0 and still returns true;
    // QxUtilityExportName then has no name for it.
    const size_t digits = marker + 3;
    number = QxParseDecimalLong(value.c_str() + digits, value.size() - digits, nullptr);
    return true;
}

std::wstring QxUtilitySemaphoreName(const std::wstring& printer)
{
    std::wstring name(printer);
    // Windows does not allow a backslash in the name part of a kernel object, and a network
    // printer's name has them: \\srv\p becomes //srv/p.
    for (wchar_t& c : name) {
        if (c == L'\\')
            c = L'/';
    }
    return name;
}

const char* QxUtilityExportName(int number)
{
    // The position is the utility number less one, so inserting or reordering entries would
    // renumber the utilities.
    static const char* const kExports[] = {
        "UtPrintNozzleTestPatternW",
        "UtCleanHeadW",
        "UtAlignGapW",
        "WndInkReplacementW",
        "UtInkReplacementW",
        "UtSetupW",
        "UtAbsInkRepW",
        "UtSetupfromKvzW",
        "UtAlignCutterW",
        "UtCleanCutterW",
        "UtAutoCleanHeadW",
        "UtSetupAutoCleanHeadW",
        "WndMaintenanceTankReplacementW",
    };
    constexpr int kCount = static_cast<int>(sizeof(kExports) / sizeof(kExports[0]));
    if (number < 1 || number > kCount)
        return nullptr;
    return kExports[number - 1];
}

bool QxIsCalledUtility(int number)
{
    // These are the nozzle pattern, head cleaning, gap alignment and automatic head cleaning
    // entries of the table above; the other numbers have a name but are not called.
    return number == 1 || number == 2 || number == 3 || number == 11;
}
