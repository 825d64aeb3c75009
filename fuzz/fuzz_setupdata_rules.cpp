// Datum typing, path macros, numbers and condition words over any text. Numbers must agree with the C
// library's reading, clamped to 32 bits; path expansion must keep to the shapes checked below.
#include "setupdata/CSetupDataFile.h"
#include "setupdata/CSetupDataReg.h"
#include "setupdata/SetupDataRules.h"

#include "FuzzSetupDataSupport.h"

#include <cwchar>

namespace {

bool IsNumberBlank(wchar_t c)
{
    return c == L' ' || (c >= L'\t' && c <= L'\r');
}

// The number by wcstoll, where wcstoll reads what the rules read (it also accepts a second "0x" after the
// sign in base 16 and digits beyond ASCII in some locales: those inputs are left out).
bool ModelNumber(const std::wstring& datum, int32_t& number)
{
    for (wchar_t c : datum) {
        if (c == 0 || c > 0x7F)
            return false;
    }
    int base = 10;
    std::wstring text = datum;
    if (text.size() >= 2 && text[0] == L'0' && (text[1] == L'x' || text[1] == L'X')) {
        base = 16;
        text = text.substr(2);
        size_t i = 0;
        while (i < text.size() && IsNumberBlank(text[i]))
            ++i;
        if (i < text.size() && (text[i] == L'+' || text[i] == L'-'))
            ++i;
        if (i + 1 < text.size() && text[i] == L'0' && (text[i + 1] == L'x' || text[i + 1] == L'X'))
            return false;
    }
    const long long value = std::wcstoll(text.c_str(), nullptr, base);
    number = value > INT32_MAX ? INT32_MAX : value < INT32_MIN ? INT32_MIN : static_cast<int32_t>(value);
    return true;
}

}   // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::wstring datum = FuzzWide(bytes);
    // The interpreter applies the rules to the file's bytes: they must answer as on the widened text.
    std::wstring widened;
    CSetupDataFile::AppendBytes(widened, bytes);

    const uint32_t type = GetDataType(datum);
    QX_FUZZ_CHECK(type == QX_REG_SZ || type == QX_REG_DWORD);

    int32_t expected = 0;
    if (ModelNumber(datum, expected))
        QX_FUZZ_CHECK(ParseNumber(datum) == expected);

    const std::wstring drv = (data[0] & 1) ? L"C:\\drv\\3" : L"D";
    const std::wstring sys = (data[0] & 2) ? L"C:\\windows\\system32" : L"";
    const std::wstring path = CSetupDataReg::ExpandPath(datum, drv, sys);
    std::wstring appended = L"prefix";
    QX_FUZZ_CHECK(CSetupDataReg::AppendExpandedPath(appended, datum, drv, sys) == path.size());
    QX_FUZZ_CHECK(appended == L"prefix" + path);
    QX_FUZZ_CHECK(GetDataType(bytes) == GetDataType(widened));
    QX_FUZZ_CHECK(ParseNumber(bytes) == ParseNumber(widened));
    std::wstring fromBytes = L"prefix";
    const size_t byteLength = CSetupDataReg::AppendExpandedPath(fromBytes, bytes, drv, sys);
    QX_FUZZ_CHECK(fromBytes == L"prefix" + CSetupDataReg::ExpandPath(std::wstring_view(widened), drv, sys));
    QX_FUZZ_CHECK(byteLength == fromBytes.size() - 6);
    const bool mentionsMacro =
        datum.find(L"DRIVERDIR") != std::wstring::npos || datum.find(L"SYSTEMDIR") != std::wstring::npos;
    std::wstring upper = datum;
    for (wchar_t& c : upper)
        c = (c >= L'a' && c <= L'z') ? static_cast<wchar_t>(c - 32) : c;
    if (upper == L"DRIVERDIR")
        QX_FUZZ_CHECK(path == drv);
    else if (upper == L"SYSTEMDIR")
        QX_FUZZ_CHECK(path == sys);
    else if (!mentionsMacro)
        QX_FUZZ_CHECK(path == CSetupDataFile::Unquote(datum));
    else if (!path.empty())
        QX_FUZZ_CHECK(path.compare(0, drv.size(), drv) == 0 || path.compare(0, sys.size(), sys) == 0);

    CPlatformFacts facts;
    facts.m_nPlatformId = data[0] % 3;
    facts.m_nMajorVersion = (data[0] >> 2) % 11;
    facts.m_nMinorVersion = (data[0] >> 6);
    facts.m_fBuild64 = (data[0] & 0x20) != 0;
    const bool holds = IsPlatformMatch(datum, facts);
    QX_FUZZ_CHECK(IsPlatformMatch(bytes, facts) == IsPlatformMatch(std::wstring_view(widened), facts));
    if (datum.empty())
        QX_FUZZ_CHECK(holds);
    if (holds && !datum.empty())
        QX_FUZZ_CHECK(datum.size() >= 3 && datum.size() <= 10);
    return 0;
}
