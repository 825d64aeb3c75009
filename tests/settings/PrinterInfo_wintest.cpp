// The level-2 information of a printer of the test prefix's spooler.
#include "settings/PrinterInfo_win.h"

#include <gtest/gtest.h>

#include <vector>

#include "SettingsTestSupport.h"
#include "common/CPrinterHandle_win.h"

namespace {

TEST(PrinterInfo, LevelTwoOfAnOpenPrinter)
{
    CPrinterHandle printer;
    // The global test environment installs this printer before the tests run; without it the rest
    // has nothing to read.
    ASSERT_TRUE(printer.Open(QX_TEST_PRINTER_A));
    // Must outlive pInfo, since the structure and the strings it points to lie inside this buffer.
    std::vector<BYTE> info;
    const PRINTER_INFO_2W* pInfo = QxReadPrinterInfo2(printer.Get(), info);
    ASSERT_NE(pInfo, nullptr);
    EXPECT_EQ(reinterpret_cast<const BYTE*>(pInfo), info.data()) << "the texts live in the caller's buffer";
    EXPECT_STREQ(pInfo->pDriverName, QX_TEST_PLAIN_DRIVER);
    EXPECT_STREQ(pInfo->pPortName, L"FILE:");
    EXPECT_NE(pInfo->pPrintProcessor, nullptr);
}

TEST(PrinterInfo, NothingWithoutAPrinter)
{
    std::vector<BYTE> info;
    // A null handle yields null.
    EXPECT_EQ(QxReadPrinterInfo2(nullptr, info), nullptr);
}

}   // namespace
