/* Command line of qxsdinspect:

   qxsdinspect [option...] FILE | --installed DRIVER
   option := --name VALUE | --name=VALUE | --flag
   --lookup and --get take two values: KEYPATH VALUENAME. "--" ends the options.
*/
#include "InspectOptions.h"

#include "InspectText.h"

namespace {

// Tells the parser how many values an option takes; what the option does is decided in Apply. A
// new option needs both: without a row it is refused as unknown, and without a branch in Apply it
// is accepted but changes nothing.
struct COptionRule {
    const wchar_t* m_pszName;
    int m_nValues;   // 0, 1 or 2
};

const COptionRule kOptions[] = {
    {L"--platform", 1}, {L"--build", 1},  {L"--driver-dir", 1}, {L"--system-dir", 1}, {L"--lookup", 2},
    {L"--get", 2},      {L"--driver", 1}, {L"--utility", 1},    {L"--installed", 1},  {L"--no-ink-order", 0},
    {L"--json", 0},     {L"--strict", 0}, {L"--help", 0},       {L"-h", 0},           {L"--version", 0},
};

// Names must match exactly, including case, and abbreviations are not accepted. The result points
// into the constant table, or is null for an unknown name.
const COptionRule* FindRule(const std::wstring& name)
{
    for (const COptionRule& rule : kOptions) {
        if (name == rule.m_pszName)
            return &rule;
    }
    return nullptr;
}

// Indexes values without checking, so the caller must first bring their number to what the
// option's rule says. Repeating an option overwrites its earlier value, except that --lookup
// collects its pairs and --get refuses a second use.
bool Apply(const std::wstring& name, const std::vector<std::wstring>& values, CInspectOptions& o, std::wstring& error)
{
    if (name == L"--platform") {
        o.m_szPlatform = values[0];
    } else if (name == L"--build") {
        if (values[0] != L"32" && values[0] != L"64") {
            error = L"--build takes 32 or 64";
            return false;
        }
        o.m_nBuildBits = values[0] == L"32" ? 32 : 64;
    } else if (name == L"--driver-dir") {
        // The separate flag keeps "given but empty", as in "--driver-dir=", apart from "not
        // given". --system-dir and --utility do the same.
        o.m_fDriverDirGiven = true;
        o.m_szDriverDir = values[0];
    } else if (name == L"--system-dir") {
        o.m_fSystemDirGiven = true;
        o.m_szSystemDir = values[0];
    } else if (name == L"--lookup") {
        o.m_lookups.emplace_back(values[0], values[1]);
    } else if (name == L"--get") {
        // There is room for one key path and value name only, so a second --get is an error and
        // does not silently replace the first.
        if (o.m_fGet) {
            error = L"--get may be given once";
            return false;
        }
        o.m_fGet = true;
        o.m_szGetKeyPath = values[0];
        o.m_szGetValueName = values[1];
    } else if (name == L"--driver") {
        o.m_szDriver = values[0];
    } else if (name == L"--utility") {
        o.m_fUtilityGiven = true;
        o.m_szUtility = values[0];
    } else if (name == L"--installed") {
        o.m_szInstalled = values[0];
    } else if (name == L"--no-ink-order") {
        o.m_fInkOrder = false;
    } else if (name == L"--json") {
        o.m_fJson = true;
    } else if (name == L"--strict") {
        o.m_fStrict = true;
    } else if (name == L"--help" || name == L"-h") {
        o.m_fHelp = true;
    } else if (name == L"--version") {
        o.m_fVersion = true;
    }
    return true;
}

}   // namespace

// Works through the arguments once from left to right and checks the combination of file and
// --installed at the end. On false, error holds the message and options may be partly filled, so
// they should not be used.
bool QxiParseOptions(const std::vector<std::wstring>& args, CInspectOptions& options, std::wstring& error)
{
    // Starts from the defaults, so nothing from an earlier parse remains.
    options = CInspectOptions();
    std::vector<std::wstring> files;
    bool fOptionsEnded = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::wstring& arg = args[i];
        // An empty argument and a lone "-" count as file names, as does everything after "--". The
        // empty test must come before arg[0] is looked at.
        if (fOptionsEnded || arg.empty() || arg[0] != L'-' || arg == L"-") {
            files.push_back(arg);
            continue;
        }
        if (arg == L"--") {
            fOptionsEnded = true;
            continue;
        }
        std::wstring name = arg;
        std::vector<std::wstring> values;
        const size_t eq = arg.find(L'=');
        // Only names with two dashes are split, and only at the first equals sign: "--utility=A=B"
        // gives the value "A=B". "-h=1" stays whole and is then unknown.
        if (eq != std::wstring::npos && arg.compare(0, 2, L"--") == 0) {
            name = arg.substr(0, eq);
            values.push_back(arg.substr(eq + 1));
        }
        const COptionRule* rule = FindRule(name);
        if (rule == nullptr) {
            error = L"unknown option " + name;
            return false;
        }
        // The split yields at most one value, so this can only happen for an option that takes
        // none, such as "--json=1".
        if (static_cast<int>(values.size()) > rule->m_nValues) {
            error = name + L" takes no value";
            return false;
        }
        // Fetches the values still missing from the next arguments, moving the outer index past
        // them. "--get=KEY NAME" therefore takes its first value from the split and its second
        // from here. Values are taken as they stand, even when they begin with a dash.
        while (static_cast<int>(values.size()) < rule->m_nValues) {
            if (++i >= args.size()) {
                error = name + (rule->m_nValues == 2 ? L" needs a key path and a value name" : L" needs a value");
                return false;
            }
            values.push_back(args[i]);
        }
        if (!Apply(name, values, options, error))
            return false;
    }
    // Help and version need no file, so they skip the checks below. An unknown option or a missing
    // value anywhere on the line has already failed by then.
    if (options.m_fHelp || options.m_fVersion)
        return true;
    if (files.size() > 1) {
        error = L"give one setup-data file";
        return false;
    }
    // The two tests are equal in just the two wrong cases: both true means that no source was
    // named, both false that a file and --installed were given together. The message is then
    // chosen by whether a file is there.
    if (files.empty() == options.m_szInstalled.empty()) {
        error = files.empty() ? L"give a setup-data file (or --installed DRIVER on Windows)"
                              : L"give either a file or --installed, not both";
        return false;
    }
    if (!files.empty())
        options.m_szFile = files[0];
    return true;
}

// A raw literal, so the backslashes and quotes in the key path example need no escaping and the
// layout is printed exactly as typed. The options listed must be kept in step with kOptions by
// hand, and the exit codes with the QX_INSPECT_EXIT constants.
std::string QxiHelpText()
{
    return R"(Usage: qxsdinspect [options] FILE
       qxsdinspect [options] --installed DRIVER      (Windows)

Reads a printer driver's setup-data file with the tray program's own interpreter and explains it: the
verdict on every REGPATH and REGENTER line of the [Install] section, the path and entry tables the
program builds, pitfalls worth a warning, lookups, and the extension menu the file describes.

Platform:
  --platform P        9x, nt4, nt5.0, nt5.1, nt6, nt10 or ntX.Y (default nt10; on Windows the
                      running system)
  --build 32|64       width of the program build that reads the file (default: this tool's width)
  --driver-dir DIR    the printer driver's folder (default: the usual one of the platform)
  --system-dir DIR    the system folder (default: the usual one of the platform)
  --installed DRIVER  Windows: read the setup data of an installed driver, found and evaluated as
                      the program finds it through the spooler

Questions:
  --lookup KEYPATH VALUENAME   answer as the program's lookup does (repeatable); KEYPATH is below
                               HKEY_LOCAL_MACHINE, e.g. "Software\ORVEX\KVZ3\Driver\<driver>"
  --get KEYPATH VALUENAME      print only that answer (exit 1 when it is empty)
  --driver NAME       driver whose extension menu is described (default: the only driver whose
                      key the REGPATH lines name)
  --utility TEXT      the profile's UTILITY text (e.g. QXUTY.DLL); without it utility calls
                      cannot be told from programs for sure
  --no-ink-order      describe the menu as on a computer without ink ordering

Output:
  --json              JSON for scripts instead of text for people
  --strict            exit 1 also when there is a warning
  --help, --version

Exit codes:
  0  the file was read and the program loads it (for --get: the answer is not empty)
  1  the file was read, but the program loads nothing from it (every answer is empty); for --get:
     the answer is empty; with --strict: also when there is a warning
  2  usage error
  3  the file does not exist (--installed: the driver or its setup data was not found)
  4  the file exists but cannot be read, or it is empty
)";
}
