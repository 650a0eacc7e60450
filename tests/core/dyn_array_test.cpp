// DYN_ARRAY: growth sequence, removals, copies and constructed elements.
#include "core/dyn_array.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(DynArray, PushGrowthSequence)
{
    // Entry i is the capacity after push i + 1. It changes only when the array is full: the fourth
    // push finds 3 slots used and grows to 6, which then lasts through the sixth.
    const int32_t expected[] = {1, 3, 3, 6, 6, 6, 10, 10, 10, 10, 16};
    DYN_ARRAY<int32_t> a;
    for (int32_t i = 0; i < static_cast<int32_t>(std::size(expected)); ++i) {
        // Reset for each push, so a Push that failed to write the index would be noticed.
        int32_t index = -1;
        *a.Push(&index) = i * 7;
        EXPECT_EQ(index, i);
        EXPECT_EQ(a.capacity, expected[i]) << "after push " << i + 1;
    }
    for (int32_t i = 0; i < a.count; ++i)
        EXPECT_EQ(a[i], i * 7) << "element " << i;
}

TEST(DynArray, CapacitiesFromEmptyFollowTheFactor)
{
    // Each value fits the needed count, capacity + 1, times 1.5 and rounded down: from 6, 7 * 1.5
    // = 10.5 gives 10; from 10, 11 * 1.5 = 16.5 gives 16.
    const int32_t sequence[] = {1, 3, 6, 10, 16, 25, 39, 60, 91, 138, 208, 313};
    DYN_ARRAY<uint8_t> a;
    std::vector<int32_t> seen;
    // The 313 pushes exactly fill the last capacity listed; one more would grow the array again
    // and add a value to seen.
    for (int i = 0; i < 313; ++i) {
        int32_t before = a.capacity;
        a.Push();
        if (a.capacity != before)
            seen.push_back(a.capacity);
    }
    EXPECT_EQ(seen, std::vector<int32_t>(std::begin(sequence), std::end(sequence)));
}

TEST(DynArray, GrowToIndex)
{
    DYN_ARRAY<int32_t> empty;
    empty.GrowToIndex(9);
    EXPECT_EQ(empty.count, 10);
    // Growing to an index reserves exactly index + 1 slots, without the extra room that Push adds.
    EXPECT_EQ(empty.capacity, 10);

    DYN_ARRAY<int32_t> full;
    for (int i = 0; i < 20; ++i)
        *full.Push() = i;
    int32_t capacity = full.capacity;
    // Index 9 is already within the 20 elements, so the call only returns the slot: the count, the
    // capacity and the stored value stay as they were.
    int32_t* slot = full.GrowToIndex(9);
    EXPECT_EQ(slot, &full[9]);
    EXPECT_EQ(*slot, 9);
    EXPECT_EQ(full.count, 20);
    EXPECT_EQ(full.capacity, capacity);
}

TEST(DynArray, RemoveAtSwap)
{
    struct Case {
        int32_t index;
        int result;
        std::vector<int32_t> after;
    } cases[] = {
        {4, 1, {0, 1, 2, 3}},  // last index: only the count drops
        {1, 1, {0, 4, 2, 3}},  // the last element fills the hole
        {-1, 0, {0, 1, 2, 3, 4}},
        {5, 0, {0, 1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        DYN_ARRAY<int32_t> a;
        for (int i = 0; i < 5; ++i)
            *a.Push() = i;
        EXPECT_EQ(a.RemoveAtSwap(c.index), c.result) << "index " << c.index;
        EXPECT_EQ(std::vector<int32_t>(a.begin(), a.end()), c.after) << "index " << c.index;
    }
}

TEST(DynArray, ByteRangeRemovals)
{
    // Every case starts from the bytes 0 to 9. Removing 3 at position 2 unordered copies the last
    // three, 7 8 9, into the hole, while the ordered form shifts 5 to 9 down. A range that runs
    // past the end, such as 8 + 3 = 11 of 10, is refused whole and not shortened.
    struct Case {
        bool ordered;
        int32_t position;
        int32_t n;
        int result;
        std::vector<uint8_t> after;
    } cases[] = {
        {false, 2, 3, 1, {0, 1, 7, 8, 9, 5, 6}},
        {true, 2, 3, 1, {0, 1, 5, 6, 7, 8, 9}},
        {false, 7, 3, 1, {0, 1, 2, 3, 4, 5, 6}}, // the tail: nothing copied
        {true, 7, 3, 1, {0, 1, 2, 3, 4, 5, 6}},
        {false, 8, 1, 1, {0, 1, 2, 3, 4, 5, 6, 7, 9}},
        {false, -1, 1, 0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {false, 10, 1, 0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {true, 8, 3, 0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}}, // past the end
        {false, 8, 3, 0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
    };
    for (const Case& c : cases) {
        DYN_ARRAY<uint8_t> a;
        for (uint8_t i = 0; i < 10; ++i)
            *a.Push() = i;
        int result = c.ordered ? a.RemoveRangeOrdered(c.position, c.n) : a.RemoveRange(c.position, c.n);
        EXPECT_EQ(result, c.result) << (c.ordered ? "ordered " : "unordered ") << c.position << "+" << c.n;
        EXPECT_EQ(std::vector<uint8_t>(a.begin(), a.end()), c.after)
            << (c.ordered ? "ordered " : "unordered ") << c.position << "+" << c.n;
    }
}

TEST(DynArray, IndexOf)
{
    DYN_ARRAY<int32_t> a;
    EXPECT_EQ(a.IndexOf(3), -1);
    for (int32_t v : {5, 3, 9, 3})
        *a.Push() = v;
    // The value 3 is stored at 1 and at 3; the lowest index wins.
    EXPECT_EQ(a.IndexOf(3), 1);
    EXPECT_EQ(a.IndexOf(9), 2);
    EXPECT_EQ(a.IndexOf(4), -1);

    int x = 0, y = 0;
    DYN_ARRAY<int*> pointers;
    *pointers.Push() = &x;
    *pointers.Push() = &y;
    // Both integers are 0, so a comparison of the pointed-to values would find index 0. The answer
    // 1 shows that addresses are compared.
    EXPECT_EQ(pointers.IndexOf(&y), 1);
}

TEST(DynArray, AssignReservesOtherCapacity)
{
    DYN_ARRAY<int32_t> source(10);
    *source.Push() = 1;
    *source.Push() = 2;
    DYN_ARRAY<int32_t> target;
    *target.Push() = 99;
    target.Assign(source);
    // The target takes over the source's capacity of 10, not just room for its two elements, and
    // its own 99 is gone.
    EXPECT_EQ(target.capacity, 10);
    ASSERT_EQ(target.count, 2);
    EXPECT_EQ(target[0], 1);
    EXPECT_EQ(target[1], 2);
}

TEST(DynArray, FreeEmptiesAndArrayIsReusable)
{
    DYN_ARRAY<int32_t> a;
    *a.Push() = 1;
    // Free must leave the array as if new, with no stale pointer or capacity, because the next
    // Push allocates from that state.
    a.Free();
    EXPECT_EQ(a.count, 0);
    EXPECT_EQ(a.capacity, 0);
    EXPECT_EQ(a.data, nullptr);
    *a.Push() = 2;
    EXPECT_EQ(a[0], 2);
}

// A plain record whose fresh slots are filled with defaults, as owners of
// element types declare them.
struct DEFAULTED_t {
    int32_t option;
    int32_t count;
    float welfare;
};

} // namespace

// The specialization stands outside the unnamed namespace because it must be declared in a scope
// that encloses the primary template. It also has to come before the first array of this type is
// used.
template <>
struct ARRAY_DEFAULT<DEFAULTED_t> {
    static constexpr bool kFills = true;
    // The count of 1 is the telling default: zeroed memory would give 0 and fail the checks.
    static void Fill(DEFAULTED_t* slot) { *slot = DEFAULTED_t{0, 1, 0.0f}; }
};

namespace {

TEST(DynArray, PlainDefaultsFillEveryFreshSlot)
{
    DYN_ARRAY<DEFAULTED_t> a;
    DEFAULTED_t* first = a.Push();
    EXPECT_EQ(first->count, 1);
    first->count = 7;
    // These pushes take the capacity from 1 through 3 to 6, so the first element is moved twice.
    // The pointer first may be stale afterwards, which is why the element is read through a[0].
    for (int i = 0; i < 5; ++i)
        a.Push();
    EXPECT_EQ(a[0].count, 7); // moved, not reset
    for (int32_t i = 1; i < a.capacity; ++i)
        EXPECT_EQ(a.data[i].count, 1) << "slot " << i;
}

// A record that owns storage: constructed up to the capacity, destroyed once.
struct OWNER {
    // Only the default constructor adds to this, while every destruction subtracts, so a missed or
    // repeated destruction leaves it off zero.
    static int live;
    DYN_ARRAY<int32_t> values;
    OWNER() { ++live; }
    ~OWNER() { --live; }
};
int OWNER::live = 0;

TEST(DynArray, ConstructedElementsSurviveGrowthAndRemoval)
{
    OWNER::live = 0;
    {
        DYN_ARRAY<OWNER> a;
        for (int i = 0; i < 12; ++i)
            *a.Push()->values.Push() = i;
        // Twelve pushes give a capacity of 16, so four objects are alive beyond the count.
        EXPECT_EQ(OWNER::live, a.capacity); // every slot up to the capacity
        for (int i = 0; i < 12; ++i)
            EXPECT_EQ(a[i].values[0], i) << "element " << i;

        // The values go from 0..11 to 0 1 11 3..10, then to 11 3..10 after the ordered removal.
        // The last call replaces 3 4 5 with 8 9 10, leaving 11 8 9 10 6 7.
        EXPECT_EQ(a.RemoveAtSwap(2), 1);
        EXPECT_EQ(a[2].values[0], 11);
        EXPECT_EQ(a.RemoveRangeOrdered(0, 2), 1);
        EXPECT_EQ(a[0].values[0], 11);
        EXPECT_EQ(a.RemoveRange(1, 3), 1);
        EXPECT_EQ(a.count, 6);
        // A later push hands back a slot as it was: still a valid object.
        OWNER* reused = a.Push();
        reused->values.Push();
    }
    // The inner block has ended, so the array's destructor has already run when the count is read.
    EXPECT_EQ(OWNER::live, 0); // every object destroyed exactly once
}

} // namespace
