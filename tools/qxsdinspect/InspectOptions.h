// Command line of the setup-data inspector. Portable.
#pragma once

#include <string>
#include <utility>
#include <vector>

struct CInspectOptions {
    std::wstring m_szFile;        // the setup-data file
    std::wstring m_szInstalled;   // or: an installed driver (Windows only)
    std::wstring m_szPlatform;    // empty: the default platform
    int m_nBuildBits = 0;         // 32 or 64; 0: the tool's own width
    bool m_fDriverDirGiven = false;
    std::wstring m_szDriverDir;
    bool m_fSystemDirGiven = false;
    std::wstring m_szSystemDir;
    std::vector<std::pair<std::wstring, std::wstring>> m_lookups;   // key path, value name
    bool m_fGet = false;                                            // print only the answer of one lookup
    std::wstring m_szGetKeyPath;
    std::wstring m_szGetValueName;
    std::wstring m_szDriver;   // driver of the menu description; empty: inferred
    bool m_fUtilityGiven = false;
    std::wstring m_szUtility;
    bool m_fInkOrder = true;
    bool m_fJson = false;
    bool m_fStrict = false;
    bool m_fHelp = false;
    bool m_fVersion = false;
};

// Reads the arguments (without the program name). False with a message for people on a usage error.
bool QxiParseOptions(const std::vector<std::wstring>& args, CInspectOptions& options, std::wstring& error);
// The --help text, UTF-8.
std::string QxiHelpText();
