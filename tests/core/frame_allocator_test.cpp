// Frame allocators: the strict fit test and the overflow chain, pops and marks
// of freed blocks, Realloc, frame marks over live blocks, and the hand-over of
// allocators between threads through the free list.
//
// Sizes follow the 16-byte layout: a block of n bytes takes 16 + n rounded up
// to 16 (Area, frame_test_helpers.h).
#include "core/frame_allocator.h"

#include "core/object_store.h"
#include "platform/thread.h"
#include "frame_test_helpers.h"
#include "thread_test_helpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr int32_t kMB = 0x100000;

// Offset of pointer in the allocator's own block, or -1 when outside it.
int64_t OffsetIn(const FRAME_ALLOCATOR& a, const void* pointer)
{
    const uint8_t* p = static_cast<const uint8_t*>(pointer);
    uintptr_t base = reinterpret_cast<uintptr_t>(a.block.data);
    uintptr_t at = reinterpret_cast<uintptr_t>(p);
    if (at < base || at > base + static_cast<uintptr_t>(a.block.capacity))
        return -1;
    return static_cast<int64_t>(at - base);
}

uint32_t HeaderOf(const void* pointer)
{
    uint32_t header;
    std::memcpy(&header, static_cast<const uint8_t*>(pointer) - 4, sizeof header);
    return header;
}

bool Filled(const void* pointer, size_t size, uint8_t value)
{
    const uint8_t* p = static_cast<const uint8_t*>(pointer);
    for (size_t i = 0; i < size; ++i)
        if (p[i] != value)
            return false;
    return true;
}

// Counts the reports of frame marks released over live blocks.
struct MISUSE_COUNTER {
    static inline std::atomic<int> reports{0};
    static inline std::atomic<int32_t> lastSaved{0};
    static inline std::atomic<int32_t> lastKept{0};
    FRAME_MARK_MISUSE_HANDLER previous;

    MISUSE_COUNTER()
    {
        reports = 0;
        previous = SetFrameMarkMisuseHandler(&Count);
    }
    ~MISUSE_COUNTER() { SetFrameMarkMisuseHandler(previous); }

    static void Count(const FRAME_ALLOCATOR*, int32_t savedUsed, int32_t keptUsed)
    {
        reports += 1;
        lastSaved = savedUsed;
        lastKept = keptUsed;
    }
};

#ifdef NDEBUG
constexpr int kReportsOn = 0;
#else
constexpr int kReportsOn = 1;
#endif

//-------------------------------------------------------------------------
// The allocator on its own
//-------------------------------------------------------------------------

TEST(FrameAllocator, FreshAllocatorHasOneAlignedMegabyte)
{
    FRAME_ALLOCATOR a;
    EXPECT_EQ(a.block.capacity, kMB);
    EXPECT_EQ(a.Used(), 0);
    EXPECT_TRUE(Aligned16(a.block.data));
    EXPECT_EQ(a.overflow, nullptr);
    EXPECT_EQ(a.openFrames, 0);
    EXPECT_EQ(a.live, 0);
    EXPECT_EQ(a.ownerThread, 0u);
    EXPECT_TRUE(a.IsIdle());
}

TEST(FrameAllocator, FitTestIsStrict)
{
    struct Case {
        const char* name;
        int32_t usedBefore;
        size_t size;
        bool fits;
    } cases[] = {
        {"capacity - used - 16 (header area) on a fresh block", 0, kMB - 16, false},
        {"one byte less still rounds up to the same", 0, kMB - 17, false},
        {"capacity - used - 31 rounds up to the same", 0, kMB - 31, false},
        {"one 16-byte unit less fits", 0, kMB - 32, true},
        {"after 4 KB: capacity - used - 16", 4096, kMB - 4096 - 16, false},
        {"after 4 KB: capacity - used - 32", 4096, kMB - 4096 - 32, true},
        {"zero bytes into the last header area", kMB - 16, 0, false},
        {"zero bytes with two header areas left", kMB - 32, 0, true},
        {"small block on a fresh allocator", 0, 5, true},
    };
    for (const Case& c : cases) {
        FRAME_ALLOCATOR a;
        if (c.usedBefore > 0)
            a.Alloc(static_cast<size_t>(c.usedBefore - 16));
        ASSERT_EQ(a.Used(), c.usedBefore) << c.name;
        int32_t liveBefore = a.live;

        void* p = a.Alloc(c.size);
        ASSERT_NE(p, nullptr) << c.name;
        EXPECT_TRUE(Aligned16(p)) << c.name;
        EXPECT_EQ(HeaderOf(p), static_cast<uint32_t>(c.size) * 2) << c.name;
        if (c.fits) {
            EXPECT_EQ(OffsetIn(a, p), c.usedBefore + 16) << c.name;
            EXPECT_EQ(a.Used(), c.usedBefore + Area(c.size)) << c.name;
            EXPECT_EQ(a.live, liveBefore + 1) << c.name;
            EXPECT_EQ(a.overflow, nullptr) << c.name;
        } else {
            EXPECT_EQ(a.Used(), c.usedBefore) << c.name;
            EXPECT_EQ(a.live, liveBefore) << c.name;
            ASSERT_NE(a.overflow, nullptr) << c.name;
            int64_t reserve = 2 * static_cast<int64_t>(c.size) + 8;
            EXPECT_EQ(a.overflow->block.capacity, reserve > kMB ? reserve : kMB) << c.name;
            EXPECT_EQ(OffsetIn(*a.overflow, p), 16) << c.name;
            EXPECT_EQ(a.overflow->live, 1) << c.name;
            EXPECT_EQ(a.GetChainLiveCount(), liveBefore + 1) << c.name;
        }
    }
}

TEST(FrameAllocator, SpikeOverflowFoldsOnMarkRelease)
{
    const size_t spike = 3 * static_cast<size_t>(kMB);
    FRAME_ALLOCATOR a;
    {
        FRAME_MARK mark(&a);
        void* p = a.Alloc(spike);
        ASSERT_NE(a.overflow, nullptr);
        EXPECT_EQ(a.overflow->block.capacity, 6 * kMB + 8);
        EXPECT_EQ(a.GetChainCapacity(), 7 * kMB + 8);
        EXPECT_EQ(a.Used(), 0);
        std::memset(p, 0x5A, spike);
        a.Free(p);
        // The overflow allocator resets itself; the chain stays until the first
        // allocator resets.
        ASSERT_NE(a.overflow, nullptr);
        EXPECT_EQ(a.overflow->Used(), 0);
        EXPECT_EQ(a.GetChainLiveCount(), 0);
    }
    EXPECT_EQ(a.block.capacity, 7 * kMB + 8);
    EXPECT_EQ(a.overflow, nullptr);
    EXPECT_EQ(a.Used(), 0);
    EXPECT_EQ(a.openFrames, 0);
    EXPECT_TRUE(Aligned16(a.block.data));

    // The next spike of the same size fits without a chain.
    void* again = a.Alloc(spike);
    EXPECT_EQ(OffsetIn(a, again), 16);
    EXPECT_EQ(a.overflow, nullptr);
    a.Free(again);
    EXPECT_EQ(a.Used(), 0);
}

TEST(FrameAllocator, SpikeFoldsOnLastOwnFree)
{
    FRAME_ALLOCATOR a;
    void* small = a.Alloc(40);
    void* big = a.Alloc(2 * static_cast<size_t>(kMB));
    ASSERT_NE(a.overflow, nullptr);
    EXPECT_EQ(a.overflow->block.capacity, 4 * kMB + 8);

    // A free that the overflow allocator handles resets only that allocator.
    a.Free(big);
    ASSERT_NE(a.overflow, nullptr);
    EXPECT_EQ(a.overflow->Used(), 0);
    EXPECT_EQ(a.Used(), Area(40));
    EXPECT_EQ(a.live, 1);

    a.Free(small);
    EXPECT_EQ(a.overflow, nullptr);
    EXPECT_EQ(a.block.capacity, 5 * kMB + 8);
    EXPECT_EQ(a.Used(), 0);
}

TEST(FrameAllocator, OverflowChainsFurtherWhenFull)
{
    FRAME_ALLOCATOR a;
    void* first = a.Alloc(kMB - 32);   // fills the own block
    void* second = a.Alloc(kMB - 32);  // a 2 MB + overflow allocator
    void* third = a.Alloc(3 * static_cast<size_t>(kMB)); // too big for it: a third allocator
    ASSERT_NE(a.overflow, nullptr);
    ASSERT_NE(a.overflow->overflow, nullptr);
    EXPECT_EQ(OffsetIn(*a.overflow, second), 16);
    EXPECT_EQ(OffsetIn(*a.overflow->overflow, third), 16);
    EXPECT_EQ(a.GetChainLiveCount(), 3);
    EXPECT_EQ(a.GetChainCapacity(), kMB + (2 * (kMB - 32) + 8) + (6 * kMB + 8));

    a.Free(third);
    a.Free(second);
    a.Free(first);
    EXPECT_EQ(a.overflow, nullptr);
    EXPECT_EQ(a.block.capacity, kMB + (2 * (kMB - 32) + 8) + (6 * kMB + 8));
    EXPECT_EQ(a.Used(), 0);
}

TEST(FrameAllocator, FreeOrderPopsOnlyTheTopBlock)
{
    const size_t sizes[3] = {5, 100, 40};
    const int32_t end0 = Area(5), end1 = end0 + Area(100), end2 = end1 + Area(40);
    struct Case {
        const char* name;
        int order[3];
        int32_t usedAfter[3];
        bool markedAfter[3]; // the freed block's header carries the freed bit (not popped)
    } cases[] = {
        {"reverse order pops each", {2, 1, 0}, {end1, end0, 0}, {false, false, false}},
        {"lower then upper over a live base", {1, 2, 0}, {end2, end1, 0}, {true, false, false}},
        {"bottom first", {0, 1, 2}, {end2, end2, 0}, {true, true, false}},
        {"middle, bottom, top", {1, 0, 2}, {end2, end2, 0}, {true, true, false}},
    };
    for (const Case& c : cases) {
        FRAME_ALLOCATOR a;
        void* blocks[3];
        for (int i = 0; i < 3; ++i)
            blocks[i] = a.Alloc(sizes[i]);
        ASSERT_EQ(a.Used(), end2) << c.name;
        for (int step = 0; step < 3; ++step) {
            void* p = blocks[c.order[step]];
            a.Free(p);
            EXPECT_EQ(a.Used(), c.usedAfter[step]) << c.name << ", step " << step;
            EXPECT_EQ(a.live, 2 - step) << c.name << ", step " << step;
            if (a.Used() > 0) {
                EXPECT_EQ((HeaderOf(p) & 1) != 0, c.markedAfter[step]) << c.name << ", step " << step;
            }
        }
    }
}

TEST(FrameAllocator, EveryPointerIs16Aligned)
{
    FRAME_ALLOCATOR a;
    std::vector<void*> blocks;
    for (size_t size = 0; size <= 70; ++size)
        blocks.push_back(a.Alloc(size));
    for (size_t size : {size_t(1000), size_t(4097), size_t(65535), size_t(kMB)}) // the last one overflows
        blocks.push_back(a.Alloc(size));
    blocks.push_back(a.Realloc(blocks.back(), static_cast<size_t>(kMB) + 3, static_cast<size_t>(kMB)));
    blocks.pop_back();
    blocks.push_back(a.Realloc(blocks[3], 333, 3)); // not the top: copied
    for (size_t i = 0; i < blocks.size(); ++i) {
        ASSERT_NE(blocks[i], nullptr) << "block " << i;
        EXPECT_TRUE(Aligned16(blocks[i])) << "block " << i;
    }
}

TEST(FrameAllocator, ReallocOfTheTopBlockGrowsInPlaceWhileAHeaderStillFits)
{
    struct Case {
        const char* name;
        size_t newSize;
        bool inPlace;
    } cases[] = {
        {"grow a little", 100, true},
        {"shrink", 3, true},
        {"new end leaves more than one header area", kMB - 48, true},
        {"new end leaves exactly one header area", kMB - 32, false},
        {"beyond the block", 2 * static_cast<size_t>(kMB), false},
    };
    for (const Case& c : cases) {
        FRAME_ALLOCATOR a;
        uint8_t* p = static_cast<uint8_t*>(a.Alloc(10));
        std::memset(p, 0x3C, 10);
        uint8_t* q = static_cast<uint8_t*>(a.Realloc(p, c.newSize, 10));
        ASSERT_NE(q, nullptr) << c.name;
        size_t kept = c.newSize < 10 ? c.newSize : 10;
        EXPECT_TRUE(Filled(q, kept, 0x3C)) << c.name;
        EXPECT_EQ(HeaderOf(q), static_cast<uint32_t>(c.newSize) * 2) << c.name;
        if (c.inPlace) {
            EXPECT_EQ(q, p) << c.name;
            EXPECT_EQ(a.Used(), Area(c.newSize)) << c.name;
            EXPECT_EQ(a.live, 1) << c.name;
        } else {
            // Copied to a new block (here in the overflow) and the old one popped.
            EXPECT_NE(q, p) << c.name;
            ASSERT_NE(a.overflow, nullptr) << c.name;
            EXPECT_EQ(OffsetIn(*a.overflow, q), 16) << c.name;
            EXPECT_EQ(a.Used(), 0) << c.name;
            EXPECT_EQ(a.live, 0) << c.name;
            EXPECT_EQ(a.GetChainLiveCount(), 1) << c.name;
        }
    }
}

TEST(FrameAllocator, ReallocOfALowerBlockCopies)
{
    struct Case {
        const char* name;
        size_t oldSize;
        size_t newSize;
    } cases[] = {
        {"grow", 24, 200},
        {"same size", 24, 24},
        {"shrink copies only the new size", 64, 16},
        {"shrink to nothing", 64, 0},
    };
    for (const Case& c : cases) {
        FRAME_ALLOCATOR a;
        uint8_t* p = static_cast<uint8_t*>(a.Alloc(c.oldSize));
        std::memset(p, 0x77, c.oldSize);
        void* above = a.Alloc(8);
        int32_t usedBefore = a.Used();
        // Bytes past the bump offset: a copy of more than the new block holds
        // would run into them.
        std::memset(a.block.data + usedBefore, 0xEE, 1024);

        uint8_t* q = static_cast<uint8_t*>(a.Realloc(p, c.newSize, c.oldSize));
        ASSERT_NE(q, nullptr) << c.name;
        EXPECT_EQ(OffsetIn(a, q), usedBefore + 16) << c.name;
        EXPECT_EQ(a.Used(), usedBefore + Area(c.newSize)) << c.name;
        EXPECT_TRUE(Filled(q, c.newSize < c.oldSize ? c.newSize : c.oldSize, 0x77)) << c.name;
        EXPECT_TRUE(Filled(a.block.data + a.Used(), 64, 0xEE)) << c.name;
        EXPECT_EQ(HeaderOf(p) & 1, 1u) << c.name; // the old block is marked freed
        EXPECT_EQ(a.live, 2) << c.name;
        a.Free(q);
        a.Free(above);
        EXPECT_EQ(a.Used(), 0) << c.name;
    }
}

TEST(FrameAllocator, ReallocInTheOverflowStaysThere)
{
    FRAME_ALLOCATOR a;
    void* big = a.Alloc(2 * static_cast<size_t>(kMB));
    ASSERT_NE(a.overflow, nullptr);
    void* grown = a.Realloc(big, 2 * static_cast<size_t>(kMB) + 100, 2 * static_cast<size_t>(kMB));
    EXPECT_EQ(grown, big);
    EXPECT_EQ(a.overflow->Used(), Area(2 * static_cast<size_t>(kMB) + 100));
    a.Free(grown);
    EXPECT_EQ(a.GetChainLiveCount(), 0);
}

TEST(FrameAllocator, ForeignPointersAreIgnored)
{
    FRAME_ALLOCATOR a;
    void* mine = a.Alloc(64);
    void* other = a.Alloc(2 * static_cast<size_t>(kMB)); // makes an overflow allocator
    std::memset(mine, 0x11, 64);
    int stackValue = 0;
    void* heapBlock = std::malloc(32);
    FRAME_ALLOCATOR stranger;
    void* strangers = stranger.Alloc(16);
    struct Case {
        const char* name;
        void* pointer;
    } cases[] = {
        {"null", nullptr},
        {"a stack variable", &stackValue},
        {"a heap block", heapBlock},
        {"another allocator's block", strangers},
        {"inside a block, off the 16-byte grid", static_cast<uint8_t*>(mine) + 8},
        {"past the bump offset", a.block.data + a.Used() + 32},
        {"the block base (no header before it)", a.block.data},
    };
    for (const Case& c : cases) {
        int32_t used = a.Used(), live = a.live, chainLive = a.GetChainLiveCount();
        EXPECT_EQ(a.Realloc(c.pointer, 128, 16), nullptr) << c.name;
        a.Free(c.pointer);
        EXPECT_EQ(a.Used(), used) << c.name;
        EXPECT_EQ(a.live, live) << c.name;
        EXPECT_EQ(a.GetChainLiveCount(), chainLive) << c.name;
        EXPECT_TRUE(Filled(mine, 64, 0x11)) << c.name;
    }
    EXPECT_EQ(stranger.live, 1);
    std::free(heapBlock);
    a.Free(other);
    a.Free(mine);
    EXPECT_EQ(a.Used(), 0);
}

// Requests whose overflow reserve (2*size + 8) cannot be held give null.
TEST(FrameAllocator, OversizedRequestsGiveNull)
{
    struct Case {
        const char* name;
        size_t size;
    } cases[] = {
        {"one past the largest", FRAME_ALLOCATOR::kMaxAlloc + 1},
        {"2 GB", size_t(1) << 31},
        {"the largest size_t", SIZE_MAX},
    };
    for (const Case& c : cases) {
        FRAME_ALLOCATOR a;
        void* p = a.Alloc(16);
        EXPECT_EQ(a.Alloc(c.size), nullptr) << c.name;
        EXPECT_EQ(a.overflow, nullptr) << c.name;
        EXPECT_EQ(a.Realloc(p, c.size, 16), nullptr) << c.name;
        EXPECT_EQ(a.live, 1) << c.name;
        EXPECT_EQ(a.Used(), Area(16)) << c.name;
    }
}

// A block freed twice would be counted out twice and reset the allocator under
// a block still in use.
TEST(FrameAllocator, SecondFreeOfABlockIsIgnored)
{
    FRAME_ALLOCATOR a;
    void* lower = a.Alloc(8);
    uint8_t* upper = static_cast<uint8_t*>(a.Alloc(8));
    std::memset(upper, 0x42, 8);
    a.Free(lower);
    a.Free(lower);
    EXPECT_EQ(a.live, 1);
    EXPECT_EQ(a.Used(), 2 * Area(8));
    void* next = a.Alloc(8);
    EXPECT_EQ(OffsetIn(a, next), 2 * Area(8) + 16);
    EXPECT_TRUE(Filled(upper, 8, 0x42));
    a.Free(next);
    a.Free(upper);
    EXPECT_EQ(a.live, 0);
    EXPECT_EQ(a.Used(), 0);
}

TEST(FrameAllocator, DestroyReleasesTheChain)
{
    FRAME_ALLOCATOR a;
    a.Alloc(10);
    a.Alloc(3 * static_cast<size_t>(kMB));
    ASSERT_NE(a.overflow, nullptr);
    a.Destroy();
    EXPECT_EQ(a.overflow, nullptr);
    EXPECT_EQ(a.block.data, nullptr);
    EXPECT_EQ(a.block.capacity, 0);
    EXPECT_EQ(a.Used(), 0);
}

//-------------------------------------------------------------------------
// Frame marks
//-------------------------------------------------------------------------

TEST(FrameMark, RollsBackBlocksFreedInside)
{
    MISUSE_COUNTER counter;
    FRAME_ALLOCATOR a;
    void* keeper = a.Alloc(32);
    const int32_t saved = a.Used();
    {
        FRAME_MARK mark(&a);
        EXPECT_EQ(mark.savedUsed, saved);
        EXPECT_EQ(a.openFrames, 1);
        void* x = a.Alloc(100);
        void* y = a.Alloc(200);
        void* z = a.Alloc(300);
        a.Free(x); // marked
        a.Free(z); // popped
        a.Free(y); // popped; x stays marked below it
        EXPECT_EQ(a.Used(), saved + Area(100));
    }
    EXPECT_EQ(a.Used(), saved);
    EXPECT_EQ(a.openFrames, 0);
    EXPECT_EQ(counter.reports, 0);
    a.Free(keeper);
    EXPECT_EQ(a.Used(), 0);
}

// Releasing a mark over live blocks keeps them: the offset goes down only to
// the end of the highest live one, and the release is reported in debug builds.
TEST(FrameMark, ReleaseOverLiveBlocksKeepsThem)
{
    const size_t sizes[3] = {32, 48, 64};
    struct Case {
        const char* name;
        int blocks;       // allocated inside the mark
        bool freed[3];    // freed (in index order) before the release
        int highestLive;  // -1: none
    } cases[] = {
        {"nothing allocated", 0, {false, false, false}, -1},
        {"all freed, the lower ones only marked", 3, {true, true, true}, -1},
        {"live at the bottom, freed above", 3, {false, true, true}, 0},
        {"live in the middle", 3, {true, false, true}, 1},
        {"live on top", 3, {true, false, false}, 2},
        {"all live", 3, {false, false, false}, 2},
    };
    for (const Case& c : cases) {
        MISUSE_COUNTER counter;
        FRAME_ALLOCATOR a;
        void* keeper = a.Alloc(16);
        const int32_t saved = a.Used();
        uint8_t* blocks[3] = {};
        {
            FRAME_MARK mark(&a);
            for (int i = 0; i < c.blocks; ++i) {
                blocks[i] = static_cast<uint8_t*>(a.Alloc(sizes[i]));
                std::memset(blocks[i], 0xA0 + i, sizes[i]);
            }
            for (int i = 0; i < c.blocks; ++i)
                if (c.freed[i])
                    a.Free(blocks[i]);
        }
        int32_t expectedUsed = saved;
        for (int i = 0; i <= c.highestLive; ++i)
            expectedUsed += Area(sizes[i]);
        EXPECT_EQ(a.Used(), expectedUsed) << c.name;
        EXPECT_EQ(counter.reports, c.highestLive >= 0 ? kReportsOn : 0) << c.name;
        if (c.highestLive >= 0 && kReportsOn) {
            EXPECT_EQ(counter.lastSaved, saved) << c.name;
            EXPECT_EQ(counter.lastKept, expectedUsed) << c.name;
        }

        // Later allocations do not overwrite the live blocks.
        uint8_t* later = static_cast<uint8_t*>(a.Alloc(4096));
        std::memset(later, 0, 4096);
        EXPECT_GE(OffsetIn(a, later), expectedUsed + 16) << c.name;
        for (int i = 0; i < c.blocks; ++i) {
            if (!c.freed[i]) {
                EXPECT_TRUE(Filled(blocks[i], sizes[i], static_cast<uint8_t>(0xA0 + i))) << c.name << ", block " << i;
            }
        }

        // And they are still freed normally.
        a.Free(later);
        for (int i = c.blocks - 1; i >= 0; --i)
            if (!c.freed[i])
                a.Free(blocks[i]);
        a.Free(keeper);
        EXPECT_EQ(a.live, 0) << c.name;
        EXPECT_EQ(a.Used(), 0) << c.name;
    }
}

// Blocks that cross the mark's saved offset: an older top block grown in place
// inside the mark, or a block laid over a pop below the offset. The offset is
// then inside a block; the release walks from where the blocks really start.
// Freed blocks are filled with 0xFF, which read as a header is a huge size.
TEST(FrameMark, BlocksAcrossTheSavedOffsetAreWalkedFromTheirStart)
{
    enum Setup { GROW_OLDER_TOP, GROW_OLDER_TOP_THEN_FREE, LAY_OVER_POP, LAY_OVER_POP_THEN_FREE };
    struct Case {
        const char* name;
        Setup setup;
        int32_t usedAfter;
        int reports;
    } cases[] = {
        // base [0,32) older [32,80); grown to 4096: [32, 32+4112)
        {"older top block grown inside, live", GROW_OLDER_TOP, 32 + Area(4096), 1},
        // grown, then a block above it, then the grown one freed: only marked
        {"older top block grown inside, then freed", GROW_OLDER_TOP_THEN_FREE, 32, 0},
        // base [0,32) older [32,64) popped; new [32,160) crosses the offset 64
        {"block laid over a pop below the offset, live", LAY_OVER_POP, 32 + Area(100), 1},
        {"block laid over a pop below the offset, freed", LAY_OVER_POP_THEN_FREE, 32, 0},
    };
    for (const Case& c : cases) {
        MISUSE_COUNTER counter;
        FRAME_ALLOCATOR a;
        void* base = a.Alloc(16);
        uint8_t* older = static_cast<uint8_t*>(a.Alloc(c.setup == GROW_OLDER_TOP || c.setup == GROW_OLDER_TOP_THEN_FREE ? 32 : 16));
        uint8_t* kept = nullptr;
        size_t keptSize = 0;
        {
            FRAME_MARK mark(&a);
            switch (c.setup) {
            case GROW_OLDER_TOP:
            case GROW_OLDER_TOP_THEN_FREE: {
                uint8_t* grown = static_cast<uint8_t*>(a.Realloc(older, 4096, 32));
                ASSERT_EQ(grown, older) << c.name;
                if (c.setup == GROW_OLDER_TOP) {
                    std::memset(grown, 0x61, 4096);
                    kept = grown;
                    keptSize = 4096;
                } else {
                    void* above = a.Alloc(16);
                    std::memset(grown, 0xFF, 4096);
                    a.Free(grown); // only marked
                    a.Free(above); // popped
                }
                break;
            }
            case LAY_OVER_POP:
            case LAY_OVER_POP_THEN_FREE: {
                a.Free(older); // pops below the mark's offset
                uint8_t* across = static_cast<uint8_t*>(a.Alloc(100));
                if (c.setup == LAY_OVER_POP) {
                    std::memset(across, 0x62, 100);
                    kept = across;
                    keptSize = 100;
                } else {
                    void* above = a.Alloc(16);
                    std::memset(across, 0xFF, 100);
                    a.Free(across);
                    a.Free(above);
                }
                break;
            }
            }
        }
        EXPECT_EQ(a.Used(), c.usedAfter) << c.name;
        EXPECT_EQ(counter.reports, c.reports * kReportsOn) << c.name;
        uint8_t* later = static_cast<uint8_t*>(a.Alloc(512));
        std::memset(later, 0, 512);
        EXPECT_EQ(OffsetIn(a, later), c.usedAfter + 16) << c.name;
        if (kept) {
            EXPECT_TRUE(Filled(kept, keptSize, kept[0])) << c.name;
        }
        a.Free(later);
        if (kept)
            a.Free(kept);
        a.Free(base);
        EXPECT_EQ(a.live, 0) << c.name;
        EXPECT_EQ(a.Used(), 0) << c.name;
    }
}

// An inner mark passes its low-water offset out: the outer release must walk
// from a pop that happened inside the inner mark. The freed block is zeroed:
// walked from the outer's own offset, its bytes would read as live blocks.
TEST(FrameMark, NestedMarksPassTheirLowWaterOut)
{
    MISUSE_COUNTER counter;
    FRAME_ALLOCATOR a;
    void* base = a.Alloc(16);  // [0,32)
    void* older = a.Alloc(16); // [32,64)
    {
        FRAME_MARK outer(&a);
        uint8_t* x;
        {
            FRAME_MARK inner(&a);
            a.Free(older);                            // used 32, below both offsets (64)
            x = static_cast<uint8_t*>(a.Alloc(100)); // [32,160), live at the inner release
        }
        EXPECT_EQ(a.Used(), 32 + Area(100));
        EXPECT_EQ(counter.reports, kReportsOn);
        std::memset(x, 0, 100);
        void* z = a.Alloc(16);
        a.Free(x); // only marked
        a.Free(z); // popped: used 160, nothing live above 32
    }
    EXPECT_EQ(a.Used(), 32);
    EXPECT_EQ(counter.reports, kReportsOn);
    a.Free(base);
    EXPECT_EQ(a.live, 0);
    EXPECT_EQ(a.Used(), 0);
}

TEST(FrameMark, NeverRaisesTheOffset)
{
    MISUSE_COUNTER counter;
    FRAME_ALLOCATOR a;
    void* low = a.Alloc(16);
    void* top = a.Alloc(16);
    {
        FRAME_MARK mark(&a);
        a.Free(top); // pops below the mark's offset
        EXPECT_EQ(a.Used(), Area(16));
    }
    EXPECT_EQ(a.Used(), Area(16));
    EXPECT_EQ(counter.reports, 0);
    // The popped block is gone for good: freeing it again changes nothing.
    a.Free(top);
    EXPECT_EQ(a.live, 1);
    a.Free(low);
    EXPECT_EQ(a.Used(), 0);
}

//-------------------------------------------------------------------------
// The thread's allocator and the free list
//-------------------------------------------------------------------------

TEST(FrameThread, OutermostFrameGivesTheAllocatorBack)
{
    FRAME_ALLOCATOR* used = nullptr;
    OnFreshThread([&] {
        EXPECT_EQ(tlsFrameAllocator, nullptr);
        {
            FRAME_SCOPE scope;
            used = scope.allocator;
            EXPECT_EQ(tlsFrameAllocator, used);
            EXPECT_EQ(used->ownerThread, platform::CurrentThreadId());
            EXPECT_EQ(used->openFrames, 1);
            {
                FRAME_MARK mark;
                EXPECT_EQ(mark.allocator, used);
                EXPECT_EQ(used->openFrames, 2);
                used->Free(used->Alloc(100));
            }
            // An inner frame keeps the allocator bound.
            EXPECT_EQ(tlsFrameAllocator, used);
            EXPECT_EQ(used->openFrames, 1);
        }
        EXPECT_EQ(tlsFrameAllocator, nullptr);
    });
    ASSERT_NE(used, nullptr);
    EXPECT_EQ(used->ownerThread, 0u);
    EXPECT_TRUE(used->IsIdle());
    int32_t listed = FrameAllocatorPoolCount();
    ASSERT_GT(listed, 0);
    EXPECT_EQ(FrameAllocatorPoolAt(listed - 1), used);

    // The next frame on any thread takes that same allocator.
    OnFreshThread([&] {
        FRAME_SCOPE scope;
        EXPECT_EQ(scope.allocator, used);
        EXPECT_EQ(used->ownerThread, platform::CurrentThreadId());
    });
    EXPECT_EQ(FrameAllocatorPoolAt(FrameAllocatorPoolCount() - 1), used);
}

TEST(FrameThread, LiveBlockKeepsTheAllocatorBound)
{
    OnFreshThread([] {
        void* block;
        FRAME_ALLOCATOR* a;
        {
            FRAME_SCOPE scope;
            a = scope.allocator;
            block = a->Alloc(64);
        }
        EXPECT_EQ(tlsFrameAllocator, a);
        EXPECT_EQ(a->ownerThread, platform::CurrentThreadId());
        EXPECT_EQ(a->openFrames, 0);
        a->Free(block);
        EXPECT_EQ(a->Used(), 0);
        {
            FRAME_SCOPE scope; // the next release finds it idle
            EXPECT_EQ(scope.allocator, a);
        }
        EXPECT_EQ(tlsFrameAllocator, nullptr);
        EXPECT_EQ(a->ownerThread, 0u);
    });
}

TEST(FrameThread, EmptyListMakesANewAllocator)
{
    OnFreshThread([] {
        std::vector<FRAME_ALLOCATOR*> taken;
        for (int32_t n = FrameAllocatorPoolCount(); n > 0; --n)
            taken.push_back(FrameAllocatorPoolExchange());
        EXPECT_EQ(FrameAllocatorPoolCount(), 0);

        FRAME_ALLOCATOR* fresh = FrameAllocatorPoolExchange();
        ASSERT_NE(fresh, nullptr);
        for (FRAME_ALLOCATOR* old : taken)
            EXPECT_NE(fresh, old);
        EXPECT_EQ(FrameAllocatorPoolCount(), 0);
        EXPECT_EQ(fresh->ownerThread, platform::CurrentThreadId());
        EXPECT_EQ(fresh->block.capacity, kMB);
        EXPECT_EQ(tlsFrameAllocator, fresh);

        for (auto it = taken.rbegin(); it != taken.rend(); ++it)
            EXPECT_EQ(FrameAllocatorPoolExchange(*it), nullptr);
        FrameAllocatorPoolExchange(fresh);
        tlsFrameAllocator = nullptr;
        EXPECT_EQ(FrameAllocatorPoolCount(), static_cast<int32_t>(taken.size()) + 1);
        EXPECT_EQ(fresh->ownerThread, 0u);
    });
}

// An allocator that another module put in the thread's named slot is used but
// never listed: the slot would still hand it to this thread after another
// thread had taken it from the list.
TEST(FrameThread, SlotAllocatorNeverEntersTheList)
{
    OnFreshThread([] {
        FRAME_ALLOCATOR own;
        char name[32];
        std::snprintf(name, sizeof name, "pAlloc%d", static_cast<int>(platform::CurrentThreadId()));
        uintptr_t* slot = GetNamedGlobalSlot(name);
        *slot = reinterpret_cast<uintptr_t>(&own);
        int32_t listed = FrameAllocatorPoolCount();
        {
            FRAME_SCOPE scope;
            EXPECT_EQ(scope.allocator, &own);
        }
        EXPECT_EQ(tlsFrameAllocator, nullptr);
        EXPECT_EQ(FrameAllocatorPoolCount(), listed);
        for (int32_t i = 0; i < FrameAllocatorPoolCount(); ++i)
            EXPECT_NE(FrameAllocatorPoolAt(i), &own);
        {
            FRAME_SCOPE scope;
            EXPECT_EQ(scope.allocator, &own);
        }
        EXPECT_EQ(tlsFrameAllocator, nullptr);
        *slot = 0; // thread ids are reused
    });
}

} // namespace
