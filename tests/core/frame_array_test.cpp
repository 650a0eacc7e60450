// Frame arrays: the frame each one holds on the thread's allocator, exact
// first reserves, growth through Realloc, and arrays of frame arrays. Every
// case runs on a thread of its own, which starts without an allocator.
#include "core/frame_array.h"

#include "platform/thread.h"
#include "frame_test_helpers.h"
#include "thread_test_helpers.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Runs frame arrays on fresh threads and checks the thread's allocator from both sides: the
// counters while arrays are open, and the released state once they close. The first array on a
// thread attaches an allocator through tlsFrameAllocator, later arrays and scopes share it and
// raise openFrames, and closing the last one detaches it. An allocator outlives the thread that
// used it, so some cases carry its pointer out of the lambda and inspect it afterwards. The
// remaining cases follow an array's block as it is reserved exactly, grown in place or copied
// elsewhere, with elements that may be frame arrays themselves.
TEST(FrameArray, FirstArrayTakesAnAllocatorAndItsReleaseGivesItBack)
{
    FRAME_ALLOCATOR* used = nullptr;
    OnFreshThread([&] {
        ASSERT_EQ(tlsFrameAllocator, nullptr);
        {
            FRAME_ARRAY<void*> list = FRAME_ARRAY<void*>::CreateReserved(4);
            used = list.frame;
            EXPECT_EQ(tlsFrameAllocator, used);
            EXPECT_EQ(list.array.allocator, used);
            EXPECT_EQ(used->ownerThread, platform::CurrentThreadId());
            EXPECT_EQ(used->openFrames, 1);
            *list.Push() = &list;
        }
        EXPECT_EQ(tlsFrameAllocator, nullptr);
    });
    ASSERT_NE(used, nullptr);
    EXPECT_EQ(used->ownerThread, 0u);
    EXPECT_TRUE(used->IsIdle());
    EXPECT_EQ(FrameAllocatorPoolAt(FrameAllocatorPoolCount() - 1), used);
}

// Checks that the reserve is not rounded up and that the block disappears with the array. Each
// size gets its own thread, so the counters start from the same state every time.
TEST(FrameArray, CreateReservedReservesExactly)
{
    struct Case {
        int32_t n;
    } cases[] = {{0}, {1}, {3}, {7}, {1000}};
    for (const Case& c : cases) {
        OnFreshThread([&] {
            FRAME_SCOPE outer; // so that the allocator's numbers can be read before and after
            FRAME_ALLOCATOR* a = outer.allocator;
            int32_t used = a->Used();
            {
                FRAME_ARRAY<double> values = FRAME_ARRAY<double>::CreateReserved(c.n);
                EXPECT_EQ(values.frame, a) << "n " << c.n;
                // One frame belongs to the outer scope and one to the array, even when n is 0 and
                // no block is taken.
                EXPECT_EQ(a->openFrames, 2) << "n " << c.n;
                EXPECT_EQ(values.Count(), 0) << "n " << c.n;
                EXPECT_EQ(values.array.Capacity(), c.n) << "n " << c.n;
                EXPECT_EQ(a->live, c.n > 0 ? 1 : 0) << "n " << c.n;
                // A reserve of 3 doubles accounts for Area(24), while a reserve of 0 must leave
                // the usage untouched.
                EXPECT_EQ(a->Used(), used + (c.n > 0 ? Area(c.n * sizeof(double)) : 0)) << "n " << c.n;
                if (c.n == 0) {
                    EXPECT_EQ(values.Data(), nullptr) << "n " << c.n;
                } else {
                    EXPECT_TRUE(Aligned16(values.Data())) << "n " << c.n;
                }
            }
            EXPECT_EQ(a->openFrames, 1) << "n " << c.n;
            EXPECT_EQ(a->Used(), used) << "n " << c.n;
        });
    }
}

TEST(FrameArray, NestedArraysShareTheAllocator)
{
    OnFreshThread([] {
        FRAME_ARRAY<int32_t> outer = FRAME_ARRAY<int32_t>::CreateReserved(2);
        FRAME_ALLOCATOR* a = outer.frame;
        int32_t usedOuter = a->Used();
        {
            FRAME_ARRAY<int32_t> inner = FRAME_ARRAY<int32_t>::CreateReserved(8);
            EXPECT_EQ(inner.frame, a);
            EXPECT_EQ(a->openFrames, 2);
            *inner.Push() = 5;
        }
        // The inner array's block was the top one: popped.
        EXPECT_EQ(a->Used(), usedOuter);
        EXPECT_EQ(a->openFrames, 1);
        // The outer array's frame is still open, so closing the inner one must not detach the
        // allocator from the thread.
        EXPECT_EQ(tlsFrameAllocator, a);
        EXPECT_EQ(a->ownerThread, platform::CurrentThreadId());
    });
}

TEST(FrameArray, GrowthOnTheTopBlockStaysInPlace)
{
    OnFreshThread([] {
        FRAME_ARRAY<int32_t> values = FRAME_ARRAY<int32_t>::CreateReserved(0);
        struct Step {
            // Each push count is one past the previous capacity, so each step triggers exactly one
            // growth: capacity 3 is full after three pushes, and the fourth raises it to 6.
            int32_t pushes;
            int32_t capacity;
        } steps[] = {{1, 3}, {4, 6}, {7, 11}, {12, 19}, {20, 33}, {34, 56}, {57, 94}};
        int32_t pushed = 0;
        int32_t* first = nullptr;
        for (const Step& s : steps) {
            while (pushed < s.pushes) {
                *values.Push() = pushed * 7;
                ++pushed;
            }
            EXPECT_EQ(values.array.Capacity(), s.capacity) << "after " << s.pushes << " pushes";
            // The address can only be recorded after the first push, because a reserve of 0 has no
            // storage yet.
            if (!first)
                first = values.Data();
            EXPECT_EQ(values.Data(), first) << "after " << s.pushes << " pushes";
            // Usage equal to a single block's area shows that growth extended the block and left
            // no old copies behind.
            EXPECT_EQ(values.frame->Used(), Area(s.capacity * sizeof(int32_t))) << "after " << s.pushes << " pushes";
        }
        for (int32_t i = 0; i < pushed; ++i)
            ASSERT_EQ(values[i], i * 7) << "element " << i;
    });
}

TEST(FrameArray, GrowthBelowAnotherArrayCopies)
{
    OnFreshThread([] {
        FRAME_ARRAY<int64_t> lower = FRAME_ARRAY<int64_t>::CreateReserved(3);
        // The values lie above 32 bits, so a copy that dropped the upper half of an element would
        // show.
        for (int64_t i = 0; i < 3; ++i)
            *lower.Push() = i + (int64_t(1) << 40);
        // This block lands on top of the full lower array, so the fourth push to lower cannot
        // extend in place.
        FRAME_ARRAY<int64_t> upper = FRAME_ARRAY<int64_t>::CreateReserved(3);
        *upper.Push() = -1;
        int64_t* before = lower.Data();
        *lower.Push() = 99;
        EXPECT_NE(lower.Data(), before);
        EXPECT_TRUE(Aligned16(lower.Data()));
        EXPECT_EQ(lower.Count(), 4);
        for (int64_t i = 0; i < 3; ++i)
            EXPECT_EQ(lower[static_cast<int32_t>(i)], i + (int64_t(1) << 40)) << "element " << i;
        EXPECT_EQ(lower[3], 99);
        EXPECT_EQ(upper[0], -1);
        // One block per array: the block that lower moved out of no longer counts as live.
        EXPECT_EQ(lower.frame->live, 2);
    });
}

TEST(FrameArray, ArraysOfFrameArrays)
{
    FRAME_ALLOCATOR* used = nullptr;
    OnFreshThread([&] {
        {
            FRAME_ARRAY<FRAME_ARRAY<void*>> queries = FRAME_ARRAY<FRAME_ARRAY<void*>>::CreateReserved(0);
            FRAME_ALLOCATOR* a = queries.frame;
            used = a;
            // GrowConstruct returns the index of the first new element. Each constructed element
            // opens a frame of its own, so the count becomes 1 + 2 = 3.
            EXPECT_EQ(queries.GrowConstruct(2), 0);
            EXPECT_EQ(a->openFrames, 3);
            for (int32_t q = 0; q < 2; ++q) {
                EXPECT_EQ(queries[q].frame, a) << "query " << q;
                EXPECT_EQ(queries[q].Count(), 0) << "query " << q;
                EXPECT_EQ(queries[q].Data(), nullptr) << "query " << q; // CreateReserved(0)
            }
            static int anchors[40];
            // Alternating the pushes makes the two arrays grow in between each other, so their
            // blocks compete for the top position.
            for (int32_t i = 0; i < 20; ++i) {
                *queries[0].Push() = &anchors[i];
                *queries[1].Push() = &anchors[20 + i];
            }
            // Growing the outer array moves its elements as bytes; their storage stays theirs.
            EXPECT_EQ(queries.GrowConstruct(5), 2);
            // The outer array plus seven elements: 1 + 2 + 5. Moving the two old elements must
            // neither open nor close a frame.
            EXPECT_EQ(a->openFrames, 8);
            *queries[6].Push() = &anchors[0];
            for (int32_t i = 0; i < 20; ++i) {
                ASSERT_EQ(queries[0][i], &anchors[i]) << "element " << i;
                ASSERT_EQ(queries[1][i], &anchors[20 + i]) << "element " << i;
            }
            EXPECT_EQ(queries[6].Count(), 1);

            // A heap-backed array of frame arrays releases its elements too.
            {
                ALLOC_ARRAY<FRAME_ARRAY<double>> onHeap;
                onHeap.GrowConstruct(4);
                // The heap array opens no frame itself, but its four elements do on this thread's
                // allocator: 8 + 4 = 12.
                EXPECT_EQ(a->openFrames, 12);
                *onHeap[3].Push() = 2.5;
            }
            EXPECT_EQ(a->openFrames, 8);
        }
        EXPECT_EQ(tlsFrameAllocator, nullptr);
    });
    ASSERT_NE(used, nullptr);
    EXPECT_TRUE(used->IsIdle());
    EXPECT_EQ(used->Used(), 0);
    EXPECT_EQ(used->ownerThread, 0u);
}

// The element types the system keeps in frame arrays: each stays 16-byte
// aligned and round-trips through growth.
struct PAIR64 {
    uint32_t low;
    uint32_t high;
};

struct VISIT_RECORD {
    void* element;
    int32_t depth;
    int32_t flags;
    double weight;
};

template <typename T>
class FrameArrayElements : public ::testing::Test {};

using ElementTypes = ::testing::Types<void*, double, PAIR64, VISIT_RECORD, uint8_t>;
TYPED_TEST_SUITE(FrameArrayElements, ElementTypes);

// Fills each element with one repeated byte and reads it back after many growths, which works for
// every element type without needing values of that type.
TYPED_TEST(FrameArrayElements, RoundTripThroughGrowth)
{
    OnFreshThread([] {
        FRAME_ARRAY<TypeParam> values = FRAME_ARRAY<TypeParam>::CreateReserved(1);
        FRAME_ARRAY<int32_t> blocker = FRAME_ARRAY<int32_t>::CreateReserved(1); // growth has to copy once
        for (int32_t i = 0; i < 50; ++i) {
            TypeParam* slot = values.Push();
            // The fill runs from 1 to 50, so it fits in a byte, differs between elements and is
            // never zero.
            std::memset(static_cast<void*>(slot), i + 1, sizeof(TypeParam));
            EXPECT_TRUE(Aligned16(values.Data())) << "after " << i + 1 << " pushes";
        }
        for (int32_t i = 0; i < 50; ++i) {
            const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&values[i]);
            for (size_t b = 0; b < sizeof(TypeParam); ++b)
                ASSERT_EQ(bytes[b], i + 1) << "element " << i << " byte " << b;
        }
    });
}

} // namespace
