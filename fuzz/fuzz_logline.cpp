// Log lines of any value: a value (a printer name, a path: others choose it) must stay inside its one
// line whatever it holds, must read back from the line when it holds no backslash, and the prefix must
// always have its fixed shape. Labels are the program's own text and pass as they are.
#include "common/DebugLogCore.h"

#include "FuzzRequire.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

std::wstring ConsumeText(FuzzedDataProvider& fdp, size_t maxLength, bool fControls)
{
    const size_t length = fdp.ConsumeIntegralInRange<size_t>(0, maxLength);
    std::wstring text;
    for (size_t i = 0; i < length && fdp.remaining_bytes() > 0; ++i) {
        wchar_t c;
        switch (fdp.ConsumeIntegralInRange<int>(0, 3)) {
        case 0:
            c = static_cast<wchar_t>(fdp.ConsumeIntegralInRange<uint32_t>(1, 0x20));
            break;
        case 1:
            c = static_cast<wchar_t>(fdp.ConsumeIntegralInRange<uint32_t>(0x7E, 0xA0));
            break;
        case 2:
            c = static_cast<wchar_t>(fdp.ConsumeIntegralInRange<uint32_t>(0x20, 0x7E));
            break;
        default:
            c = static_cast<wchar_t>(fdp.ConsumeIntegralInRange<uint32_t>(1, 0xFFFF));
            break;
        }
        if (!fControls && (c < 0x20 || (c >= 0x7F && c <= 0x9F)) && c != L'\n')
            c = L'.';
        text += c;
    }
    return text;
}

bool IsControlByte(unsigned char b)
{
    return b < 0x20 || (b >= 0x7F && b <= 0x9F);
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Reads the escapes "\uXXXX" back into code units; bytes stand for characters 0..255.
std::wstring Unescape(const std::string& bytes)
{
    std::wstring text;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\\' && i + 5 < bytes.size() && bytes[i + 1] == 'u') {
            int code = 0;
            bool ok = true;
            for (size_t j = i + 2; j < i + 6; ++j) {
                const int digit = HexValue(bytes[j]);
                ok = ok && digit >= 0;
                code = code * 16 + (digit < 0 ? 0 : digit);
            }
            if (ok) {
                text += static_cast<wchar_t>(code);
                i += 5;
                continue;
            }
        }
        text += static_cast<wchar_t>(static_cast<unsigned char>(bytes[i]));
    }
    return text;
}

}   // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider fdp(data, size);
    const uint32_t pid = fdp.ConsumeIntegral<uint32_t>();
    const uint32_t tick = fdp.ConsumeIntegral<uint32_t>();
    // Labels are literals of the program: no control character but a line feed (one label ends in one).
    const std::wstring label = ConsumeText(fdp, 40, false);
    const std::wstring value = ConsumeText(fdp, 600, true);

    char prefix[48];
    std::snprintf(prefix, sizeof prefix, "%04X;%5u:%02u.%03u; ", static_cast<unsigned>(pid),
                  static_cast<unsigned>(tick / 60000u), static_cast<unsigned>(tick / 1000u % 60u),
                  static_cast<unsigned>(tick % 1000u));
    const std::string labelLine = QxFormatLogLine(pid, tick, label);
    const std::string line = QxFormatLogLine(pid, tick, QxLogBodyStr(label.c_str(), value.c_str()));

    // The fixed prefix, the label's own bytes, " : ", the value's bytes, one line end.
    const std::string head(prefix);
    QX_FUZZ_CHECK(labelLine.compare(0, head.size(), head) == 0);
    QX_FUZZ_CHECK(labelLine.size() >= head.size() + 2 && labelLine.compare(labelLine.size() - 2, 2, "\r\n") == 0);
    const std::string labelBytes = labelLine.substr(head.size(), labelLine.size() - head.size() - 2);
    const std::string start = head + labelBytes + " : ";
    QX_FUZZ_CHECK(line.compare(0, start.size(), start) == 0);
    QX_FUZZ_CHECK(line.size() >= start.size() + 2 && line.compare(line.size() - 2, 2, "\r\n") == 0);
    const std::string valueBytes = line.substr(start.size(), line.size() - start.size() - 2);

    // The value cannot end its line or start another: not one control byte in its bytes.
    for (unsigned char b : valueBytes)
        QX_FUZZ_CHECK(!IsControlByte(b));
    // Every line feed of the label gives one line end; the value gives none.
    size_t labelFeeds = 0;
    for (wchar_t c : label)
        labelFeeds += c == L'\n' ? 1 : 0;
    size_t lineEnds = 0;
    for (size_t i = 0; i + 1 < line.size(); ++i)
        lineEnds += line[i] == '\r' && line[i + 1] == '\n' ? 1 : 0;
    QX_FUZZ_CHECK(lineEnds == labelFeeds + 1);

    // Nothing is lost: without a backslash of its own, the value reads back from its bytes.
    if (value.find(L'\\') == std::wstring::npos)
        QX_FUZZ_CHECK(Unescape(valueBytes) == value);
    // An ordinary value (no control character, nothing above 255) is written byte for byte.
    bool fOrdinary = true;
    for (wchar_t c : value)
        fOrdinary = fOrdinary && c <= 0xFF && !IsControlByte(static_cast<unsigned char>(c));
    if (fOrdinary) {
        QX_FUZZ_CHECK(valueBytes.size() == value.size());
        for (size_t i = 0; i < value.size(); ++i)
            QX_FUZZ_CHECK(static_cast<unsigned char>(valueBytes[i]) == value[i]);
    }
    return 0;
}
