// The drawing layer's per-thread scratch record: zero at thread start, one
// per thread, and its buffer released by FreeFrameScratch.
#include "core/frame_scratch.h"

#include "core/common_heap.h"

#include "thread_test_helpers.h"

#include <gtest/gtest.h>

namespace {

using test_threads::TEST_THREAD;

bool IsZero(const FRAME_SCRATCH_t& s)
{
    return !s.buffer && !s.capacity && !s.top && !s.frameHighWater && !s.highestHighWater;
}

TEST(FrameScratch, EachThreadStartsWithItsOwnZeroRecord)
{
    FRAME_SCRATCH_t* mine = GetFrameScratch();
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(GetFrameScratch(), mine);
    for (int i = 0; i < 2; ++i) {
        FRAME_SCRATCH_t* theirs = nullptr;
        bool zeroAtStart = false;
        TEST_THREAD t([&] {
            theirs = GetFrameScratch();
            zeroAtStart = IsZero(*theirs);
            // What one thread does to its record no other thread sees.
            theirs->top = 64;
            theirs->highestHighWater = 128;
        });
        ASSERT_TRUE(t.Join()) << "thread " << i;
        EXPECT_NE(theirs, mine) << "thread " << i;
        EXPECT_TRUE(zeroAtStart) << "thread " << i;
    }
    EXPECT_EQ(mine->top, 0u);
}

TEST(FrameScratch, FreeReleasesTheBufferAndClearsTheRecord)
{
    struct Case {
        const char* label;
        bool withBuffer;
    } cases[] = {{"with buffer", true}, {"without buffer", false}};
    for (const Case& c : cases) {
        FRAME_SCRATCH_t s{};
        if (c.withBuffer) {
            s.buffer = static_cast<uint8_t*>(CommonHeapAlloc(256));
            s.capacity = 256;
            s.top = 40;
            s.frameHighWater = 40;
            s.highestHighWater = 200;
        }
        FreeFrameScratch(&s);
        EXPECT_TRUE(IsZero(s)) << c.label;
        FreeFrameScratch(&s); // a second release finds nothing to free
        EXPECT_TRUE(IsZero(s)) << c.label;
    }
    FreeFrameScratch(nullptr);
}

} // namespace
