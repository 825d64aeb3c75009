// The parameter file named in a start-up entry's command text, and whether the entry starts this
// program at all.
#pragma once

#include <string>

// The text between the first two double quotes that follow the first "/F" (which also finds "/FU");
// empty when there is no "/F" or either quote is missing.
std::wstring QxParamFileOfRunCommand(const std::wstring& command);

// The program a command text starts: the text inside the leading double quotes, or, unquoted, the
// text up to the first ".EXE" (any case) that ends at a blank or at the end. Empty when there is none.
std::wstring QxProgramOfRunCommand(const std::wstring& command);

// True when the command starts Q_S40IC.EXE (in any folder, any case). A value named after a printer
// in the user's Run key may belong to another program; only ours may be removed with its file.
bool QxIsOwnRunCommand(const std::wstring& command);
