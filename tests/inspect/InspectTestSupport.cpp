/*
 * Builds the setup-data texts and platform facts that the tests feed to the inspector, and takes
 * apart the JSON they get back. The syntax check is a recursive descent over one shared cursor:
 * each step moves it past what was accepted, and the first mismatch makes the whole check false.
 * Pulling out a string is a plain text search that does not parse, so callers check the syntax
 * first and then pass the returned offset into the next search.
 */
#include "InspectTestSupport.h"

#include "InspectPlatforms.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace inspecttest {

const wchar_t kDriverDir[] = L"C:\\Drv";
const wchar_t kSystemDir[] = L"C:\\Sys";

CPlatformFacts Facts(const wchar_t* platform, int bits)
{
    CInspectPlatform p;
    // A name that is not found ends the whole test process, so a mistyped platform cannot run a
    // test on facts that were never filled in.
    if (!QxiFindPlatform(platform, p))
        std::abort();
    return QxiMakeFacts(p, bits, kSystemDir);
}

std::string Install(const std::string& lines)
{
    std::string text = "[Install]\r\n";
    size_t start = 0;
    // "A\nB\n" yields the header, A and B: after the last newline start equals the size, so no
    // blank line is added. A last line without a newline still gets its CR LF.
    while (start < lines.size()) {
        size_t end = lines.find('\n', start);
        if (end == std::string::npos)
            end = lines.size();
        text += lines.substr(start, end - start) + "\r\n";
        start = end + 1;
    }
    return text;
}

namespace {

class CJsonChecker {
public:
    explicit CJsonChecker(const std::string& text) : m_text(text) {}
    // Trailing blanks are skipped before the end test, so "1 " passes while "1 2" fails on what is
    // left over.
    bool Check() { return Value() && (SkipBlanks(), m_pos == m_text.size()); }

private:
    void SkipBlanks()
    {
        while (m_pos < m_text.size() &&
               (m_text[m_pos] == ' ' || m_text[m_pos] == '\n' || m_text[m_pos] == '\r' || m_text[m_pos] == '\t'))
            ++m_pos;
    }
    bool Take(char c)
    {
        SkipBlanks();
        if (m_pos < m_text.size() && m_text[m_pos] == c) {
            ++m_pos;
            return true;
        }
        return false;
    }
    bool Word(const char* word)
    {
        const std::string w(word);
        if (m_text.compare(m_pos, w.size(), w) != 0)
            return false;
        m_pos += w.size();
        return true;
    }
    bool String()
    {
        if (!Take('"'))
            return false;
        while (m_pos < m_text.size()) {
            // Unsigned, because a signed char would make UTF-8 bytes from 0x80 up negative, and
            // the control-character test below would reject them.
            const unsigned char c = static_cast<unsigned char>(m_text[m_pos++]);
            if (c == '"')
                return true;
            if (c < 0x20)
                return false;
            if (c == '\\') {
                if (m_pos >= m_text.size())
                    return false;
                const char e = m_text[m_pos++];
                if (e == 'u') {
                    for (int i = 0; i < 4; ++i) {
                        if (m_pos >= m_text.size() || !std::isxdigit(static_cast<unsigned char>(m_text[m_pos++])))
                            return false;
                    }
                } else if (std::string("\"\\/bfnrt").find(e) == std::string::npos) {
                    return false;
                }
            }
        }
        return false;
    }
    // Takes an optional minus and digits; 1.5 stops before the point and fails in the caller. As
    // the last choice in Value it also turns away unknown characters, since no digit is taken.
    bool Number()
    {
        const size_t start = m_pos;
        if (m_pos < m_text.size() && m_text[m_pos] == '-')
            ++m_pos;
        while (m_pos < m_text.size() && std::isdigit(static_cast<unsigned char>(m_text[m_pos])))
            ++m_pos;
        return m_pos > start && std::isdigit(static_cast<unsigned char>(m_text[m_pos - 1]));
    }
    bool Value()
    {
        SkipBlanks();
        if (m_pos >= m_text.size())
            return false;
        const char c = m_text[m_pos];
        if (c == '{') {
            ++m_pos;
            if (Take('}'))
                return true;
            do {
                if (!String() || !Take(':') || !Value())
                    return false;
            } while (Take(','));
            return Take('}');
        }
        if (c == '[') {
            ++m_pos;
            if (Take(']'))
                return true;
            do {
                if (!Value())
                    return false;
            } while (Take(','));
            return Take(']');
        }
        if (c == '"')
            return String();
        if (c == 't')
            return Word("true");
        if (c == 'f')
            return Word("false");
        if (c == 'n')
            return Word("null");
        return Number();
    }

    const std::string& m_text;
    size_t m_pos = 0;
};

}   // namespace

bool IsWellFormedJson(const std::string& text)
{
    return CJsonChecker(text).Check();
}

std::string JsonStringAfter(const std::string& text, const std::string& key, size_t& pos)
{
    // The opening quote is part of the search, so a key followed by null or a number is passed
    // over for the next one with a string.
    const size_t at = text.find(key + "\"", pos);
    if (at == std::string::npos) {
        pos = std::string::npos;
        return std::string();
    }
    std::string out;
    size_t i = at + key.size() + 1;
    while (i < text.size() && text[i] != '"') {
        if (text[i] == '\\' && i + 1 < text.size()) {
            const char e = text[++i];
            if (e == 'n')
                out += '\n';
            else if (e == 'r')
                out += '\r';
            else if (e == 't')
                out += '\t';
            else if (e == 'u' && i + 4 < text.size()) {
                out += static_cast<char>(std::strtol(text.substr(i + 1, 4).c_str(), nullptr, 16));
                i += 4;
            } else
                out += e;
        } else {
            out += text[i];
        }
        ++i;
    }
    // With no closing quote this lands one past the size, where the next search finds nothing.
    pos = i + 1;
    return out;
}

std::string KitSetupDataPath()
{
    const char* source = std::getenv("QX_SOURCE_DIR");
    if (source == nullptr)
        return std::string();
    const std::string path = std::string(source) + "/kit/driverdata/QXDEMO.INF";
    std::string bytes;
    // The read only tests that the file can be opened; its bytes are discarded.
    return ReadBytes(path, bytes) ? path : std::string();
}

bool ReadBytes(const std::string& path, std::string& bytes)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return false;
    bytes.clear();
    char buffer[4096];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof(buffer), file)) > 0)
        bytes.append(buffer, got);
    std::fclose(file);
    return true;
}

}   // namespace inspecttest
