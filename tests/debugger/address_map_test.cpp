// The copier's flat address table against the standard map: inserts, look-ups
// and erases in any order, through growth and wrapped probe runs, and a
// cleared table that keeps working.
#include "debugger/address_map.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <unordered_map>

namespace {

void ExpectSame(const ADDRESS_MAP<uint64_t>& map, const std::unordered_map<uintptr_t, uint64_t>& reference,
                uintptr_t keyRange)
{
    ASSERT_EQ(map.Size(), reference.size());
    for (uintptr_t key = 1; key <= keyRange; ++key) {
        const uintptr_t address = key * 16;
        auto found = reference.find(address);
        const uint64_t* value = map.Find(address);
        ASSERT_EQ(value != nullptr, found != reference.end()) << "key 0x" << std::hex << address;
        if (value) {
            ASSERT_EQ(*value, found->second) << "key 0x" << std::hex << address;
        }
    }
    size_t visited = 0;
    map.ForEach([&](uintptr_t key, uint64_t value) {
        ++visited;
        auto found = reference.find(key);
        ASSERT_NE(found, reference.end());
        EXPECT_EQ(value, found->second);
    });
    EXPECT_EQ(visited, reference.size());
}

TEST(AddressMap, AgreesWithTheStandardMapThroughInsertsAndErases)
{
    // Few distinct keys for many operations: long runs, many erases inside
    // them, and runs that wrap past the last slot.
    struct {
        uintptr_t keyRange;
        int operations;
    } cases[] = {{40, 4000}, {700, 20000}, {5000, 40000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.keyRange << " keys");
        std::mt19937_64 random(c.keyRange);
        ADDRESS_MAP<uint64_t> map;
        std::unordered_map<uintptr_t, uint64_t> reference;
        for (int step = 0; step < c.operations; ++step) {
            const uintptr_t address = (random() % c.keyRange + 1) * 16;
            if (random() % 3 == 0) {
                EXPECT_EQ(map.Erase(address), static_cast<int32_t>(reference.erase(address)));
            } else {
                const uint64_t value = random();
                map[address] = value;
                reference[address] = value;
            }
            if (step % 997 == 0)
                ExpectSame(map, reference, c.keyRange);
        }
        ExpectSame(map, reference, c.keyRange);
    }
}

TEST(AddressMap, KeyZeroIsNeverFoundAndAClearedMapStartsEmpty)
{
    ADDRESS_MAP<uint64_t> map;
    EXPECT_EQ(map.Find(0), nullptr);
    EXPECT_EQ(map.Erase(0), 0);
    map.Reserve(1000);
    for (uintptr_t key = 1; key <= 1000; ++key)
        map[key * 8] = key;
    map.Clear();
    EXPECT_EQ(map.Size(), 0u);
    EXPECT_EQ(map.Find(8), nullptr);
    map[8] = 5;
    ASSERT_NE(map.Find(8), nullptr);
    EXPECT_EQ(*map.Find(8), 5u);
    EXPECT_EQ(map.Size(), 1u);
}

} // namespace
