/*
 * Tests CTempParamFile against real files in the temporary directory, and the way from such a file
 * into CTrayCmdInfo through the /FU option. Text is encoded with QxEncodeParamFileText, put on
 * disk by Write or by the test itself, and read back by Read or by the CTrayCmdInfo constructor.
 * Two tests replace the global open function g_pfnParamFileCreate and put CreateFileW back right
 * after the one call under test, before checking anything, so that no later test runs with the
 * stub.
 */
#include "launch/CTempParamFile_win.h"

#include "launch/CTrayCmdInfo.h"
#include "launch/ParamFileText.h"
#include "QxTestSupport.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cwctype>
#include <string>

namespace {

std::wstring Upper(std::wstring text)
{
    for (wchar_t& c : text)
        c = static_cast<wchar_t>(towupper(c));
    return text;
}

// The monitor program's parameter file for a printer, port and model.
std::wstring MonitorFileText(const std::wstring& printer, const std::wstring& port, const std::wstring& model,
                             bool fPref)
{
    // The number after the option letter is the length in wchar_t units, which lets a value hold
    // quotes: port USB001 gives /O6 "USB001". The /E at the end follows the last line feed and has
    // no value.
    return L"/P" + std::to_wstring(printer.size()) + L" \"" + printer + L"\"\n/O" + std::to_wstring(port.size()) +
           L" \"" + port + L"\"\n/M" + std::to_wstring(model.size()) + L" \"" + model + L"\"\n" + (fPref ? L"/E" : L"");
}

}   // namespace

TEST(CTempParamFile, WriteCreatesAUniqueFileInTheTemporaryDirectory)
{
    const std::string bytes = QxEncodeParamFileText(L"/P1 \"x\"");
    CTempParamFile first;
    CTempParamFile second;
    DWORD written = 0;
    ASSERT_NE(first.Write(bytes.data(), static_cast<DWORD>(bytes.size()), &written), 0);
    EXPECT_EQ(written, bytes.size());
    // The second file is written while the first still exists, with the same bytes, so the
    // differing paths below come from the naming and not from the content.
    ASSERT_NE(second.Write(bytes.data(), static_cast<DWORD>(bytes.size()), &written), 0);

    const std::wstring path = first.GetPath();
    const std::wstring dir = QxTestTempDir();
    ASSERT_GT(path.size(), dir.size());
    EXPECT_EQ(Upper(path.substr(0, dir.size())), Upper(dir));
    const std::wstring name = Upper(path.substr(dir.size()));
    EXPECT_EQ(name.substr(0, 3), L"Q_S");
    EXPECT_EQ(name.substr(name.size() - 4), L".TMP");
    EXPECT_EQ(name.find(L'\\'), std::wstring::npos);
    EXPECT_NE(Upper(path), Upper(second.GetPath()));

    std::string onDisk;
    ASSERT_TRUE(QxTestReadFile(path, onDisk));
    EXPECT_EQ(onDisk, bytes);

    EXPECT_EQ(first.Remove(), 1);
    EXPECT_FALSE(QxTestFileExists(path));
    EXPECT_EQ(first.Remove(), 1) << "a file that is already gone counts as removed";
    EXPECT_EQ(second.Remove(), 1);
}

TEST(CTempParamFile, CreateNameMakesAnEmptyFileThatOutlivesTheObject)
{
    std::wstring path;
    {
        // The inner scope ends the object's life before the file is looked at; a destructor that
        // deleted the file would fail the read below.
        CTempParamFile file;
        ASSERT_EQ(file.CreateName(), 1);
        path = file.GetPath();
    }
    std::string bytes = "x";
    ASSERT_TRUE(QxTestReadFile(path, bytes));
    EXPECT_EQ(bytes, "");
    EXPECT_TRUE(DeleteFileW(path.c_str()));
}

TEST(CTempParamFile, WriteRejectsMissingArguments)
{
    CTempParamFile file;
    DWORD written = 7;
    const char data[2] = {'a', 0};
    EXPECT_EQ(file.Write(nullptr, 2, &written), 0);
    EXPECT_EQ(file.Write(data, 0, &written), 0);
    EXPECT_EQ(file.Write(data, 2, nullptr), 0);
    EXPECT_STREQ(file.GetPath(), L"") << "no file was made";
}

TEST(CTempParamFile, MonitorProgramFileRoundTripKeepsQuotes)
{
    // The name holds quotes, text that looks like the option /R and a character outside ASCII;
    // m_fRemove staying 0 below shows that the /R was read as part of the name.
    const std::wstring printer = L"Office \"Color\" /R \x263A";
    const std::wstring text = MonitorFileText(printer, L"USB001", L"KVZDEMO1", true);
    const std::string bytes = QxEncodeParamFileText(text);
    CTempParamFile writer;
    DWORD written = 0;
    ASSERT_NE(writer.Write(bytes.data(), static_cast<DWORD>(bytes.size()), &written), 0);
    const std::wstring path = writer.GetPath();

    CTempParamFile reader;
    const BYTE* content = nullptr;
    DWORD cbContent = 0;
    ASSERT_EQ(reader.Read(path.c_str(), &content, &cbContent), 1);
    ASSERT_EQ(cbContent, bytes.size() + 2) << "the content ends with two zero bytes of the reader";
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(content), bytes.size()), bytes);
    EXPECT_EQ(content[bytes.size()], 0);
    EXPECT_EQ(content[bytes.size() + 1], 0);
    EXPECT_STREQ(reader.GetPath(), path.c_str());

    // The constructor itself opens the /FU file, takes its options and deletes it. Writer and
    // reader are both still alive and were not closed, so they must not block that reading and
    // deleting.
    CTrayCmdInfo info(L"/FU \"" + path + L"\"");
    EXPECT_EQ(info.m_szPrinterName, printer);
    EXPECT_EQ(info.m_szPortName, L"USB001");
    EXPECT_EQ(info.m_szModelID, L"KVZDEMO1");
    EXPECT_EQ(info.m_fPref, 1);
    EXPECT_EQ(info.m_fRemove, 0);
    EXPECT_FALSE(QxTestFileExists(path)) << "read without /EF: deleted after reading";
}

TEST(CTempParamFile, ReadFailuresKeepTheFileAndReleaseThePath)
{
    CTempParamFile file;
    EXPECT_EQ(file.Read(nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(file.Read((QxTestTempDir() + L"no such file.tmp").c_str(), nullptr, nullptr), 0);
    // A failed Read drops the path, so a later Remove on this object has no file to delete.
    EXPECT_STREQ(file.GetPath(), L"");
    EXPECT_EQ(file.Read(QxTestTempDir().c_str(), nullptr, nullptr), 0) << "a directory is no file";

    // A file that another handle holds without sharing cannot be read, and is not deleted.
    const std::wstring path = QxTestTempDir() + L"qx_locked_param.tmp";
    ASSERT_TRUE(QxTestWriteFile(path, QxEncodeParamFileText(L"/P \"x\"")));
    // Share mode 0 makes a second open of the file fail until hLock is closed, so the handle has
    // to go before the Read that is expected to work.
    HANDLE hLock = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(hLock, INVALID_HANDLE_VALUE);
    EXPECT_EQ(file.Read(path.c_str(), nullptr, nullptr), 0);
    CloseHandle(hLock);
    EXPECT_TRUE(QxTestFileExists(path));
    ASSERT_EQ(file.Read(path.c_str(), nullptr, nullptr), 1) << "optional outputs may be left out";
    EXPECT_EQ(file.Remove(), 1);
    EXPECT_FALSE(QxTestFileExists(path));
    file.Release();
    // After Release the object no longer knows a file, and Remove and Close still report 1, so
    // cleanup code can call them without asking first.
    EXPECT_STREQ(file.GetPath(), L"");
    EXPECT_EQ(file.Remove(), 1) << "nothing held, nothing to remove";
    EXPECT_EQ(file.Close(), 1);
}

TEST(CTempParamFile, EmptyFileReadsAsTwoZeroBytes)
{
    const std::wstring path = QxTestTempDir() + L"qx_empty_param.tmp";
    ASSERT_TRUE(QxTestWriteFile(path, ""));
    CTempParamFile file;
    const BYTE* content = nullptr;
    DWORD cbContent = 0;
    ASSERT_EQ(file.Read(path.c_str(), &content, &cbContent), 1);
    EXPECT_EQ(cbContent, 2u);
    EXPECT_EQ(content[0], 0);
    EXPECT_EQ(content[1], 0);
    EXPECT_EQ(file.Remove(), 1);
}

TEST(CTempParamFile, OnlyDiskFilesOfAtMost64KiBAreRead)
{
    const std::wstring pipeName = L"\\\\.\\pipe\\qx_param_" + std::to_wstring(GetCurrentProcessId());
    // The pipe's server end stays open until after the loop, so that its row fails because of what
    // the name leads to and not because the name is missing.
    HANDLE hPipe =
        CreateNamedPipeW(pipeName.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE | PIPE_WAIT, 1, 4096, 4096, 0, nullptr);
    ASSERT_NE(hPipe, INVALID_HANDLE_VALUE);
    const std::wstring atLimit = QxTestTempDir() + L"qx_param_64k.tmp";
    const std::wstring overLimit = QxTestTempDir() + L"qx_param_64k1.tmp";
    const std::string prefix = QxEncodeParamFileText(L"/P1 \"a\"");
    // Zero bytes fill this file up to exactly the limit, and the next line makes one byte more, so
    // the two files lie on either side of the boundary.
    ASSERT_TRUE(QxTestWriteFile(atLimit, prefix + std::string(QX_MAX_PARAM_FILE_BYTES - prefix.size(), '\0')));
    ASSERT_TRUE(QxTestWriteFile(overLimit, prefix + std::string(QX_MAX_PARAM_FILE_BYTES + 1 - prefix.size(), '\0')));

    struct Row {
        const char* what;
        std::wstring path;
        int read;
    } rows[] = {
        {"named pipe", pipeName, 0},
        {"null device", L"NUL", 0},
        {"null device in the device namespace", L"\\\\.\\NUL", 0},
        {"file of 64 KiB", atLimit, 1},
        {"file one byte over 64 KiB", overLimit, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        CTempParamFile file;
        const BYTE* content = nullptr;
        DWORD cbContent = 0;
        EXPECT_EQ(file.Read(r.path.c_str(), &content, &cbContent), r.read);
        if (r.read == 1) {
            EXPECT_EQ(cbContent, QX_MAX_PARAM_FILE_BYTES + 2);
        } else {
            EXPECT_STREQ(file.GetPath(), L"");
        }
    }
    CloseHandle(hPipe);

    // An oversized file is unusable: its options are not taken, and it is not deleted, neither named by
    // its path nor by a bare name in the temporary directory.
    for (const std::wstring& named : {overLimit, std::wstring(L"qx_param_64k1.tmp")}) {
        SCOPED_TRACE(QxTestNarrow(named));
        // The file names the printer a, so the name staying cmd shows that its options were not
        // taken.
        CTrayCmdInfo info(L"/P \"cmd\" /FU \"" + named + L"\"");
        EXPECT_EQ(info.m_szPrinterName, L"cmd");
        EXPECT_TRUE(QxTestFileExists(overLimit));
        EXPECT_EQ(info.DeleteParamFile(named), 0);
        EXPECT_TRUE(QxTestFileExists(overLimit));
    }
    // The Read calls in the loop left this file in place; here it is read, its printer name a is
    // taken in spite of the zero bytes behind it, and it is deleted.
    CTrayCmdInfo atLimitInfo(L"/FU \"" + atLimit + L"\"");
    EXPECT_EQ(atLimitInfo.m_szPrinterName, L"a");
    EXPECT_FALSE(QxTestFileExists(atLimit));
    DeleteFileW(overLimit.c_str());
}

namespace {

std::wstring g_refusedOpenPath;

// Stands in for CreateFileW and refuses the open, keeping the path so that the test can look for a
// leftover file whose name the object no longer gives out.
HANDLE WINAPI RefuseOpen(LPCWSTR pszPath, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD, DWORD, HANDLE)
{
    g_refusedOpenPath = pszPath;
    SetLastError(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
}

}   // namespace

TEST(CTempParamFile, OpenFailingAfterTheNameWasMadeLeavesNoFile)
{
    const std::string bytes = QxEncodeParamFileText(L"/P1 \"x\"");
    g_refusedOpenPath.clear();
    g_pfnParamFileCreate = &RefuseOpen;
    CTempParamFile file;
    DWORD written = 0;
    const int result = file.Write(bytes.data(), static_cast<DWORD>(bytes.size()), &written);
    g_pfnParamFileCreate = &::CreateFileW;
    EXPECT_EQ(result, 0);
    // A recorded path proves that a name had been made and the open was tried; without that the
    // next check would pass for the wrong reason.
    ASSERT_FALSE(g_refusedOpenPath.empty());
    EXPECT_FALSE(QxTestFileExists(g_refusedOpenPath)) << "the empty file of the name service is removed";
    EXPECT_STREQ(file.GetPath(), L"");
}

namespace {

DWORD g_dwReadOpenFlags = 0;

HANDLE WINAPI RecordReadOpen(LPCWSTR pszPath, DWORD dwAccess, DWORD dwShare, LPSECURITY_ATTRIBUTES pSecurity,
                             DWORD dwDisposition, DWORD dwFlags, HANDLE hTemplate)
{
    g_dwReadOpenFlags = dwFlags;
    return CreateFileW(pszPath, dwAccess, dwShare, pSecurity, dwDisposition, dwFlags, hTemplate);
}

}   // namespace

// A pipe server could otherwise act as the user who reads from it. Wine lets a pipe server impersonate
// its client at full level whatever the client asked for, so the test looks at what the open asks for.
TEST(CTempParamFile, ReadingOpensAtIdentificationLevel)
{
    const std::wstring path = QxTestTempDir() + L"qx_param_sqos.tmp";
    ASSERT_TRUE(QxTestWriteFile(path, QxEncodeParamFileText(L"/P1 \"x\"")));
    g_dwReadOpenFlags = 0;
    g_pfnParamFileCreate = &RecordReadOpen;
    CTempParamFile file;
    const int result = file.Read(path.c_str(), nullptr, nullptr);
    g_pfnParamFileCreate = &::CreateFileW;
    EXPECT_EQ(result, 1);
    EXPECT_EQ(g_dwReadOpenFlags & SECURITY_SQOS_PRESENT, static_cast<DWORD>(SECURITY_SQOS_PRESENT));
    // The mask takes the presence bit out of the valid bits, 0x001F0000 without 0x00100000, which
    // leaves 0x000F0000; the result must be 0x00010000. Had dynamic tracking (0x00040000) been
    // asked for as well, the comparison would fail.
    EXPECT_EQ(g_dwReadOpenFlags & (SECURITY_VALID_SQOS_FLAGS & ~SECURITY_SQOS_PRESENT),
              static_cast<DWORD>(SECURITY_IDENTIFICATION))
        << "identification level, no dynamic tracking, not effective-only";
    DeleteFileW(path.c_str());
}
