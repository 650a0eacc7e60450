// Name identifiers: table-driven CRC-32. Long texts (draw data, files) go
// eight bytes per step through eight derived tables; names, which are short,
// one byte per step.
#include "core/crc32.h"

#include <array>
#include <bit>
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

// kSlices[k][b]: the remainder of byte b followed by k zero bytes.
constexpr std::array<std::array<uint32_t, 256>, 8> MakeSlices()
{
    std::array<std::array<uint32_t, 256>, 8> slices{};
    slices[0] = MakeTable();
    for (int k = 1; k < 8; ++k)
        for (uint32_t i = 0; i < 256; ++i)
            slices[k][i] = (slices[k - 1][i] >> 8) ^ slices[0][slices[k - 1][i] & 0xFF];
    return slices;
}

constexpr std::array<std::array<uint32_t, 256>, 8> kSlices = MakeSlices();
static_assert(std::endian::native == std::endian::little, "the eight-byte step reads little-endian words");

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
    int32_t i = 0;
    // Eight bytes per step, read as two little-endian words.
    for (; i + 8 <= length; i += 8) {
        uint32_t low;
        uint32_t high;
        std::memcpy(&low, p + i, 4);
        std::memcpy(&high, p + i + 4, 4);
        low ^= r;
        r = kSlices[7][low & 0xFF] ^ kSlices[6][(low >> 8) & 0xFF] ^ kSlices[5][(low >> 16) & 0xFF] ^
            kSlices[4][low >> 24] ^ kSlices[3][high & 0xFF] ^ kSlices[2][(high >> 8) & 0xFF] ^
            kSlices[1][(high >> 16) & 0xFF] ^ kSlices[0][high >> 24];
    }
    for (; i < length; ++i)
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
