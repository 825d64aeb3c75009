// Generated setup data for the benchmarks: an "Install" section of thousands of REGPATH and REGENTER
// lines with conditions, macros, comments and quoted fields, grown to a wanted size.
#pragma once

#include <cstddef>
#include <string>

struct CSetupDataBenchInput {
    std::string m_text;           // the file's bytes
    std::wstring m_szKeyPath;     // a key path defined near the end of the file
    std::wstring m_szValueName;   // a string value defined under it
    std::wstring m_szSuffix;      // what the value's text ends with
    size_t m_nLines = 0;
};

inline CSetupDataBenchInput MakeSetupDataBenchInput(size_t wantedBytes)
{
    CSetupDataBenchInput input;
    std::string& t = input.m_text;
    t.reserve(wantedBytes + 1024);
    t += "// Setup data generated for a benchmark\r\n[Version]\r\nSignature=\"$Windows NT$\"\r\n\r\n";
    t += "[Install]   // registry values of the driver\r\n";
    size_t group = 0;
    while (t.size() < wantedBytes) {
        const std::string n = std::to_string(group);
        t += "REGPATH = P" + n + ", \"HKEY_LOCAL_MACHINE\\Software\\ORVEX\\KVZ3\\Driver\\Bench " + n + "\"\r\n";
        t += "REGENTER = P" + n + ", \"Exe" + n + "\", DRIVERDIR+\"\\QXBENCH" + n + ".EXE\", WINNT, BUILD64\r\n";
        t += "REGENTER = P" + n + ", \"Exe" + n + "\", \"C:\\old\\bench.exe\", WIN9X   // replaced on 9x only\r\n";
        t += "REGENTER = P" + n + ",\"Text" + n + "\",\"Say \"\"hello\"\", with a comma\",ALL\r\n";
        t += "REGENTER = P" + n + ", \"Count" + n + "\", 0x" + std::to_string(group % 4096) + "\r\n";
        t += "  // a comment line between the groups\r\n";
        t += "REGENTER = P" + n + ", \"Lib" + n + "\", SYSTEMDIR+\"\\qxbench.dll\", WIN2000, WINNT40\r\n";
        t += "OTHERKEY = ignored, \"x\"\r\n\r\n";
        input.m_nLines += 9;
        ++group;
    }
    const std::string last = std::to_string(group - 1);
    input.m_szKeyPath = L"software\\orvex\\kvz3\\driver\\bench " + std::wstring(last.begin(), last.end());
    input.m_szValueName = L"exe" + std::wstring(last.begin(), last.end());
    input.m_szSuffix = L"\\QXBENCH" + std::wstring(last.begin(), last.end()) + L".EXE";
    t += "[Strings]\r\nName=\"after the section\"\r\n";
    return input;
}

// A driver's shape with many values per key: paths REGPATH lines, each followed by entriesPerPath REGENTER
// lines of the same kinds as above (a program path, a text with doubled quotes, a number, a system-folder
// path), value names unique in the file. The value asked for is the first of the last path.
inline CSetupDataBenchInput MakeSetupDataBenchInputWide(size_t paths, size_t entriesPerPath)
{
    CSetupDataBenchInput input;
    std::string& t = input.m_text;
    t += "// Setup data generated for a benchmark: many values per key\r\n[Version]\r\nSignature=\"$Windows NT$\"\r\n";
    t += "[Install]\r\n";
    input.m_nLines = 4;
    for (size_t group = 0; group < paths; ++group) {
        const std::string n = std::to_string(group);
        t += "REGPATH = P" + n + ", \"HKEY_LOCAL_MACHINE\\Software\\ORVEX\\KVZ3\\Driver\\Bench " + n + "\\Menu\"\r\n";
        for (size_t e = 0; e < entriesPerPath; ++e) {
            const std::string v = n + "_" + std::to_string(e);
            switch (e % 4) {
            case 0:
                t +=
                    "REGENTER = P" + n + ", \"Exe" + v + "\", DRIVERDIR+\"\\QXBENCH" + v + ".EXE\", WINNT, BUILD64\r\n";
                break;
            case 1:
                t += "REGENTER = P" + n + ",\"Text" + v + "\",\"Say \"\"hello\"\", with a comma\",ALL  // quoted\r\n";
                break;
            case 2:
                t += "REGENTER = P" + n + ", \"Count" + v + "\", 0x" + std::to_string(e) + "\r\n";
                break;
            default:
                t += "REGENTER = P" + n + ", \"Lib" + v + "\", SYSTEMDIR+\"\\qxbench" + v +
                     ".dll\", WIN2000, WINNT40\r\n";
                break;
            }
        }
        input.m_nLines += 1 + entriesPerPath;
    }
    const std::string last = std::to_string(paths - 1) + "_0";
    const std::string lastPath = std::to_string(paths - 1);
    input.m_szKeyPath =
        L"software\\orvex\\kvz3\\driver\\bench " + std::wstring(lastPath.begin(), lastPath.end()) + L"\\menu";
    input.m_szValueName = L"exe" + std::wstring(last.begin(), last.end());
    input.m_szSuffix = L"\\QXBENCH" + std::wstring(last.begin(), last.end()) + L".EXE";
    return input;
}
