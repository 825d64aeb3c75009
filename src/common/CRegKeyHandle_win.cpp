// The registry key owner: opens and creates with the system registry; closes the way the key was opened.
#include "common/CRegKeyHandle_win.h"

#include "common/QxRegistry_win.h"

#include <cstdint>
#include <new>
#include <vector>

namespace {

// A value that grows between the size query and the read is read again with the new size, this often.
constexpr int kEnumAttempts = 3;

// Constructing a wide string from a null pointer is undefined, so null has to be turned into an
// empty string here.
std::wstring TextOr(const wchar_t* psz)
{
    return psz ? std::wstring(psz) : std::wstring();
}

}   // namespace

// A constructor cannot hand back the result of Create or Open, so the caller learns the outcome
// from IsOpen.
CRegKeyHandle::CRegKeyHandle(HKEY hParent, const wchar_t* pszSubKey, BOOL fCreate, REGSAM samAccess)
{
    if (fCreate)
        CRegKeyHandle::Create(hParent, pszSubKey, nullptr, samAccess);
    else
        Open(hParent, pszSubKey, samAccess);
}

CRegKeyHandle::~CRegKeyHandle()
{
    // Close goes through m_pfnClose, a data member, so even this base destructor closes a key by
    // the route that a derived owner chose for it.
    CRegKeyHandle::Close();
}

int CRegKeyHandle::Open(HKEY hParent, const wchar_t* pszSubKey, REGSAM samAccess)
{
    // Any key already held is closed first, so it is gone even when this open then fails. It also
    // means hParent must not be this object's own key.
    CRegKeyHandle::Close();
    m_samAccess = OpenAccess(samAccess);
    m_fOpen = RegOpenKeyExW(hParent, pszSubKey, 0, m_samAccess, &m_hKey) == ERROR_SUCCESS;
    if (!m_fOpen)
        m_hKey = nullptr;
    return m_fOpen ? 1 : 0;
}

int CRegKeyHandle::Create(HKEY hParent, const wchar_t* pszSubKey, const wchar_t* pszClass, REGSAM samAccess)
{
    // Besides releasing the old key, this puts m_pfnClose back to RegCloseKey, the right partner
    // for the RegCreateKeyExW below.
    CRegKeyHandle::Close();
    m_samAccess = CreateAccess(samAccess);
    DWORD dwDisposition = 0;
    m_fOpen = RegCreateKeyExW(hParent, pszSubKey, 0, const_cast<wchar_t*>(pszClass), REG_OPTION_NON_VOLATILE,
                              m_samAccess, nullptr, &m_hKey, &dwDisposition) == ERROR_SUCCESS;
    if (!m_fOpen)
        m_hKey = nullptr;
    // An existing key gives 0 although m_fOpen is TRUE, so a caller that only wants a usable key
    // must ask IsOpen instead.
    return (m_fOpen && dwDisposition == REG_CREATED_NEW_KEY) ? 1 : 0;
}

LONG CRegKeyHandle::CloseWithSystem(HKEY hKey)
{
    return RegCloseKey(hKey);
}

void CRegKeyHandle::Close()
{
    // The key is closed before the members are reset, because m_pfnClose still holds the route it
    // was opened by. The reset then makes a second Close do nothing.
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
    std::wstring text;
    return QxReadRegString(m_hKey, pszValueName, text, cbSize) ? text : TextOr(pszDefault);
}

std::wstring CRegKeyHandle::EnumValue(DWORD dwIndex, std::wstring& valueName, LONG* plResult)
{
    // This is the result reported when no key is open.
    LONG lResult = ERROR_INVALID_HANDLE;
    std::wstring text;
    if (m_hKey != nullptr && m_fOpen) {
        try {
            for (int attempt = 0; attempt < kEnumAttempts; ++attempt) {
                // Buffers as large as the key's longest name and value, so that no value of the key is
                // cut short or taken for the end.
                DWORD cchMaxName = 0;
                DWORD cbMaxData = 0;
                // The sizes are asked for again on each attempt, since another process may have
                // stored a longer name or value meanwhile.
                lResult = RegQueryInfoKeyW(m_hKey, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                           &cchMaxName, &cbMaxData, nullptr, nullptr);
                if (lResult != ERROR_SUCCESS)
                    break;
                // The reported name length leaves out the terminator, hence the extra character.
                std::vector<wchar_t> name(static_cast<size_t>(cchMaxName) + 1, L'\0');
                // Two zero bytes beyond the data terminate it whatever the registry stored.
                std::vector<wchar_t> data(static_cast<size_t>(cbMaxData) / sizeof(wchar_t) + 2, L'\0');
                DWORD cchName = cchMaxName + 1;
                // Only cbMaxData bytes are offered, not the whole buffer, so the zeros at its end
                // survive. With 7 bytes the buffer has 7 / 2 + 2 = 5 characters, 10 bytes, and the
                // last 3 stay zero.
                DWORD cbData = cbMaxData;
                DWORD dwType = REG_NONE;
                lResult = RegEnumValueW(m_hKey, dwIndex, name.data(), &cchName, nullptr, &dwType,
                                        reinterpret_cast<BYTE*>(data.data()), &cbData);
                // After the last attempt the loop ends with this code still in lResult, and the
                // caller receives it.
                if (lResult == ERROR_MORE_DATA)
                    continue;
                if (lResult == ERROR_SUCCESS) {
                    valueName.assign(name.data(), cchName);
                    // Other types leave the text empty but still report success and the name, so a
                    // caller's enumeration can go on. The text ends at its first zero character.
                    if (dwType == REG_SZ || dwType == REG_EXPAND_SZ)
                        text.assign(data.data());
                }
                break;
            }
        } catch (const std::bad_alloc&) {
            lResult = ERROR_NOT_ENOUGH_MEMORY;
            text.clear();
        }
    }
    if (plResult != nullptr)
        *plResult = lResult;
    return text;
}

int CRegKeyHandle::DeleteValue(const wchar_t* pszValueName)
{
    if (m_hKey == nullptr || !m_fOpen)
        return 0;
    return RegDeleteValueW(m_hKey, pszValueName) == ERROR_SUCCESS ? 1 : 0;
}
