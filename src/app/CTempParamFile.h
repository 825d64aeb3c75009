// A temporary parameter file ("Q_S" unique name in the user's temporary directory), UTF-16LE text
// followed by one zero character. The object owns its buffers; the file outlives it unless Remove().
#pragma once

#include <windows.h>

#include <cstdint>

class CTempParamFile {
public:
    CTempParamFile() = default;
    ~CTempParamFile();   // Close() and Release(); the file itself stays
    CTempParamFile(const CTempParamFile&) = delete;
    CTempParamFile& operator=(const CTempParamFile&) = delete;

    // 1 with a new unique file path (the file is created empty), or 0.
    int CreateName();
    // Nonzero when the whole buffer was written to a new temporary file.
    int Write(const void* pBuffer, DWORD cbBuffer, DWORD* pcbWritten);
    // 1 when the whole file was read, else 0. The content stays owned by the object and is followed
    // by two zero bytes; pcbContent counts them.
    int Read(const wchar_t* pszPath, const BYTE** ppContent, DWORD* pcbContent);
    // 1, or 0 when closing an open handle failed.
    int Close();
    // 1 when the file is gone afterwards, else 0.
    int Remove();
    // Frees the path and the content.
    void Release();

    const wchar_t* GetPath() const { return m_pszPath != nullptr ? m_pszPath : L""; }

private:
    HANDLE m_hFile = INVALID_HANDLE_VALUE;
    DWORD m_cchPath = 0;
    wchar_t* m_pszPath = nullptr;
    BYTE* m_pContent = nullptr;
    DWORD m_cbContent = 0;
};
