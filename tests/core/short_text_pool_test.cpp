// SHORT_TEXT_POOL: slot sizes, reuse of given-back slots by size, the end of
// a block kept for its size, long texts on the heap, the bound on what many
// rounds of taking and giving back reserve, and threads sharing one pool.
#include "core/short_text_pool.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

// A text of the given length (without its NUL) in a slot of the pool,
// filled with fill.
char* TakeShortText(SHORT_TEXT_POOL& pool, size_t length, char fill)
{
    char* text = pool.Take(length + 1);
    if (text) {
        std::memset(text, fill, length);
        text[length] = 0;
    }
    return text;
}

bool ShortTextIntact(const char* text, size_t length, char fill)
{
    for (size_t i = 0; i < length; ++i)
        if (text[i] != fill)
            return false;
    return text[length] == 0;
}

} // namespace

TEST(ShortTextPool, SlotSizes)
{
    struct {
        size_t bytes;
        size_t slot;
    } cases[] = {
        {1, 8}, {8, 8}, {9, 12}, {12, 12}, {13, 16}, {45, 48}, {511, 512}, {512, 512},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SHORT_TEXT_POOL::SlotBytes(c.bytes), c.slot) << c.bytes << " bytes";
}

TEST(ShortTextPool, TextsFollowEachOtherAndAGivenBackSlotServesTheNextTextOfItsSize)
{
    SHORT_TEXT_POOL pool;
    EXPECT_EQ(pool.Take(0), nullptr);
    char* a = TakeShortText(pool, 10, 'a'); // 12-byte slot
    char* b = TakeShortText(pool, 20, 'b'); // 24
    char* c = TakeShortText(pool, 10, 'c'); // 12
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(b, a + 12);
    EXPECT_EQ(c, b + 24);
    EXPECT_EQ(pool.BytesInUse(), 48u);

    pool.Give(a, 11);
    EXPECT_EQ(pool.BytesInUse(), 36u);
    char* other = TakeShortText(pool, 30, 'o');
    EXPECT_NE(other, a) << "another size does not take the slot";
    char* again = TakeShortText(pool, 9, 'r'); // 10 bytes: the same 12-byte slot
    EXPECT_EQ(again, a);
    EXPECT_TRUE(ShortTextIntact(b, 20, 'b'));
    EXPECT_TRUE(ShortTextIntact(c, 10, 'c'));
    EXPECT_TRUE(ShortTextIntact(again, 9, 'r'));
    EXPECT_TRUE(ShortTextIntact(other, 30, 'o'));

    // Last given back, first taken again.
    pool.Give(c, 11);
    pool.Give(again, 10);
    EXPECT_EQ(TakeShortText(pool, 11, 'x'), again);
    EXPECT_EQ(TakeShortText(pool, 11, 'y'), c);
    EXPECT_LE(pool.BytesReserved(), SHORT_TEXT_POOL::kBlockBytes + 64);
}

TEST(ShortTextPool, TheEndOfAFullBlockServesItsSizeAndLongTextsTakeTheHeap)
{
    SHORT_TEXT_POOL pool;
    // 100-byte slots until the block has 36 bytes left (65536 = 655 * 100 + 36).
    std::vector<char*> texts;
    for (int i = 0; i < 655; ++i)
        texts.push_back(TakeShortText(pool, 99, 'f'));
    const size_t oneBlock = pool.BytesReserved();
    char* next = TakeShortText(pool, 99, 'n');
    EXPECT_GT(pool.BytesReserved(), oneBlock) << "a second block";
    char* end = TakeShortText(pool, 35, 'e');
    EXPECT_EQ(end, texts.back() + 100) << "the first block's end serves a 36-byte slot";
    EXPECT_TRUE(ShortTextIntact(next, 99, 'n'));

    const size_t reserved = pool.BytesReserved();
    const size_t inUse = pool.BytesInUse();
    std::string longText(SHORT_TEXT_POOL::kLargestSlot + 100, 'L');
    char* own = TakeShortText(pool, longText.size(), 'L');
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(pool.BytesReserved(), reserved + longText.size() + 1);
    EXPECT_EQ(pool.BytesInUse(), inUse + longText.size() + 1);
    EXPECT_EQ(std::string(own), longText);
    pool.Give(own, longText.size() + 1);
    EXPECT_EQ(pool.BytesReserved(), reserved);
    EXPECT_EQ(pool.BytesInUse(), inUse);

    for (char* text : texts)
        pool.Give(text, 100);
    pool.Give(next, 100);
    pool.Give(end, 36);
    EXPECT_EQ(pool.BytesInUse(), 0u);
    pool.Release();
    EXPECT_EQ(pool.BytesReserved(), 0u);
    char* afterRelease = TakeShortText(pool, 5, 'z');
    ASSERT_NE(afterRelease, nullptr);
    EXPECT_TRUE(ShortTextIntact(afterRelease, 5, 'z'));
}

TEST(ShortTextPool, RoundsOfTakingAndGivingBackReserveNoMoreThanTheirPeak)
{
    // Each round gives back about a third of the live texts, at random, and
    // takes as many new ones of random lengths: the live count stays at
    // kLive. A pool that kept what was given back grows by each round's texts.
    constexpr int kLive = 3000;
    constexpr int kRounds = 200;
    SHORT_TEXT_POOL pool;
    std::mt19937 random(7);
    std::uniform_int_distribution<int> length(1, 120);
    struct LIVE {
        char* text;
        size_t length;
        char fill;
    };
    std::vector<LIVE> live;
    for (int i = 0; i < kLive; ++i) {
        const size_t n = static_cast<size_t>(length(random));
        live.push_back({TakeShortText(pool, n, static_cast<char>('A' + i % 26)), n, static_cast<char>('A' + i % 26)});
    }
    size_t reservedAfterWarmUp = 0;
    for (int round = 0; round < kRounds; ++round) {
        for (LIVE& entry : live) {
            if (random() % 3 != 0)
                continue;
            pool.Give(entry.text, entry.length + 1);
            entry.length = static_cast<size_t>(length(random));
            entry.fill = static_cast<char>('a' + round % 26);
            entry.text = TakeShortText(pool, entry.length, entry.fill);
        }
        if (round == 20)
            reservedAfterWarmUp = pool.BytesReserved();
    }
    size_t liveBytes = 0;
    for (const LIVE& entry : live) {
        ASSERT_TRUE(ShortTextIntact(entry.text, entry.length, entry.fill));
        liveBytes += SHORT_TEXT_POOL::SlotBytes(entry.length + 1);
    }
    EXPECT_EQ(pool.BytesInUse(), liveBytes);
    // Each round moves about a thousand texts (some 60 KB): 180 rounds more
    // would add megabytes. The sizes' peaks still creep up a little.
    EXPECT_LE(pool.BytesReserved(), reservedAfterWarmUp + 2 * SHORT_TEXT_POOL::kBlockBytes);
    EXPECT_LE(pool.BytesReserved(), 2 * liveBytes);
}

TEST(ShortTextPool, ThreadsSharingAPoolKeepTheirTextsApart)
{
    // Each thread takes and gives back texts filled with its own letter and
    // checks them before giving them back: a slot handed out twice shows as
    // another thread's letter.
    SHORT_TEXT_POOL pool;
    constexpr int kThreads = 4;
    constexpr int kSteps = 20000;
    int damaged[kThreads] = {};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&pool, &damaged, t] {
            const char fill = static_cast<char>('a' + t);
            std::mt19937 random(static_cast<unsigned>(t + 1));
            std::vector<std::pair<char*, size_t>> mine;
            for (int step = 0; step < kSteps; ++step) {
                if (mine.size() < 64 && (mine.empty() || random() % 2 == 0)) {
                    const size_t n = 1 + random() % 40;
                    mine.push_back({TakeShortText(pool, n, fill), n});
                } else {
                    const size_t i = random() % mine.size();
                    if (!ShortTextIntact(mine[i].first, mine[i].second, fill))
                        ++damaged[t];
                    pool.Give(mine[i].first, mine[i].second + 1);
                    mine[i] = mine.back();
                    mine.pop_back();
                }
            }
            for (auto& entry : mine)
                pool.Give(entry.first, entry.second + 1);
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(damaged[t], 0) << "thread " << t;
    EXPECT_EQ(pool.BytesInUse(), 0u);
}
