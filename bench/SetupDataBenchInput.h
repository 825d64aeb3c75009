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
