// Placeholder definitions that let the whole program link while this subsystem is being built.
// Every function here is replaced by its real implementation; the file goes away when that is done.
#include "app/CTempParamFile.h"
#include "app/CTrayCmdInfo.h"
#include "app/DebugLog.h"

int LogInit(const wchar_t*, const wchar_t*) { return 0; }
int LogWrite(const wchar_t*) { return 0; }
int LogWriteStr(const wchar_t*, const wchar_t*) { return 0; }
int LogWriteInt(const wchar_t*, long long) { return 0; }
void LogClose() {}
int CTrayCmdTokenizer::GetToken(int, wchar_t*, int, wchar_t*, int) const { return -1; }
CTrayCmdInfo::CTrayCmdInfo() {}
CTrayCmdInfo::CTrayCmdInfo(const std::wstring& cmdLine) { m_strCmdLine = cmdLine; }
void CTrayCmdInfo::Reset() {}
void CTrayCmdInfo::ParseParam(const wchar_t*, const wchar_t*) {}
int CTrayCmdInfo::ParseCommandLine() { return 1; }
int CTrayCmdInfo::CompleteDriverAndPort() { return 0; }
int CTrayCmdInfo::CompleteModelID() { return 0; }
int CTrayCmdInfo::DeleteParamFile(const std::wstring&) { return 0; }
CTempParamFile::~CTempParamFile() {}
int CTempParamFile::CreateName() { return 0; }
int CTempParamFile::Write(const void*, DWORD, DWORD*) { return 0; }
int CTempParamFile::Read(const wchar_t*, const BYTE**, DWORD*) { return 0; }
int CTempParamFile::Close() { return 1; }
int CTempParamFile::Remove() { return 0; }
void CTempParamFile::Release() {}
