/*
 * Writes a buffer to a newly named temporary file, or reads a parameter file whole into memory,
 * with one object holding the path, the open handle and the content. Write and Read both drop the
 * earlier state first, so a content pointer handed out by Read ends with the next Read, the next
 * accepted Write or the object. Both close the file before they return. The path outlives a
 * successful call, which lets Remove delete the file later; destruction alone leaves it on disk.
 */
#include "launch/CTempParamFile_win.h"

#include <cwchar>
#include <new>

#include "common/QxHandles_win.h"

namespace {

// Characters that the unique-name service may add after the directory.
constexpr DWORD kNameRoomChars = 260;
}   // namespace

// Both the reading and the writing open go through this pointer, so a replacement must also report
// failure as INVALID_HANDLE_VALUE.
QxParamFileCreateFn g_pfnParamFileCreate = &::CreateFileW;

HANDLE QxOpenParamFileForReading(const wchar_t* pszPath, DWORD dwShareMode, DWORD* pcbFile)
{
    if (pszPath == nullptr || pszPath[0] == L'\0' || pcbFile == nullptr)
        return INVALID_HANDLE_VALUE;
    *pcbFile = 0;
    // A path may name a pipe whose server would otherwise be allowed to impersonate the user.
    CKernelHandle file(g_pfnParamFileCreate(pszPath, GENERIC_READ, dwShareMode, nullptr, OPEN_EXISTING,
                                            FILE_ATTRIBUTE_TEMPORARY | SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION,
                                            nullptr));
    if (!file || ::GetFileType(file.Get()) != FILE_TYPE_DISK)
        return INVALID_HANDLE_VALUE;
    LARGE_INTEGER size;
    // The limit is tested on the 64-bit size, before it is narrowed to a DWORD.
    if (!::GetFileSizeEx(file.Get(), &size) || size.QuadPart < 0 ||
        static_cast<ULONGLONG>(size.QuadPart) > QX_MAX_PARAM_FILE_BYTES)
        return INVALID_HANDLE_VALUE;
    *pcbFile = static_cast<DWORD>(size.QuadPart);
    // From here the caller owns the handle and must close it; on the earlier returns the wrapper
    // closes it.
    return file.Release();
}

CTempParamFile::~CTempParamFile()
{
    Close();
    Release();
}

int CTempParamFile::CreateName()
{
    Close();
    Release();
    const DWORD cchDirNeeded = ::GetTempPathW(0, nullptr);
    if (cchDirNeeded == 0)
        return 0;
    std::unique_ptr<wchar_t[]> dir(new (std::nothrow) wchar_t[cchDirNeeded]());
    if (!dir)
        return 0;
    const DWORD cchDir = ::GetTempPathW(cchDirNeeded, dir.get());
    if (cchDir == 0 || cchDir >= cchDirNeeded)
        return 0;
    const DWORD cchName = cchDir + kNameRoomChars;
    std::unique_ptr<wchar_t[]> name(new (std::nothrow) wchar_t[cchName]());
    if (!name)
        return 0;
    // With 0 as the number, the system picks an unused name and creates the empty file to reserve
    // it.
    if (::GetTempFileNameW(dir.get(), L"Q_S", 0, name.get()) == 0 || name[0] == L'\0') {
        Release();
        return 0;
    }
    m_cchPath = static_cast<DWORD>(wcsnlen(name.get(), cchName));
    m_pszPath = std::move(name);
    return 1;
}

int CTempParamFile::Write(const void* pBuffer, DWORD cbBuffer, DWORD* pcbWritten)
{
    if (pBuffer == nullptr || cbBuffer == 0 || pcbWritten == nullptr)
        return 0;
    *pcbWritten = 0;
    if (!CreateName())
        return 0;
    // CREATE_ALWAYS, because the file already exists under the reserved name.
    m_hFile = g_pfnParamFileCreate(m_pszPath.get(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                   FILE_ATTRIBUTE_TEMPORARY, nullptr);
    if (m_hFile == INVALID_HANDLE_VALUE) {
        // The name service left an empty file behind; nobody would ever read or delete it.
        Remove();
        Release();
        return 0;
    }
    // A short write counts as failure, and the partial file is deleted.
    const int fWritten = ::WriteFile(m_hFile, pBuffer, cbBuffer, pcbWritten, nullptr) && *pcbWritten == cbBuffer;
    if (!fWritten)
        Remove();
    Close();
    return fWritten;
}

int CTempParamFile::ReadOpenFile(std::unique_ptr<BYTE[]>& content, DWORD& cbContent)
{
    DWORD cbFile = 0;
    m_hFile = QxOpenParamFileForReading(m_pszPath.get(), FILE_SHARE_READ, &cbFile);
    if (m_hFile == INVALID_HANDLE_VALUE)
        return 0;
    // The two extra zero bytes end the content as wide text. They are included in the reported
    // size: a 10-byte file gives 12, an empty one 2.
    content.reset(new (std::nothrow) BYTE[static_cast<size_t>(cbFile) + 2]());
    if (!content)
        return 0;
    DWORD cbDone = 0;
    while (cbDone < cbFile) {
        DWORD cbChunk = 0;
        // A read may deliver less than asked, hence the loop; zero bytes before the expected end
        // means the file became shorter, and the whole read fails.
        if (!::ReadFile(m_hFile, content.get() + cbDone, cbFile - cbDone, &cbChunk, nullptr) || cbChunk == 0)
            return 0;
        cbDone += cbChunk;
    }
    cbContent = cbFile + 2;
    return 1;
}

int CTempParamFile::Read(const wchar_t* pszPath, const BYTE** ppContent, DWORD* pcbContent)
{
    if (pszPath == nullptr)
        return 0;
    Close();
    Release();
    const size_t cchPath = wcslen(pszPath);
    if (cchPath >= 0xFFFFFFFFu)
        return 0;
    m_pszPath.reset(new (std::nothrow) wchar_t[cchPath + 1]);
    if (!m_pszPath)
        return 0;
    wmemcpy(m_pszPath.get(), pszPath, cchPath + 1);
    m_cchPath = static_cast<DWORD>(cchPath);

    std::unique_ptr<BYTE[]> content;
    DWORD cbContent = 0;
    const int fRead = ReadOpenFile(content, cbContent);
    Close();
    if (!fRead) {
        Release();
        return 0;
    }
    // Members take the content only after a complete read, so a failure leaves neither partial
    // data nor a path.
    m_pContent = std::move(content);
    m_cbContent = cbContent;
    if (ppContent != nullptr)
        *ppContent = m_pContent.get();
    if (pcbContent != nullptr)
        *pcbContent = m_cbContent;
    return 1;
}

int CTempParamFile::Close()
{
    if (m_hFile == INVALID_HANDLE_VALUE)
        return 1;
    const HANDLE hFile = m_hFile;
    // Forgotten even when closing fails: a failed close leaves no handle worth closing again.
    m_hFile = INVALID_HANDLE_VALUE;
    return ::CloseHandle(hFile) ? 1 : 0;
}

int CTempParamFile::Remove()
{
    if (!Close())
        return 0;
    // A file that is already gone counts as removed. The path is kept either way, so a failed
    // deletion can be tried again.
    if (m_pszPath && m_pszPath[0] != L'\0' && ::GetFileAttributesW(m_pszPath.get()) != INVALID_FILE_ATTRIBUTES) {
        if (!::DeleteFileW(m_pszPath.get()))
            return 0;
    }
    return 1;
}

// Forgets path and content but does not close the handle, so Close has to come first.
void CTempParamFile::Release()
{
    m_pszPath.reset();
    m_cchPath = 0;
    m_pContent.reset();
    m_cbContent = 0;
}
