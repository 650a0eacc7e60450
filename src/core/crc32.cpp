// Name identifiers: table-driven CRC-32, one table look-up per byte.
#include "core/crc32.h"

#include <array>
#include <cstring>

namespace {

constexpr std::array<uint32_t, 256> MakeTable()
{
    std::array<uint32_t, 256> table{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t r = i;
        for (int bit = 0; bit < 8; ++bit)
            r = (r & 1) ? (r >> 1) ^ 0xEDB88320u : r >> 1;
        table[i] = r;
    }
    return table;
}

constexpr std::array<uint32_t, 256> kTable = MakeTable();

int32_t MeasuredLength(const void* text, int32_t length)
{
    if (length >= 0)
        return length;
    return text ? static_cast<int32_t>(std::strlen(static_cast<const char*>(text))) : 0;
}

} // namespace

uint32_t Crc32(const void* text, int32_t length, uint32_t seed)
{
    length = MeasuredLength(text, length);
    const uint8_t* p = static_cast<const uint8_t*>(text);
    uint32_t r = ~seed;
    for (int32_t i = 0; i < length; ++i)
        r = kTable[(r ^ p[i]) & 0xFF] ^ (r >> 8);
    return ~r;
}

uint32_t Crc32NoCase(const void* text, int32_t length, uint32_t seed)
{
    length = MeasuredLength(text, length);
    const uint8_t* p = static_cast<const uint8_t*>(text);
    uint32_t r = ~seed;
    for (int32_t i = 0; i < length; ++i) {
        uint8_t b = p[i];
        if (b >= 'a' && b <= 'z')
            b &= ~0x20;
        r = kTable[(r ^ b) & 0xFF] ^ (r >> 8);
    }
    return ~r;
}
