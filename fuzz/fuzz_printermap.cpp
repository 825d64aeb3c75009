// The shared-map walks on a map of 1 to 500 records whose bytes any process of the session may have
// written: every operation must stay inside the buffer, answer one of its result codes, and change
// exactly the bytes that a plain reading of the record layout (kept here as the model) says it
// changes, and nothing outside the record it claims.
#include "frame/PrinterMapCore.h"

#include <fuzzer/FuzzedDataProvider.h>
#include <sanitizer/asan_interface.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

bool EqualNoCaseAscii(const std::wstring& a, const std::wstring& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        wchar_t x = a[i];
        wchar_t y = b[i];
        if (x >= L'a' && x <= L'z')
            x = static_cast<wchar_t>(x - 32);
        if (y >= L'a' && y <= L'z')
            y = static_cast<wchar_t>(y - 32);
        if (x != y)
            return false;
    }
    return true;
}

uint32_t g_liveMask = 0;
bool IsLive(uint32_t wnd)
{
    return ((g_liveMask >> (wnd % 32)) & 1u) != 0;
}

// The model: the record layout read byte by byte.
class CModel {
public:
    CModel(uint8_t* p, int nSlots) : m_p(p), m_nSlots(nSlots) {}
    uint8_t* Rec(int k) const { return m_p + 1054 * static_cast<size_t>(k); }
    uint16_t U16(int k, size_t off) const { return static_cast<uint16_t>(Rec(k)[off] | Rec(k)[off + 1] << 8); }
    uint32_t U32(int k, size_t off) const
    {
        const uint8_t* r = Rec(k) + off;
        return static_cast<uint32_t>(r[0]) | static_cast<uint32_t>(r[1]) << 8 | static_cast<uint32_t>(r[2]) << 16 |
               static_cast<uint32_t>(r[3]) << 24;
    }
    void Put16(int k, size_t off, uint16_t v) const
    {
        Rec(k)[off] = static_cast<uint8_t>(v);
        Rec(k)[off + 1] = static_cast<uint8_t>(v >> 8);
    }
    void Put32(int k, size_t off, uint32_t v) const
    {
        for (int i = 0; i < 4; ++i)
            Rec(k)[off + i] = static_cast<uint8_t>(v >> (8 * i));
    }
    std::wstring Name(int k) const
    {
        std::wstring name;
        for (size_t i = 0; i < 520 && U16(k, 2 * i) != 0; ++i)
            name += static_cast<wchar_t>(U16(k, 2 * i));
        return name;
    }
    static size_t WindowOffset(int appSel)
    {
        return appSel == 0 ? 1046 : appSel == 1 || appSel == 2 ? 1042 : appSel == 3 ? 1050 : 0;
    }
    // 'F' found, 'E' end of the list, 'X' every slot walked; the slot in k.
    char Walk(const std::wstring& name, int& k) const
    {
        for (k = 0; k < m_nSlots; ++k) {
            if (U16(k, 0) == 0x00FF)
                return 'E';
            if (U16(k, 0) != 0 && EqualNoCaseAscii(Name(k), name))
                return 'F';
        }
        k = -1;
        return 'X';
    }

    // Expected result of the check-and-claim walk; the model's bytes are changed as it must change them.
    int Check(const std::wstring& name, int appSel, uint32_t value, uint32_t& window) const
    {
        window = 0;
        int k = 0;
        const char stop = Walk(name, k);
        if (stop == 'X')
            return 0;
        const size_t off = WindowOffset(appSel);
        if (stop == 'F') {
            if (off == 0)
                return 1;
            const uint32_t held = U32(k, off);
            if (held != 0 && held != 0xFFFFFFFFu && IsLive(held)) {
                window = held;
                return 1;
            }
            Put32(k, off, value);
            return 0;
        }
        int c = 0;
        while (U16(c, 0) != 0 && U16(c, 0) != 0x00FF)
            ++c;   // stops at the end marker found above at the latest
        const bool atEnd = U16(c, 0) == 0x00FF;
        // A name that begins with the end marker would end the list for everyone: never stored.
        if (name.size() > 519 || (!name.empty() && name[0] == 0x00FF) || (atEnd && c + 1 >= m_nSlots))
            return 2;
        for (size_t i = 0; i < name.size(); ++i)
            Put16(c, 2 * i, static_cast<uint16_t>(name[i]));
        Put16(c, 2 * name.size(), 0);
        if (atEnd)
            Put16(c + 1, 0, 0x00FF);
        Put16(c, 1040, 0);
        Put32(c, 1042, 0);
        Put32(c, 1046, 0);
        Put32(c, 1050, 0);
        if (off != 0)
            Put32(c, off, value);
        return 0;
    }

    int SetWindow(const std::wstring& name, int appSel, uint32_t wnd) const
    {
        int k = 0;
        const char stop = Walk(name, k);
        if (stop == 'E')
            return -2;
        if (stop == 'X')
            return 1;
        if (WindowOffset(appSel) != 0)
            Put32(k, WindowOffset(appSel), wnd);
        return 0;
    }

    bool Release(const std::wstring& name, int appSel) const
    {
        int k = 0;
        if (Walk(name, k) != 'F')
            return false;
        const size_t own = WindowOffset(appSel);
        if (own == 0)
            return true;
        bool othersEmpty = true;
        for (size_t off : {size_t{1042}, size_t{1046}, size_t{1050}}) {
            if (off != own && U32(k, off) != 0)
                othersEmpty = false;
        }
        if (othersEmpty)
            Put16(k, 0, 0);
        Put32(k, own, 0);
        return true;
    }

private:
    uint8_t* m_p;
    int m_nSlots;
};

// Names from a small alphabet (so that records match), of any length up to past the limit.
std::wstring ConsumeName(FuzzedDataProvider& fdp)
{
    static const wchar_t kAlphabet[] = {L'a', L'A', L'b', L'B', L' ', L'\\', 0x00E9, 0x00FF, 0x263A, 0xD800};
    const size_t length =
        fdp.ConsumeBool() ? fdp.ConsumeIntegralInRange<size_t>(0, 6) : fdp.ConsumeIntegralInRange<size_t>(500, 530);
    std::wstring name;
    for (size_t i = 0; i < length; ++i)
        name += kAlphabet[fdp.ConsumeIntegralInRange<size_t>(0, sizeof kAlphabet / sizeof kAlphabet[0] - 1)];
    return name;
}

uint32_t ConsumeWindow(FuzzedDataProvider& fdp)
{
    switch (fdp.ConsumeIntegralInRange<int>(0, 3)) {
    case 0:
        return 0;
    case 1:
        return 0xFFFFFFFFu;
    case 2:
        return fdp.ConsumeIntegralInRange<uint32_t>(1, 64);
    default:
        return fdp.ConsumeIntegral<uint32_t>();
    }
}

// Fills slot k: a free slot, the end marker, a name (possibly the looked-up one in another case), or
// raw bytes (names without a terminator included).
void FillRecord(FuzzedDataProvider& fdp, const CModel& map, int k, const std::wstring& lookedUp)
{
    switch (fdp.ConsumeIntegralInRange<int>(0, 4)) {
    case 0:
        map.Put16(k, 0, 0);
        break;
    case 1:
        map.Put16(k, 0, 0x00FF);
        break;
    case 2:
    case 3: {
        std::wstring name = fdp.ConsumeBool() ? lookedUp : ConsumeName(fdp);
        if (name.size() > 519)
            name.resize(519);
        for (wchar_t& c : name) {
            if (fdp.ConsumeBool() && c >= L'a' && c <= L'z')
                c = static_cast<wchar_t>(c - 32);
        }
        for (size_t i = 0; i < name.size(); ++i)
            map.Put16(k, 2 * i, static_cast<uint16_t>(name[i]));
        map.Put16(k, 2 * name.size(), 0);
        break;
    }
    default: {
        const std::string raw = fdp.ConsumeBytesAsString(fdp.ConsumeIntegralInRange<size_t>(2, 1054));
        std::memcpy(map.Rec(k), raw.data(), raw.size());
        return;
    }
    }
    map.Put16(k, 1040, fdp.ConsumeIntegral<uint16_t>());
    map.Put32(k, 1042, ConsumeWindow(fdp));
    map.Put32(k, 1046, ConsumeWindow(fdp));
    map.Put32(k, 1050, ConsumeWindow(fdp));
}

}   // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider fdp(data, size);
    const int nSlots = fdp.ConsumeIntegralInRange<int>(1, QX_MAP_RECORD_COUNT);
    // Bytes after the last whole record belong to no record and must never be touched.
    const size_t cbTail = fdp.ConsumeIntegralInRange<size_t>(0, QX_MAP_RECORD_SIZE - 1);
    const size_t cbMap = QX_MAP_RECORD_SIZE * static_cast<size_t>(nSlots) + cbTail;
    const int op = fdp.ConsumeIntegralInRange<int>(0, 2);
    const int appSel = fdp.ConsumeIntegralInRange<int>(-1, 5);
    const uint32_t value = ConsumeWindow(fdp);
    g_liveMask = fdp.ConsumeIntegral<uint32_t>();
    const std::wstring name = ConsumeName(fdp);

    // The map ends where its buffer ends, so the address sanitizer sees any access beyond it; the part
    // of the buffer in front of the map is poisoned, so an access before it is seen too. The buffers
    // are made once: a fresh half-megabyte per input would make the fuzzer crawl.
    constexpr size_t kCapacity = QX_MAP_SIZE + QX_MAP_RECORD_SIZE;
    static uint8_t* const s_pBuffer = new uint8_t[kCapacity];
    static uint8_t* const s_pExpected = new uint8_t[kCapacity];
    ASAN_UNPOISON_MEMORY_REGION(s_pBuffer, kCapacity);
    uint8_t* const pMap = s_pBuffer + (kCapacity - cbMap);
    uint8_t* const pExpected = s_pExpected + (kCapacity - cbMap);
    std::memset(pMap, 0xA5, cbMap);
    const CModel filler(pMap, nSlots);
    for (int k = 0; k < nSlots; ++k) {
        std::memset(filler.Rec(k), 0, QX_MAP_RECORD_SIZE);
        if (fdp.remaining_bytes() > 0)
            FillRecord(fdp, filler, k, name);
    }
    std::memcpy(pExpected, pMap, cbMap);
    const CModel model(pExpected, nSlots);
    ASAN_POISON_MEMORY_REGION(s_pBuffer, kCapacity - cbMap);

    CPrinterMapView view(pMap, cbMap);
    if (view.SlotCount() != nSlots)
        std::abort();
    switch (op) {
    case 0: {
        uint32_t window = 0;
        const int want = model.Check(name, appSel, value, window);
        const QxMapCheckResult got = QxMapCheckPrinter(view, name, appSel, value, &EqualNoCaseAscii, &IsLive);
        if (got.nResult != want || got.nWindow != window)
            std::abort();
        if ((got.nResult == 2) != (got.pszExitLog == nullptr))
            std::abort();
        break;
    }
    case 1:
        if (QxMapSetWindow(view, name, appSel, value, &EqualNoCaseAscii) != model.SetWindow(name, appSel, value))
            std::abort();
        break;
    default:
        if (QxMapRelease(view, name, appSel, &EqualNoCaseAscii) != model.Release(name, appSel))
            std::abort();
        break;
    }
    if (std::memcmp(pMap, pExpected, cbMap) != 0)
        std::abort();   // a byte changed that the operation does not own, or one it owns is wrong
    return 0;
}
