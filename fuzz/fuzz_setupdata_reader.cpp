// The setup-data reader over any bytes: lines, comments, sections and key lines. Besides not crashing,
// the key search must agree with a plain model built from the public line reader.
#include "setupdata/CSetupDataFile.h"

#include "FuzzSetupDataSupport.h"

#include <vector>

namespace {

bool EqualNoCase(const std::wstring& a, const std::wstring& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        wchar_t x = a[i], y = b[i];
        if (x >= L'a' && x <= L'z')
            x -= 32;
        if (y >= L'a' && y <= L'z')
            y -= 32;
        if (x != y)
            return false;
    }
    return true;
}

void CheckRawLines(const uint8_t* data, size_t size)
{
    CSetupDataFile file;
    if (!file.Load(reinterpret_cast<const char*>(data), size))
        return;
    size_t physical = 0;
    for (size_t i = 0; i < size; ++i)
        physical += data[i] == '\n';
    if (data[size - 1] != '\n')
        ++physical;
    std::wstring line;
    size_t count = 0;
    while (file.ReadLine(line)) {
        QX_FUZZ_CHECK(!line.empty());
        QX_FUZZ_CHECK(line.find(L'\n') == std::wstring::npos || line.find(L'\n') == line.size() - 1);
        QX_FUZZ_CHECK(line.find(L"//") == std::wstring::npos);
        ++count;
        QX_FUZZ_CHECK(file.GetLineNumber() == count);
    }
    QX_FUZZ_CHECK(count == physical);
}

// The key lines of the section after the position, by the key-line rules, using only public calls.
std::vector<std::wstring> ModelValues(CSetupDataFile& file, const std::wstring& key)
{
    std::vector<std::wstring> values;
    std::wstring line, k, v;
    while (file.ReadNextLine(line)) {
        QX_FUZZ_CHECK(CSetupDataFile::TrimView(line) == line);
        if (line.size() >= 2 && line.front() == L'[' && line.back() == L']')
            break;
        if (CSetupDataFile::SplitKeyValue(line, k, v) && EqualNoCase(k, key))
            values.push_back(v);
    }
    return values;
}

}   // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    CheckRawLines(data, size);

    // The first byte picks the section name's length, the next ones the name; the key is "k" or the
    // text before the first "=" in the data.
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const size_t nameLength = data[0] % 8;
    std::wstring section = FuzzWide(bytes.substr(1, nameLength));
    if (section.empty())
        section = L"Install";
    std::wstring key = L"k";
    const size_t eq = bytes.find('=');
    if (eq != std::string_view::npos && eq > 0 && eq < 16) {
        std::wstring candidate(CSetupDataFile::TrimView(FuzzWide(bytes.substr(eq > 8 ? eq - 8 : 0, eq > 8 ? 8 : eq))));
        if (!candidate.empty() && candidate.find(L'\n') == std::wstring::npos)
            key = candidate;
    }

    CSetupDataFile file;
    CSetupDataFile model;
    file.Load(bytes.data(), bytes.size());
    model.Load(bytes.data(), bytes.size());
    const bool found = file.FindSection(section);
    QX_FUZZ_CHECK(model.FindSection(section) == found);
    const std::vector<std::wstring> expected = ModelValues(model, key);
    std::vector<std::wstring> values;
    std::wstring value;
    while (file.FindKey(key, value)) {
        QX_FUZZ_CHECK(!value.empty());
        values.push_back(value);
    }
    QX_FUZZ_CHECK(value.empty());
    QX_FUZZ_CHECK(values == expected);
    QX_FUZZ_CHECK(!file.FindKey(key, value));
    return 0;
}
