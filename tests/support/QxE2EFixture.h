// The install-and-start part every end-to-end fixture shares: printers of the demo driver installed
// with their start-up values by the kit installer, instances of the program started from those values,
// and all of it taken away again when the test ends. Header only: it needs GoogleTest and the kit
// installer's library, which the end-to-end test programs link and the shared test library does not.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "KitInstall.h"
#include "QxE2ETestSupport.h"
#include "QxTestSupport.h"

class CQxE2EFixture : public ::testing::Test {
protected:
    // Kills whatever still runs and uninstalls what the test installed; fixtures call it first in
    // their own TearDown.
    void RemoveInstalled()
    {
        m_instances.clear();
        for (const std::wstring& args : m_uninstall)
            QxE2EInstaller(L"uninstall " + args);
        m_uninstall.clear();
    }

    // Installs a printer of the demo driver with its start-up value (installer arguments extra added);
    // the command line of the start-up value valueName, the printer's name unless given.
    std::wstring Install(const std::wstring& printer, const std::wstring& extra = std::wstring(),
                         const std::wstring& valueName = std::wstring())
    {
        const std::wstring args = L"--printer \"" + printer + L"\"" + extra;
        m_uninstall.push_back(args);
        EXPECT_EQ(QxE2EInstaller(L"install " + args + L" --startup"), 0) << QxTestNarrow(printer);
        const std::wstring value = valueName.empty() ? printer : valueName;
        std::wstring command;
        EXPECT_TRUE(KitReadStartup(value, command)) << QxTestNarrow(value);
        return command;
    }

    CProgramInstance& Start(const std::wstring& command)
    {
        m_instances.push_back(CProgramInstance::Start(command));
        EXPECT_TRUE(m_instances.back().IsValid());
        return m_instances.back();
    }

    std::vector<std::wstring> m_uninstall;      // installer arguments of what this test installed
    std::deque<CProgramInstance> m_instances;   // references stay valid as instances are added
};
