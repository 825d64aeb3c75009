/*
 * Checks by tables of command lines how a run command is read: one function takes the parameter
 * file out of it, the other tells whether it starts this program. The answers are separate, as a
 * command for another program can carry a /FU file too.
 */
#include "frame/RunEntry.h"

#include <gtest/gtest.h>

// Letters directly after /F are skipped, so /FU"x.tmp" gives x.tmp, but /EF must not pass for /F.
TEST(RunEntry, ParamFileIsTheQuotedTextAfterTheFileOption)
{
    struct Row {
        const wchar_t* command;
        // Empty stands for a missing option, missing quotes and an empty quoted name alike, so a
        // caller cannot tell these apart.
        const wchar_t* path;
    } rows[] = {
        {L"\"C:\\Program Files\\ORVEX\\KVZ3\\Q_S40IC.EXE\" /FU \"C:\\Temp\\Q_S1A2.tmp\"", L"C:\\Temp\\Q_S1A2.tmp"},
        {L"Q_S40IC.EXE /F \"C:\\a b\\p.tmp\" /EF \"HKCU\"", L"C:\\a b\\p.tmp"},
        {L"Q_S40IC.EXE /FU\"x.tmp\"", L"x.tmp"},
        {L"Q_S40IC.EXE /FU \"\"", L""},
        {L"Q_S40IC.EXE /P \"Office\" /EF \"HKCU\"", L""},     // no /F at all
        {L"Q_S40IC.EXE /FU C:\\Temp\\Q_S1.tmp", L""},         // no quotes
        {L"Q_S40IC.EXE /FU \"C:\\Temp\\Q_S1.tmp", L""},       // closing quote missing
        {L"/f \"lower.tmp\"", L""},                           // the option is matched with its case
        {L"\"first\" /FU \"second\" \"third\"", L"second"},   // quotes before the option do not count
        {L"", L""},
    };
    for (const Row& row : rows)
        EXPECT_EQ(QxParamFileOfRunCommand(row.command), row.path) << testing::PrintToString(std::wstring(row.command));
}

// The whole file name must match, in either case. An unquoted path cannot simply be cut at its
// first blank: that would leave C:\Program of the third row.
TEST(RunEntry, OnlyACommandThatStartsThisProgramIsOurs)
{
    struct Row {
        const wchar_t* command;
        bool ours;
    } rows[] = {
        {L"\"C:\\Program Files\\ORVEX\\KVZ3\\Q_S40IC.EXE\" /FU \"C:\\Temp\\Q_S1A2.tmp\" /EF \"HKCU\"", true},
        {L"\"c:\\kvz\\q_s40ic.exe\" /P \"Office\"", true},
        {L"C:\\Program Files\\ORVEX\\KVZ3\\Q_S40IC.EXE /FU \"C:\\Temp\\Q_S1.tmp\"", true},   // unquoted, blanks
        {L"  Q_S40IC.EXE", true},
        {L"\"C:/kvz/Q_S40IC.EXE\"", true},
        {L"\"C:\\Tools\\Backup.exe\" /FU \"C:\\Temp\\Q_S1A2.tmp\"", false},   // another program, same file
        {L"C:\\Tools\\Other.exe Q_S40IC.EXE", false},                         // ours only as an argument
        {L"\"C:\\Tools\\Other.exe\" \"C:\\kvz\\Q_S40IC.EXE\"", false},
        {L"\"C:\\kvz\\XQ_S40IC.EXE\"", false},
        {L"\"C:\\kvz\\Q_S40IC.EXE.bak\"", false},
        {L"\"C:\\kvz\\Q_S40IC.EXE", false},   // closing quote missing
        {L"C:\\kvz\\Q_S40IC.EXEC", false},
        {L"C:\\kvz\\Q_S40IC", false},
        {L"", false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(QxIsOwnRunCommand(row.command), row.ours) << testing::PrintToString(std::wstring(row.command));
}
