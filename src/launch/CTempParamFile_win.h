// A temporary parameter file ("Q_S" unique name in the user's temporary directory), UTF-16LE text
// followed by one zero character. The object owns its buffers; the file outlives it unless Remove().
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>

// Largest parameter file that is read; the files the suite writes hold a few hundred bytes.
constexpr DWORD QX_MAX_PARAM_FILE_BYTES = 64 * 1024;

// Opens a parameter file for reading: only a file on a disk (no pipe, no device) of at most
// QX_MAX_PARAM_FILE_BYTES, opened at identification level so that a server at the other end cannot
// act as the user. The handle with the file's size in *pcbFile, or INVALID_HANDLE_VALUE with nothing
// left open.
HANDLE QxOpenParamFileForReading(const wchar_t* pszPath, DWORD dwShareMode, DWORD* pcbFile);

// The open call of parameter files, for writing (Write) and for reading (QxOpenParamFileForReading).
// Tests point it elsewhere where the system cannot be brought to show the case: an open that fails after
// the unique name was made, and the impersonation level that a pipe server is granted.
using QxParamFileCreateFn = HANDLE(WINAPI*)(LPCWSTR, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD, DWORD, HANDLE);
extern QxParamFileCreateFn g_pfnParamFileCreate;

class CTempParamFile {
public:
    CTempParamFile() = default;
    ~CTempParamFile();   // Close() and Release(); the file itself stays
    CTempParamFile(const CTempParamFile&) = delete;
    CTempParamFile& operator=(const CTempParamFile&) = delete;

    // 1 with a new unique file path (the file is created empty), or 0.
    int CreateName();
    // Nonzero when the whole buffer was written to a new temporary file. On failure no file is left.
    int Write(const void* pBuffer, DWORD cbBuffer, DWORD* pcbWritten);
    // 1 when the whole file was read, else 0 (also for a file that QxOpenParamFileForReading refuses;
    // such a file stays where it is). The content stays owned by the object and is followed
    // by two zero bytes; pcbContent counts them.
    int Read(const wchar_t* pszPath, const BYTE** ppContent, DWORD* pcbContent);
    // 1, or 0 when closing an open handle failed.
    int Close();
    // 1 when the file is gone afterwards, else 0.
    int Remove();
    // Frees the path and the content.
    void Release();

    const wchar_t* GetPath() const { return m_pszPath ? m_pszPath.get() : L""; }

private:
    // Opens the file for the reading half of Read; 0 with everything opened closed again.
    int ReadOpenFile(std::unique_ptr<BYTE[]>& content, DWORD& cbContent);

    HANDLE m_hFile = INVALID_HANDLE_VALUE;   // the object itself owns the handle
    DWORD m_cchPath = 0;
    std::unique_ptr<wchar_t[]> m_pszPath;
    std::unique_ptr<BYTE[]> m_pContent;
    DWORD m_cbContent = 0;
};
