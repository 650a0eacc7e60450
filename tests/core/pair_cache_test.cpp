// PAIR_CACHE: symmetric pair keys over whole 64-bit addresses, entries that
// wrap over the ring, and clearing with the ring's growth.
#include "core/pair_cache.h"

#include "core/crc32.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// The tests use these pointers only as key values and never dereference them, so any integer will
// do.
const void* Address(uintptr_t value)
{
    return reinterpret_cast<const void*>(value);
}

// The i-th of a run of distinct pairs.
const void* First(int i)
{
    // For the indexes used here, up to 1024, this range ends at 0x7F0000011000, well below where
    // Second starts. No address occurs in both ranges, and First(i) is always the lower of its
    // pair.
    return Address(0x7F0000001000u + static_cast<uintptr_t>(i) * 64);
}
const void* Second(int i)
{
    return Address(0x7F0000900000u + static_cast<uintptr_t>(i) * 48);
}

// Tells a freshly handed out entry from one that still carries an earlier pair's data, which
// matters once the ring reuses a slot.
bool IsZero(const PAIR_ENTRY& entry)
{
    return entry.firstStamp == 0 && entry.secondStamp == 0 && entry.result == 0.0f && entry.first == nullptr &&
           entry.second == nullptr;
}

TEST(PairCache, KeyIsTheCrcOfBothWholeAddresses)
{
    struct Case {
        uintptr_t a;
        uintptr_t b;
    } cases[] = {
        {0x10, 0x20},
        {0x20, 0x10},
        {0x00007FFF12345678u, 0x00007FFF00000010u},
        {0xFFFFFFFFFFFFFFF0u, 0},
    };
    for (const Case& c : cases) {
        // The comparison is unsigned, so 0xFFFFFFFFFFFFFFF0 counts as the higher address and 0 as
        // the lower; a signed one would swap them and change the key.
        uint64_t low = c.a < c.b ? c.a : c.b;
        uint64_t high = c.a < c.b ? c.b : c.a;
        uint8_t bytes[16];
        for (int i = 0; i < 8; ++i) {
            // The expected bytes are laid out lowest first, the lower address in bytes 0 to 7 and
            // the higher in 8 to 15. For 0x20 and 0x10, bytes[0] is 0x10 and bytes[8] is 0x20,
            // whichever was passed first.
            bytes[i] = static_cast<uint8_t>(low >> (8 * i));
            bytes[8 + i] = static_cast<uint8_t>(high >> (8 * i));
        }
        EXPECT_EQ(PAIR_CACHE::PairKey(Address(c.a), Address(c.b)), Crc32(bytes, 16, 0)) << std::hex << c.a << "," << c.b;
        EXPECT_EQ(PAIR_CACHE::PairKey(Address(c.a), Address(c.b)), PAIR_CACHE::PairKey(Address(c.b), Address(c.a)))
            << std::hex << c.a << "," << c.b;
    }
    // Addresses that differ only above bit 31 are different pairs.
    EXPECT_NE(PAIR_CACHE::PairKey(Address(0x100000010u), Address(0x20)),
              PAIR_CACHE::PairKey(Address(0x10), Address(0x20)));
    // The same check for the upper half of the higher address: both values end in 0x00000020 and
    // differ only above bit 31.
    EXPECT_NE(PAIR_CACHE::PairKey(Address(0x10), Address(0x700000020u)),
              PAIR_CACHE::PairKey(Address(0x10), Address(0x800000020u)));
}

TEST(PairCache, BothOrdersShareOneEntry)
{
    PAIR_CACHE cache;
    // The ring needs its slots before the first lookup, which otherwise returns null.
    cache.ring.Reserve(PAIR_CACHE::kMemoryRingEntries);
    struct Case {
        int pair;
    } cases[] = {{0}, {1}, {2}, {3}};
    std::vector<PAIR_ENTRY*> entries;
    for (const Case& c : cases) {
        PAIR_ENTRY* ab = cache.LookupOrAdd(First(c.pair), Second(c.pair));
        ASSERT_NE(ab, nullptr) << "pair " << c.pair;
        EXPECT_TRUE(IsZero(*ab)) << "pair " << c.pair;
        // A lookup hands out a new entry zeroed and does not store the pair in it; filling in the
        // elements and the result is left to the caller.
        ab->first = First(c.pair);
        ab->second = Second(c.pair);
        ab->result = 0.5f + static_cast<float>(c.pair);
        EXPECT_EQ(cache.LookupOrAdd(Second(c.pair), First(c.pair)), ab) << "pair " << c.pair;
        EXPECT_EQ(cache.LookupOrAdd(First(c.pair), Second(c.pair)), ab) << "pair " << c.pair;
        entries.push_back(ab);
    }
    for (size_t i = 0; i < entries.size(); ++i) {
        // Twelve lookups used only four slots: the two repeats for each pair found its entry and
        // did not advance the ring.
        EXPECT_EQ(entries[i], cache.ring.data + i) << "pair " << i;
        EXPECT_EQ(entries[i]->result, 0.5f + static_cast<float>(i)) << "pair " << i;
    }
    EXPECT_EQ(cache.tree.pool.live, 4);
    EXPECT_EQ(cache.ring.count, 4);
}

// With the memory's 1024 slots, the 1025th new pair takes the first slot
// again; the first pair's key now leads to it, and it starts zeroed.
TEST(PairCache, RingWrapsAfter1024Pairs)
{
    PAIR_CACHE cache;
    cache.ring.Reserve(PAIR_CACHE::kMemoryRingEntries);
    for (int i = 0; i < 1024; ++i) {
        PAIR_ENTRY* entry = cache.LookupOrAdd(First(i), Second(i));
        ASSERT_EQ(entry, cache.ring.data + i) << "pair " << i;
        entry->first = First(i);
        entry->second = Second(i);
        // Non-zero leftovers in every slot make the zero check on the reused slot below
        // meaningful.
        entry->firstStamp = 7;
        entry->result = 1.0f;
    }
    PAIR_ENTRY* last = cache.LookupOrAdd(First(1024), Second(1024));
    EXPECT_EQ(last, cache.ring.data);
    EXPECT_TRUE(IsZero(*last));
    // The count stops at the capacity while the index runs on: the 1025th push has index 1024,
    // which falls on slot 1024 % 1024 = 0.
    EXPECT_EQ(cache.ring.count, 1024);
    EXPECT_EQ(cache.ring.index, 1024u);
    // Overwriting a slot does not remove the old pair's key, so the tree holds one key more than
    // the ring has slots.
    EXPECT_EQ(cache.tree.pool.live, 1025);
    // The first pair's entry now belongs to the new pair: the caller's check
    // of the elements rejects it.
    EXPECT_EQ(cache.LookupOrAdd(First(0), Second(0)), last);
    EXPECT_EQ(cache.LookupOrAdd(First(1), Second(1)), cache.ring.data + 1);
}

TEST(PairCache, ClearGrowsTheRingToThePairsSeen)
{
    struct Case {
        const char* name;
        int32_t ringSlots;
        int pairs;
        // Where the pairs outnumber the slots, the new size is the pairs plus a fifth, rounded
        // down: 853 + 170 = 1023, 5 + 1 = 6, 10 + 2 = 12. Otherwise the capacity stays.
        int32_t expectedSlots;
    } cases[] = {
        {"853 pairs in 512 slots", 512, 853, 1023},
        {"enough slots", 1024, 853, 1024},
        {"exactly as many slots as pairs", 100, 100, 100},
        {"one pair more than slots", 4, 5, 6},
        {"ten pairs in one slot", 1, 10, 12},
    };
    for (const Case& c : cases) {
        PAIR_CACHE cache;
        cache.ring.Reserve(c.ringSlots);
        for (int i = 0; i < c.pairs; ++i)
            cache.LookupOrAdd(First(i), Second(i));
        // The keys count every pair seen, even those whose entries were overwritten: ten pairs in
        // one slot still leave ten.
        ASSERT_EQ(cache.tree.pool.live, c.pairs) << c.name;
        cache.Clear();
        EXPECT_EQ(cache.ring.capacity, c.expectedSlots) << c.name;
        EXPECT_EQ(cache.ring.count, 0) << c.name;
        // All bits set is the index before any push; the next push wraps it to 0.
        EXPECT_EQ(cache.ring.index, ~uint64_t(0)) << c.name;
        EXPECT_EQ(cache.tree.Root(), nullptr) << c.name;
        EXPECT_EQ(cache.tree.pool.live, 0) << c.name;
        EXPECT_EQ(cache.tree.pool.nextSerial, 0) << c.name;
        // Lookups start over from the first slot.
        PAIR_ENTRY* entry = cache.LookupOrAdd(First(3), Second(3));
        EXPECT_EQ(entry, cache.ring.data) << c.name;
        EXPECT_TRUE(IsZero(*entry)) << c.name;
        EXPECT_EQ(cache.tree.pool.live, 1) << c.name;
    }
}

TEST(PairCache, ClearOfAnEmptyCacheChangesNothing)
{
    PAIR_CACHE cache;
    cache.ring.Reserve(16);
    PAIR_ENTRY* slot = cache.ring.Push(); // written without a key: the clear does not look at the ring
    cache.Clear();
    // With no key in the tree, the clear leaves even the pushed slot counted.
    EXPECT_EQ(cache.ring.count, 1);
    EXPECT_EQ(cache.ring.index, 0u);
    EXPECT_EQ(cache.ring.capacity, 16);
    EXPECT_EQ(cache.ring.data, slot);

    PAIR_CACHE unused; // the shape of a process-wide cache that nothing fills
    unused.Clear();
    EXPECT_EQ(unused.ring.capacity, 0);
    EXPECT_EQ(unused.ring.data, nullptr);
}

TEST(PairCache, NoRingNoEntry)
{
    PAIR_CACHE cache;
    EXPECT_EQ(cache.LookupOrAdd(First(0), Second(0)), nullptr);
    // The failed lookup must leave no key behind, or a later one would find a key that has no
    // entry.
    EXPECT_EQ(cache.tree.Root(), nullptr);
    EXPECT_EQ(cache.tree.pool.live, 0);
}

} // namespace
