#include "common/QxPathName.h"

#include <gtest/gtest.h>

#include <string>

TEST(QxPathName, BareFileNamesAndFullPaths)
{
    struct Row {
        std::wstring text;
        bool bare;
        bool full;
    } rows[] = {
        {L"QXPRN.DLL", true, false},
        {L"Q_S1F.TMP", true, false},
        {L"name with blanks.dll", true, false},
        {L"", false, false},
        {L"..", false, false},
        {L"..\\QXPRN.DLL", false, false},
        {L"../QXPRN.DLL", false, false},
        {L"QX..DLL", false, false},
        {L"sub\\QXPRN.DLL", false, false},
        {L"sub/QXPRN.DLL", false, false},
        {L"C:QXPRN.DLL", false, false},
        {L"QXPRN.DLL:stream", false, false},
        {L"\\QXPRN.DLL", false, false},
        {L"C:\\Windows\\QXPRN.DLL", false, true},
        {L"c:/dir/QXPRN.DLL", false, true},
        {L"\\\\server\\share\\QXPRN.DLL", false, true},
        {L"\\\\.\\pipe\\name", false, true},
        {L"//server/share/x", false, true},
        {L"1:\\x", false, false},
        {std::wstring(L"A\0..\\B", 6), false, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.text.begin(), r.text.end()));
        EXPECT_EQ(QxIsBareFileName(r.text), r.bare);
        EXPECT_EQ(QxIsFullPath(r.text), r.full);
    }
}
