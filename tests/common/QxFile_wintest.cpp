/*
 * Checks that a file read into a string comes back byte for byte, and that a missing file gives
 * failure.
 */
#include "common/QxFile_win.h"

#include "common/QxHandles_win.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

TEST(QxReadFileBytes, ReadsWholeFileAndFailsOnMissing)
{
    wchar_t dir[MAX_PATH];
    ASSERT_GT(GetTempPathW(MAX_PATH, dir), 0u);
    std::wstring path = std::wstring(dir) + L"qx_readfile_test.bin";
    // The length is given because the zero byte would otherwise end the text after "a".
    const std::string content("a\0b\r\nc\xff", 7);
    CKernelHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    ASSERT_TRUE(file);
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(file.Get(), content.data(), (DWORD)content.size(), &written, nullptr));
    file.Reset();

    std::string bytes;
    EXPECT_TRUE(QxReadFileBytes(path.c_str(), bytes));
    EXPECT_EQ(bytes, content);
    DeleteFileW(path.c_str());
    EXPECT_FALSE(QxReadFileBytes(path.c_str(), bytes));
    // The string still held the first read's bytes, so the failing call must have emptied it.
    EXPECT_TRUE(bytes.empty());
}
