#include "QxTestSupport.h"

#include <winspool.h>

#include <gtest/gtest.h>

TEST(QxTestSupport, InstallsAndRemovesADriverAndPrinter)
{
    ASSERT_FALSE(QxTestDriverDir().empty());
    ASSERT_TRUE(QxTestWriteDriverFile(L"qxsupport.dll", "not a real driver"));
    ASSERT_TRUE(QxTestWriteDriverFile(L"qxsupport.ini", "[x]\r\n"));
    ASSERT_TRUE(QxTestAddDriver(L"QX Support Test Driver", L"qxsupport.dll", L"qxsupport.ini", L"qxsupport.ini"));
    ASSERT_TRUE(QxTestAddPrinter(L"QX Support Printer", L"QX Support Test Driver", L"FILE:"));

    HANDLE h = nullptr;
    PRINTER_DEFAULTSW defaults = {nullptr, nullptr, PRINTER_ACCESS_USE};
    ASSERT_TRUE(OpenPrinterW(const_cast<wchar_t*>(L"QX Support Printer"), &h, &defaults));
    ClosePrinter(h);

    EXPECT_TRUE(QxTestDeletePrinter(L"QX Support Printer"));
    EXPECT_FALSE(OpenPrinterW(const_cast<wchar_t*>(L"QX Support Printer"), &h, &defaults));
    EXPECT_TRUE(QxTestDeleteDriver(L"QX Support Test Driver"));
}

TEST(QxTestSupport, UnixPathsMapToDriveZ)
{
    EXPECT_EQ(QxTestUnixToWin("/work/a b/c"), L"Z:\\work\\a b\\c");
}
