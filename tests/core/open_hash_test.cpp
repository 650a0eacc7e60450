// OPEN_HASH: growth sequence, insert and find, reserved keys and deleted
// marks, iteration and swaps.
#include "core/open_hash.h"

#include "core/crc32.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

// Keys shaped like concept addresses: 16-byte aligned and above 4 GiB.
uintptr_t AddressKey(uint32_t i)
{
    // The shift needs a 64-bit uintptr_t, and i is widened before the multiplication so that the
    // product cannot wrap. Key 1 is 0x7F1200000010; no i gives a reserved key.
    return (uintptr_t{0x7F12} << 32) + uintptr_t{i} * 16;
}

// Start slot of a key's probe: a CRC over the key's bytes, modulo the capacity. It has to stay in
// step with the hash OPEN_HASH uses, or OpenHashDeletedMark no longer builds its collision.
uint32_t Home(uintptr_t key, uint32_t capacity)
{
    return Crc32(&key, static_cast<int32_t>(sizeof key), 0) % capacity;
}

// A new table needs no separate storage: it has one inline entry that stays empty, and a threshold
// of 0 makes the first insertion grow. Find still has a slot to answer with, so callers test the
// slot's key, not the pointer.
TEST(OpenHash, EmptyTableUsesTheInlineEntry)
{
    OPEN_HASH map;
    EXPECT_EQ(map.count, 0u);
    EXPECT_EQ(map.used, 0u);
    EXPECT_EQ(map.capacity, 1u);
    EXPECT_EQ(map.threshold, 0u);
    EXPECT_EQ(map.entries, &map.inlineEntry);
    OPEN_HASH::ENTRY* slot = map.Find(AddressKey(1));
    EXPECT_EQ(slot, &map.inlineEntry);
    EXPECT_EQ(slot->key, 0u);
    OPEN_HASH::ENTRY* cursor = nullptr;
    EXPECT_EQ(map.Next(&cursor), 0);
}

// The threshold is capacity * 4 / 5 rounded down, such as 38 * 4 / 5 = 30. Growth comes with the
// insertion that would bring used up to the threshold: the 4th moves capacity 5 to 15, the 30th
// moves 38 to 92. The cases sit on both sides of these steps.
TEST(OpenHash, GrowthSequence)
{
    struct Case {
        uint32_t insertion; // 1-based number of the insertion just done
        uint32_t capacity;
        uint32_t threshold;
    } cases[] = {
        {1, 5, 4},     {3, 5, 4},     {4, 15, 12},   {11, 15, 12},  {12, 38, 30},   {29, 38, 30},
        {30, 92, 73},  {72, 92, 73},  {73, 218, 174}, {173, 218, 174}, {174, 513, 410},
    };
    OPEN_HASH map;
    uint32_t inserted = 0;
    for (const Case& c : cases) {
        while (inserted < c.insertion) {
            ++inserted;
            int found = -1;
            // Insert returns the address of the value inside the table. It is filled at once,
            // since a later growth moves the entries.
            uintptr_t* value = map.Insert(AddressKey(inserted), &found);
            ASSERT_NE(value, nullptr);
            EXPECT_EQ(found, 0);
            *value = inserted;
        }
        EXPECT_EQ(map.capacity, c.capacity) << "after insertion " << c.insertion;
        EXPECT_EQ(map.threshold, c.threshold) << "after insertion " << c.insertion;
        EXPECT_EQ(map.count, c.insertion);
        EXPECT_EQ(map.used, c.insertion);
    }
    // Six growths have placed the keys anew by now, so this shows that none was lost or given
    // another key's value.
    for (uint32_t i = 1; i <= inserted; ++i) {
        OPEN_HASH::ENTRY* slot = map.Find(AddressKey(i));
        ASSERT_EQ(slot->key, AddressKey(i)) << "key " << i;
        EXPECT_EQ(slot->value, i) << "key " << i;
    }
}

TEST(OpenHash, InsertAndFind)
{
    OPEN_HASH map;
    int found = -1;
    *map.Insert(AddressKey(7), &found) = 70;
    EXPECT_EQ(found, 0);
    // A key already present keeps its value: Insert reports found as 1 and hands back the cell
    // that holds 70.
    uintptr_t* again = map.Insert(AddressKey(7), &found);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(*again, 70u);
    EXPECT_EQ(map.count, 1u);

    // Keys that differ only above bit 31 are distinct keys.
    uintptr_t low = 0x100000005u;
    uintptr_t high = 0x200000005u;
    *map.Insert(low) = 1;
    *map.Insert(high) = 2;
    EXPECT_EQ(map.Find(low)->value, 1u);
    EXPECT_EQ(map.Find(high)->value, 2u);

    // The last key, 5, is the lower half of both low and high; a comparison cut to 32 bits would
    // find it.
    struct Case {
        uintptr_t key;
        bool present;
    } cases[] = {{AddressKey(7), true}, {low, true}, {high, true}, {AddressKey(8), false}, {5, false}};
    for (const Case& c : cases) {
        OPEN_HASH::ENTRY* slot = map.Find(c.key);
        ASSERT_NE(slot, nullptr) << std::hex << c.key;
        if (c.present) {
            EXPECT_EQ(slot->key, c.key) << std::hex << c.key;
        } else {
            EXPECT_EQ(slot->key, 0u) << std::hex << c.key;
            EXPECT_EQ(slot->value, 0u) << std::hex << c.key;
        }
    }
}

TEST(OpenHash, ValuesSurviveGrowth)
{
    OPEN_HASH map;
    for (uint32_t i = 1; i <= 5000; ++i)
        *map.Insert(AddressKey(i)) = i * 3;
    EXPECT_EQ(map.count, 5000u);
    // Staying below the threshold leaves empty slots in the table, and an empty slot is what ends
    // the probe for an absent key.
    EXPECT_LT(map.used, map.threshold);
    for (uint32_t i = 1; i <= 5000; ++i)
        ASSERT_EQ(map.Find(AddressKey(i))->value, i * 3u) << "key " << i;
    EXPECT_EQ(map.Find(AddressKey(5001))->key, 0u);
}

TEST(OpenHash, ReservedKeysAreRefused)
{
    OPEN_HASH map;
    *map.Insert(AddressKey(1)) = 11;
    struct Case {
        uintptr_t key;
        const char* name;
    } cases[] = {{OPEN_HASH::kEmptyKey, "0"}, {OPEN_HASH::kDeletedKey, "-1"}};
    for (const Case& c : cases) {
        // Starts at -1 to show that a refused insertion still writes it.
        int found = -1;
        EXPECT_EQ(map.Insert(c.key, &found), nullptr) << c.name;
        EXPECT_EQ(found, 0) << c.name;
        EXPECT_EQ(map.count, 1u) << c.name;
        EXPECT_EQ(map.used, 1u) << c.name;
        // Look-ups of a reserved key end at an empty slot: never found.
        OPEN_HASH::ENTRY* slot = map.Find(c.key);
        ASSERT_NE(slot, nullptr) << c.name;
        EXPECT_EQ(slot->key, 0u) << c.name;
    }
    EXPECT_EQ(map.Find(AddressKey(1))->value, 11u);
}

// A deleted mark is written by no operation, but every probe honours it: the
// fixture plants one in a collision chain.
class OpenHashDeletedMark : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (uint32_t i = 1; i <= 6; ++i)
            *map.Insert(AddressKey(i)) = i;
        // Slot positions depend on the capacity. With 15 slots and a threshold of 12, the two keys
        // added below bring used to 8, so no growth moves firstSlot.
        ASSERT_EQ(map.capacity, 15u);
        first = AddressKey(100);
        *map.Insert(first) = 100;
        firstSlot = map.Find(first);
        // A second key whose probe starts at the first one's slot lands after it.
        uint32_t home = static_cast<uint32_t>(firstSlot - map.entries);
        // second doubles as the loop's not-yet-found flag, which works because AddressKey does not
        // return 0.
        for (uint32_t i = 101; second == 0; ++i)
            if (Home(AddressKey(i), map.capacity) == home)
                second = AddressKey(i);
        *map.Insert(second) = 200;
        ASSERT_NE(map.Find(second), firstSlot);
        // The mark now sits at the start of second's probe, so second can be reached only by
        // stepping past it.
        firstSlot->key = OPEN_HASH::kDeletedKey;
        map.count -= 1; // the mark stays counted in used
    }

    OPEN_HASH map;
    uintptr_t first = 0;
    uintptr_t second = 0;
    OPEN_HASH::ENTRY* firstSlot = nullptr;
};

TEST_F(OpenHashDeletedMark, ProbesStepOverTheMark)
{
    OPEN_HASH::ENTRY* slot = map.Find(second);
    EXPECT_EQ(slot->key, second);
    EXPECT_EQ(slot->value, 200u);
    // Find answers the empty slot, not the mark, for the key it replaced.
    EXPECT_EQ(map.Find(first)->key, 0u);
}

TEST_F(OpenHashDeletedMark, InsertReusesTheMark)
{
    // The fixture leaves used at 8 and count at 7. Filling the mark brings count back to 8 without
    // bringing the table nearer to its next growth.
    uint32_t used = map.used;
    uint32_t count = map.count;
    int found = -1;
    uintptr_t* value = map.Insert(first, &found);
    EXPECT_EQ(found, 0);
    EXPECT_EQ(value, &firstSlot->value);
    EXPECT_EQ(firstSlot->key, first);
    EXPECT_EQ(map.used, used) << "a reused mark is already counted";
    EXPECT_EQ(map.count, count + 1);
}

TEST_F(OpenHashDeletedMark, NextSkipsTheMarkAndRehashDropsIt)
{
    std::set<uintptr_t> seen;
    OPEN_HASH::ENTRY* cursor = nullptr;
    while (map.Next(&cursor)) {
        EXPECT_NE(cursor->key, OPEN_HASH::kDeletedKey);
        seen.insert(cursor->key);
    }
    EXPECT_EQ(seen.size(), map.count);
    EXPECT_EQ(seen.count(first), 0u);

    // Rehash places the live entries anew, so used falls from 8 to 7. firstSlot and cursor are not
    // to be used after it.
    ASSERT_EQ(map.Rehash(), 1);
    EXPECT_EQ(map.used, map.count);
    EXPECT_EQ(map.Find(second)->value, 200u);
    for (uint32_t i = 1; i <= 6; ++i)
        EXPECT_EQ(map.Find(AddressKey(i))->value, i) << "key " << i;
}

TEST(OpenHash, NextReturnsSlotOrder)
{
    OPEN_HASH map;
    for (uint32_t i = 1; i <= 3; ++i)
        *map.Insert(AddressKey(i)) = i;
    std::vector<OPEN_HASH::ENTRY*> slots;
    OPEN_HASH::ENTRY* cursor = nullptr;
    while (map.Next(&cursor))
        slots.push_back(cursor);
    ASSERT_EQ(slots.size(), 3u);
    // Next walks the slots by rising address, which says nothing about the order of the keys, so
    // those are compared as a set.
    std::set<uintptr_t> keys;
    for (size_t i = 0; i < slots.size(); ++i) {
        if (i > 0) {
            EXPECT_LT(slots[i - 1], slots[i]) << "slot " << i;
        }
        keys.insert(slots[i]->key);
    }
    EXPECT_EQ(keys, (std::set<uintptr_t>{AddressKey(1), AddressKey(2), AddressKey(3)}));
    // Iteration has ended: the last cursor stays at the end.
    EXPECT_EQ(map.Next(&cursor), 0);

    OPEN_HASH::ENTRY stranger{1, 1};
    OPEN_HASH::ENTRY* foreign = &stranger;
    EXPECT_EQ(map.Next(&foreign), 0) << "a cursor outside the table";
}

TEST(OpenHash, ClearKeepsTheCapacity)
{
    OPEN_HASH map;
    for (uint32_t i = 1; i <= 20; ++i)
        *map.Insert(AddressKey(i)) = i;
    // The capacity is 38 here: the 12th insertion grew to it, and 20 entries stay below its
    // threshold of 30.
    uint32_t capacity = map.capacity;
    map.Clear();
    EXPECT_EQ(map.count, 0u);
    EXPECT_EQ(map.used, 0u);
    EXPECT_EQ(map.capacity, capacity);
    EXPECT_EQ(map.Find(AddressKey(3))->key, 0u);
    OPEN_HASH::ENTRY* cursor = nullptr;
    EXPECT_EQ(map.Next(&cursor), 0);
    int found = -1;
    *map.Insert(AddressKey(3), &found) = 33;
    EXPECT_EQ(found, 0);
    EXPECT_EQ(map.capacity, capacity);
}

TEST(OpenHash, SwapExchangesStorageAndInlineEntries)
{
    OPEN_HASH full;
    OPEN_HASH empty;
    // The 4th insertion reaches the first threshold, hence the capacity of 15 seen after the swap.
    for (uint32_t i = 1; i <= 4; ++i)
        *full.Insert(AddressKey(i)) = i;
    OPEN_HASH::ENTRY* storage = full.entries;
    full.Swap(empty);
    // Separate storage changes hands by pointer; the entries themselves stay where they are.
    EXPECT_EQ(empty.entries, storage);
    EXPECT_EQ(empty.count, 4u);
    EXPECT_EQ(empty.capacity, 15u);
    EXPECT_EQ(empty.Find(AddressKey(2))->value, 2u);
    // The emptied table points at its own inline entry, not the other's.
    EXPECT_EQ(full.entries, &full.inlineEntry);
    EXPECT_EQ(full.capacity, 1u);
    EXPECT_EQ(full.count, 0u);
    *full.Insert(AddressKey(9)) = 9;
    EXPECT_EQ(full.Find(AddressKey(9))->value, 9u);
}

// Reserve drops what the table held, so it belongs before the filling. In these cases it picks the
// smallest capacity whose threshold reaches n: for 30, a capacity of 37 gives 37 * 4 / 5 = 29,
// which is too low, and 38 gives 30.
TEST(OpenHash, ReserveEmptiesAndSizes)
{
    struct Case {
        uint32_t n;
        uint32_t capacity;
    } cases[] = {{4, 5}, {12, 15}, {30, 38}, {100, 125}};
    for (const Case& c : cases) {
        OPEN_HASH map;
        *map.Insert(AddressKey(1)) = 1;
        ASSERT_EQ(map.Reserve(c.n), 1) << c.n;
        EXPECT_EQ(map.capacity, c.capacity) << c.n;
        EXPECT_EQ(map.count, 0u) << c.n;
        EXPECT_EQ(map.threshold, map.capacity * 4 / 5) << c.n;
        EXPECT_EQ(map.Find(AddressKey(1))->key, 0u) << c.n;
    }
}

} // namespace
