// RING_BUFFER: running indexes and slots, overwriting once full, and growth
// that keeps every entry in the slot of its running index.
#include "core/ring_buffer.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// A ring of the given capacity in which `written` entries were pushed; each
// entry holds its own running index.
void Fill(RING_BUFFER<uint64_t>& ring, int32_t capacity, int written)
{
    ring.Reserve(capacity);
    for (int i = 0; i < written; ++i) {
        uint64_t index = 0;
        uint64_t* slot = ring.Push(&index);
        ASSERT_NE(slot, nullptr);
        *slot = index;
    }
}

TEST(RingBuffer, PushWrapsOverTheOldest)
{
    RING_BUFFER<uint64_t> ring;
    EXPECT_EQ(ring.index, ~uint64_t(0));
    ring.Reserve(4);
    struct Case {
        uint64_t index;
        int32_t slot;
        int32_t count;
    } cases[] = {{0, 0, 1}, {1, 1, 2}, {2, 2, 3}, {3, 3, 4}, {4, 0, 4}, {5, 1, 4}, {6, 2, 4}, {7, 3, 4}, {8, 0, 4}};
    for (const Case& c : cases) {
        uint64_t index = 99;
        uint64_t* slot = ring.Push(&index);
        EXPECT_EQ(index, c.index);
        EXPECT_EQ(ring.index, c.index);
        EXPECT_EQ(slot, ring.data + c.slot) << "entry " << c.index;
        EXPECT_EQ(ring.count, c.count) << "entry " << c.index;
        EXPECT_EQ(ring.capacity, 4);
    }
    EXPECT_EQ(ring.Push(), ring.data + 1); // the out index is optional
}

TEST(RingBuffer, PushWithoutSlotsGivesNull)
{
    RING_BUFFER<uint64_t> ring;
    uint64_t index = 5;
    EXPECT_EQ(ring.Push(&index), nullptr);
    EXPECT_EQ(index, 5u);
    EXPECT_EQ(ring.count, 0);
    EXPECT_EQ(ring.index, ~uint64_t(0));
}

TEST(RingBuffer, ReserveKeepsEachEntryAtItsSlot)
{
    struct Case {
        const char* name;
        int32_t capacity;
        int written;
        int32_t reserve;
        int32_t expectedCapacity;
        int32_t expectedCount;
    } cases[] = {
        {"ten written into four, grown to eight", 4, 10, 8, 8, 4},
        {"wrapped exactly once (index equals capacity)", 4, 5, 8, 8, 4},
        {"full, not wrapped", 4, 4, 8, 8, 4},
        {"partly filled", 4, 3, 8, 8, 3},
        {"empty", 4, 0, 8, 8, 0},
        {"never reserved", 0, 0, 3, 3, 0},
        {"wrapped many times, grown to six", 4, 10, 6, 6, 4},
        {"no shrink", 4, 10, 3, 4, 4},
        {"same size", 4, 10, 4, 4, 4},
    };
    for (const Case& c : cases) {
        RING_BUFFER<uint64_t> ring;
        Fill(ring, c.capacity, c.written);
        ring.Reserve(c.reserve);
        EXPECT_EQ(ring.capacity, c.expectedCapacity) << c.name;
        EXPECT_EQ(ring.count, c.expectedCount) << c.name;
        EXPECT_EQ(ring.index, static_cast<uint64_t>(c.written) - 1) << c.name;
        // Every live entry sits in the slot of its running index.
        for (int i = c.written - c.expectedCount; i < c.written; ++i)
            EXPECT_EQ(ring.data[static_cast<uint64_t>(i) % static_cast<uint64_t>(ring.capacity)],
                      static_cast<uint64_t>(i))
                << c.name << ": entry " << i;
    }
}

// The worked example: capacity 4, running index 9, Reserve (8) places the
// entries 6, 7, 8, 9 in slots 6, 7, 0, 1; the next entries fill slots 2 to 5
// before the oldest (6) is overwritten.
TEST(RingBuffer, ReserveExampleThenPush)
{
    RING_BUFFER<uint64_t> ring;
    Fill(ring, 4, 10);
    ring.Reserve(8);
    struct Case {
        int32_t slot;
        uint64_t entry;
    } placed[] = {{6, 6}, {7, 7}, {0, 8}, {1, 9}};
    for (const Case& c : placed)
        EXPECT_EQ(ring.data[c.slot], c.entry) << "slot " << c.slot;

    uint64_t index = 0;
    EXPECT_EQ(ring.Push(&index), ring.data + 2);
    EXPECT_EQ(index, 10u);
    EXPECT_EQ(ring.count, 5);
    for (int i = 0; i < 3; ++i)
        ring.Push();
    EXPECT_EQ(ring.count, 8);
    EXPECT_EQ(ring.Push(&index), ring.data + 6); // entry 14 replaces entry 6
    EXPECT_EQ(index, 14u);
}

} // namespace
