// Frame allocators under load: eight threads open nested scopes, marks, frame
// arrays, arrays of frame arrays and frame texts with varied sizes (some over
// 1 MB, so that overflow chains form and fold), grow outer arrays from inner
// levels, fill every block with a pattern of their own, check all live
// patterns at every level and release in reverse order. Allocators pass from thread to thread through the free list
// the whole time; at the end each one is back in the list and idle.
#include "core/frame_allocator.h"
#include "core/frame_array.h"
#include "core/text.h"

#include "platform/thread.h"
#include "frame_test_helpers.h"
#include "thread_test_helpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int kThreads = 8;
constexpr int kIterations = 200;
constexpr int kMaxDepth = 4;

struct BLOCK {
    uint8_t* p;
    size_t size;
    uint8_t value;
};

struct FRAME_WORKER {
    int index = 0;
    uint32_t random = 1;
    uint32_t serial = 0;
    uint32_t threadId = 0;
    std::vector<FRAME_ALLOCATOR*> seen;
    int corrupted = 0;     // blocks or elements whose pattern changed
    int misaligned = 0;    // pointers off the 16-byte grid
    int foreignOwner = 0;  // the thread's allocator tagged with another thread
    int keptBound = 0;     // outermost frames that did not give the allocator back
    int bigBlocks = 0;

    uint32_t Next()
    {
        // xorshift32: a reproducible sequence per worker.
        random ^= random << 13;
        random ^= random >> 17;
        random ^= random << 5;
        return random;
    }

    size_t PickSize()
    {
        uint32_t roll = Next() % 100;
        if (roll < 2) {
            ++bigBlocks;
            return 0x110000 + Next() % 0x180000; // over 1 MB: overflow allocators
        }
        if (roll < 10)
            return 4096 + Next() % 60000;
        return Next() % 300;
    }

    uint8_t NextValue() { return static_cast<uint8_t>(index * 31 + (++serial) * 7 + 1); }
};

bool Holds(const BLOCK& b)
{
    for (size_t i = 0; i < b.size; ++i)
        if (b.p[i] != b.value)
            return false;
    return true;
}

// A frame array whose element i holds seed + i.
struct SEQUENCE {
    FRAME_ARRAY<uint64_t>* values;
    uint64_t seed;
};

// Everything live on this thread, outermost first.
struct LIVE {
    std::vector<const std::vector<BLOCK>*> levels;
    std::vector<SEQUENCE> sequences;
};

// Marks released over an outer array grown inside them are counted, not asserted.
std::atomic<int> g_markReports{0};

void CountMarkReport(const FRAME_ALLOCATOR*, int32_t, int32_t)
{
    g_markReports += 1;
}

void CheckAll(FRAME_WORKER& w, const LIVE& live)
{
    for (const std::vector<BLOCK>* level : live.levels)
        for (const BLOCK& b : *level)
            if (!Holds(b))
                ++w.corrupted;
    for (const SEQUENCE& sequence : live.sequences)
        for (int32_t i = 0; i < sequence.values->Count(); ++i)
            if ((*sequence.values)[i] != sequence.seed + static_cast<uint64_t>(i))
                ++w.corrupted;
}

void CheckAllocator(FRAME_WORKER& w, FRAME_ALLOCATOR* a)
{
    if (a != tlsFrameAllocator || a->ownerThread != w.threadId)
        ++w.foreignOwner;
}

void Level(FRAME_WORKER& w, int depth, LIVE& live);

// The work of one level, inside whatever frame object the level opened.
void Body(FRAME_WORKER& w, int depth, LIVE& live)
{
    FRAME_ALLOCATOR* a = GetThreadFrameAllocator();
    CheckAllocator(w, a);

    std::vector<BLOCK> blocks;
    int n = 1 + static_cast<int>(w.Next() % 4);
    for (int i = 0; i < n; ++i) {
        BLOCK b{nullptr, w.PickSize(), w.NextValue()};
        b.p = static_cast<uint8_t*>(a->Alloc(b.size));
        if (!Aligned16(b.p))
            ++w.misaligned;
        std::memset(b.p, b.value, b.size);
        blocks.push_back(b);
    }
    // Sometimes grow the top block; it moves when it does not fit.
    if (w.Next() % 4 == 0) {
        BLOCK& top = blocks.back();
        size_t grown = top.size + w.PickSize();
        top.p = static_cast<uint8_t*>(a->Realloc(top.p, grown, top.size));
        if (!Aligned16(top.p))
            ++w.misaligned;
        if (!Holds(top))
            ++w.corrupted;
        std::memset(top.p + top.size, top.value, grown - top.size);
        top.size = grown;
    }
    live.levels.push_back(&blocks);

    // A frame array grown past its first reserve, and at times an array of them.
    FRAME_ARRAY<uint64_t> values = FRAME_ARRAY<uint64_t>::CreateReserved(static_cast<int32_t>(w.Next() % 8));
    uint64_t seed = (static_cast<uint64_t>(w.index) << 48) | w.serial;
    int32_t count = static_cast<int32_t>(w.Next() % 200);
    for (int32_t i = 0; i < count; ++i)
        *values.Push() = seed + static_cast<uint64_t>(i);
    if (!Aligned16(values.Data()) && values.Data())
        ++w.misaligned;
    // Now and then an outer level's array grows from here, inside this level's
    // frame (maybe a mark): in place when it is on top, else copied.
    if (!live.sequences.empty() && w.Next() % 4 == 0) {
        SEQUENCE& outer = live.sequences[w.Next() % live.sequences.size()];
        for (int i = 0; i < 5; ++i) {
            int32_t at = 0;
            uint64_t* slot = outer.values->Push(&at);
            *slot = outer.seed + static_cast<uint64_t>(at);
        }
    }
    live.sequences.push_back(SEQUENCE{&values, seed});

    FRAME_ARRAY<FRAME_ARRAY<uint16_t>> groups = FRAME_ARRAY<FRAME_ARRAY<uint16_t>>::CreateReserved(0);
    if (w.Next() % 3 == 0) {
        groups.GrowConstruct(1 + static_cast<int32_t>(w.Next() % 4));
        for (int32_t g = 0; g < groups.Count(); ++g)
            for (int32_t i = 0; i < 30; ++i)
                *groups[g].Push() = static_cast<uint16_t>(w.index * 1000 + g * 40 + i);
    }

    char expected[64];
    std::snprintf(expected, sizeof expected, "worker %d depth %d serial %u", w.index, depth, w.serial);
    STRING text = STRING::CreateOnFrameFormatted("worker %d depth %d serial %u", w.index, depth, w.serial);

    if (depth < kMaxDepth && w.Next() % 3 != 0)
        Level(w, depth + 1, live);

    CheckAll(w, live);
    CheckAllocator(w, a);
    for (int32_t g = 0; g < groups.Count(); ++g)
        for (int32_t i = 0; i < groups[g].Count(); ++i)
            if (groups[g][i] != static_cast<uint16_t>(w.index * 1000 + g * 40 + i))
                ++w.corrupted;
    if (std::strcmp(text.c_str(), expected) != 0)
        ++w.corrupted;

    live.levels.pop_back();
    live.sequences.pop_back();
    // Reverse order as a rule; now and then the lower of the two top blocks first.
    if (blocks.size() >= 2 && w.Next() % 5 == 0)
        std::swap(blocks[blocks.size() - 1], blocks[blocks.size() - 2]);
    for (auto it = blocks.rbegin(); it != blocks.rend(); ++it)
        a->Free(it->p);
}

void Level(FRAME_WORKER& w, int depth, LIVE& live)
{
    switch (w.Next() % 3) {
    case 0: {
        FRAME_SCOPE scope;
        Body(w, depth, live);
        break;
    }
    case 1: {
        FRAME_MARK mark;
        Body(w, depth, live);
        break;
    }
    default: {
        FRAME_ARRAY<void*> frame = FRAME_ARRAY<void*>::CreateReserved(static_cast<int32_t>(w.Next() % 4));
        *frame.Push() = &live;
        Body(w, depth, live);
        if (frame[0] != &live)
            ++w.corrupted;
        break;
    }
    }
}

void Work(FRAME_WORKER& w, std::atomic<int>& ready)
{
    w.threadId = platform::CurrentThreadId();
    // Start together (within a bound) so that the list is contended.
    ready.fetch_add(1);
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (ready.load() < kThreads && std::chrono::steady_clock::now() < until)
        platform::YieldThread();

    for (int i = 0; i < kIterations; ++i) {
        LIVE live;
        FRAME_ALLOCATOR* used;
        {
            FRAME_SCOPE outermost;
            used = outermost.allocator;
            Level(w, 0, live);
        }
        if (tlsFrameAllocator != nullptr)
            ++w.keptBound;
        if (std::find(w.seen.begin(), w.seen.end(), used) == w.seen.end())
            w.seen.push_back(used);
    }
}

TEST(FrameStress, ThreadsShareTheListAndKeepTheirBytes)
{
    std::atomic<int> ready{0};
    struct HANDLER_GUARD {
        FRAME_MARK_MISUSE_HANDLER previous = SetFrameMarkMisuseHandler(&CountMarkReport);
        ~HANDLER_GUARD() { SetFrameMarkMisuseHandler(previous); }
    } handlerGuard;
    g_markReports = 0;
    FRAME_WORKER workers[kThreads];
    std::vector<std::unique_ptr<test_threads::TEST_THREAD>> threads;
    for (int t = 0; t < kThreads; ++t) {
        workers[t].index = t;
        workers[t].random = 0x9E3779B9u * static_cast<uint32_t>(t + 1);
        FRAME_WORKER* w = &workers[t];
        threads.push_back(std::make_unique<test_threads::TEST_THREAD>([w, &ready] { Work(*w, ready); }));
        ASSERT_TRUE(threads.back()->Started()) << "thread " << t;
    }
    for (int t = 0; t < kThreads; ++t)
        ASSERT_TRUE(threads[t]->Join(300000)) << "thread " << t;

    std::vector<FRAME_ALLOCATOR*> all;
    int bigBlocks = 0;
    for (const FRAME_WORKER& w : workers) {
        EXPECT_EQ(w.corrupted, 0) << "worker " << w.index;
        EXPECT_EQ(w.misaligned, 0) << "worker " << w.index;
        EXPECT_EQ(w.foreignOwner, 0) << "worker " << w.index;
        EXPECT_EQ(w.keptBound, 0) << "worker " << w.index;
        bigBlocks += w.bigBlocks;
        for (FRAME_ALLOCATOR* a : w.seen)
            if (std::find(all.begin(), all.end(), a) == all.end())
                all.push_back(a);
    }
    EXPECT_GT(bigBlocks, 0); // the run did force overflow chains
#ifndef NDEBUG
    EXPECT_GT(g_markReports.load(), 0); // and marks released over grown outer arrays
#endif

    int32_t listed = FrameAllocatorPoolCount();
    for (FRAME_ALLOCATOR* a : all) {
        EXPECT_EQ(a->ownerThread, 0u);
        EXPECT_TRUE(a->IsIdle());
        EXPECT_EQ(a->openFrames, 0);
        bool inList = false;
        for (int32_t i = 0; i < listed && !inList; ++i)
            inList = FrameAllocatorPoolAt(i) == a;
        EXPECT_TRUE(inList) << "an allocator missing from the free list";
    }
}

} // namespace
