// BIT_HASH: doubling, any key value, collisions, iteration over the bits.
#include "core/bit_hash.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

// The slot index first: an insertion may move the value array.
void Put(BIT_HASH& map, uint32_t key, uintptr_t value)
{
    int32_t slot = map.Insert(key);
    // A failed ASSERT leaves only this helper, not the calling test; it keeps a negative slot from
    // indexing in front of the values.
    ASSERT_GE(slot, 0) << key;
    map.values[slot] = value;
}

// The occupancy bits take one 32-bit word per started group of 32 slots: 34 slots need 2 words,
// 200 need 7. The values must start at zero.
TEST(BitHash, ConstructionReservesTwiceTheEntries)
{
    struct Case {
        int32_t n;
        int32_t capacity;
        int32_t bitWords;
    } cases[] = {{0, 0, 0}, {1, 2, 1}, {5, 10, 1}, {16, 32, 1}, {17, 34, 2}, {100, 200, 7}};
    for (const Case& c : cases) {
        BIT_HASH map(c.n);
        EXPECT_EQ(map.capacity, c.capacity) << "n " << c.n;
        EXPECT_EQ(map.bitWords, c.bitWords) << "n " << c.n;
        EXPECT_EQ(map.count, 0) << "n " << c.n;
        for (int32_t i = 0; i < map.capacity; ++i)
            ASSERT_EQ(map.values[i], 0u) << "n " << c.n << " value " << i;
    }
}

// The table doubles once the count, new entry included, reaches four fifths of the capacity. The
// 3rd insertion stays at 4 slots (15 < 16), the 4th goes to 8 (20 >= 16), and the 13th goes from
// 16 to 32 (65 >= 64).
TEST(BitHash, DoublingSequence)
{
    struct Case {
        int32_t insertion; // 1-based number of the insertion just done
        int32_t capacity;
    } cases[] = {{1, 2}, {2, 4}, {3, 4}, {4, 8}, {6, 8}, {7, 16}, {12, 16}, {13, 32}, {26, 64}};
    BIT_HASH map;
    int32_t inserted = 0;
    for (const Case& c : cases) {
        while (inserted < c.insertion) {
            int found = -1;
            // The multiplier is odd, so the products stay distinct even when they wrap at 32 bits,
            // and each insertion must report a new key.
            int32_t slot = map.Insert(0x9E3779B9u * static_cast<uint32_t>(inserted), &found);
            ASSERT_GE(slot, 0);
            EXPECT_EQ(found, 0);
            map.values[slot] = static_cast<uintptr_t>(inserted);
            ++inserted;
        }
        EXPECT_EQ(map.capacity, c.capacity) << "after insertion " << c.insertion;
        EXPECT_EQ(map.count, c.insertion);
    }
    // Looks up every entry after all the doublings, since each one has to place the earlier keys
    // again along with their values.
    for (int32_t i = 0; i < inserted; ++i) {
        uint32_t* key = map.Find(0x9E3779B9u * static_cast<uint32_t>(i));
        ASSERT_NE(key, nullptr) << "entry " << i;
        EXPECT_EQ(map.values[key - map.keys], static_cast<uintptr_t>(i)) << "entry " << i;
    }
}

// No key can serve as a marker for an empty slot: 0 and 0xFFFFFFFF are stored like others, and
// occupancy is told by the bits alone.
TEST(BitHash, EveryKeyValueIsAllowed)
{
    const uint32_t keys[] = {0u, 0xFFFFFFFFu, 1u, 0x80000000u, 0xCBF43926u};
    BIT_HASH map;
    for (uint32_t key : keys) {
        int found = -1;
        int32_t slot = map.Insert(key, &found);
        ASSERT_GE(slot, 0) << std::hex << key;
        EXPECT_EQ(found, 0) << std::hex << key;
        map.values[slot] = key ^ 0x5A5A5A5Au;
    }
    EXPECT_EQ(map.count, 5);
    for (uint32_t key : keys) {
        uint32_t* at = map.Find(key);
        ASSERT_NE(at, nullptr) << std::hex << key;
        EXPECT_EQ(*at, key);
        EXPECT_EQ(map.values[at - map.keys], static_cast<uintptr_t>(key ^ 0x5A5A5A5Au)) << std::hex << key;
        int found = -1;
        // Inserting a present key returns its existing slot with found set to 1, and the count
        // stays at 5.
        EXPECT_EQ(map.Insert(key, &found), at - map.keys) << std::hex << key;
        EXPECT_EQ(found, 1) << std::hex << key;
    }
    EXPECT_EQ(map.count, 5);
    EXPECT_EQ(map.Find(2u), nullptr);
    // With 8 slots this absent key has the same home, slot 7, as the stored 0xFFFFFFFF, so the
    // search must compare whole keys.
    EXPECT_EQ(map.Find(0x7FFFFFFFu), nullptr);

    BIT_HASH empty;
    EXPECT_EQ(empty.Find(0u), nullptr) << "a map with no slot";
}

TEST(BitHash, CollidingKeysWrapAroundTheEnd)
{
    // Every key below lands on the last slot of a 64-slot table and of every
    // smaller one: the run wraps to slot 0.
    BIT_HASH map(32);
    // The keys below are built for 64 slots; with another capacity they would not have to meet on
    // the last one.
    ASSERT_EQ(map.capacity, 64);
    std::vector<uint32_t> keys;
    for (uint32_t i = 0; i < 20; ++i)
        keys.push_back(63u + 64u * i);
    for (uint32_t key : keys)
        Put(map, key, key + 1);
    // 20 entries are far below the four-fifths limit (100 < 256), so no growth has spread the run.
    EXPECT_EQ(map.capacity, 64);
    EXPECT_EQ(map.keys[63], keys[0]);
    EXPECT_EQ(map.keys[0], keys[1]);
    for (uint32_t key : keys) {
        uint32_t* at = map.Find(key);
        ASSERT_NE(at, nullptr) << key;
        EXPECT_EQ(map.values[at - map.keys], key + 1u) << key;
    }
    // An absent key with the same home: the search has to pass the whole run of 20 and end at the
    // first free slot.
    EXPECT_EQ(map.Find(63u + 64u * 20), nullptr);
}

TEST(BitHash, ValuesSurviveGrowth)
{
    BIT_HASH map;
    std::map<uint32_t, uintptr_t> expected;
    for (uint32_t i = 0; i < 3000; ++i) {
        uint32_t key = i * 4096u; // many share a home in every small table
        // Shifting by 33 puts the value above the low 32 bits, so a value cut to 32 bits while
        // being moved would show.
        Put(map, key, uintptr_t{i} << 33);
        expected[key] = uintptr_t{i} << 33;
    }
    EXPECT_EQ(map.count, 3000);
    // The load limit holds after the last insertion: doubling ends at 4096 slots, where 3000 * 5 =
    // 15000 is below 4096 * 4 = 16384.
    EXPECT_LT(static_cast<int64_t>(map.count) * 5, static_cast<int64_t>(map.capacity) * 4);
    for (const auto& [key, value] : expected) {
        uint32_t* at = map.Find(key);
        ASSERT_NE(at, nullptr) << key;
        EXPECT_EQ(map.values[at - map.keys], value) << key;
    }
}

// Each key is below the 200 slots and so sits in the slot of its own number, which makes slot
// order the sorted order. Words 3 and 5 hold no entry and must be skipped on the way to 150 and
// 199.
TEST(BitHash, NextVisitsOccupiedSlotsInOrder)
{
    BIT_HASH map(100); // 200 slots, 7 bit words: most words stay zero
    const uint32_t keys[] = {5, 37, 150, 199, 64, 0};
    for (uint32_t key : keys)
        Put(map, key, key * 10);
    std::vector<uint32_t> seen;
    // A null cursor starts the walk; each call then moves it to the next occupied slot.
    uint32_t* cursor = nullptr;
    uintptr_t* value = nullptr;
    while (map.Next(&cursor, &value)) {
        seen.push_back(*cursor);
        EXPECT_EQ(*value, *cursor * 10u) << "key " << *cursor;
        EXPECT_EQ(value, map.values + (cursor - map.keys));
    }
    EXPECT_EQ(seen, (std::vector<uint32_t>{0, 5, 37, 64, 150, 199}));
    EXPECT_EQ(map.Next(&cursor, &value), 0) << "the end stays the end";

    BIT_HASH empty;
    uint32_t* none = nullptr;
    // The value pointer may be left out when only the keys are wanted.
    EXPECT_EQ(empty.Next(&none), 0);
    uint32_t stranger = 5;
    uint32_t* foreign = &stranger;
    EXPECT_EQ(map.Next(&foreign), 0) << "a cursor outside the map";
}

TEST(BitHash, ClearAndReserve)
{
    BIT_HASH map(4);
    Put(map, 3, 30);
    Put(map, 4, 40);
    // Kept to show that Clear empties the map in place, without replacing its arrays.
    uint32_t* keys = map.keys;
    map.Clear();
    EXPECT_EQ(map.count, 0);
    EXPECT_EQ(map.Find(3), nullptr);
    EXPECT_EQ(map.keys, keys) << "the arrays stay";
    EXPECT_EQ(map.capacity, 8);

    // A smaller reserve only clears; a larger one takes fresh zeroed arrays.
    Put(map, 3, 30);
    // Two entries need only 4 slots, so the 8 present ones stay, but key 3 is gone all the same:
    // Reserve never keeps entries.
    map.Reserve(2);
    EXPECT_EQ(map.capacity, 8);
    EXPECT_EQ(map.Find(3), nullptr);
    map.Reserve(10);
    EXPECT_EQ(map.capacity, 20);
    EXPECT_EQ(map.bitWords, 1);
    for (int32_t i = 0; i < map.capacity; ++i)
        EXPECT_EQ(map.values[i], 0u) << "value " << i;
}

} // namespace
