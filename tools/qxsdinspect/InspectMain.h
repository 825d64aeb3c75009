// The inspector's run from arguments to output and exit code, with the platform services behind a small
// interface so that the same run works natively and on Windows. Portable.
#pragma once

#include "setupdata/SetupDataRules.h"

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

// Exit codes (also in --help and docs/inspector.md).
constexpr int QX_INSPECT_EXIT_OK = 0;           // read; the program loads it (--get: a non-empty answer)
constexpr int QX_INSPECT_EXIT_FINDINGS = 1;     // read, but the program loads nothing; --get: empty; --strict: warnings
constexpr int QX_INSPECT_EXIT_USAGE = 2;        // usage error
constexpr int QX_INSPECT_EXIT_NOT_FOUND = 3;    // no such file; --installed: no such driver or no setup data
constexpr int QX_INSPECT_EXIT_UNREADABLE = 4;   // the file cannot be read, or it is empty

class CInspectHost {
public:
    virtual ~CInspectHost() = default;

    enum class ERead { Read, Missing, Unreadable };
    // Reads the whole file into bytes. Missing when it does not exist; Unreadable (error says why) when it
    // exists but cannot be read.
    virtual ERead ReadWholeFile(const std::wstring& path, std::string& bytes, std::wstring& error) = 0;
    // True where installed drivers can be asked for (Windows).
    virtual bool CanFindInstalled() const = 0;
    // The setup-data path and the driver folder of an installed driver as the program finds them; false
    // with a reason when the driver or its setup data is not found.
    virtual bool FindInstalled(const std::wstring& driver, std::wstring& path, std::wstring& driverDir,
                               std::wstring& error) = 0;
    // The facts and the printer-driver folder of the running system, where that is Windows; false elsewhere.
    virtual bool GetRunningSystem(CPlatformFacts& facts, std::wstring& driverDir) = 0;
};

// Where the report goes while it is made (see CInspectRun): a large one is handed over in pieces instead of
// held whole.
class CInspectOutput {
public:
    virtual ~CInspectOutput() = default;
    virtual void Write(std::string_view text) = 0;
};

// An output to an open file (standard output).
class CInspectFileOutput : public CInspectOutput {
public:
    explicit CInspectFileOutput(FILE* file) : m_pFile(file) {}
    void Write(std::string_view text) override { std::fwrite(text.data(), 1, text.size(), m_pFile); }

private:
    FILE* m_pFile;
};

// Runs the inspector; out and err receive UTF-8 text. The result is the exit code. With output, the report
// is written to it in pieces as it is made (out then holds only what came before or after it).
int QxiRunInspector(const std::vector<std::wstring>& args, CInspectHost& host, std::string& out, std::string& err,
                    CInspectOutput* output = nullptr);
