/*
 * Turns log text into the bytes of a line and passes finished bodies to an installed sink. Each
 * writer tests its arguments and the switch, builds a body and hands it to Emit, which calls the
 * sink. The sink pointer is the only shared state and doubles as the on/off switch. The appender
 * behind it is expected to call back into the line formatter and the size and path helpers here.
 */
#include "common/DebugLogCore.h"

#include "common/DebugLog.h"

#include <atomic>
#include <cstdio>
#include <new>

namespace {

std::atomic<QxLogSink> s_sink{nullptr};

void AppendByteText(std::string& out, const std::wstring& text)
{
    for (wchar_t c : text) {
        // Where wchar_t is wider than 16 bits, only the low 16 bits count, which keeps the escape
        // at four digits.
        const uint32_t code = static_cast<uint32_t>(c) & 0xFFFFu;
        if (code == L'\n') {
            out += "\r\n";
        } else if (code <= 0xFFu) {
            out += static_cast<char>(static_cast<unsigned char>(code));
        } else {
            // The longest escape takes six characters and a terminator, so it fits.
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04X", static_cast<unsigned>(code));
            out += escape;
        }
    }
}

// Writers return 0 without touching the sink when logging is off.
int Emit(const std::wstring& body)
{
    // The pointer is loaded once, so the test and the call see the same sink even if it is changed
    // in between.
    const QxLogSink sink = s_sink.load(std::memory_order_acquire);
    return sink != nullptr ? sink(body) : 0;
}

}   // namespace

void QxLogSetSink(QxLogSink sink)
{
    s_sink.store(sink, std::memory_order_release);
}

bool QxLogIsOn()
{
    return s_sink.load(std::memory_order_acquire) != nullptr;
}

std::wstring QxLogEscapeValue(const wchar_t* pszValue)
{
    std::wstring out;
    for (const wchar_t* p = pszValue; *p != L'\0'; ++p) {
        const uint32_t code = static_cast<uint32_t>(*p) & 0xFFFFu;
        if (code < 0x20u || (code >= 0x7Fu && code <= 0x9Fu)) {
            static const wchar_t kHex[] = L"0123456789ABCDEF";
            out += L"\\u00";
            out += kHex[code >> 4];
            out += kHex[code & 0xFu];
        } else {
            out += *p;
        }
    }
    return out;
}

std::wstring QxLogBodyStr(const wchar_t* pszLabel, const wchar_t* pszText)
{
    std::wstring body(pszLabel);
    body += L" : ";
    body += QxLogEscapeValue(pszText);
    return body;
}

bool QxLogNeedsNewFile(uint64_t cbFile, uint64_t cbLine)
{
    // The subtraction cannot wrap, because the test before it has ruled out cbFile at or above the
    // cap. With 16 bytes left, a 16-byte line still fits and a 17-byte line asks for a new file.
    return cbFile > 0 && (cbFile >= QX_LOG_CAP_BYTES || cbLine > QX_LOG_CAP_BYTES - cbFile);
}

std::wstring QxLogOldPath(const std::wstring& logPath)
{
    if (logPath.empty())
        return std::wstring();
    const size_t nameStart = logPath.find_last_of(L"\\/:");
    const size_t dot = logPath.rfind(L'.');
    // A dot counts only after the last separator. In C:\a.b\log the dot belongs to the directory,
    // so the result is C:\a.b\log.OLD.
    const bool fHasExtension = dot != std::wstring::npos && (nameStart == std::wstring::npos || dot > nameStart);
    return (fHasExtension ? logPath.substr(0, dot) : logPath) + L".OLD";
}

std::wstring QxLogBodyInt(const wchar_t* pszLabel, long long nValue)
{
    std::wstring body(pszLabel);
    body += L" : ";
    body += std::to_wstring(nValue);
    return body;
}

std::string QxFormatLogLine(uint32_t nProcessId, uint32_t nTickMs, const std::wstring& body)
{
    char prefix[48];
    // Minutes are not wrapped into hours: a tick of 3723004 ms gives 62 minutes, 03 seconds and
    // 004 milliseconds.
    std::snprintf(prefix, sizeof prefix, "%04X;%5u:%02u.%03u; ", static_cast<unsigned>(nProcessId),
                  static_cast<unsigned>(nTickMs / 60000u), static_cast<unsigned>(nTickMs / 1000u % 60u),
                  static_cast<unsigned>(nTickMs % 1000u));
    std::string line(prefix);
    // This is only a starting size; escapes and expanded line feeds make the string grow further.
    line.reserve(line.size() + body.size() + 2);
    AppendByteText(line, body);
    line += "\r\n";
    return line;
}

// The writers themselves are portable: a null argument or a switched-off log costs one test.
// Building the body may throw (bad_alloc); the line is then lost like any other failed write.
int LogWrite(const wchar_t* pszText)
{
    // Testing the switch before the body is built spares a disabled log the allocation.
    if (pszText == nullptr || !QxLogIsOn())
        return 0;
    try {
        return Emit(std::wstring(pszText));
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

int LogWriteStr(const wchar_t* pszLabel, const wchar_t* pszText)
{
    if (pszLabel == nullptr || pszText == nullptr || !QxLogIsOn())
        return 0;
    try {
        return Emit(QxLogBodyStr(pszLabel, pszText));
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

int LogWriteInt(const wchar_t* pszLabel, long long nValue)
{
    if (pszLabel == nullptr || !QxLogIsOn())
        return 0;
    try {
        return Emit(QxLogBodyInt(pszLabel, nValue));
    } catch (const std::bad_alloc&) {
        return 0;
    }
}
