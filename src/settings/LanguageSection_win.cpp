// Choosing the language section of a model profile for the user's language.
#include "settings/LanguageSection_win.h"

#include "common/QxHandles_win.h"
#include "common/QxPathName.h"
#include "common/QxString.h"
#include "settings/DriverSettings.h"
#include "settings/LanguageTable.h"
#include "common/RegLayout.h"

#include <new>
#include <string>
#include <vector>

namespace {

constexpr DWORD kFirstSectionChars = 128;
constexpr DWORD kMaxSectionChars = 1u << 24;   // beyond any real profile; treated as out of memory
constexpr LANGID kEnglishUs = 1033;

// The whole "Language" section: the buffer grows until the profile function no longer reports that it
// cut the text (it then returns size - 2). False when memory cannot be had.
bool ReadLanguageSection(const wchar_t* pszProfilePath, std::vector<wchar_t>& text)
{
    for (DWORD cch = kFirstSectionChars; cch <= kMaxSectionChars; cch *= 2) {
        text.assign(cch, L'\0');
        const DWORD got = GetPrivateProfileSectionW(QX_INI_LANGUAGE, text.data(), cch, pszProfilePath);
        // With 128 characters a result of 126 means the text may have been cut, and 256 are tried
        // next; 125 or less is complete. A section that really has 126 characters costs one more
        // read.
        if (got < cch - 2) {
            // A missing section or file gives got = 0 and leaves a single terminator, so it is
            // parsed as an empty table and is not an error.
            text.resize(got + 1);   // keep the final terminator of the last line
            return true;
        }
    }
    return false;
}

// Parses the table; QX_LANG_NO_MEMORY when it cannot be had.
int LoadLanguageTable(const wchar_t* pszProfilePath, std::vector<CLanguageEntry>& table)
{
    try {
        std::vector<wchar_t> text;
        if (!ReadLanguageSection(pszProfilePath, text))
            return QX_LANG_NO_MEMORY;
        table = QxParseLanguageTable(text.data(), text.size());
        return 0;
    } catch (const std::bad_alloc&) {
        return QX_LANG_NO_MEMORY;
    }
}

bool ValidArguments(const wchar_t* pszSection, const DWORD* pcbSection, const wchar_t* pszProfilePath)
{
    // The size is given in bytes and must cover at least the terminator.
    return pszSection != nullptr && pcbSection != nullptr && *pcbSection >= sizeof(wchar_t) && HasText(pszProfilePath);
}

// Writes the name and its size in bytes; QX_LANG_NO_ROOM when it does not fit.
int WriteSectionName(wchar_t* pszSection, DWORD* pcbSection, const std::wstring& name)
{
    // Bytes become characters, an odd byte being dropped. "English" needs 8 characters with its
    // terminator, so 16 bytes are reported back; when it does not fit, *pcbSection keeps the
    // caller's value.
    if (!QxCopy(pszSection, *pcbSection / sizeof(wchar_t), name))
        return QX_LANG_NO_ROOM;
    *pcbSection = static_cast<DWORD>((name.size() + 1) * sizeof(wchar_t));
    return 0;
}

bool IsSectionResDllPresent(const wchar_t* pszSection, const wchar_t* pszProfilePath)
{
    wchar_t szResDll[QX_MAX_PATH] = {};
    GetPrivateProfileStringW(pszSection, QX_INI_RESDLL, L"", szResDll, QX_MAX_PATH, pszProfilePath);
    return IsResDllPresent(szResDll, pszProfilePath) == 1;
}

}   // namespace

int IsResDllPresent(const wchar_t* pszFileName, const wchar_t* pszProfilePath)
{
    // A name that would lead out of the profile's folder never counts as present; one in a sub-folder
    // of it does.
    if (pszFileName == nullptr || !QxIsNameBelowFolder(pszFileName) || !HasText(pszProfilePath))
        return 0;
    const wchar_t* pLastSlash = nullptr;
    for (const wchar_t* p = pszProfilePath; *p != L'\0'; ++p) {
        if (*p == L'\\')
            pLastSlash = p;
    }
    if (pLastSlash == nullptr)
        return 0;
    // The count includes the backslash: in "C:\drv\m.ini" it stands at 6, so 7 characters are
    // copied and the file name can follow directly.
    const size_t cchDir = static_cast<size_t>(pLastSlash - pszProfilePath) + 1;
    // At least one character must remain for the terminator, which the zeroed szPath supplies
    // after the copy.
    if (cchDir >= QX_MAX_PATH)
        return 0;
    wchar_t szPath[QX_MAX_PATH] = {};
    for (size_t i = 0; i < cchDir; ++i)
        szPath[i] = pszProfilePath[i];
    if (!QxAppend(szPath, QX_MAX_PATH, pszFileName))
        return 0;
    return QxPathExists(szPath) ? 1 : 0;
}

int PickLanguageSection(wchar_t* pszSection, DWORD* pcbSection, const wchar_t* pszProfilePath, LANGID langId)
{
    if (!ValidArguments(pszSection, pcbSection, pszProfilePath))
        return QX_LANG_BAD_ARGUMENT;
    std::vector<CLanguageEntry> table;
    const int loaded = LoadLanguageTable(pszProfilePath, table);
    if (loaded < 0)
        return loaded;
    const int picked = QxPickLanguageEntry(table, langId);
    // No matching entry is not an error: an empty name is written and 0 returned, so callers must
    // also look at the text.
    return WriteSectionName(pszSection, pcbSection, picked >= 0 ? table[picked].m_szSection : std::wstring());
}

int FindResDllSection(wchar_t* pszSection, DWORD* pcbSection, const wchar_t* pszProfilePath)
{
    if (!ValidArguments(pszSection, pcbSection, pszProfilePath))
        return QX_LANG_BAD_ARGUMENT;
    std::vector<CLanguageEntry> table;
    const int loaded = LoadLanguageTable(pszProfilePath, table);
    if (loaded < 0)
        return loaded;
    // The entries are tried in table order and the first whose resource library exists wins,
    // whatever its language.
    for (const CLanguageEntry& entry : table) {
        if (IsSectionResDllPresent(entry.m_szSection.c_str(), pszProfilePath))
            return WriteSectionName(pszSection, pcbSection, entry.m_szSection);
    }
    return WriteSectionName(pszSection, pcbSection, std::wstring());
}

int GetLanguageSection(wchar_t* pszSection, DWORD* pcbSection, const wchar_t* pszProfilePath)
{
    if (!ValidArguments(pszSection, pcbSection, pszProfilePath))
        return QX_LANG_BAD_ARGUMENT;
    // Writing a name replaces the capacity with the size used, so the caller's value is kept and
    // restored before another try. After "Deu" a buffer of 100 bytes would count as 8, and
    // "English" would no longer fit.
    const DWORD cbCaller = *pcbSection;
    // The user's language is tried first, then US English; a section counts only if its resource
    // library is there. If neither serves, FindResDllSection below takes the first section that
    // does. An error code ends the search at once.
    for (LANGID langId : {GetUserDefaultLangID(), kEnglishUs}) {
        *pcbSection = cbCaller;
        const int picked = PickLanguageSection(pszSection, pcbSection, pszProfilePath, langId);
        if (picked < 0)
            return picked;
        if (pszSection[0] != L'\0' && IsSectionResDllPresent(pszSection, pszProfilePath))
            return picked;
    }
    *pcbSection = cbCaller;
    return FindResDllSection(pszSection, pcbSection, pszProfilePath);
}

int GetLanguageString(const wchar_t* pszValueName, wchar_t* pszOut, int cbOut, const wchar_t* pszProfilePath)
{
    if (pszValueName == nullptr || pszOut == nullptr || cbOut < static_cast<int>(sizeof(wchar_t)))
        return -1;
    pszOut[0] = L'\0';
    wchar_t szSection[QX_MAX_PATH] = {};
    DWORD cbSection = sizeof szSection;
    // An empty section name means that no language had its resource library, and it is reported as
    // -1 like an error.
    if (GetLanguageSection(szSection, &cbSection, pszProfilePath) < 0 || szSection[0] == L'\0')
        return -1;
    // The capacity arrives in bytes, while the profile function counts characters.
    const DWORD cchOut = static_cast<DWORD>(cbOut) / sizeof(wchar_t);
    const DWORD got = GetPrivateProfileStringW(szSection, pszValueName, L"", pszOut, cchOut, pszProfilePath);
    return (got > 0 && pszOut[0] != L'\0') ? 0 : -1;
}
