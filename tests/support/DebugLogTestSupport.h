// The debug log switched on into a file of the test's own for as long as the object lives, so a test
// can read back what the code under test logged. Header only: the log writers are part of the
// program's library, which every Windows test links, while the shared test library is not.
#pragma once

#include <windows.h>

#include <string>

#include "QxTestSupport.h"
#include "common/DebugLog.h"

class CQxTestDebugLog {
public:
    explicit CQxTestDebugLog(const wchar_t* pszTag)
        : m_path(QxTestMakeTempFolder(pszTag) + L"\\debug.log"), m_value(std::wstring(L"QX_TESTLOG_") + pszTag)
    {
        m_fOn = QxTestRegSetDword(HKEY_CURRENT_USER, kSwitchKey, m_value.c_str(), 1) &&
                LogInit(m_path.c_str(), m_value.c_str()) == 1;
    }
    ~CQxTestDebugLog()
    {
        LogInit(nullptr, nullptr);
        ::RegDeleteKeyValueW(HKEY_CURRENT_USER, kSwitchKey, m_value.c_str());
    }
    CQxTestDebugLog(const CQxTestDebugLog&) = delete;
    CQxTestDebugLog& operator=(const CQxTestDebugLog&) = delete;

    // True when the log is on and writes to the test's file.
    bool IsOn() const { return m_fOn; }
    // Everything logged so far.
    std::string Text() const
    {
        std::string text;
        QxTestReadFile(m_path, text);
        return text;
    }
    // True when a line's body is exactly body (the prefix of process id and time not counted).
    bool HasLine(const std::string& body) const { return Text().find("; " + body + "\r\n") != std::string::npos; }

private:
    static constexpr const wchar_t* kSwitchKey = L"SOFTWARE\\ORVEX\\KVZ3";
    std::wstring m_path;
    std::wstring m_value;
    bool m_fOn = false;
};
