// CHUNK_POOL: block layout, the free-block list, segment growth past the
// inline segments, and the 16-bit size limit.
#include "core/chunk_pool.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

CHUNK_BLOCK_HEADER HeaderOf(const char* block)
{
    CHUNK_BLOCK_HEADER header;
    std::memcpy(&header, block - CHUNK_POOL::kHeaderBytes, sizeof header);
    return header;
}

int32_t FreeListLength(const CHUNK_POOL& pool)
{
    int32_t n = 0;
    for (const char* block = pool.freeBlocks; block; ++n)
        std::memcpy(&block, static_cast<const void*>(block), sizeof block);
    return n;
}

TEST(ChunkPool, EmptyPool)
{
    CHUNK_POOL pool(5);
    EXPECT_EQ(pool.SegmentCount(), 0);
    EXPECT_EQ(pool.overflow.count, -32);
    EXPECT_EQ(pool.overflow.capacity, 5);
    EXPECT_EQ(pool.freeBlocks, nullptr);
    EXPECT_EQ(pool.TakeFreeBlock(1), nullptr);
    int local = 0;
    EXPECT_EQ(pool.Contains(&local), 0);
}

// The reference sequence: a first request opens a 1024-byte segment; a request
// that does not fit turns the rest into a free block and opens an exact
// segment; a later small request takes that free block whole.
TEST(ChunkPool, ReferenceSequence)
{
    CHUNK_POOL pool;
    char* a = pool.Alloc(10);
    ASSERT_EQ(pool.SegmentCount(), 1);
    EXPECT_EQ(pool.segments[0].capacity, 1024);
    EXPECT_EQ(pool.segments[0].count, 14);
    EXPECT_EQ(a, pool.segments[0].data + 4);
    EXPECT_EQ(HeaderOf(a).tag, 164);
    EXPECT_EQ(HeaderOf(a).size, 10);
    EXPECT_EQ(static_cast<uint8_t>(pool.segments[0].data[0]), 0xA4) << "little-endian tag";

    char* b = pool.Alloc(1100);
    ASSERT_EQ(pool.SegmentCount(), 2);
    EXPECT_EQ(pool.segments[0].count, 1024) << "the rest is used by the free block";
    ASSERT_EQ(pool.freeBlocks, pool.segments[0].data + 18);
    EXPECT_EQ(HeaderOf(pool.freeBlocks).tag, 164);
    EXPECT_EQ(CHUNK_POOL::BlockSize(pool.freeBlocks), 1006);
    EXPECT_EQ(pool.segments[1].capacity, 1104);
    EXPECT_EQ(pool.segments[1].count, 1104);
    EXPECT_EQ(b, pool.segments[1].data + 4);
    EXPECT_EQ(CHUNK_POOL::BlockSize(b), 1100);

    char* c = pool.Alloc(500);
    EXPECT_EQ(c, pool.segments[0].data + 18);
    EXPECT_EQ(CHUNK_POOL::BlockSize(c), 1006) << "a free block is handed out whole";
    EXPECT_EQ(pool.freeBlocks, nullptr);
    EXPECT_EQ(pool.SegmentCount(), 2);
}

TEST(ChunkPool, BlockSizes)
{
    struct Case {
        int32_t first;  // request that leaves a tail in a 1024-byte segment
        int32_t second; // request served from that tail
        int32_t payload; // payload size of the second block
        int32_t used;   // the segment's used bytes afterwards
    } cases[] = {
        {0, 0, 4, 16},          // the smallest block is 8 bytes
        {1, 3, 4, 16},
        {1010, 2, 6, 1024},     // a tail of 10 - 8 = 2 bytes is absorbed
        {1000, 9, 16, 1024},    // 20 - 13 = 7: absorbed
        {1000, 8, 8, 1016},     // 20 - 12 = 8: kept for later
        {20, 996, 996, 1024},   // exactly the rest
    };
    for (const Case& c : cases) {
        CHUNK_POOL pool;
        pool.Alloc(c.first);
        char* block = pool.Alloc(c.second);
        ASSERT_NE(block, nullptr) << c.first << "/" << c.second;
        EXPECT_EQ(pool.SegmentCount(), 1) << c.first << "/" << c.second;
        EXPECT_EQ(CHUNK_POOL::BlockSize(block), c.payload) << c.first << "/" << c.second;
        EXPECT_EQ(pool.segments[0].count, c.used) << c.first << "/" << c.second;
    }
}

TEST(ChunkPool, FreeBlocksAreTakenFirstFitNewestFirst)
{
    CHUNK_POOL pool;
    pool.Alloc(1000);  // segment 0: 1004 used, 20 left
    pool.Alloc(1100);  // tail of 20 -> free block of 16; segment 1 exact
    pool.Alloc(900);   // segment 2: 904 used, 120 left
    pool.Alloc(1050);  // tail of 120 -> free block of 116; segment 3 exact
    ASSERT_EQ(FreeListLength(pool), 2);
    char* older = pool.segments[0].data + 1008;
    char* newer = pool.segments[2].data + 908;
    EXPECT_EQ(pool.freeBlocks, newer);

    EXPECT_EQ(pool.Alloc(50), newer) << "the newest block that fits";
    EXPECT_EQ(pool.TakeFreeBlock(17), nullptr) << "16 bytes do not hold 17";
    EXPECT_EQ(pool.Alloc(16), older);
    EXPECT_EQ(pool.freeBlocks, nullptr);
    char* fresh = pool.Alloc(16);
    EXPECT_EQ(pool.SegmentCount(), 5);
    EXPECT_EQ(fresh, pool.segments[4].data + 4);
}

TEST(ChunkPool, SkipsTooSmallFreeBlocks)
{
    CHUNK_POOL pool;
    pool.Alloc(1000); // 20 left
    pool.Alloc(1100); // free block of 16
    char* big = pool.Alloc(10);
    EXPECT_EQ(big, pool.segments[0].data + 1008) << "16 >= 10";
    pool.Alloc(900);  // segment 2, 120 left
    pool.Alloc(1050); // free block of 116
    pool.Alloc(1000); // segment 4, 20 left
    pool.Alloc(1100); // free block of 16 at the head
    ASSERT_EQ(FreeListLength(pool), 2);
    // The head (16) is too small for 100: the second block is unlinked.
    char* second = pool.Alloc(100);
    EXPECT_EQ(second, pool.segments[2].data + 908);
    ASSERT_EQ(FreeListLength(pool), 1);
    EXPECT_EQ(CHUNK_POOL::BlockSize(pool.freeBlocks), 16);
}

TEST(ChunkPool, TailTooShortForALinkStaysOutOfTheList)
{
    // A 10-byte tail would be a free block of payload 6: too short to hold the
    // address of the next free block, so it is only marked used.
    CHUNK_POOL pool;
    pool.Alloc(1010); // 1014 used, 10 left
    pool.Alloc(20);   // 24 do not fit the 10
    EXPECT_EQ(pool.freeBlocks, nullptr);
    EXPECT_EQ(pool.segments[0].count, 1024);
    EXPECT_EQ(HeaderOf(pool.segments[0].data + 1018).tag, 164);
    EXPECT_EQ(HeaderOf(pool.segments[0].data + 1018).size, 6);
}

TEST(ChunkPool, SegmentBytesArgument)
{
    // The CSV table's pool: 512 one-byte texts (8-byte blocks) per 4096-byte
    // segment; the 513th opens a second segment.
    CHUNK_POOL pool;
    for (int i = 0; i < 512; ++i)
        ASSERT_NE(pool.Alloc(2, 4096), nullptr);
    EXPECT_EQ(pool.SegmentCount(), 1);
    EXPECT_EQ(pool.segments[0].capacity, 4096);
    EXPECT_EQ(pool.segments[0].count, 4096);
    pool.Alloc(2, 4096);
    EXPECT_EQ(pool.SegmentCount(), 2);
    EXPECT_EQ(pool.freeBlocks, nullptr);
}

TEST(ChunkPool, SegmentsBeyondTheInlineOnes)
{
    CHUNK_POOL pool;
    std::vector<char*> blocks;
    // Each request needs more than 1024 bytes: one exact segment per block.
    for (int i = 0; i < 45; ++i) {
        char* block = pool.Alloc(1100);
        ASSERT_NE(block, nullptr);
        std::memset(block, 'a' + i % 26, 1100);
        blocks.push_back(block);
    }
    EXPECT_EQ(pool.SegmentCount(), 45);
    EXPECT_EQ(pool.overflow.count, 13);
    int32_t index = -1;
    DYN_ARRAY<char>* next = pool.AddSegment(&index);
    EXPECT_EQ(index, 45);
    EXPECT_EQ(next, &pool.Segment(45));
    // Moving the overflow array did not move the segments' bytes.
    for (int i = 0; i < 45; ++i) {
        EXPECT_EQ(blocks[i][0], 'a' + i % 26) << "block " << i;
        EXPECT_EQ(blocks[i][1099], 'a' + i % 26) << "block " << i;
        EXPECT_EQ(pool.Contains(blocks[i]), 1) << "block " << i;
        EXPECT_EQ(pool.Contains(blocks[i] + 1099), 1) << "block " << i;
    }
}

TEST(ChunkPool, Contains)
{
    CHUNK_POOL pool;
    char* block = pool.Alloc(10);
    const char* start = pool.segments[0].data;
    char outside[4];
    struct Case {
        const void* address;
        int expected;
        const char* what;
    } cases[] = {
        {block, 1, "payload"},
        {block + 9, 1, "last payload byte"},
        {start, 0, "segment start"},
        {start + 14, 0, "past the used bytes"},
        {outside, 0, "stack"},
        {nullptr, 0, "null"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pool.Contains(c.address), c.expected) << c.what;
}

TEST(ChunkPool, SizeLimit)
{
    struct Case {
        int32_t n;
        bool served;
    } cases[] = {{-1, false}, {0, true}, {65535, true}, {65536, false}, {1 << 30, false}};
    for (const Case& c : cases) {
        CHUNK_POOL pool;
        char* block = pool.Alloc(c.n);
        EXPECT_EQ(block != nullptr, c.served) << c.n;
        if (block) {
            EXPECT_GE(CHUNK_POOL::BlockSize(block), c.n) << c.n;
            std::memset(block, 0x5A, static_cast<size_t>(c.n));
        } else {
            EXPECT_EQ(pool.SegmentCount(), 0) << c.n;
        }
    }
    // An oversized segment request is bounded by the largest block.
    CHUNK_POOL pool;
    char* block = pool.Alloc(10, 1 << 20);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(pool.segments[0].capacity, 65539);
}

TEST(ChunkPool, ClearFreesEverything)
{
    CHUNK_POOL pool;
    for (int i = 0; i < 40; ++i)
        pool.Alloc(1000);
    ASSERT_GT(pool.SegmentCount(), 32);
    ASSERT_NE(pool.freeBlocks, nullptr);
    pool.Clear();
    EXPECT_EQ(pool.SegmentCount(), 0);
    EXPECT_EQ(pool.overflow.count, -32);
    EXPECT_EQ(pool.overflow.capacity, 0);
    EXPECT_EQ(pool.freeBlocks, nullptr);
    for (const DYN_ARRAY<char>& segment : pool.segments)
        EXPECT_EQ(segment.data, nullptr);
    char* again = pool.Alloc(10);
    EXPECT_EQ(again, pool.segments[0].data + 4);
}

} // namespace
