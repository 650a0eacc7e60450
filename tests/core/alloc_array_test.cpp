// ALLOC_ARRAY: growth factor, allocator use, idempotent release; SMALL_ARRAY.
#include "core/alloc_array.h"
#include "core/small_array.h"

#include "counting_allocator.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Capacities here fit the requested count times 1.66, rounded down, with a floor of 3. The push
// that finds no free slot asks for count + 1, so the 4th gives 4 * 1.66 = 6.64, hence 6, and the
// 7th gives 11.62, hence 11.
TEST(AllocArray, PushGrowthSequence)
{
    // Capacity after the push that changed it: 3 at the 1st, 6 at the 4th, ...
    struct Step {
        int push;
        int32_t capacity;
    } steps[] = {{1, 3}, {4, 6}, {7, 11}, {12, 19}, {20, 33}, {34, 56}, {57, 94}};
    ALLOC_ARRAY<int32_t> a;
    size_t next = 0;
    for (int push = 1; push <= 57; ++push) {
        int32_t before = a.Capacity();
        *a.Push() = push;
        if (a.Capacity() != before) {
            // Stops before steps[next] would be read past the table if the array grows more often
            // than expected.
            ASSERT_LT(next, std::size(steps)) << "unexpected growth at push " << push;
            EXPECT_EQ(push, steps[next].push);
            EXPECT_EQ(a.Capacity(), steps[next].capacity) << "at push " << push;
            ++next;
        }
        EXPECT_EQ(a.bytes.size, a.count * 4);
    }
    // Without this check, a growth that never happened would go unnoticed, since the loop only
    // compares the growths it sees.
    EXPECT_EQ(next, std::size(steps));
}

// With grow set, the request is scaled as for a push: 12 gives 19, 100 gives 166, and 1 is raised
// to the floor of 3. Without it the capacity is exactly the request.
TEST(AllocArray, ReserveWithAndWithoutGrowth)
{
    struct Case {
        int32_t request;
        bool grow;
        int32_t capacity;
    } cases[] = {{3, true, 4}, {4, true, 6}, {12, true, 19}, {100, true, 166}, {1, true, 3}, {5, false, 5}};
    for (const Case& c : cases) {
        ALLOC_ARRAY<int32_t> a;
        a.Reserve(c.request, c.grow);
        EXPECT_EQ(a.Capacity(), c.capacity) << c.request << (c.grow ? " grow" : " exact");
    }

    ALLOC_ARRAY<int32_t> big;
    big.Reserve(8, false);
    uint8_t* data = big.bytes.data;
    // A request below the present capacity neither shrinks the array nor moves its block.
    big.Reserve(5, false);
    EXPECT_EQ(big.Capacity(), 8);
    EXPECT_EQ(big.bytes.data, data);
}

TEST(AllocArray, AllocatorReceivesBytesInUseAsOldSize)
{
    COUNTING_ALLOCATOR allocator;
    {
        ALLOC_ARRAY<int32_t> a;
        a.CreateOn(0, &allocator);
        EXPECT_EQ(allocator.allocs, 0); // n = 0 allocates nothing
        for (int i = 0; i < 4; ++i)
            *a.Push() = i;
        EXPECT_EQ(allocator.allocs, 1);
        EXPECT_EQ(allocator.reallocs, 1);
        EXPECT_EQ(allocator.lastOldSize, 3u * 4u); // count * size, not capacity
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(a[i], i);
        a.FreeOnce();
        a.FreeOnce();
        EXPECT_EQ(allocator.frees, 1);
    }
    EXPECT_EQ(allocator.frees, 1); // the destructor does not free again
}

TEST(AllocArray, HeapGrowthWithCapacityButNoCountReleasesOldBlock)
{
    ALLOC_ARRAY<int32_t> a;
    // Leaves a block with room for two elements while the bytes in use are still 0, so growth
    // can't tell from the count whether there is an old block to release.
    a.Reserve(2, false);
    uint8_t* old = a.bytes.data;
    a.Reserve(50, false);
    EXPECT_NE(a.bytes.data, old); // no leak reported by the sanitizer build either
    EXPECT_EQ(a.count, 0);
}

TEST(AllocArray, ResizeGrowCopyAndRemovals)
{
    ALLOC_ARRAY<int32_t> a;
    a.Resize(4);
    EXPECT_EQ(a.count, 4);
    EXPECT_EQ(a.bytes.size, 16);
    EXPECT_EQ(a.Capacity(), 4);
    for (int i = 0; i < 4; ++i)
        a[i] = i * 10;
    // Grow returns the index of the first added element, here the former count of 4; the two new
    // ones are written before anything reads them.
    EXPECT_EQ(a.Grow(2), 4);
    EXPECT_EQ(a.count, 6);
    a[4] = 40;
    a[5] = 50;

    ALLOC_ARRAY<int32_t> b;
    b.Copy(a);
    EXPECT_EQ(b.count, 6);
    EXPECT_EQ(b.Capacity(), 6);
    EXPECT_EQ(std::vector<int32_t>(b.begin(), b.end()), (std::vector<int32_t>{0, 10, 20, 30, 40, 50}));

    // The last element, 50, fills the hole at index 1, so this removal changes the order. The
    // result is the number of elements removed.
    EXPECT_EQ(b.RemoveAtSwap(1), 1);
    EXPECT_EQ(std::vector<int32_t>(b.begin(), b.end()), (std::vector<int32_t>{0, 50, 20, 30, 40}));
    // Takes out two elements from index 1 on, 50 and 20, and closes the gap with the order of the
    // rest kept.
    EXPECT_EQ(b.RemoveOrdered(1, 2), 1);
    EXPECT_EQ(std::vector<int32_t>(b.begin(), b.end()), (std::vector<int32_t>{0, 30, 40}));
    EXPECT_EQ(b.bytes.size, 12);
    // Only index 2 exists in an array of 3, so a range of two from there is refused whole rather
    // than cut short. Index 3 below equals the count and is refused too.
    EXPECT_EQ(b.RemoveOrdered(2, 2), 0);
    EXPECT_EQ(b.RemoveAtSwap(3), 0);
    EXPECT_EQ(b.IndexOf(40), 2);
    EXPECT_EQ(b.IndexOf(41), -1);
}

TEST(AllocArray, GrowConstructBuildsElements)
{
    struct NAMED {
        int32_t value = 17;
    };
    ALLOC_ARRAY<NAMED> a;
    EXPECT_EQ(a.GrowConstruct(3), 0);
    EXPECT_EQ(a.GrowConstruct(2), 3);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(a[i].value, 17) << "element " << i;
}

TEST(SmallArray, InlineThenOverflow)
{
    SMALL_ARRAY<int32_t> s;
    EXPECT_EQ(s.Count(), 0);
    // The overflow count starts at minus the 16 inline slots, so the total is always that count
    // plus 16: after 17 pushes it is 1, and element 16 is the first outside the inline slots.
    EXPECT_EQ(s.overflow.count, -16);
    for (int i = 0; i < 17; ++i)
        *s.Push() = i;
    EXPECT_EQ(s.Count(), 17);
    EXPECT_EQ(s.overflow.count, 1);
    EXPECT_EQ(s.At(16), 16);
    EXPECT_EQ(&s.At(15), &s.inlineSlots[15]);

    EXPECT_EQ(s.RemoveAtSwap(3), 1);
    EXPECT_EQ(s.At(3), 16); // element 16 moved into inline slot 3
    EXPECT_EQ(s.Count(), 16);
    EXPECT_EQ(s.overflow.count, 0);
    // Index 16 was valid before the removal above but now equals the count, so nothing is removed.
    EXPECT_EQ(s.RemoveAtSwap(16), 0);
    EXPECT_EQ(s.RemoveAtSwap(-1), 0);
}

} // namespace
