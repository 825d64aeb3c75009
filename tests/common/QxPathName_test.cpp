/*
 * Checks how three predicates sort a text as a bare file name, a full path or a name below a
 * folder, and how slashes are rewritten in place. In the table a bare name also counts as below
 * its folder, while a full path is neither of the two.
 */
#include "common/QxPathName.h"

#include <gtest/gtest.h>

#include <string>

TEST(QxPathName, BareFileNamesNamesBelowAFolderAndFullPaths)
{
    // The last row needs its explicit length of 6: without it the text would end at the zero and
    // pass as the bare name A.
    struct Row {
        std::wstring text;
        bool bare;
        bool full;
        bool below;   // a relative name that stays below its folder, sub-folders allowed
    } rows[] = {
        {L"QXPRN.DLL", true, false, true},
        {L"Q_S1F.TMP", true, false, true},
        {L"name with blanks.dll", true, false, true},
        {L"", false, false, false},
        {L"..", false, false, false},
        {L"..\\QXPRN.DLL", false, false, false},
        {L"../QXPRN.DLL", false, false, false},
        {L"QX..DLL", false, false, false},
        {L"sub\\QXPRN.DLL", false, false, true},
        {L"sub/QXPRN.DLL", false, false, true},
        {L"Res\\Sub\\QXRESENU.DLL", false, false, true},
        {L"sub\\..\\QXPRN.DLL", false, false, false},
        {L"/QXPRN.DLL", false, false, false},
        {L"C:QXPRN.DLL", false, false, false},
        {L"QXPRN.DLL:stream", false, false, false},
        {L"\\QXPRN.DLL", false, false, false},
        {L"C:\\Windows\\QXPRN.DLL", false, true, false},
        {L"c:/dir/QXPRN.DLL", false, true, false},
        {L"\\\\server\\share\\QXPRN.DLL", false, true, false},
        {L"\\\\.\\pipe\\name", false, true, false},
        {L"//server/share/x", false, true, false},
        {L"1:\\x", false, false, false},
        {std::wstring(L"A\0..\\B", 6), false, false, false},
    };
    // A text can fail all three checks: C:QXPRN.DLL depends on the current folder of its drive and
    // \QXPRN.DLL on the current drive.
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.text.begin(), r.text.end()));
        EXPECT_EQ(QxIsBareFileName(r.text), r.bare);
        EXPECT_EQ(QxIsFullPath(r.text), r.full);
        EXPECT_EQ(QxIsNameBelowFolder(r.text), r.below);
    }
}

TEST(QxPathName, ForwardSlashesBecomeBackslashes)
{
    wchar_t szName[] = L"Res/Sub\\QXRESENU.DLL/";
    QxUseBackslashes(szName);
    EXPECT_STREQ(szName, L"Res\\Sub\\QXRESENU.DLL\\");
    QxUseBackslashes(nullptr);
}
