// The pool chunk heap: aligned chunks that keep what is written in them,
// a chunk given back handed out again for its size only, chunks of a
// megabyte and more, threads taking and giving chunks at once, and the
// warmer that readies the next blocks beside them.
#include "core/pool_chunk_heap.h"

#include "platform/large_block.h"
#include "platform/sanitizer_build.h"
#include "platform/thread.h"

#include "frame_test_helpers.h"
#include "thread_test_helpers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <set>
#include <vector>

namespace {

TEST(PoolChunkHeap, ChunksAreAlignedDistinctAndKeepTheirBytes)
{
    struct {
        size_t bytes;
        const char* what;
    } cases[] = {
        {16 + 100 * 24, "a chunk of the smallest cells"},
        {16 + 100 * 168, "a chunk of relations"},
        {7, "an odd size"},
        {(size_t{1} << 20) + 5, "a megabyte and more: a block of its own"},
        {size_t{3} << 20, "three megabytes"},
    };
    std::vector<std::pair<uint8_t*, size_t>> taken;
    for (const auto& c : cases) {
        for (int k = 0; k < 3; ++k) {
            auto* chunk = static_cast<uint8_t*>(PoolChunkAlloc(c.bytes));
            ASSERT_NE(chunk, nullptr) << c.what;
            EXPECT_TRUE(Aligned16(chunk)) << c.what;
            std::memset(chunk, 0x40 + k, c.bytes);
            taken.emplace_back(chunk, c.bytes);
        }
    }
    // No two chunks overlap: each still holds its own fill.
    for (size_t i = 0; i < taken.size(); ++i) {
        const uint8_t fill = static_cast<uint8_t>(0x40 + i % 3);
        const uint8_t* chunk = taken[i].first;
        const size_t bytes = taken[i].second;
        EXPECT_TRUE(chunk[0] == fill && chunk[bytes / 2] == fill && chunk[bytes - 1] == fill) << "chunk " << i;
    }
    for (const auto& t : taken)
        PoolChunkFree(t.first, t.second);
}

// A chunk given back is the next one of its size (from the large blocks; the
// sanitizer build's heap makes no such promise), and never one of another size.
TEST(PoolChunkHeap, GivenBackChunksServeTheirSizeAgain)
{
    const size_t size = 16 + 100 * 56;
    const size_t other = 16 + 100 * 64;
    void* a = PoolChunkAlloc(size);
    void* b = PoolChunkAlloc(other);
    PoolChunkFree(a, size);
    void* c = PoolChunkAlloc(other);
    EXPECT_NE(c, a) << "a chunk of another size";
#if !defined(BREVANTA_ADDRESS_SANITIZER)
    void* d = PoolChunkAlloc(size);
    EXPECT_EQ(d, a) << "the chunk given back";
    PoolChunkFree(d, size);
#endif
    PoolChunkFree(b, other);
    PoolChunkFree(c, other);
}

void TakeAndGiveChunksOnThreads()
{
    constexpr int kThreads = 4;
    constexpr int kRounds = 2000;
    std::vector<std::vector<void*>> kept(kThreads);
    std::vector<std::unique_ptr<test_threads::TEST_THREAD>> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.push_back(std::make_unique<test_threads::TEST_THREAD>([t, &kept] {
            const size_t size = 16 + 100 * static_cast<size_t>(24 + 8 * (t % 2));
            for (int r = 0; r < kRounds; ++r) {
                auto* chunk = static_cast<uint8_t*>(PoolChunkAlloc(size));
                if (!chunk)
                    return;
                std::memset(chunk, t, size);
                if (r % 3 == 0)
                    PoolChunkFree(chunk, size);
                else
                    kept[static_cast<size_t>(t)].push_back(chunk);
            }
        }));
    }
    for (auto& thread : threads)
        ASSERT_TRUE(thread->Join()) << "a thread did not finish";
    std::set<void*> distinct;
    for (int t = 0; t < kThreads; ++t) {
        const size_t size = 16 + 100 * static_cast<size_t>(24 + 8 * (t % 2));
        for (void* chunk : kept[static_cast<size_t>(t)]) {
            EXPECT_EQ(static_cast<uint8_t*>(chunk)[size - 1], t) << "a chunk written by another thread";
            distinct.insert(chunk);
        }
    }
    size_t total = 0;
    for (const auto& k : kept)
        total += k.size();
    EXPECT_EQ(distinct.size(), total) << "a chunk handed out twice";
    for (int t = 0; t < kThreads; ++t)
        for (void* chunk : kept[static_cast<size_t>(t)])
            PoolChunkFree(chunk, 16 + 100 * static_cast<size_t>(24 + 8 * (t % 2)));
}

TEST(PoolChunkHeap, ThreadsTakeAndGiveAtOnce)
{
    TakeAndGiveChunksOnThreads();
}

TEST(PoolChunkHeap, ThreadsTakeAndGiveAtOnceBesideAWarmer)
{
    POOL_CHUNK_WARMER warmer;
    TakeAndGiveChunksOnThreads();
}

#if !defined(BREVANTA_ADDRESS_SANITIZER)
// Waits (bounded) until a warmer has a block ready; false if none came.
bool WaitForWarmedChunkBlock()
{
    for (int tries = 0; tries < 500; ++tries) {
        if (PoolChunkWarmBlocksWaiting() > 0)
            return true;
        platform::SleepMs(10);
    }
    return false;
}
#endif

// The chunks asked after a warmer readied blocks come from those blocks, no
// block serves twice, and the warmer's end gives back what nobody took, so
// that the next warmer can start.
TEST(PoolChunkHeap, AWarmerReadiesTheBlocksTheNextChunksComeFrom)
{
#if defined(BREVANTA_ADDRESS_SANITIZER)
    POOL_CHUNK_WARMER idle;
    EXPECT_FALSE(idle.Working()) << "the sanitizer build's chunks come from the common heap";
#else
    // Relation-sized chunks, a few large blocks' worth; each round a size of
    // its own, so that no chunk given back serves it.
    constexpr int kChunks = 1200;
    for (int round = 0; round < 2; ++round) {
        const size_t size = 16 + 100 * (168 + 8 * static_cast<size_t>(round));
        POOL_CHUNK_WARMER warmer;
        ASSERT_TRUE(warmer.Working()) << "round " << round;
        {
            POOL_CHUNK_WARMER second;
            EXPECT_FALSE(second.Working()) << "one warmer works at a time";
        }
        ASSERT_TRUE(WaitForWarmedChunkBlock()) << "round " << round << ": no block was readied";
        const int64_t takenBefore = PoolChunkWarmBlocksTaken();
        std::vector<uint8_t*> chunks;
        for (int i = 0; i < kChunks; ++i) {
            auto* chunk = static_cast<uint8_t*>(PoolChunkAlloc(size));
            ASSERT_NE(chunk, nullptr) << "round " << round << ", chunk " << i;
            chunk[0] = static_cast<uint8_t>(i);
            chunk[size - 1] = static_cast<uint8_t>(i >> 8);
            chunks.push_back(chunk);
        }
        EXPECT_GT(PoolChunkWarmBlocksTaken(), takenBefore) << "round " << round;
        for (int i = 0; i < kChunks; ++i) {
            const uint8_t* chunk = chunks[static_cast<size_t>(i)];
            EXPECT_TRUE(chunk[0] == static_cast<uint8_t>(i) && chunk[size - 1] == static_cast<uint8_t>(i >> 8))
                << "round " << round << ": chunk " << i << " shares its bytes with another";
        }
        for (uint8_t* chunk : chunks)
            PoolChunkFree(chunk, size);
    }
    EXPECT_EQ(PoolChunkWarmBlocksWaiting(), 0) << "blocks nobody took outlived their warmer";
#endif
}

// A bound on the chunks still to come stops the readying of blocks beyond
// them (a load's end leaves no touched block unused); lifted, the readying
// starts again.
TEST(PoolChunkHeap, AWarmerReadiesNoBlockBeyondTheExpectedChunks)
{
#if !defined(BREVANTA_ADDRESS_SANITIZER)
    // A size no chunk given back has (a repeated run takes the next one):
    // every chunk is carved from the blocks.
    static size_t runs = 0;
    const size_t kChunk = (size_t{256} << 10) + 16 * runs++;
    constexpr int kMaxChunks = 64; // 16 MB: more than the blocks a warmer keeps ahead
    std::vector<uint8_t*> chunks;
    {
        POOL_CHUNK_WARMER warmer;
        ASSERT_TRUE(warmer.Working());
        ASSERT_TRUE(WaitForWarmedChunkBlock()) << "no block was readied without a bound";
        PoolChunkExpect(0);
        // The blocks readied before the bound are used up; none follows them.
        while (PoolChunkWarmBlocksWaiting() > 0 && static_cast<int>(chunks.size()) < kMaxChunks)
            chunks.push_back(static_cast<uint8_t*>(PoolChunkAlloc(kChunk)));
        ASSERT_EQ(PoolChunkWarmBlocksWaiting(), 0) << "the readied blocks were not taken";
        for (int i = 0; i < 20; ++i)
            chunks.push_back(static_cast<uint8_t*>(PoolChunkAlloc(kChunk)));
        platform::SleepMs(200);
        EXPECT_EQ(PoolChunkWarmBlocksWaiting(), 0) << "a block was readied beyond the expected chunks";
        PoolChunkExpect(-1);
        EXPECT_TRUE(WaitForWarmedChunkBlock()) << "the lifted bound readied nothing";
    }
    for (uint8_t* chunk : chunks) {
        ASSERT_NE(chunk, nullptr);
        PoolChunkFree(chunk, kChunk);
    }
    // Without a warmer a bound is not kept: the next warmer starts unbounded.
    PoolChunkExpect(0);
    POOL_CHUNK_WARMER next;
    EXPECT_TRUE(WaitForWarmedChunkBlock()) << "a bound outlived the warmer it was given to";
#endif
}

// A warmer ended right after its start (a load that fails at once) ends its
// thread all the same.
TEST(PoolChunkHeap, AWarmerEndedAtOnceStops)
{
    for (int round = 0; round < 20; ++round) {
        { POOL_CHUNK_WARMER warmer; }
        EXPECT_EQ(PoolChunkWarmBlocksWaiting(), 0) << "round " << round;
    }
    POOL_CHUNK_WARMER after;
#if !defined(BREVANTA_ADDRESS_SANITIZER)
    EXPECT_TRUE(after.Working()) << "an ended warmer left its place taken";
#endif
}

// Ranges asked of a warmer while their owner fills them keep every byte
// written, and a range given back before the warmer reaches it does no harm.
TEST(PoolChunkHeap, AWarmedRangeKeepsWhatItsOwnerWrites)
{
    constexpr size_t kBytes = size_t{8} << 20;
    auto* kept = static_cast<uint8_t*>(platform::AllocLargeBlock(kBytes));
    auto* dropped = static_cast<uint8_t*>(platform::AllocLargeBlock(kBytes));
    ASSERT_TRUE(kept && dropped);
    {
        POOL_CHUNK_WARMER warmer;
        PoolChunkWarmRange(dropped, kBytes);
        platform::FreeLargeBlock(dropped, kBytes);
        PoolChunkWarmRange(kept, kBytes);
        for (size_t i = 0; i < kBytes; i += 97)
            kept[i] = static_cast<uint8_t>(i / 97 + 1);
    }
    // Without a warmer nothing is asked of anyone.
    PoolChunkWarmRange(kept, kBytes);
    size_t wrong = 0;
    for (size_t i = 0; i < kBytes; ++i)
        wrong += kept[i] != (i % 97 == 0 ? static_cast<uint8_t>(i / 97 + 1) : 0) ? 1 : 0;
    EXPECT_EQ(wrong, 0u) << "bytes changed by the warmer";
    platform::FreeLargeBlock(kept, kBytes);
}

// Records are written once and then reached at random: their chunks lie in
// small pages, whose first touch costs the same wherever the system finds
// them (the sanitizer build's heap is the common one).
#if !defined(BREVANTA_ADDRESS_SANITIZER)
TEST(PoolChunkHeap, ChunksLieInSmallPages)
{
    struct {
        size_t bytes;
        const char* what;
    } cases[] = {
        {16 + 100 * 168, "a chunk carved from a shared block"},
        {(size_t{2} << 20) + 16, "a chunk with a block of its own"},
    };
    for (const auto& c : cases) {
        auto* chunk = static_cast<uint8_t*>(PoolChunkAlloc(c.bytes));
        ASSERT_NE(chunk, nullptr) << c.what;
        EXPECT_EQ(platform::HugePagesAllowedAt(chunk), 0) << c.what;
        EXPECT_EQ(platform::HugePagesAllowedAt(chunk + c.bytes - 1), 0) << c.what;
        PoolChunkFree(chunk, c.bytes);
    }
}
#endif

} // namespace
