// Compact addresses: an address named comes back whole, null and misaligned
// addresses are not named, a range named ahead needs no new region, the
// index and step follow the region layout, a full table refuses and says so
// once, and a region whose blocks are all given back is given back, while
// other threads look up, name and give back.
#include "core/compact_address.h"

#include "core/element_pool.h"
#include "core/file_trouble.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>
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

// Addresses no system maps (past the user half), for blocks that are only
// named: region k of the fake range k.
const void* FakeRegion(uintptr_t k, uintptr_t offset = 0)
{
    return reinterpret_cast<const void*>((uintptr_t{3} << 52) + k * kRegion + offset);
}

std::vector<std::string> g_compactNotices;

void KeepCompactNotice(const char* text)
{
    g_compactNotices.push_back(text);
}

// Full: an address of a new region is not named, a block is refused whole,
// and the user is told once; a block given back makes room again.
TEST(CompactAddress, AFullTableRefusesAndSaysSoOnce)
{
    SetFileNoticeSink(KeepCompactNotice);
    g_compactNotices.clear();
    const uint32_t before = CompactRegionsUsed();
    const size_t filled = FillCompactTable();
    ASSERT_GT(filled, 0u);
    EXPECT_EQ(CompactRegionsUsed(), 65535u) << "65,535 regions of 512 kB";
    EXPECT_TRUE(g_compactNotices.empty()) << "filled to the brim, not past it";

    EXPECT_EQ(CompactAddressOf(FakeRegion(0, 64)), 0u) << "no index left for a new region";
    EXPECT_FALSE(NameCompactRange(FakeRegion(1), 3 * kRegion));
    EXPECT_FALSE(NameCompactRange(FakeRegion(2), 8));
    ASSERT_EQ(g_compactNotices.size(), 1u) << "told the first time only";
    EXPECT_NE(g_compactNotices[0].find("full"), std::string::npos) << g_compactNotices[0];
    EXPECT_EQ(CompactRegionsUsed(), 65535u) << "a refused block leaves nothing named";
    // A region already named still names its addresses.
    const uint8_t* filledStart = static_cast<const uint8_t*>(CompactFillStart());
    EXPECT_EQ(AddressOfCompact(CompactAddressOf(filledStart + 8)), filledStart + 8);

    ForgetCompactRange(CompactFillStart(), filled);
    EXPECT_EQ(CompactRegionsUsed(), before);
    ASSERT_TRUE(NameCompactRange(FakeRegion(1), 3 * kRegion)) << "room again";
    EXPECT_EQ(AddressOfCompact(CompactAddressOf(FakeRegion(2, 80))), FakeRegion(2, 80));
    ForgetCompactRange(FakeRegion(1), 3 * kRegion);
    EXPECT_EQ(CompactRegionsUsed(), before);
    SetFileNoticeSink(nullptr);
}

// A region counts the blocks named in it: it stays while one is left, and
// its index serves another region once none is.
TEST(CompactAddress, ARegionIsGivenBackWithItsLastBlock)
{
    const uint32_t before = CompactRegionsUsed();
    ASSERT_TRUE(NameCompactRange(FakeRegion(10, 0), 4096));
    ASSERT_TRUE(NameCompactRange(FakeRegion(10, 8192), 4096));
    const uint32_t compact = CompactAddressOf(FakeRegion(10, 8192));
    EXPECT_EQ(CompactRegionsUsed(), before + 1) << "two blocks, one region";
    ForgetCompactRange(FakeRegion(10, 0), 4096);
    EXPECT_EQ(CompactRegionsUsed(), before + 1) << "one block is left in it";
    EXPECT_EQ(CompactAddressOf(FakeRegion(10, 8192)), compact) << "the same name while it lives";
    ForgetCompactRange(FakeRegion(10, 8192), 4096);
    EXPECT_EQ(CompactRegionsUsed(), before);
    // Its index names the next region.
    ASSERT_TRUE(NameCompactRange(FakeRegion(11), 4096));
    EXPECT_EQ(CompactAddressOf(FakeRegion(11)) >> 16, compact >> 16);
    EXPECT_EQ(AddressOfCompact(CompactAddressOf(FakeRegion(11, 16))), FakeRegion(11, 16));
    ForgetCompactRange(FakeRegion(11), 4096);
    EXPECT_EQ(CompactRegionsUsed(), before);
}

// A pool that names its chunks gives their regions back with them.
TEST(CompactAddress, APoolsChunksGiveTheirRegionsBack)
{
    const uint32_t before = CompactRegionsUsed();
    ELEMENT_POOL pool;
    pool.Init(16, POOL_LIVE_LIST_NONE);
    pool.NameChunksAhead();
    // A chunk of its own block (a few megabytes): regions no one named yet.
    pool.Reserve(300000);
    ASSERT_NE(pool.Take(), nullptr);
    EXPECT_GT(CompactRegionsUsed(), before);
    pool.FreeChunks();
    EXPECT_EQ(CompactRegionsUsed(), before);
}

// Threads name and give back blocks of regions whose slots meet those of
// regions that stay named (the same home slot, 2^17 regions apart): every
// look-up of the lasting regions finds their names, whatever moves.
TEST(CompactAddress, LookUpsHoldWhileOtherThreadsGiveRegionsBack)
{
    constexpr uintptr_t kSameHome = uintptr_t{1} << 17; // regions between two of one home slot
    constexpr int kLasting = 64;
    const uint32_t before = CompactRegionsUsed();
    std::vector<uint32_t> names(kLasting);
    for (int i = 0; i < kLasting; ++i) {
        ASSERT_TRUE(NameCompactRange(FakeRegion(1000 + kSameHome * (2 * i + 1)), 8));
        names[static_cast<size_t>(i)] = CompactAddressOf(FakeRegion(1000 + kSameHome * (2 * i + 1), 8));
    }
    std::atomic<bool> stop{false};
    std::atomic<int64_t> wrong{0};
    std::vector<std::thread> churners;
    for (int t = 0; t < 2; ++t)
        churners.emplace_back([t, &stop] {
            while (!stop.load()) {
                for (int i = t; i < kLasting; i += 2)
                    if (NameCompactRange(FakeRegion(1000 + kSameHome * (2 * i)), 3 * kRegion))
                        ForgetCompactRange(FakeRegion(1000 + kSameHome * (2 * i)), 3 * kRegion);
            }
        });
    for (int round = 0; round < 50000; ++round)
        for (int i = 0; i < kLasting; ++i) {
            const void* address = FakeRegion(1000 + kSameHome * (2 * i + 1), 8);
            const uint32_t compact = CompactAddressOf(address);
            if (compact != names[static_cast<size_t>(i)] || AddressOfCompact(compact) != address)
                wrong.fetch_add(1);
        }
    stop.store(true);
    for (std::thread& churner : churners)
        churner.join();
    EXPECT_EQ(wrong.load(), 0);
    for (int i = 0; i < kLasting; ++i)
        ForgetCompactRange(FakeRegion(1000 + kSameHome * (2 * i + 1)), 8);
    EXPECT_EQ(CompactRegionsUsed(), before);
}

} // namespace
