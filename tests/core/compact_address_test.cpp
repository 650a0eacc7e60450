// Compact addresses: an address named comes back whole, null and misaligned
// addresses are not named, a range named ahead needs no new region, and the
// index and step follow the region layout.
#include "core/compact_address.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

constexpr uintptr_t kRegion = uintptr_t{1} << 19; // 512 kB: 2^16 steps of 8 bytes

TEST(CompactAddress, NullAndMisalignedAddressesAreNotNamed)
{
    EXPECT_EQ(CompactAddressOf(nullptr), 0u);
    EXPECT_EQ(AddressOfCompact(0), nullptr);
    alignas(8) static uint8_t bytes[16];
    for (int offset : {1, 2, 3, 4, 5, 6, 7})
        EXPECT_EQ(CompactAddressOf(bytes + offset), 0u) << "offset " << offset;
    EXPECT_NE(CompactAddressOf(bytes + 8), 0u);
}

TEST(CompactAddress, AddressesComeBackWholeAcrossRegions)
{
    // A block of three regions and more, so that its addresses lie in at
    // least three regions whatever its start.
    const size_t bytes = 3 * kRegion + 4096;
    std::vector<uint64_t> block(bytes / sizeof(uint64_t));
    uint8_t* start = reinterpret_cast<uint8_t*>(block.data());
    const size_t offsets[] = {0,          8,          kRegion - 8, kRegion,    kRegion + 8, 2 * kRegion - 8,
                              2 * kRegion, 3 * kRegion, bytes - 8,   12345 * 8};
    for (size_t offset : offsets) {
        uint8_t* address = start + offset;
        const uint32_t compact = CompactAddressOf(address);
        ASSERT_NE(compact, 0u) << "offset " << offset;
        EXPECT_EQ(AddressOfCompact(compact), address) << "offset " << offset;
        EXPECT_EQ(CompactAddressOf(address), compact) << "offset " << offset << ": named once, the same name";
        // The low 16 bits are the 8-byte step within the region, the rest
        // the region's index.
        const uintptr_t a = reinterpret_cast<uintptr_t>(address);
        EXPECT_EQ(compact & 0xFFFFu, (a % kRegion) / 8) << "offset " << offset;
        EXPECT_NE(compact >> 16, 0u) << "index 0 is the null pointer's";
    }
    // Addresses of one region share an index; of the next region, another.
    const uintptr_t firstBase = (reinterpret_cast<uintptr_t>(start) + kRegion - 1) / kRegion * kRegion;
    uint8_t* regionStart = reinterpret_cast<uint8_t*>(firstBase);
    EXPECT_EQ(CompactAddressOf(regionStart) >> 16, CompactAddressOf(regionStart + kRegion - 8) >> 16);
    EXPECT_NE(CompactAddressOf(regionStart) >> 16, CompactAddressOf(regionStart + kRegion) >> 16);
}

TEST(CompactAddress, ARangeNamedAheadNeedsNoNewRegion)
{
    const size_t bytes = 5 * kRegion + 200;
    void* block = std::malloc(bytes);
    ASSERT_NE(block, nullptr);
    ASSERT_TRUE(NameCompactRange(block, bytes));
    const uint32_t regions = CompactRegionsUsed();
    // Every region the range touches: from its first byte's to its last's.
    const uintptr_t a = reinterpret_cast<uintptr_t>(block);
    const uintptr_t touched = (a + bytes - 1) / kRegion - a / kRegion + 1;
    EXPECT_GE(regions, touched);
    uint8_t* start = static_cast<uint8_t*>(block);
    for (size_t offset = 0; offset + 8 <= bytes; offset += 4096) {
        uint8_t* address = start + (offset & ~size_t{7});
        const uint32_t compact = CompactAddressOf(address);
        ASSERT_EQ(AddressOfCompact(compact), address) << "offset " << offset;
    }
    EXPECT_EQ(CompactRegionsUsed(), regions) << "no region was named for an address of the range";
    std::free(block);
}

} // namespace
