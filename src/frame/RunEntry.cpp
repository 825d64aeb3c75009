#include "frame/RunEntry.h"

std::wstring QxParamFileOfRunCommand(const std::wstring& command)
{
    const size_t option = command.find(L"/F");
    if (option == std::wstring::npos)
        return {};
    const size_t open = command.find(L'"', option);
    if (open == std::wstring::npos)
        return {};
    const size_t close = command.find(L'"', open + 1);
    if (close == std::wstring::npos)
        return {};
    return command.substr(open + 1, close - open - 1);
}
