// Files of the inspector on POSIX systems: stdio, and no installed drivers. Not part of the Windows build.
#pragma once

#include "InspectMain.h"

class CPosixHost : public CInspectHost {
public:
    ERead ReadWholeFile(const std::wstring& path, std::string& bytes, std::wstring& error) override;
    bool CanFindInstalled() const override { return false; }
    bool FindInstalled(const std::wstring&, std::wstring&, std::wstring&, std::wstring& error) override
    {
        error = L"installed drivers are known only on Windows";
        return false;
    }
    bool GetRunningSystem(CPlatformFacts&, std::wstring&) override { return false; }
};
