/*
 * Converts between wide strings and UTF-8, builds JSON literals and compares text without regard
 * to ASCII case. All conversion to UTF-8, plain or JSON, runs through AppendUtf8Of, whose flag
 * decides which units may be copied in bulk and which need an escape. The way back checks each
 * sequence strictly before AppendUnit splits it into surrogates where needed. No state is kept
 * between calls, and malformed input yields U+FFFD instead of an error.
 */
#include "InspectText.h"

#include <cstdint>

namespace {

// Expects a code point up to 0x10FFFF that is no surrogate; AppendUtf8Of ensures this, nothing
// here checks it. U+20AC takes the three-byte branch and becomes E2 82 AC.
void AppendCodePoint(std::string& out, uint32_t cp)
{
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

void AppendUnit(std::wstring& out, uint32_t cp)
{
    // Pairs are written whatever the width of wchar_t. U+1F600 less 0x10000 is 0xF600, which gives
    // D83D from its upper bits and DE00 from its lower ten.
    if (cp >= 0x10000) {
        cp -= 0x10000;
        out.push_back(static_cast<wchar_t>(0xD800 + (cp >> 10)));
        out.push_back(static_cast<wchar_t>(0xDC00 + (cp & 0x3FF)));
    } else {
        out.push_back(static_cast<wchar_t>(cp));
    }
}

void AppendJsonAscii(std::string& out, char ch)
{
    const unsigned char c = static_cast<unsigned char>(ch);
    switch (c) {
    case '"':
        out += "\\\"";
        break;
    case '\\':
        out += "\\\\";
        break;
    case '\n':
        out += "\\n";
        break;
    case '\r':
        out += "\\r";
        break;
    case '\t':
        out += "\\t";
        break;
    default:
        if (c < 0x20) {
            static const char kHex[] = "0123456789abcdef";
            out += "\\u00";
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 15]);
        } else {
            out.push_back(ch);
        }
    }
}

wchar_t Upper(wchar_t c)
{
    // Plain range arithmetic keeps the result independent of the C locale.
    return (c >= L'a' && c <= L'z') ? static_cast<wchar_t>(c - L'a' + L'A') : c;
}

}   // namespace

namespace {

// The UTF-8 of text appended to out; with fJson, the characters a JSON string literal cannot hold as they
// are written as escapes (all of them ASCII, so no byte of a longer sequence is ever one).
template <bool fJson>
bool IsPlainAscii(uint32_t unit)
{
    if constexpr (fJson)
        return unit < 0x80 && unit >= 0x20 && unit != '"' && unit != '\\';
    return unit < 0x80;
}

template <bool fJson>
void AppendUtf8Of(std::string& out, std::wstring_view text)
{
    for (size_t i = 0; i < text.size(); ++i) {
        // Report texts are nearly all plain ASCII: a run of it is copied unit for byte in one go.
        size_t end = i;
        while (end < text.size() && IsPlainAscii<fJson>(static_cast<uint32_t>(text[end]) & 0xFFFF))
            ++end;
        if (end > i) {
            // The pointer is taken only after the resize, which may move the buffer.
            const size_t at = out.size();
            out.resize(at + (end - i));
            char* const run = out.data() + at;
            for (size_t k = i; k < end; ++k)
                run[k - i] = static_cast<char>(text[k]);
            i = end;
            if (i == text.size())
                break;
        }
        uint32_t unit = static_cast<uint32_t>(text[i]) & 0xFFFF;
        if (unit < 0x80) {
            AppendJsonAscii(out, static_cast<char>(unit));   // only JSON leaves such a unit to here
            continue;
        }
        // The bound on i + 1 keeps a high surrogate at the very end from reading past the text.
        // D83D DE00 joins to 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, and the extra increment
        // steps over the low half.
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size()) {
            const uint32_t low = static_cast<uint32_t>(text[i + 1]) & 0xFFFF;
            if (low >= 0xDC00 && low <= 0xDFFF) {
                AppendCodePoint(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                ++i;
                continue;
            }
        }
        // Only the lone surrogate itself is replaced; the unit after it is converted on its own in
        // the next round.
        if (unit >= 0xD800 && unit <= 0xDFFF)
            unit = 0xFFFD;
        AppendCodePoint(out, unit);
    }
}

}   // namespace

std::string QxiToUtf8(std::wstring_view text)
{
    std::string out;
    // One byte per unit is exact for ASCII; other text makes the string grow.
    out.reserve(text.size());
    AppendUtf8Of<false>(out, text);
    return out;
}

void QxiAppendUtf8(std::string& out, std::wstring_view text)
{
    AppendUtf8Of<false>(out, text);
}

std::wstring QxiFromUtf8(std::string_view text)
{
    std::wstring out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        int extra = 0;
        uint32_t cp = 0;
        // The smallest value that needs this length: C0 80 would decode to 0, below 0x80, and is
        // refused as overlong.
        uint32_t minimum = 0;
        if (lead < 0x80) {
            cp = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            extra = 1, cp = lead & 0x1F, minimum = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2, cp = lead & 0x0F, minimum = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3, cp = lead & 0x07, minimum = 0x10000;
        } else {
            out.push_back(static_cast<wchar_t>(0xFFFD));
            ++i;
            continue;
        }
        // The last continuation byte must lie inside the text: a three-byte lead at index 3 of 5
        // bytes fails, as 3 + 2 is not below 5.
        bool ok = i + static_cast<size_t>(extra) < text.size();
        for (int k = 1; ok && k <= extra; ++k) {
            const unsigned char c = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
            if ((c & 0xC0) != 0x80)
                ok = false;
            else
                cp = (cp << 6) | (c & 0x3F);
        }
        if (!ok || cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out.push_back(static_cast<wchar_t>(0xFFFD));
            // Only the lead is skipped, so decoding resumes at the very next byte and no valid
            // character behind a broken sequence is lost. A text ending in the cut sequence E2 82
            // therefore gives two U+FFFD.
            ++i;
            continue;
        }
        AppendUnit(out, cp);
        i += static_cast<size_t>(extra) + 1;
    }
    return out;
}

std::string QxiJsonString(std::wstring_view text)
{
    std::string out;
    out.reserve(text.size() + 2);
    QxiAppendJsonString(out, text);
    return out;
}

void QxiAppendJsonString(std::string& out, std::wstring_view text)
{
    out.push_back('"');
    AppendUtf8Of<true>(out, text);
    out.push_back('"');
}

std::wstring QxiUpperAscii(std::wstring_view text)
{
    std::wstring out(text);
    for (wchar_t& c : out)
        c = Upper(c);
    return out;
}

bool QxiEqualNoCase(std::wstring_view a, std::wstring_view b)
{
    // Equal lengths make the index valid for both texts below.
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (Upper(a[i]) != Upper(b[i]))
            return false;
    }
    return true;
}

bool QxiStartsWithNoCase(std::wstring_view text, std::wstring_view prefix)
{
    // The size test comes first so that substr yields exactly as many units as the prefix has.
    return text.size() >= prefix.size() && QxiEqualNoCase(text.substr(0, prefix.size()), prefix);
}
