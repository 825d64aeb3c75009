// The inspector never disagrees with the program: on generated files and on the kit's setup data, every
// answer, table and lookup it gives equals what the program's interpreter gives when loaded without an
// observer (the way the program loads), on every platform and build width.
#include "CSetupDataInspector.h"
#include "InspectMain.h"
#include "InspectPlatforms.h"
#include "InspectTestSupport.h"
#include "InspectText.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace inspecttest;

namespace {

// A small deterministic generator, so that a failing file can be made again from its seed.
class CRandom {
public:
    // Multiplying by a large odd constant spreads neighbouring seeds over the 32-bit range. The
    // added 1 keeps seed 0 away from state 0, which the shifts in Next would never leave.
    explicit CRandom(uint32_t seed) : m_n(seed * 2654435761u + 1) {}
    // Returns a number from 0 to bound - 1. The bound must not be 0, since the last step divides
    // by it.
    uint32_t Next(uint32_t bound)
    {
        // A 32-bit xorshift step: the unsigned shifts drop overflowing bits, and the shift counts
        // and their order belong together. Another set could shorten the cycle.
        m_n ^= m_n << 13;
        m_n ^= m_n >> 17;
        m_n ^= m_n << 5;
        return m_n % bound;
    }
    // N comes from the array itself, so an entry added to a table is picked without further
    // change, but it also alters the files that existing seeds produce.
    template <size_t N>
    const char* Pick(const char* const (&items)[N])
    {
        return items[Next(N)];
    }

private:
    // The whole state of the generator. Each draw moves it on, so an extra draw anywhere in
    // GenerateFile changes everything generated after it.
    uint32_t m_n;
};

// "DRV" and "drv" differ only in case and "Q" carries its own quotes, so entries can refer to a
// path name in another spelling, or to one that no line defined.
const char* const kNames[] = {"DRV", "drv", "MENU", "PROF", "X", "\"Q\""};
// The same path in two spellings, a lower-case root, a key without quotes, text ahead of the root,
// a root with nothing behind it, and an empty string.
const char* const kKeys[] = {"\"HKEY_LOCAL_MACHINE\\Software\\A\"",
                             "\"HKEY_LOCAL_MACHINE\\software\\a\"",
                             "\"HKEY_LOCAL_MACHINE\\Software\\B\"",
                             "\"HKEY_LOCAL_MACHINE\\Software\\A\\Menu\"",
                             "\"hkey_local_machine\\Software\\C\"",
                             "HKEY_LOCAL_MACHINE\\Software\\D",
                             "\"x HKEY_LOCAL_MACHINE\\Software\\E\"",
                             "\"HKEY_LOCAL_MACHINE\\\"",
                             "\"\""};
const char* const kValueNames[] = {"\"V\"", "\"v\"", "\"W\"", "\"920\"", "V", "\"\"", "\"Sep,arators\"", " \"V\""};
// Plain text, numbers and folder words, with near misses among them: a space on either side of the
// plus, a folder word inside the quotes, commas and slashes in quoted text, and 2147483648, one
// more than a signed 32-bit number holds.
const char* const kData[] = {"\"text\"",
                             "\"\"",
                             "7",
                             "0x1F",
                             "-3",
                             "abc",
                             "DRIVERDIR",
                             "systemdir",
                             "DRIVERDIR+\"\\a.exe\"",
                             "SYSTEMDIR+\"\\b\"",
                             "DriverDir+\"\\c\"",
                             "DRIVERDIR +\"\\d\"",
                             "DRIVERDIR+ \"\\e\"",
                             "\"DRIVERDIR\\f\"",
                             "\"a,b\"",
                             " \"a,b\"",
                             "\"x//y\"",
                             "\"q\"\"q\"",
                             "\"2147483648\"",
                             "0xFFFFFFFF",
                             "DRIVERDIR+\"  \""};
// Each non-empty entry brings its own leading comma because it is appended straight after the
// data; the empty one yields a line without a condition. ", , WINNT" puts an empty field before
// the platform.
const char* const kConditions[] = {"",          ", ALL",        ", WIN9X",   ", WINNT",   ", WINNT40",
                                   ", WIN2000", ", WIN2KLATER", ", BUILD32", ", BUILD64", ", WIN9X, WINNT",
                                   ", WINXP",   ", , WINNT",    ", win2000"};

std::string GenerateFile(uint32_t seed)
{
    CRandom r(seed);
    std::string text;
    if (r.Next(8) == 0)
        text += "REGPATH = DRV, \"HKEY_LOCAL_MACHINE\\Software\\A\"\r\n";   // before the section
    text += r.Next(10) == 0 ? "[ Install ]\r\n" : (r.Next(2) ? "[Install]\r\n" : "[INSTALL] // header\r\n");
    // Gives 5 to 34 lines.
    const uint32_t lines = 5 + r.Next(30);
    for (uint32_t i = 0; i < lines; ++i) {
        // Of nine equal draws, 0 and 1 write a path line, 8 a comment or an unrelated key, and the
        // remaining six an entry. Entries may therefore come before the path they name, or have
        // none.
        switch (r.Next(9)) {
        case 0:
        case 1:
            text += std::string("REGPATH = ") + r.Pick(kNames) + ", " + r.Pick(kKeys) + "\r\n";
            break;
        case 8:
            text += r.Next(2) ? "// a comment line\r\n" : "Other = 1\n";
            break;
        default:
            // A result can look like: regenter=DRV, "V", 7, WINNT. One line in four ends in a bare
            // line feed, so both line endings occur within one file.
            text += std::string(r.Next(2) ? "REGENTER = " : "regenter=") + r.Pick(kNames) + ", " + r.Pick(kValueNames) +
                    ", " + r.Pick(kData) + r.Pick(kConditions) + (r.Next(4) ? "\r\n" : "\n");
        }
    }
    // An entry in a later section. Its text "late" is in no other table, so an answer containing
    // it shows that this line was read.
    if (r.Next(6) == 0)
        text += "[Other]\r\nREGENTER = DRV, \"V\", \"late\"\r\n";
    return text;
}

// Queries leave out the root key and the quotes. Software\Z is in no generated line and so asks
// for a path that is missing.
const wchar_t* const kKeyPaths[] = {L"Software\\A", L"SOFTWARE\\a", L"Software\\B", L"Software\\A\\Menu",
                                    L"Software\\C", L"Software\\D", L"Software\\E", L"Software\\Z"};
// "Sep" is the part of "Sep,arators" before the comma, which a split inside the quotes would
// produce; "X" is never generated as a value name.
const wchar_t* const kValueNameQueries[] = {L"V", L"v", L"W", L"920", L"Sep,arators", L"Sep", L"X"};

// Every lookup of the inspector equals the program's, and so do both tables.
void ExpectSameAsProgram(const std::string& file, const std::wstring& driverDir, const CPlatformFacts& facts,
                         const std::string& label)
{
    CSetupDataReg program;
    const bool fProgramLoaded = program.LoadBytes(file.data(), file.size(), driverDir, facts);
    CSetupDataInspector inspector;
    // A file the program refuses must be refused here too. A failed ASSERT leaves only this
    // helper, so a caller that wants to stop has to check for it.
    ASSERT_EQ(inspector.Inspect(file, driverDir, facts), fProgramLoaded) << label;

    const CSetupDataReg& seen = inspector.GetReg();
    // The counts must match before the loop, which dereferences the inspector's item at each index
    // without a null check.
    ASSERT_EQ(seen.GetPathTable().GetCount(), program.GetPathTable().GetCount()) << label;
    // The loop ends at the null that GetAt gives past the last item.
    for (size_t i = 0; const CRegPathItem* p = program.GetPathTable().GetAt(i); ++i) {
        EXPECT_EQ(seen.GetPathTable().GetAt(i)->GetName(), p->GetName()) << label;
        EXPECT_EQ(seen.GetPathTable().GetAt(i)->GetPath(), p->GetPath()) << label;
    }
    ASSERT_EQ(seen.GetEntryTable().GetCount(), program.GetEntryTable().GetCount()) << label;
    for (size_t i = 0; const CRegEnterItem* e = program.GetEntryTable().GetAt(i); ++i) {
        EXPECT_EQ(seen.GetEntryTable().GetAt(i)->GetLine(), e->GetLine()) << label;
        EXPECT_EQ(seen.GetEntryTable().GetAt(i)->GetString(), e->GetString()) << label;
        EXPECT_EQ(seen.GetEntryTable().GetAt(i)->GetNumber(), e->GetNumber()) << label;
    }
    // Lookups are compared after a failed load as well, so both sides must also agree on what they
    // answer then.
    for (const wchar_t* key : kKeyPaths) {
        for (const wchar_t* value : kValueNameQueries)
            EXPECT_EQ(inspector.Lookup(key, value).m_szAnswer, program.LookupValue(key, value))
                << label << " " << QxiToUtf8(key) << " " << QxiToUtf8(value);
    }
    // Every accepted line is a record, and every record an accepted line.
    size_t accepted = 0;
    for (const CInspectLine& line : inspector.GetLines())
        accepted += line.m_nVerdict == EInspectVerdict::Accepted ? 1 : 0;
    // The count is compared only for a loaded file; a refused one makes no promise about its
    // tables.
    if (fProgramLoaded) {
        EXPECT_EQ(accepted, program.GetPathTable().GetCount() + program.GetEntryTable().GetCount()) << label;
    }
}

TEST(InspectAgreement, GeneratedFilesOnEveryPlatform)
{
    for (uint32_t seed = 1; seed <= 150; ++seed) {
        const std::string file = GenerateFile(seed);
        for (const CInspectPlatform& platform : QxiNamedPlatforms()) {
            for (int bits : {32, 64}) {
                // The label holds the whole generated text, so a failure can be studied without
                // running the generator.
                const std::string label = "seed " + std::to_string(seed) + " " + QxiToUtf8(platform.m_szName) + "/" +
                                          std::to_string(bits) + "\n" + file;
                ExpectSameAsProgram(file, kDriverDir, QxiMakeFacts(platform, bits, kSystemDir), label);
                // Stops at the first file that breaks an ASSERT instead of repeating the failure
                // for the remaining platforms and seeds.
                if (HasFatalFailure())
                    return;
            }
        }
    }
}

TEST(InspectAgreement, UnknownSystemFolderAndDriverFolder)
{
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        const std::string file = GenerateFile(seed);
        // Index 3 needs at least four named platforms. The empty system folder is what this call
        // tests; the next one leaves the driver folder empty instead.
        ExpectSameAsProgram(file, kDriverDir, QxiMakeFacts(QxiNamedPlatforms()[3], 32, L""), "no system folder");
        ExpectSameAsProgram(file, L"", Facts(), "no driver folder");
    }
}

// A host that serves one file from memory: the command line is run as a user runs it, minus the disk.
class CMemoryHost : public CInspectHost {
public:
    explicit CMemoryHost(std::string bytes) : m_bytes(std::move(bytes)) {}
    // The path is ignored and reading always succeeds, so the file name on the command line is
    // only a placeholder.
    ERead ReadWholeFile(const std::wstring&, std::string& bytes, std::wstring&) override
    {
        bytes = m_bytes;
        return ERead::Read;
    }
    // With this and the two refusals below, a run can rely only on its arguments and the bytes
    // held here.
    bool CanFindInstalled() const override { return false; }
    bool FindInstalled(const std::wstring&, std::wstring&, std::wstring&, std::wstring&) override { return false; }
    bool GetRunningSystem(CPlatformFacts&, std::wstring&) override { return false; }

private:
    std::string m_bytes;
};

TEST(InspectAgreement, KitSetupDataThroughTheCommandLine)
{
    const std::string path = KitSetupDataPath();
    if (path.empty())
        GTEST_SKIP() << "the source tree has no kit setup data";
    std::string bytes;
    ASSERT_TRUE(ReadBytes(path, bytes));
    const std::wstring driver = L"Software\\ORVEX\\KVZ3\\Driver\\ORVEX KVZ3 Demo";
    const std::vector<std::pair<std::wstring, std::wstring>> queries = {
        {driver, L"ModelID"},
        {driver, L"InstallPath"},
        {driver, L"Profile"},
        {driver, L"Q_SRUN"},
        {driver, L"MapFileName"},
        {driver, L"DepExe"},
        {driver, L"DriverUpdateName"},
        {driver, L"SetupVersion"},
        {driver + L"\\Menu", L"Separators"},
        {L"Software\\ORVEX\\KVZ3\\Profile", L"KVZDEMO1"},
        {driver + L"\\Menu", L"920"},
        {driver + L"\\Menu", L"923"},
        {driver + L"\\Menu", L"930"},
        {driver + L"\\Menu", L"940"},
        {driver + L"\\Menu", L"950"},
        {driver + L"\\Menu", L"951"},
        {driver + L"\\Menu", L"999"},
        {L"Software\\ORVEX\\KVZ3\\Driver\\Other", L"ModelID"}};
    for (const CInspectPlatform& platform : QxiNamedPlatforms()) {
        for (int bits : {32, 64}) {
            // The program is handed its folders directly, while the command line gets only the
            // platform name and width and must arrive at the same folders itself.
            const std::wstring driverDir = bits == 64 ? platform.m_szDriverDir64 : platform.m_szDriverDir32;
            CSetupDataReg program;
            program.LoadBytes(bytes.data(), bytes.size(), driverDir,
                              QxiMakeFacts(platform, bits, platform.m_szSystemDir));
            for (const auto& [key, value] : queries) {
                // A new host and empty output strings for each query, so no text from an earlier
                // run can satisfy the comparison.
                CMemoryHost host(bytes);
                std::string out, err;
                const int code = QxiRunInspector({L"--platform", platform.m_szName, L"--build", std::to_wstring(bits),
                                                  L"--get", key, value, L"kit.inf"},
                                                 host, out, err);
                const std::wstring expected = program.LookupValue(key, value);
                // An empty answer still prints its line end: the output is then a single line feed
                // and the exit code is QXI_EXIT_FINDINGS, which lets a script tell it from a found
                // value.
                EXPECT_EQ(out, QxiToUtf8(expected) + "\n")
                    << QxiToUtf8(platform.m_szName) << "/" << bits << " " << QxiToUtf8(value);
                EXPECT_EQ(code, expected.empty() ? QXI_EXIT_FINDINGS : QXI_EXIT_OK);
            }
        }
    }
}

}   // namespace
