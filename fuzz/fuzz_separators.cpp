// Feeds arbitrary UTF-16LE text, without a terminator, to the "Separators" list reader and checks what
// must hold for every input.
#include "menu/ExMenuCore.h"

#include <cstdint>
#include <cstdlib>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const size_t count = size / 2;
    // Exactly sized, no terminator: a read past the end is found by the address sanitizer.
    std::unique_ptr<wchar_t[]> text(new wchar_t[count == 0 ? 1 : count]);
    for (size_t i = 0; i < count; ++i)
        text[i] = static_cast<wchar_t>(data[2 * i] | (data[2 * i + 1] << 8));

    CSeparatorSlots slots;
    const bool ok = QxParseSeparatorList(text.get(), count, slots);
    if (slots[QX_SEPARATOR_SLOTS - 1] != 0)
        std::abort();
    if (!ok) {
        for (int32_t slot : slots) {
            if (slot != 0)
                std::abort();
        }
        return 0;
    }
    // Positions are met in strictly increasing order, so no more separators than shown entries.
    CSeparatorCursor cursor(slots);
    int taken = 0;
    int last = 0;
    for (int shown = 1; shown <= 79; ++shown) {
        if (cursor.TakeBefore(shown)) {
            if (shown <= last)
                std::abort();
            last = shown;
            ++taken;
        }
    }
    if (taken > QX_SEPARATOR_PIECES)
        std::abort();
    return 0;
}
