// The array heap: content kept through every kind of growth, a large block
// given back handed out again to the next array it holds (the smallest that
// does), the bounds on what is kept, and an array of the heap made again as
// large landing in its former block.
#include "core/array_block_heap.h"
#include "core/common_heap.h"
#include "core/dyn_array.h"
#include "platform/sanitizer_build.h"

#include "frame_test_helpers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr size_t kMb = size_t{1} << 20;

// Byte k of a block filled for a step: tells steps and offsets apart.
uint8_t FillByte(size_t k, int step)
{
    return static_cast<uint8_t>(k * 7 + static_cast<size_t>(step) * 13);
}

bool HoldsFill(const uint8_t* block, size_t bytes, int step)
{
    for (size_t k = 0; k < bytes; ++k)
        if (block[k] != FillByte(k, step))
            return false;
    return true;
}

// Each heap test starts with nothing kept: the kept blocks belong to the
// whole process, and an earlier test's would answer its requests.
class ArrayBlockHeap : public ::testing::Test {
protected:
    void SetUp() override { ArrayBlockReleaseKept(); }
    void TearDown() override { ArrayBlockReleaseKept(); }
};

TEST_F(ArrayBlockHeap, GrowthKeepsTheContentAcrossEveryKindOfStep)
{
    struct {
        size_t bytes;
        const char* step;
    } steps[] = {
        {100, "a small block"},
        {5000, "a small block grown on the common heap"},
        {kMb + 16, "past the threshold: a large block"},
        {3 * kMb, "a large block grown by its pages"},
        {3 * kMb - 4096, "a smaller request: the block as it is"},
        {7 * kMb + 3, "grown again, to an odd size"},
    };
    void* block = nullptr;
    size_t filled = 0;
    for (int i = 0; i < static_cast<int>(sizeof(steps) / sizeof(steps[0])); ++i) {
        void* grown = ArrayBlockRealloc(block, steps[i].bytes);
        ASSERT_NE(grown, nullptr) << steps[i].step;
        EXPECT_TRUE(Aligned16(grown)) << steps[i].step;
        const size_t kept = filled < steps[i].bytes ? filled : steps[i].bytes;
        EXPECT_TRUE(HoldsFill(static_cast<uint8_t*>(grown), kept, i - 1)) << steps[i].step;
        for (size_t k = 0; k < steps[i].bytes; ++k)
            static_cast<uint8_t*>(grown)[k] = FillByte(k, i);
        block = grown;
        filled = steps[i].bytes;
    }
    ArrayBlockFree(block);
}

// Kept blocks: the sanitizer build keeps every block on the common heap
// (its checker sees each one), and keeps none.
#if !defined(BREVANTA_ADDRESS_SANITIZER)
TEST_F(ArrayBlockHeap, GivenBackLargeBlocksServeTheSmallestRequestTheyHold)
{
    void* two = ArrayBlockAlloc(2 * kMb);
    void* eight = ArrayBlockAlloc(8 * kMb);
    ASSERT_TRUE(two && eight);
    ArrayBlockFree(eight);
    ArrayBlockFree(two);
    EXPECT_EQ(ArrayBlocksKept(), 2);
    EXPECT_GE(ArrayBlockBytesKept(), 10 * kMb);

    struct {
        size_t bytes;
        void* expected; // null: a block of the system's
        const char* what;
    } cases[] = {
        {kMb + 1, two, "the smallest kept block that holds it, not the largest"},
        {3 * kMb, eight, "the only kept block that holds it"},
        {2 * kMb, nullptr, "nothing kept is left"},
    };
    std::vector<void*> taken;
    for (const auto& c : cases) {
        void* block = ArrayBlockAlloc(c.bytes);
        ASSERT_NE(block, nullptr) << c.what;
        if (c.expected)
            EXPECT_EQ(block, c.expected) << c.what;
        else
            EXPECT_TRUE(block != two && block != eight) << c.what;
        std::memset(block, 0x5A, c.bytes);
        taken.push_back(block);
    }
    EXPECT_EQ(ArrayBlocksKept(), 0);
    for (void* block : taken)
        ArrayBlockFree(block);
}

TEST_F(ArrayBlockHeap, ALargeBlockOutgrownMovesToAKeptOneWithItsContent)
{
    auto* block = static_cast<uint8_t*>(ArrayBlockAlloc(kMb + 4096));
    void* kept = ArrayBlockAlloc(6 * kMb);
    ASSERT_TRUE(block && kept);
    for (size_t k = 0; k < kMb + 4096; ++k)
        block[k] = FillByte(k, 1);
    ArrayBlockFree(kept);
    auto* grown = static_cast<uint8_t*>(ArrayBlockRealloc(block, 5 * kMb));
    EXPECT_EQ(static_cast<void*>(grown), kept) << "resident pages rather than fresh ones";
    EXPECT_TRUE(HoldsFill(grown, kMb + 4096, 1));
    EXPECT_EQ(ArrayBlocksKept(), 1) << "the outgrown block is kept in turn";
    ArrayBlockFree(grown);
}

TEST_F(ArrayBlockHeap, KeptBlocksStayWithinTheirCountGivingBackTheSmallest)
{
    std::vector<void*> blocks;
    for (int32_t i = 0; i < kArrayBlocksKept + 3; ++i) {
        void* block = ArrayBlockAlloc(kMb + static_cast<size_t>(i) * 64 * 1024);
        ASSERT_NE(block, nullptr);
        blocks.push_back(block);
    }
    size_t keptBytes = 0;
    for (void* block : blocks) {
        ArrayBlockFree(block);
        EXPECT_LE(ArrayBlocksKept(), kArrayBlocksKept);
        EXPECT_GE(ArrayBlockBytesKept(), keptBytes) << "a block given back replaces a smaller one only";
        keptBytes = ArrayBlockBytesKept();
    }
    EXPECT_EQ(ArrayBlocksKept(), kArrayBlocksKept);
    // The three smallest went back: the smallest request comes from the
    // fourth block given.
    void* again = ArrayBlockAlloc(kMb);
    EXPECT_EQ(again, blocks[3]);
    ArrayBlockFree(again);
    ArrayBlockReleaseKept();
    EXPECT_EQ(ArrayBlocksKept(), 0);
    EXPECT_EQ(ArrayBlockBytesKept(), 0u);
}
#endif

// A table's array of a million identifiers, made again as large, lands in
// the block of the one before: its pages are resident, nothing is faulted in.
TEST_F(ArrayBlockHeap, AnArrayMadeAgainAsLargeLandsInItsFormerBlock)
{
    constexpr int32_t kCount = 1000000;
    void* former = nullptr;
    for (int round = 0; round < 2; ++round) {
        DYN_ARRAY<void*, ARRAY_BLOCK_HEAP> array;
        for (int32_t i = 0; i < kCount; ++i)
            *array.Push() = reinterpret_cast<void*>(static_cast<uintptr_t>(i) * 8 + static_cast<uintptr_t>(round));
        bool kept = true;
        for (int32_t i = 0; i < kCount && kept; ++i)
            kept = array[i] == reinterpret_cast<void*>(static_cast<uintptr_t>(i) * 8 + static_cast<uintptr_t>(round));
        EXPECT_TRUE(kept) << "round " << round;
        if (round == 1 && !kCommonHeapPerPiece) {
            EXPECT_EQ(static_cast<void*>(array.data), former);
        }
        former = array.data;
    }
}

} // namespace
