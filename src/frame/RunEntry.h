// The parameter file named in a start-up entry's command text.
#pragma once

#include <string>

// The text between the first two double quotes that follow the first "/F" (which also finds "/FU");
// empty when there is no "/F" or either quote is missing.
std::wstring QxParamFileOfRunCommand(const std::wstring& command);
