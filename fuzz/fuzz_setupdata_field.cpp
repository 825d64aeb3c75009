// Field cutting and unquoting over any value: the one-pass cursor must give what GetField gives for each
// index, and GetField must follow a direct model of its rules.
#include "setupdata/CSetupDataFile.h"

#include "FuzzSetupDataSupport.h"

namespace {

// A field by the field rules, written independently of the reader's code.
std::wstring ModelField(const std::wstring& value, size_t index)
{
    std::wstring rest = value;
    if (rest.empty())
        return L"";
    // A quote as the first character hides commas up to the next quote; a quote further on hides
    // nothing. In "a,b",c the closing quote is at 4, the search for a comma starts at 5, and end
    // becomes 5. A leading quote that is never closed makes the cut fail, and the field then reads
    // as empty.
    auto fieldEnd = [](const std::wstring& r, size_t& end) -> bool {
        size_t from = 0;
        if (!r.empty() && r[0] == L'"') {
            const size_t close = r.find(L'"', 1);
            if (close == std::wstring::npos)
                return false;
            from = close + 1;
        }
        end = r.find(L',', from);
        return true;
    };
    for (size_t i = 0; i < index; ++i) {
        size_t end = 0;
        // Without another comma the value has fewer fields than the index asks for, which gives an
        // empty field, not an error.
        if (!fieldEnd(rest, end) || end == std::wstring::npos)
            return L"";
        rest = rest.substr(end + 1);
    }
    if (rest.empty())
        return L"";
    size_t end = 0;
    if (!fieldEnd(rest, end))
        return L"";
    const std::wstring field = rest.substr(0, end);
    std::wstring out;
    // Quotes are paired from the left and each pair comes out as one, so three in a row give two.
    // Single quotes around the field stay, since unquoting is a separate step.
    for (size_t i = 0; i < field.size(); ++i) {
        out.push_back(field[i]);
        if (field[i] == L'"' && i + 1 < field.size() && field[i + 1] == L'"')
            ++i;
    }
    return out;
}

}   // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::wstring value;
    CSetupDataFile::AppendBytes(value, std::string_view(reinterpret_cast<const char*>(data), size));

    // Next takes no index, so each cursor must be advanced exactly once per round to stay level
    // with GetField(value, i).
    CFieldCursor cursor(value);
    std::wstring scratch;
    // The same value cut while still in bytes gives the same fields, once widened.
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    CByteFieldCursor byteCursor(bytes);
    std::string byteScratch;
    // A value of n characters has at most n + 1 fields, so n + 2 rounds also ask past the last
    // one: ",," has three fields and gets four rounds. The cap of 80 bounds the work, as
    // ModelField cuts from the front again for each index.
    const size_t limit = value.size() + 2 < 80 ? value.size() + 2 : 80;
    for (size_t i = 0; i < limit; ++i) {
        const std::wstring field = CSetupDataFile::GetField(value, i);
        QX_FUZZ_CHECK(field == ModelField(value, i));
        QX_FUZZ_CHECK(std::wstring(cursor.Next(scratch)) == field);
        std::wstring byteField;
        CSetupDataFile::AppendBytes(byteField, byteCursor.Next(byteScratch));
        QX_FUZZ_CHECK(byteField == field);
        QX_FUZZ_CHECK(byteCursor.IsDone() == cursor.IsDone());
        QX_FUZZ_CHECK(field.size() <= value.size());
    }

    std::wstring trimmedBytes;
    CSetupDataFile::AppendBytes(trimmedBytes, CSetupDataFile::TrimBlanks(bytes));
    QX_FUZZ_CHECK(trimmedBytes == CSetupDataFile::TrimView(value));
    std::wstring unquotedBytes;
    CSetupDataFile::AppendBytes(unquotedBytes, CSetupDataFile::UnquoteText(bytes));
    QX_FUZZ_CHECK(unquotedBytes == CSetupDataFile::UnquoteView(value));

    // Only a non-empty result is checked: exactly one character must be gone from each end, and
    // both must be quotes.
    const std::wstring inner = CSetupDataFile::Unquote(value);
    if (!inner.empty()) {
        QX_FUZZ_CHECK(value.size() == inner.size() + 2);
        QX_FUZZ_CHECK(value.front() == L'"' && value.back() == L'"');
        QX_FUZZ_CHECK(value.compare(1, inner.size(), inner) == 0);
    }
    std::wstring key, rest;
    if (CSetupDataFile::SplitKeyValue(value, key, rest)) {
        // A key without "=" shows that the split is at the first one; the rest may hold more of
        // them.
        QX_FUZZ_CHECK(key.find(L'=') == std::wstring::npos);
        QX_FUZZ_CHECK(CSetupDataFile::TrimView(key) == key && CSetupDataFile::TrimView(rest) == rest);
    }
    return 0;
}
