// Command texts of any content: the tokenizer and the option table must never crash, overrun or
// hang, and the option walk must agree with a plain, literal reading of the syntax (every option
// re-scanned from the start of the text), which is kept here as the reference.
#include "launch/CTrayCmdInfo.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// Command texts are short; the reference walk costs the square of the length.
constexpr size_t kMaxChars = 4096;

class CReference {
public:
    explicit CReference(const std::wstring& text) : m_text(text), m_count(static_cast<int64_t>(text.size())) {}

    // The walk as the syntax describes it, position by position.
    int GetToken(int index, std::wstring& name, std::wstring& value) const
    {
        name.clear();
        value.clear();
        if (m_count == 0)
            return -1;
        int outside = 1;
        int token = 0;
        int64_t n = 0;
        int64_t i = 0;
        while (i < m_count) {
            if (outside == 1 && At(i) == L'/') {
                int64_t end = i + 1;
                while (end < m_count && !EndsName(At(end)))
                    ++end;
                int64_t k = end;
                n = ReadLengthPrefix(k, k);
                if (token == index)
                    return Extract(i + 1, end, k, n, name, value);
                ++token;
                if (n > 0) {
                    i = k + n + 1;
                } else {
                    if (At(k) == L'"')
                        outside = !outside;
                    i = k;
                }
            } else if (n == 0 && At(i) == L'"') {
                outside = !outside;
            }
            ++i;
        }
        return -1;
    }

private:
    wchar_t At(int64_t i) const { return i >= 0 && i < m_count ? m_text[static_cast<size_t>(i)] : L'\0'; }
    static bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }
    static bool EndsName(wchar_t c)
    {
        return IsDigit(c) || c == L' ' || c == L'\t' || c == L'\r' || c == L'\n' || c == L'"' || c == L'/';
    }
    int64_t ReadLengthPrefix(int64_t pos, int64_t& k) const
    {
        int64_t number = 0;
        int64_t scanned = 0;
        int64_t j = pos;
        for (; j < m_count && At(j) != L'"' && At(j) != L'/' && At(j) != L'\n'; ++j, ++scanned) {
            if (IsDigit(At(j))) {
                number = number * 10 + (At(j) - L'0');
                if (number > 0x7FFFFFFF)
                    number = 0x7FFFFFFF;
            }
        }
        if (scanned != 0)
            k = j - 1;
        return number;
    }
    int Extract(int64_t nameStart, int64_t nameEnd, int64_t k, int64_t n, std::wstring& name, std::wstring& value) const
    {
        std::wstring v;
        if (n > 0) {
            if (k + n + 1 < m_count) {
                int64_t q = k;
                while (q < m_count && At(q) != L'"')
                    ++q;
                if (q >= m_count)
                    return -1;
                for (int64_t c = q + 1; c < m_count && c <= q + n; ++c)
                    v += At(c);
            }
        } else {
            int64_t j = k;
            while (j < m_count && At(j) != L'"' && At(j) != L'/' && At(j) != L'\n')
                ++j;
            if (j < m_count && At(j) == L'"') {
                int64_t m = 0;
                while (j + 1 + m < m_count && At(j + 1 + m) != L'"' && At(j + 1 + m) != L'\n')
                    ++m;
                if (m != 0 && m + k + 1 < m_count)
                    v = m_text.substr(static_cast<size_t>(j + 1), static_cast<size_t>(m));
            }
        }
        if (v.size() >= 260)
            return -1;
        const int64_t nameLength = nameEnd - nameStart > 79 ? 79 : nameEnd - nameStart;
        name = m_text.substr(static_cast<size_t>(nameStart), static_cast<size_t>(nameLength));
        value = v;
        return static_cast<int>(v.size());
    }

    const std::wstring& m_text;
    int64_t m_count;
};

// The record as text for comparing two parses.
std::wstring Fields(const CTrayCmdInfo& i)
{
    std::wstring f;
    for (const std::wstring* s :
         {&i.m_szPrinterName, &i.m_szDriverName, &i.m_szPortName, &i.m_szModelID, &i.m_szParamFile, &i.m_szJ,
          &i.m_szQXM, &i.m_szT, &i.m_szL, &i.m_szN, &i.m_szIC, &i.m_szX, &i.m_szPS, &i.m_szRP})
        f += *s + L'\x1F';
    for (int n : {i.m_fRemove, i.m_fS, i.m_fPref, i.m_fC, i.m_fU, i.m_fIconInstall, i.m_IconFrom, i.m_fSPL, i.m_nHWND,
                  i.m_fDP, i.m_fA, i.m_fPPOP, i.m_fBSR, i.m_fTD})
        f += std::to_wstring(n) + L'\x1F';
    return f;
}

// Stored text up to its terminator, but never reading past the buffer.
std::wstring Terminated(const wchar_t* buffer, size_t cch)
{
    size_t n = 0;
    while (n < cch && buffer[n] != L'\0')
        ++n;
    if (n == cch)
        std::abort();   // the output was not terminated inside its buffer
    return std::wstring(buffer, n);
}

void Check(const std::wstring& text)
{
    CTrayCmdInfo walked;
    walked.m_strCmdLine = text;
    walked.ParseOptions(1);

    const CReference reference(text);
    CTrayCmdInfo stepped;
    stepped.m_strCmdLine = text;
    for (int index = 0;; ++index) {
        std::wstring refName;
        std::wstring refValue;
        const int expected = reference.GetToken(index, refName, refValue);

        wchar_t name[260];
        wchar_t value[260];
        const int got = stepped.GetToken(index, name, 260, value, 260);
        if (got != expected)
            std::abort();
        // Compare whole buffers up to the result's length; names and values may hold zero characters.
        if (got >= 0) {
            if (std::wstring(value, static_cast<size_t>(got)) != refValue || value[got] != L'\0')
                std::abort();
            if (std::wstring(name, refName.size()) != refName || name[refName.size()] != L'\0')
                std::abort();
        } else if (Terminated(name, 260) != L"" || Terminated(value, 260) != L"") {
            std::abort();
        }
        if (got < 0)
            break;
        stepped.ParseParam(name, value);
        if ((name[0] == L'F' || name[0] == L'f') && (name[1] == L'U' || name[1] == L'u') && name[2] == L'\0')
            stepped.m_szParamFile = value;
    }
    if (Fields(walked) != Fields(stepped))
        std::abort();

    // Small buffers: a result that fits, or -1 with both outputs empty.
    wchar_t smallName[3];
    wchar_t smallValue[4];
    const int small = walked.GetToken(0, smallName, 3, smallValue, 4);
    if (small > 3 || Terminated(smallName, 3).size() > 2 || Terminated(smallValue, 4).size() > 3)
        std::abort();
}

}   // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte chooses how the rest becomes text: one character per byte, or UTF-16LE pairs.
    const uint8_t* p = data + 1;
    const size_t n = size - 1;
    std::wstring text;
    if (data[0] & 1) {
        for (size_t i = 0; i + 1 < n && text.size() < kMaxChars; i += 2)
            text += static_cast<wchar_t>(p[i] | (p[i + 1] << 8));
    } else {
        for (size_t i = 0; i < n && text.size() < kMaxChars; ++i)
            text += static_cast<wchar_t>(p[i]);
    }
    Check(text);
    return 0;
}
