// The registry key owner: opens and creates with the system registry; closes the way the key was opened.
#include "common/CRegKeyHandle_win.h"

#include <cstdint>
#include <new>
#include <vector>

namespace {

constexpr DWORD kEnumNameChars = 256;
constexpr DWORD kEnumDataBytes = 512;

std::wstring TextOr(const wchar_t* psz)
{
    return psz ? std::wstring(psz) : std::wstring();
}

}   // namespace

CRegKeyHandle::CRegKeyHandle(HKEY hParent, const wchar_t* pszSubKey, BOOL fCreate, REGSAM samAccess)
{
    if (fCreate)
        CRegKeyHandle::Create(hParent, pszSubKey, nullptr, samAccess);
    else
        Open(hParent, pszSubKey, samAccess);
}

CRegKeyHandle::~CRegKeyHandle()
{
    CRegKeyHandle::Close();
}

int CRegKeyHandle::Open(HKEY hParent, const wchar_t* pszSubKey, REGSAM samAccess)
{
    CRegKeyHandle::Close();
    m_samAccess = OpenAccess(samAccess);
    m_fOpen = RegOpenKeyExW(hParent, pszSubKey, 0, m_samAccess, &m_hKey) == ERROR_SUCCESS;
    if (!m_fOpen)
        m_hKey = nullptr;
    return m_fOpen ? 1 : 0;
}

int CRegKeyHandle::Create(HKEY hParent, const wchar_t* pszSubKey, const wchar_t* pszClass, REGSAM samAccess)
{
    CRegKeyHandle::Close();
    m_samAccess = CreateAccess(samAccess);
    DWORD dwDisposition = 0;
    m_fOpen = RegCreateKeyExW(hParent, pszSubKey, 0, const_cast<wchar_t*>(pszClass), REG_OPTION_NON_VOLATILE,
                              m_samAccess, nullptr, &m_hKey, &dwDisposition) == ERROR_SUCCESS;
    if (!m_fOpen)
        m_hKey = nullptr;
    return (m_fOpen && dwDisposition == REG_CREATED_NEW_KEY) ? 1 : 0;
}

LONG CRegKeyHandle::CloseWithSystem(HKEY hKey)
{
    return RegCloseKey(hKey);
}

void CRegKeyHandle::Close()
{
    if (m_hKey != nullptr)
        m_pfnClose(m_hKey);
    m_hKey = nullptr;
    m_fOpen = FALSE;
    m_pfnClose = &CloseWithSystem;
}

std::wstring CRegKeyHandle::QueryString(const wchar_t* pszValueName, const wchar_t* pszDefault, DWORD cbSize)
{
    if (m_hKey == nullptr || !m_fOpen)
        return TextOr(pszDefault);
    try {
        if (cbSize == 0) {
            if (RegQueryValueExW(m_hKey, pszValueName, nullptr, nullptr, nullptr, &cbSize) != ERROR_SUCCESS)
                cbSize = 0;
            if (cbSize == 0)
                return TextOr(pszDefault);
        }
        // Two zero bytes beyond the value terminate it whatever the registry stored.
        const uint64_t cbBuffer = static_cast<uint64_t>(cbSize) + 2;
        std::vector<wchar_t> buffer(static_cast<size_t>((cbBuffer + 1) / sizeof(wchar_t)), L'\0');
        DWORD cbRead = cbSize;
        if (RegQueryValueExW(m_hKey, pszValueName, nullptr, nullptr, reinterpret_cast<BYTE*>(buffer.data()), &cbRead) !=
            ERROR_SUCCESS)
            return TextOr(pszDefault);
        return std::wstring(buffer.data());
    } catch (const std::bad_alloc&) {
        return TextOr(pszDefault);
    }
}

std::wstring CRegKeyHandle::EnumValue(DWORD dwIndex, std::wstring& valueName)
{
    if (m_hKey == nullptr || !m_fOpen)
        return std::wstring();
    try {
        std::vector<wchar_t> name(kEnumNameChars + 1, L'\0');
        std::vector<wchar_t> data(kEnumDataBytes / sizeof(wchar_t) + 1, L'\0');
        DWORD cchName = kEnumNameChars;
        DWORD cbData = kEnumDataBytes;
        if (RegEnumValueW(m_hKey, dwIndex, name.data(), &cchName, nullptr, nullptr,
                          reinterpret_cast<BYTE*>(data.data()), &cbData) != ERROR_SUCCESS)
            return std::wstring();
        valueName.assign(name.data());
        return std::wstring(data.data());
    } catch (const std::bad_alloc&) {
        return std::wstring();
    }
}

int CRegKeyHandle::DeleteValue(const wchar_t* pszValueName)
{
    if (m_hKey == nullptr || !m_fOpen)
        return 0;
    return RegDeleteValueW(m_hKey, pszValueName) == ERROR_SUCCESS ? 1 : 0;
}
