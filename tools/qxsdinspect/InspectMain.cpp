/*
 * Runs one inspection from arguments to exit code. Options are parsed first, then the platform and
 * folders are settled, the file's bytes are read, and the inspector interprets them with those
 * facts. The result is either the answer to a single lookup or a full report with menu and
 * lookups. Each step before the inspection can end the run early with its own exit code, and its
 * failure text is appended to err.
 */
#include "InspectMain.h"

#include "CSetupDataInspector.h"
#include "InspectMenu.h"
#include "InspectOptions.h"
#include "InspectPlatforms.h"
#include "InspectReport.h"
#include "InspectText.h"
#include "qx_version.h"

#include <new>
#include <utility>

namespace {

constexpr int kOwnBuildBits = sizeof(void*) == 8 ? 64 : 32;

// The platform, folders and facts a run interprets the file for.
struct CRunSetup {
    CPlatformFacts m_facts;
    std::wstring m_szDriverDir;
    std::wstring m_szName;
    std::wstring m_szLabel;
    int m_nBuildBits = kOwnBuildBits;
};

// Appends rather than assigns, so text the caller already has in err is kept.
void Fail(std::string& err, const std::wstring& message)
{
    err += "qxsdinspect: " + QxiToUtf8(message) + "\n";
}

// Settles the platform in order of preference: a named one, else the running system if the host
// can describe it, else nt10. Folders given as options override either source. Returns false only
// for an unknown platform name, with the message in err.
bool ResolvePlatform(const CInspectOptions& o, CInspectHost& host, CRunSetup& setup, std::string& err)
{
    setup.m_nBuildBits = o.m_nBuildBits != 0 ? o.m_nBuildBits : kOwnBuildBits;
    std::wstring systemDir;
    CPlatformFacts running;
    std::wstring runningDriverDir;
    if (o.m_szPlatform.empty() && host.GetRunningSystem(running, runningDriverDir)) {
        setup.m_facts = running;
        setup.m_szName = L"running";
        // Platform id 1 is labelled 9x and any other NT, so version 10.0 with id 2 reads "this
        // system (NT 10.0)".
        setup.m_szLabel = L"this system (" + std::wstring(running.m_nPlatformId == 1 ? L"9x " : L"NT ") +
                          std::to_wstring(running.m_nMajorVersion) + L"." + std::to_wstring(running.m_nMinorVersion) +
                          L")";
        systemDir = running.m_szSystemDir;
        setup.m_szDriverDir = runningDriverDir;
    } else {
        CInspectPlatform platform;
        if (!QxiFindPlatform(o.m_szPlatform.empty() ? L"nt10" : o.m_szPlatform, platform)) {
            Fail(err, L"unknown platform " + o.m_szPlatform + L" (use 9x, nt4, nt5.0, nt5.1, nt6, nt10 or ntX.Y)");
            return false;
        }
        setup.m_szName = platform.m_szName;
        setup.m_szLabel = platform.m_szLabel;
        systemDir = platform.m_szSystemDir;
        setup.m_szDriverDir = setup.m_nBuildBits == 64 ? platform.m_szDriverDir64 : platform.m_szDriverDir32;
        setup.m_facts = QxiMakeFacts(platform, setup.m_nBuildBits, systemDir);
    }
    // The flag decides, not the text, so a folder given as empty still replaces the default.
    if (o.m_fDriverDirGiven)
        setup.m_szDriverDir = o.m_szDriverDir;
    if (o.m_fSystemDirGiven)
        systemDir = o.m_szSystemDir;
    // Facts from the running system hold what the host filled in, so the chosen folder and bitness
    // are written over them here. Without this, those options would not reach the interpreter on
    // that branch.
    setup.m_facts.m_szSystemDir = systemDir;
    setup.m_facts.m_fBuild64 = setup.m_nBuildBits == 64;
    return true;
}

// An installed driver's name takes precedence over the file option: the host then replaces path
// and fills installedDir, which otherwise stays empty.
int ReadSetupData(const CInspectOptions& o, CInspectHost& host, std::wstring& path, std::wstring& installedDir,
                  std::string& bytes, std::string& err)
{
    std::wstring error;
    path = o.m_szFile;
    if (!o.m_szInstalled.empty()) {
        if (!host.CanFindInstalled()) {
            Fail(err, L"--installed works on Windows only");
            return QX_INSPECT_EXIT_USAGE;
        }
        if (!host.FindInstalled(o.m_szInstalled, path, installedDir, error)) {
            Fail(err, o.m_szInstalled + L": " + error);
            return QX_INSPECT_EXIT_NOT_FOUND;
        }
    }
    switch (host.ReadWholeFile(path, bytes, error)) {
    case CInspectHost::ERead::Missing:
        Fail(err, path + L": no such file");
        return QX_INSPECT_EXIT_NOT_FOUND;
    case CInspectHost::ERead::Unreadable:
        Fail(err, path + L": cannot be read: " + error);
        return QX_INSPECT_EXIT_UNREADABLE;
    case CInspectHost::ERead::Read:
        break;
    }
    // A successful read of zero bytes ends here with the unreadable code, so the inspector is
    // never given an empty file.
    if (bytes.empty()) {
        Fail(err, path + L": the file is empty; the program reads nothing from an empty file");
        return QX_INSPECT_EXIT_UNREADABLE;
    }
    return QX_INSPECT_EXIT_OK;
}

int Run(const std::vector<std::wstring>& args, CInspectHost& host, std::string& out, std::string& err,
        CInspectOutput* output)
{
    CInspectOptions o;
    std::wstring error;
    if (!QxiParseOptions(args, o, error)) {
        Fail(err, error + L" (see --help)");
        return QX_INSPECT_EXIT_USAGE;
    }
    if (o.m_fHelp) {
        out += QxiHelpText();
        return QX_INSPECT_EXIT_OK;
    }
    if (o.m_fVersion) {
        out += std::string("qxsdinspect ") + QX_VERSION_STRING + "\n";
        return QX_INSPECT_EXIT_OK;
    }

    CRunSetup setup;
    if (!ResolvePlatform(o, host, setup, err))
        return QX_INSPECT_EXIT_USAGE;
    std::wstring path;
    std::wstring installedDir;
    std::string bytes;
    const int read = ReadSetupData(o, host, path, installedDir, bytes, err);
    if (read != QX_INSPECT_EXIT_OK)
        return read;
    // An installed driver's folder is the one the program evaluates its data with.
    if (!o.m_szInstalled.empty() && !o.m_fDriverDirGiven)
        setup.m_szDriverDir = installedDir;

    // Declared before the run description, which keeps pointers to it and to the menu; both must
    // live until the report is rendered.
    CSetupDataInspector inspector;
    const bool fLoaded = inspector.Inspect(std::move(bytes), setup.m_szDriverDir, setup.m_facts);
    // A single lookup prints its answer alone and skips the menu and report. The exit code depends
    // only on whether the answer is empty, not on fLoaded or strict mode.
    if (o.m_fGet) {
        const CInspectLookup lookup = inspector.Lookup(o.m_szGetKeyPath, o.m_szGetValueName);
        out += o.m_fJson ? "{\"answer\": " + QxiJsonString(lookup.m_szAnswer) +
                               ", \"why\": " + QxiJsonString(lookup.m_szExplanation) + "}\n"
                         : QxiToUtf8(lookup.m_szAnswer) + "\n";
        return lookup.m_szAnswer.empty() ? QX_INSPECT_EXIT_FINDINGS : QX_INSPECT_EXIT_OK;
    }

    CMenuRequest request;
    request.m_szDriver = o.m_szDriver;
    request.m_fUtilityGiven = o.m_fUtilityGiven;
    request.m_szUtility = o.m_szUtility;
    request.m_fInkOrderEnabled = o.m_fInkOrder;
    // This can add warnings to the inspector, so it must come before the report and the strict
    // check.
    const CMenuInfo menu = QxiDescribeMenu(inspector, request);

    CInspectRun run;
    run.m_szFile = path;
    run.m_szInstalledDriver = o.m_szInstalled;
    run.m_szPlatformName = setup.m_szName;
    run.m_szPlatformLabel = setup.m_szLabel;
    run.m_nBuildBits = setup.m_nBuildBits;
    run.m_szDriverDir = setup.m_szDriverDir;
    run.m_szSystemDir = setup.m_facts.m_szSystemDir;
    run.m_pInspector = &inspector;
    run.m_pMenu = &menu;
    run.m_pOutput = output;
    for (const auto& [keyPath, valueName] : o.m_lookups)
        run.m_lookups.push_back(inspector.Lookup(keyPath, valueName));
    // A report of a large file runs to megabytes: given to the output as it is made, or taken over rather
    // than copied when it is all there is.
    if (output != nullptr && !out.empty()) {
        output->Write(out);
        out.clear();
    }
    std::string report = o.m_fJson ? QxiRenderJson(run) : QxiRenderText(run);
    if (out.empty())
        out = std::move(report);
    else
        out += report;

    // A file that would not load counts as a finding even without strict mode. Warnings count only
    // with it: a loaded file with two warnings exits OK normally and with FINDINGS when strict.
    if (!fLoaded)
        return QX_INSPECT_EXIT_FINDINGS;
    if (o.m_fStrict && !inspector.GetWarnings().empty())
        return QX_INSPECT_EXIT_FINDINGS;
    return QX_INSPECT_EXIT_OK;
}

}   // namespace

// Turns memory exhaustion into a message and the unreadable exit code; other exceptions pass to
// the caller. Text already written to the output stays there.
int QxiRunInspector(const std::vector<std::wstring>& args, CInspectHost& host, std::string& out, std::string& err,
                    CInspectOutput* output)
{
    try {
        return Run(args, host, out, err, output);
    } catch (const std::bad_alloc&) {
        err += "qxsdinspect: out of memory\n";
        return QX_INSPECT_EXIT_UNREADABLE;
    }
}
