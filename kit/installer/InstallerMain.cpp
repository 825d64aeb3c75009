// QXKITINST.EXE, the demo kit's installer (console program).
//
//   QXKITINST install --printer NAME [--port PORT] [--by-port] [--startup] [--ink-order]
//                     [--kit-dir DIR] [--app-dir DIR]
//       copies the driver files into the spooler's driver folder, installs the driver
//       "ORVEX KVZ3 Demo" (once), copies the program and the model's files into the installation
//       folder (default "C:\Program Files\ORVEX\KVZ3"), adds the printer (port default USB001) and,
//       with --startup, writes its start-up value in HKCU\...\Run with a parameter file: named after
//       the printer, or after the port with --by-port (the instance then knows only the port; its
//       monitored-printer entry is written too, with tray icon 1, as the monitoring suite would).
//       --ink-order creates the machine key that shows the ink-order entry.
//   QXKITINST uninstall --printer NAME [--by-port]
//       deletes the printer, its start-up value(s) and their parameter files (and with --by-port
//       the port's monitored-printer entry).
//   QXKITINST delete-printer --printer NAME
//       deletes only the printer, through the spooler, as a user would; the tray instance then
//       finds it gone and removes its own start-up value and files.
//   QXKITINST uninstall-driver
//       removes the driver (after its printers) and the ink-order key.
//   QXKITINST start-all
//       starts every start-up value that names Q_S40IC.EXE, as a logon does, without waiting;
//       prints "started<TAB>pid<TAB>value name" per process.
//
// Exit code 0 on success, 1 on failure, 2 on a usage error. DIR defaults to the folder of this
// program, which holds driver\ and app\ in the build.
#include "KitInstall.h"
#include "KitLog.h"

#include <cstdio>
#include <map>
#include <set>

namespace {

void Print(const std::wstring& text)
{
    std::fputs((KitToUtf8(text) + "\n").c_str(), stdout);
}
void PrintError(const std::wstring& text)
{
    std::fputs(("QXKITINST: " + KitToUtf8(text) + "\n").c_str(), stderr);
}

struct CArgs {
    std::wstring m_command;
    std::map<std::wstring, std::wstring> m_values;
    std::set<std::wstring> m_flags;
    std::wstring Value(const wchar_t* pszName, const std::wstring& fallback = L"") const
    {
        auto it = m_values.find(pszName);
        return it != m_values.end() ? it->second : fallback;
    }
    bool Flag(const wchar_t* pszName) const { return m_flags.count(pszName) != 0; }
};

bool ParseArgs(int argc, wchar_t** argv, CArgs& args)
{
    static const std::set<std::wstring> valued = {L"--printer", L"--port", L"--kit-dir", L"--app-dir"};
    static const std::set<std::wstring> flags = {L"--by-port", L"--startup", L"--ink-order"};
    if (argc < 2)
        return false;
    args.m_command = argv[1];
    for (int i = 2; i < argc; ++i) {
        std::wstring a = argv[i];
        if (valued.count(a) && i + 1 < argc)
            args.m_values[a] = argv[++i];
        else if (flags.count(a))
            args.m_flags.insert(a);
        else
            return false;
    }
    return true;
}

void PrintWarnings(const std::vector<std::wstring>& warnings)
{
    for (const auto& w : warnings)
        PrintError(L"warning: kit file not built, skipped: " + w);
}

int Install(const CArgs& args)
{
    const std::wstring printer = args.Value(L"--printer");
    const std::wstring port = args.Value(L"--port", L"USB001");
    const std::wstring kitDir = args.Value(L"--kit-dir", KitDefaultKitDir());
    const std::wstring appDir = args.Value(L"--app-dir", kKitAppDir);
    if (printer.empty()) {
        PrintError(L"install needs --printer NAME");
        return 2;
    }
    std::wstring error;
    std::vector<std::wstring> warnings;
    if (!KitInstallDriver(kitDir, warnings, error)) {
        PrintError(error);
        return 1;
    }
    std::wstring driverFolder;
    KitGetInstalledDriverFolder(kKitDriverName, driverFolder);
    Print(L"driver \"" + std::wstring(kKitDriverName) + L"\" installed in " + driverFolder);
    if (!KitInstallAppFiles(kitDir, appDir, warnings, error)) {
        PrintError(error);
        return 1;
    }
    Print(L"program files installed in " + appDir);
    PrintWarnings(warnings);
    if (args.Flag(L"--ink-order")) {
        if (!KitSetInkOrder(true, error)) {
            PrintError(error);
            return 1;
        }
        Print(L"ink ordering enabled");
    }
    if (!KitAddPrinter(printer, port, error)) {
        PrintError(error);
        return 1;
    }
    Print(L"printer \"" + printer + L"\" on " + port);
    if (args.Flag(L"--startup")) {
        std::wstring valueName, paramFile;
        if (!KitWriteStartup(printer, port, args.Flag(L"--by-port"), appDir, valueName, paramFile, error)) {
            PrintError(error);
            return 1;
        }
        Print(L"start-up value \"" + valueName + L"\" with parameter file " + paramFile);
        if (args.Flag(L"--by-port")) {
            std::wstring entry;
            if (!KitWritePortEntry(port, 1, entry, error)) {
                PrintError(error);
                return 1;
            }
            Print(L"monitored-printer entry " + entry + L" (tray icon 1)");
        }
    }
    return 0;
}

int Uninstall(const CArgs& args)
{
    const std::wstring printer = args.Value(L"--printer");
    if (printer.empty()) {
        PrintError(L"uninstall needs --printer NAME");
        return 2;
    }
    std::wstring error;
    const std::wstring port = KitGetPrinterPort(printer);
    int ok = KitDeletePrinter(printer, error);
    if (!ok)
        PrintError(error);
    if (!KitRemoveStartup(printer, error)) {
        PrintError(error);
        ok = 0;
    }
    if (args.Flag(L"--by-port") && !port.empty() &&
        (!KitRemoveStartup(port, error) || !KitRemovePortEntry(port, error))) {
        PrintError(error);
        ok = 0;
    }
    if (ok)
        Print(L"printer \"" + printer + L"\" removed");
    return ok ? 0 : 1;
}

int DeletePrinterOnly(const CArgs& args)
{
    const std::wstring printer = args.Value(L"--printer");
    if (printer.empty()) {
        PrintError(L"delete-printer needs --printer NAME");
        return 2;
    }
    std::wstring error;
    if (!KitDeletePrinter(printer, error)) {
        PrintError(error);
        return 1;
    }
    Print(L"printer \"" + printer + L"\" deleted");
    return 0;
}

int UninstallDriver()
{
    std::wstring error;
    if (!KitUninstallDriver(error)) {
        PrintError(error);
        return 1;
    }
    Print(L"driver \"" + std::wstring(kKitDriverName) + L"\" removed");
    return 0;
}

int StartAll()
{
    std::vector<std::pair<std::wstring, DWORD>> started;
    std::wstring error;
    int ok = KitStartAll(started, error);
    for (const auto& s : started)
        Print(L"started\t" + std::to_wstring(s.second) + L"\t" + s.first);
    if (!ok)
        PrintError(error);
    return ok ? 0 : 1;
}

void Usage()
{
    PrintError(L"usage: QXKITINST install --printer NAME [--port PORT] [--by-port] [--startup] [--ink-order] "
               L"[--kit-dir DIR] [--app-dir DIR]\n"
               L"       QXKITINST uninstall --printer NAME [--by-port]\n"
               L"       QXKITINST delete-printer --printer NAME\n"
               L"       QXKITINST uninstall-driver\n"
               L"       QXKITINST start-all");
}

}   // namespace

int wmain(int argc, wchar_t** argv)
{
    CArgs args;
    if (!ParseArgs(argc, argv, args)) {
        Usage();
        return 2;
    }
    if (args.m_command == L"install")
        return Install(args);
    if (args.m_command == L"uninstall")
        return Uninstall(args);
    if (args.m_command == L"delete-printer")
        return DeletePrinterOnly(args);
    if (args.m_command == L"uninstall-driver")
        return UninstallDriver();
    if (args.m_command == L"start-all")
        return StartAll();
    Usage();
    return 2;
}
