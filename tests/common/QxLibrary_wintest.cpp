// Loading libraries: the restricted search of the process (in a child process, since it changes the
// process for good), and loading driver libraries by full path only.
#include "common/QxLibrary_win.h"

#include "DebugLogTestSupport.h"
#include "QxTestProcess.h"
#include "QxTestSupport.h"
#include "common/QxHandles_win.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr const char* kChildVariable = "QX_LIBSEARCH_CHILD";

std::wstring DepLibDir()
{
    return QxTestBuildDir() + L"\\tests\\deplib";
}

std::wstring EnvText(const char* pszName)
{
    const char* psz = std::getenv(pszName);
    std::wstring text;
    for (; psz != nullptr && *psz != '\0'; ++psz)
        text += static_cast<wchar_t>(static_cast<unsigned char>(*psz));
    return text;
}

std::wstring Slashed(std::wstring path)
{
    for (wchar_t& c : path) {
        if (c == L'\\')
            c = L'/';
    }
    return path;
}

std::wstring OwnPath()
{
    wchar_t szPath[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, szPath, MAX_PATH);
    return szPath;
}

}   // namespace

// Runs only as the child: QXTSTDEP.DLL lies in the current directory, QXPATHDEP.DLL in a PATH folder.
TEST(QxLibrarySearchChild, BareNamesAreNoLongerFoundInTheCurrentDirectoryOrPath)
{
    if (std::getenv(kChildVariable) == nullptr)
        GTEST_SKIP() << "runs in the child process of RestrictedSearch";
    for (const wchar_t* name : {L"QXTSTDEP.DLL", L"QXPATHDEP.DLL"}) {
        CModuleHandle before(LoadLibraryW(name));
        ASSERT_TRUE(before.IsValid()) << QxTestNarrow(name) << ": the child is set up so that the search finds it";
    }
    EXPECT_EQ(QxRestrictLibrarySearch(), 1) << "the system offers the default directories";
    for (const wchar_t* name : {L"QXTSTDEP.DLL", L"QXPATHDEP.DLL"}) {
        CModuleHandle after(LoadLibraryW(name));
        EXPECT_FALSE(after.IsValid()) << QxTestNarrow(name);
    }
    CModuleHandle system(LoadLibraryW(L"version.dll"));
    EXPECT_TRUE(system.IsValid()) << "system libraries are still found";

    // What the driver's libraries load later by bare name (or through delayed imports) is found in the
    // folder of a driver library once one is loaded from it, and in the installation folder once that
    // is added. Paths written with "/" count as with "\\".
    const std::wstring driverDir = EnvText("QX_LIBSEARCH_DRIVERDIR");
    const std::wstring installDir = EnvText("QX_LIBSEARCH_INSTALLDIR");
    ASSERT_FALSE(driverDir.empty());
    ASSERT_FALSE(installDir.empty());
    {
        CModuleHandle early(LoadLibraryW(L"QXLATEDEP.DLL"));
        ASSERT_FALSE(early.IsValid()) << "not in the search before its folder is known";
    }
    CModuleHandle driver(QxLoadDriverLibrary(Slashed(driverDir + L"\\QXDEPPRN.DLL").c_str()));
    ASSERT_TRUE(driver.IsValid());
    CModuleHandle late(LoadLibraryW(L"QXLATEDEP.DLL"));
    EXPECT_TRUE(late.IsValid()) << "the driver library's folder is in the search";
    {
        CModuleHandle early(LoadLibraryW(L"QXINSTDEP.DLL"));
        ASSERT_FALSE(early.IsValid());
    }
    EXPECT_EQ(QxAddLibraryFolder((installDir + L"\\").c_str()), 1);
    EXPECT_EQ(QxAddLibraryFolder(Slashed(installDir).c_str()), 1) << "a folder already in the search";
    CModuleHandle installed(LoadLibraryW(L"QXINSTDEP.DLL"));
    EXPECT_TRUE(installed.IsValid()) << "the installation folder is in the search";
    EXPECT_EQ(QxAddLibraryFolder(L"relative\\folder"), 0);
}

TEST(QxLibrary, RestrictedSearchLeavesOutTheCurrentDirectoryAndPath)
{
    if (std::getenv(kChildVariable) != nullptr)
        GTEST_SKIP();
    const std::wstring pathDir = QxTestMakeTempFolder(L"qxpathdep");
    ASSERT_FALSE(pathDir.empty());
    ASSERT_TRUE(CopyFileW((DepLibDir() + L"\\QXTSTDEP.DLL").c_str(), (pathDir + L"\\QXPATHDEP.DLL").c_str(), FALSE));
    // A driver folder with a driver library and a library it would load later, and an installation
    // folder with another one.
    const std::wstring driverDir = QxTestMakeTempFolder(L"qxdrvdir");
    const std::wstring installDir = QxTestMakeTempFolder(L"qxinstdir");
    for (const wchar_t* name : {L"QXDEPPRN.DLL", L"QXTSTDEP.DLL"})
        ASSERT_TRUE(CopyFileW((DepLibDir() + L"\\" + name).c_str(), (driverDir + L"\\" + name).c_str(), FALSE));
    ASSERT_TRUE(CopyFileW((DepLibDir() + L"\\QXTSTDEP.DLL").c_str(), (driverDir + L"\\QXLATEDEP.DLL").c_str(), FALSE));
    ASSERT_TRUE(CopyFileW((DepLibDir() + L"\\QXTSTDEP.DLL").c_str(), (installDir + L"\\QXINSTDEP.DLL").c_str(), FALSE));

    // The child's environment: this one, plus the marker and the folder at the front of PATH.
    std::vector<wchar_t> env;
    wchar_t* pszOwn = GetEnvironmentStringsW();
    for (const wchar_t* p = pszOwn; *p != L'\0'; p += wcslen(p) + 1) {
        std::wstring entry = p;
        if (_wcsnicmp(p, L"PATH=", 5) == 0)
            entry = L"PATH=" + pathDir + L";" + entry.substr(5);
        env.insert(env.end(), entry.begin(), entry.end());
        env.push_back(L'\0');
    }
    FreeEnvironmentStringsW(pszOwn);
    for (const std::wstring& entry : {std::wstring(L"QX_LIBSEARCH_CHILD=1"), L"QX_LIBSEARCH_DRIVERDIR=" + driverDir,
                                      L"QX_LIBSEARCH_INSTALLDIR=" + installDir}) {
        env.insert(env.end(), entry.begin(), entry.end());
        env.push_back(L'\0');
    }
    env.push_back(L'\0');

    const std::wstring directory = DepLibDir();
    CQxTestRunOptions options;
    options.pEnvironment = env.data();
    options.pszDirectory = directory.c_str();
    const CQxTestRun child = QxTestRunProcess(L"\"" + OwnPath() + L"\" --gtest_filter=QxLibrarySearchChild.*", options);
    ASSERT_TRUE(child.fStarted);
    ASSERT_TRUE(child.fEnded);
    EXPECT_EQ(child.dwExitCode, 0u) << "the child's test failed";
    DeleteFileW((pathDir + L"\\QXPATHDEP.DLL").c_str());
    RemoveDirectoryW(pathDir.c_str());
}

TEST(QxLibrary, DriverAndResourceLibrariesOnlyByFullPath)
{
    const std::wstring full = DepLibDir() + L"\\QXDEPPRN.DLL";
    {
        CModuleHandle library(QxLoadDriverLibrary(full.c_str()));
        EXPECT_TRUE(library.IsValid()) << "what it imports lies in its own folder";
    }
    {
        CModuleHandle resources(QxLoadResourceLibrary(full.c_str()));
        EXPECT_TRUE(resources.IsValid());
    }
    wchar_t szCurrent[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, szCurrent);
    SetCurrentDirectoryW(DepLibDir().c_str());
    for (const wchar_t* name :
         {L"QXDEPPRN.DLL", L".\\QXDEPPRN.DLL", L"\\QXDEPPRN.DLL", L"", static_cast<const wchar_t*>(nullptr)}) {
        SCOPED_TRACE(name != nullptr ? QxTestNarrow(name) : std::string("null"));
        CModuleHandle library(QxLoadDriverLibrary(name));
        EXPECT_FALSE(library.IsValid());
        CModuleHandle resources(QxLoadResourceLibrary(name));
        EXPECT_FALSE(resources.IsValid());
    }
    SetCurrentDirectoryW(szCurrent);
}

// A load that fails is logged with its path and the system's error code, which the caller still gets.
TEST(QxLibrary, FailedLoadLogsThePathAndTheSystemsErrorCode)
{
    struct Row {
        HMODULE (*load)(const wchar_t*);
        const char* name;
    } rows[] = {{QxLoadDriverLibrary, "QxLoadDriverLibrary"}, {QxLoadResourceLibrary, "QxLoadResourceLibrary"}};
    const std::wstring missing = DepLibDir() + L"\\QXNOSUCH.DLL";
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        CQxTestDebugLog log(L"qxlibrary");
        ASSERT_TRUE(log.IsOn());
        SetLastError(0);
        CModuleHandle library(r.load(missing.c_str()));
        const DWORD dwError = GetLastError();
        ASSERT_FALSE(library.IsValid());
        EXPECT_NE(dwError, 0u);
        EXPECT_TRUE(log.HasLine(std::string(r.name) + " : failed : " + QxTestNarrow(missing))) << log.Text();
        EXPECT_TRUE(log.HasLine(std::string(r.name) + " : LastError : " + std::to_string(dwError))) << log.Text();
    }
}
