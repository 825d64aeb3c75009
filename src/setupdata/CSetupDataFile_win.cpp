#include "setupdata/CSetupDataFile.h"

#include "common/QxFile_win.h"

bool CSetupDataFile::Open(const std::wstring& path)
{
    Close();
    if (path.empty() || path.find(L'\0') != std::wstring::npos)
        return false;
    std::string bytes;
    if (!QxReadFileBytes(path.c_str(), bytes))
        return false;
    return Load(std::move(bytes));
}
