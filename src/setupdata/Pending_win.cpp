// Placeholder definitions that let the whole program link while this subsystem is being built.
// Every function here is replaced by its real implementation; the file goes away when that is done.
#include "setupdata/CSetupData.h"

std::wstring CSetupData::GetRegValue(const std::wstring&, const std::wstring&, const std::wstring&) { return {}; }
std::wstring CSetupData::GetRegValueByDriver(const std::wstring&, const std::wstring&, const std::wstring&) { return {}; }
bool CSetupData::GetDriverDir(const std::wstring&, std::wstring& d) { d.clear(); return false; }
bool CSetupData::GetDataFilePath(const std::wstring&, std::wstring& p) { p.clear(); return false; }
bool CSetupData::GetDriverName(const std::wstring&, std::wstring& n) { n.clear(); return false; }
bool CSetupData::GetDriverFiles(const std::wstring&, std::wstring& f, std::wstring& d) { f.clear(); d.clear(); return false; }
bool CSetupData::GetSetupDataPath(const std::wstring&, std::wstring& p) { p.clear(); return false; }
bool CSetupData::GetSetupDataPathByDriver(const std::wstring&, std::wstring& p) { p.clear(); return false; }
