// Feeds arbitrary UTF-16 text (two bytes per code unit, no terminator promised) to the language-table
// parser and the pick rule; the first two bytes choose the user language.
#include "settings/LanguageTable.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const uint16_t langId = static_cast<uint16_t>(data[0] | (data[1] << 8));
    std::vector<wchar_t> text((size - 2) / 2);
    for (size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<wchar_t>(data[2 + 2 * i] | (data[3 + 2 * i] << 8));
    const std::vector<CLanguageEntry> table = QxParseLanguageTable(text.data(), text.size());
    const int picked = QxPickLanguageEntry(table, langId);
    if (table.empty() ? picked != -1 : (picked < 0 || static_cast<size_t>(picked) >= table.size()))
        abort();
    return 0;
}
