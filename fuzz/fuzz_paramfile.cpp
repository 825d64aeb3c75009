// Parameter-file bytes of any content: decoding must stop at the first zero character or the end,
// never read past the bytes, and the options of the text must parse without harm.
#include "launch/CTrayCmdInfo.h"
#include "launch/ParamFileText.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Exactly the file's bytes, in a buffer of their own size, so that any read past them is seen.
    const std::wstring text = QxDecodeParamFileText(data, size);
    if (text.size() > size / 2 || text.find(L'\0') != std::wstring::npos)
        std::abort();
    const std::string encoded = QxEncodeParamFileText(text);
    if (encoded.compare(0, 2 * text.size(), reinterpret_cast<const char*>(data), 2 * text.size()) != 0)
        std::abort();
    if (QxDecodeParamFileText(reinterpret_cast<const unsigned char*>(encoded.data()), encoded.size()) != text)
        std::abort();

    CTrayCmdInfo info;
    info.m_szParamFile = L"outer";
    info.m_strCmdLine = text;
    if (info.ParseOptions(0) != 0 || info.m_szParamFile != L"outer")
        std::abort();   // a nested parameter file is never taken
    return 0;
}
