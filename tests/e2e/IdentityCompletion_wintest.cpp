// The printer identity of a command line completed from the spooler (driver, port) and from the
// driver's setup data (model ID), for a printer of the demo kit installed in the test prefix.
#include "QxE2ETestSupport.h"
#include "QxTestSupport.h"
#include "launch/CTrayCmdInfo.h"

#include <gtest/gtest.h>

namespace {

const wchar_t kPrinter[] = L"QX Completion Printer";

class IdentityCompletion : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_EQ(QxE2EInstaller(L"install --printer \"" + std::wstring(kPrinter) + L"\" --port USB007"), 0);
    }
    static void TearDownTestSuite() { QxE2EInstaller(L"uninstall --printer \"" + std::wstring(kPrinter) + L"\""); }
};

}   // namespace

TEST_F(IdentityCompletion, MissingNamesComeFromTheSpoolerAndTheSetupData)
{
    struct Row {
        const wchar_t* cmdLine;
        const wchar_t* driver;
        const wchar_t* port;
        const wchar_t* model;
    } rows[] = {
        // Only the printer: driver and port from the spooler, model from the driver's setup data.
        {L"/P \"QX Completion Printer\"", L"ORVEX KVZ3 Demo", L"USB007", L"KVZDEMO1"},
        // Driver given but no port: both are replaced by what the spooler reports.
        {L"/P \"QX Completion Printer\" /D \"Other Driver\"", L"ORVEX KVZ3 Demo", L"USB007", L"KVZDEMO1"},
        // Driver and port given: the spooler is not asked; the model is looked up under that driver's key.
        {L"/P \"QX Completion Printer\" /D \"Other Driver\" /O \"LPT9:\"", L"Other Driver", L"LPT9:", L""},
        // A given model ID is kept.
        {L"/P \"QX Completion Printer\" /M \"GIVEN\"", L"ORVEX KVZ3 Demo", L"USB007", L"GIVEN"},
        // A printer the spooler does not know: nothing can be completed.
        {L"/P \"QX No Such Printer\"", L"", L"", L""},
        // Only a port: there is no printer to ask.
        {L"/O \"USB009\"", L"", L"USB009", L""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(QxTestNarrow(row.cmdLine));
        CTrayCmdInfo info(row.cmdLine);
        EXPECT_EQ(info.m_szDriverName, row.driver);
        EXPECT_EQ(info.m_szPortName, row.port);
        EXPECT_EQ(info.m_szModelID, row.model);
        EXPECT_EQ(info.CompleteModelID(), row.model[0] != L'\0' ? 1 : 0);
    }
}

TEST_F(IdentityCompletion, ResultsSayWhetherTheNamesAreKnown)
{
    CTrayCmdInfo known;
    known.m_szPrinterName = kPrinter;
    EXPECT_EQ(known.CompleteDriverAndPort(), 1);
    EXPECT_EQ(known.m_szPortName, L"USB007");

    CTrayCmdInfo unknown;
    unknown.m_szPrinterName = L"QX No Such Printer";
    unknown.m_szDriverName = L"kept";
    EXPECT_EQ(unknown.CompleteDriverAndPort(), 0);
    EXPECT_EQ(unknown.m_szDriverName, L"kept") << "a failed completion changes nothing";

    CTrayCmdInfo noPrinter;
    EXPECT_EQ(noPrinter.CompleteDriverAndPort(), 0);
    EXPECT_EQ(noPrinter.CompleteModelID(), 0) << "no driver name, no model ID";
}
