// The facts the setup-data rules get from the running system, and reading a setup-data file from disk.
#include "common/QxHandles_win.h"
#include "setupdata/CSetupDataFile.h"
#include "setupdata/CSetupDataReg.h"
#include "setupdata/SetupDataRules.h"

#include "QxTestSupport.h"

#include <windows.h>

#include <gtest/gtest.h>

namespace {

// Compares the platform facts and the condition words with values the tests obtain from Windows
// and from their own pointer size, then reads setup-data files from a temporary folder. The file
// tests follow a reader through opening, finding a section, finding keys in it, moving and
// closing. They run with a tiny and a large file where the way of reading matters, because the
// large one stays tied to the disk file until it is closed. This helper supplies the expected
// system directory independently of the code under test.
std::wstring SystemDir()
{
    wchar_t dir[MAX_PATH + 1] = {};
    const UINT n = GetSystemDirectoryW(dir, MAX_PATH);
    return std::wstring(dir, n);
}

}   // namespace

TEST(PlatformFacts, ComeFromTheRunningSystem)
{
    // The exact version differs between machines, so only a lower bound is checked; the pointer
    // size of the test program itself decides the 64-bit flag.
    const CPlatformFacts facts = QueryPlatformFacts();
    EXPECT_EQ(facts.m_nPlatformId, 2u);
    EXPECT_GE(facts.m_nMajorVersion, 5u);
    EXPECT_EQ(facts.m_szSystemDir, SystemDir());
    EXPECT_EQ(facts.m_fBuild64, sizeof(void*) == 8);
}

TEST(PlatformFacts, ConditionWordsOnThisSystem)
{
    const bool is64 = sizeof(void*) == 8;
    // No condition and "ALL" hold everywhere, case does not matter, and an unknown word such as
    // "OTHER" does not hold. "WINNT40" must fail although "WINNT" holds, so the words are not
    // matched by their beginning.
    struct Row {
        const wchar_t* word;
        bool holds;
    } rows[] = {
        {L"", true},        {L"ALL", true},        {L"WINNT", true},  {L"winnt", true},
        {L"WIN2000", true}, {L"WIN2KLATER", true}, {L"WIN9X", false}, {L"WINNT40", false},
        {L"BUILD64", is64}, {L"BUILD32", !is64},   {L"OTHER", false},
    };
    for (const Row& r : rows)
        EXPECT_EQ(IsPlatformMatch(std::wstring(r.word)), r.holds) << QxTestNarrow(r.word);
}

TEST(PlatformFacts, ExpandPathAsksForTheSystemDirectory)
{
    // The driver directory passed in must not leak into a SYSTEMDIR answer. A text joined with a
    // plus sign is appended without its quotes, and DRIVERDIR with an empty directory stays empty.
    EXPECT_EQ(CSetupDataReg::ExpandPath(std::wstring(L"SYSTEMDIR"), std::wstring(L"C:\\drv")), SystemDir());
    EXPECT_EQ(CSetupDataReg::ExpandPath(std::wstring(L"SYSTEMDIR+\"\\a.dll\""), std::wstring(L"C:\\drv")),
              SystemDir() + L"\\a.dll");
    EXPECT_EQ(CSetupDataReg::ExpandPath(std::wstring(L"DRIVERDIR"), std::wstring(L"")), L"");
}

TEST(CSetupDataFileOpen, ReadsTheWholeFileOrNothing)
{
    const std::wstring folder = QxTestMakeTempFolder(L"qxsdf");
    ASSERT_FALSE(folder.empty());
    const std::wstring path = folder + L"\\setup.inf";
    // The length is given explicitly because the text contains a null byte, at which a plain C
    // string would end. The 23 bytes are 11 for the first line, 9 for the second and 3 for the
    // last.
    const std::string bytes("[Install]\r\nk=\"a\0b\"\r\nj=2", 23);
    ASSERT_TRUE(QxTestWriteFile(path, bytes));

    CSetupDataFile file;
    ASSERT_TRUE(file.Open(path));
    EXPECT_EQ(file.GetSize(), bytes.size());
    ASSERT_TRUE(file.FindSection(L"install"));
    std::wstring value;
    ASSERT_TRUE(file.FindKey(L"K", value));
    // The value keeps its quotes and the null between a and b, five characters in all; FindKey
    // does not strip or cut it.
    EXPECT_EQ(value, std::wstring(L"\"a\0b\"", 5));
    ASSERT_TRUE(file.FindKey(L"j", value)) << "a last line without line feed";
    EXPECT_EQ(value, L"2");

    const std::wstring empty = folder + L"\\empty.inf";
    ASSERT_TRUE(QxTestWriteFile(empty, ""));
    // The reader still has the previous file loaded here, so this also shows that a failed open
    // drops the old content.
    EXPECT_FALSE(file.Open(empty));
    EXPECT_FALSE(file.IsLoaded()) << "a failed open leaves nothing loaded";
    EXPECT_FALSE(file.Open(folder + L"\\missing.inf"));
    EXPECT_FALSE(file.Open(L""));
    EXPECT_FALSE(file.Open(folder)) << "a folder is no file";
}

TEST(CSetupDataFileOpen, AMovedReaderReadsOnAndTheFileIsFreeAfterClose)
{
    const std::wstring folder = QxTestMakeTempFolder(L"qxsdm");
    ASSERT_FALSE(folder.empty());
    const std::wstring path = folder + L"\\setup.inf";
    // A small file is read into a buffer, a large one through a view of the file: both the same way.
    for (const size_t padding : {size_t(0), size_t(300) << 10}) {
        // The padding lies between the two keys, so in the 307200-byte case finding j means
        // reading past all of it.
        const std::string text = "[Install]\nk=1\n" + std::string(padding, ' ') + "\nj=2\n";
        ASSERT_TRUE(QxTestWriteFile(path, text));
        CSetupDataFile moved;
        {
            CSetupDataFile file;
            ASSERT_TRUE(file.Open(path)) << padding;
            EXPECT_EQ(file.GetSize(), text.size());
            ASSERT_TRUE(file.FindSection(L"Install"));
            std::wstring value;
            ASSERT_TRUE(file.FindKey(L"k", value));
            // Moved in the middle of reading, after k and before j, so the position has to travel
            // along with the content. The source is destroyed at the end of the block, which must
            // not release what was handed over.
            moved = std::move(file);
            EXPECT_FALSE(file.IsLoaded());
        }
        std::wstring value;
        ASSERT_TRUE(moved.FindKey(L"j", value)) << "reads on where the reader moved from stopped; " << padding;
        EXPECT_EQ(value, L"2");
        CSetupDataFile constructed(std::move(moved));
        // Finding the section again sets the search back to its start; without that, k would
        // already lie behind the position reached for j.
        ASSERT_TRUE(constructed.FindSection(L"Install"));
        ASSERT_TRUE(constructed.FindKey(L"k", value));
        EXPECT_EQ(value, L"1");
        EXPECT_TRUE(constructed.Open(path)) << "a second open releases the first";

        // Must come before the rewrite, since an open reader would stand in the way of changing
        // the file.
        constructed.Close();
        ASSERT_TRUE(QxTestWriteFile(path, "[Install]\nk=3\n")) << "a closed reader holds nothing of the file";
        ASSERT_TRUE(constructed.Open(path));
        // The 14 bytes are the new content, so nothing of the longer file opened before remains.
        EXPECT_EQ(constructed.GetSize(), 14u);
        ASSERT_TRUE(constructed.FindSection(L"Install"));
        ASSERT_TRUE(constructed.FindKey(L"k", value));
        EXPECT_EQ(value, L"3");
        // Assigning an empty reader must release the file just as Close does; the deletion shows
        // it.
        constructed = CSetupDataFile();
        EXPECT_TRUE(DeleteFileW(path.c_str())) << padding;
    }
}

// The reader sees one state of the file: while it reads, nobody may open the file for writing (a large
// file is read in place through a view, so this lasts until Close); a file that another program is
// writing already is read as it is at that moment.
TEST(CSetupDataFileOpen, NobodyWritesTheFileWhileItIsRead)
{
    const std::wstring folder = QxTestMakeTempFolder(L"qxsdw");
    ASSERT_FALSE(folder.empty());
    const std::wstring path = folder + L"\\setup.inf";
    // Shares both reading and writing, so a refusal comes from the reader's own sharing and not
    // from this call. The file must exist and its content is left unchanged.
    const auto openForWriting = [&path]() {
        return CKernelHandle(CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    };
    for (const size_t padding : {size_t(0), size_t(300) << 10}) {
        const std::string text = "[Install]\nk=1\n" + std::string(padding, ' ') + "\nj=2\n";
        ASSERT_TRUE(QxTestWriteFile(path, text));
        {
            CSetupDataFile file;
            ASSERT_TRUE(file.Open(path)) << padding;
            // Checked only for the large file, because the small one has already been copied to a
            // buffer and needs no protection after Open.
            if (padding > 0) {
                CKernelHandle writer = openForWriting();
                EXPECT_FALSE(writer) << "a writer would change the bytes of the view under the reader";
                // Tells a refusal due to sharing from other failures, such as a wrong path.
                EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
            }
            file.Close();
            EXPECT_TRUE(openForWriting()) << "a closed reader holds nothing of the file; " << padding;
        }
        // Held open while the reader works. A reader that insisted on sharing for reading alone
        // would be refused at this point, so Open has to accept an existing writer.
        CKernelHandle writer = openForWriting();
        ASSERT_TRUE(writer);
        CSetupDataFile file;
        ASSERT_TRUE(file.Open(path)) << "a file being written is read all the same; " << padding;
        EXPECT_EQ(file.GetSize(), text.size());
        std::wstring value;
        ASSERT_TRUE(file.FindSection(L"Install"));
        ASSERT_TRUE(file.FindKey(L"j", value));
        EXPECT_EQ(value, L"2");
    }
}
