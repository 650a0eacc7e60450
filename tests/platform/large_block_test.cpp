// Large blocks: pages made resident beforehand keep what they hold, also
// while another thread fills them, a range that is not all mapped is
// refused without harm, a block gets the kind of pages it asked for and
// starts on a huge page's bound when it is that large, and huge pages asked
// for a range cover its whole stretches only.
#include "platform/large_block.h"
#include "platform/thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <fstream>
#include <string>

namespace {

constexpr size_t kPrefaultBlockBytes = size_t{8} << 20;

struct PREFAULT_FILL {
    uint8_t* block;
    std::atomic<bool> done{false};

    static uint32_t Fill(void* argument)
    {
        auto* fill = static_cast<PREFAULT_FILL*>(argument);
        for (size_t i = 0; i < kPrefaultBlockBytes; i += 61)
            fill->block[i] = static_cast<uint8_t>(i / 61 + 1);
        fill->done.store(true);
        return 1;
    }
};

TEST(LargeBlock, PrefaultedPagesKeepWhatTheyHold)
{
    auto* block = static_cast<uint8_t*>(platform::AllocLargeBlock(kPrefaultBlockBytes));
    ASSERT_NE(block, nullptr);
    // A page written before, and odd bounds: only whole pages inside count.
    block[4096 * 3 + 17] = 0x5A;
    struct {
        size_t from, bytes;
        const char* what;
    } cases[] = {
        {0, kPrefaultBlockBytes, "the whole block"},
        {4096 * 3 + 5, 4096 * 2, "a range cut inside pages"},
        {100, 10, "a range inside one page"},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(platform::PrefaultPages(block + c.from, c.bytes)) << c.what;
    EXPECT_EQ(block[4096 * 3 + 17], 0x5A) << "a byte written before";
    EXPECT_EQ(block[0], 0) << "a fresh page reads zero";
    EXPECT_EQ(block[kPrefaultBlockBytes - 1], 0) << "a fresh page reads zero";
    platform::FreeLargeBlock(block, kPrefaultBlockBytes);
}

// The pages are made resident while another thread writes into them: every
// byte it wrote is still there afterwards.
TEST(LargeBlock, PrefaultingBesideAFillingLosesNoByte)
{
    auto* block = static_cast<uint8_t*>(platform::AllocLargeBlock(kPrefaultBlockBytes));
    ASSERT_NE(block, nullptr);
    PREFAULT_FILL fill{block};
    platform::THREAD* filler = platform::CreateThread(PREFAULT_FILL::Fill, &fill);
    ASSERT_NE(filler, nullptr);
    for (size_t at = 0; at < kPrefaultBlockBytes; at += size_t{256} << 10)
        platform::PrefaultPages(block + at, size_t{256} << 10);
    ASSERT_TRUE(platform::WaitThread(filler, 20000)) << "the filling did not end";
    platform::Release(filler);
    size_t wrong = 0;
    for (size_t i = 0; i < kPrefaultBlockBytes; ++i) {
        const uint8_t expected = i % 61 == 0 ? static_cast<uint8_t>(i / 61 + 1) : 0;
        wrong += block[i] != expected ? 1 : 0;
    }
    EXPECT_EQ(wrong, 0u) << "bytes changed by the prefaulting";
    platform::FreeLargeBlock(block, kPrefaultBlockBytes);
}

TEST(LargeBlock, PrefaultingAGivenBackRangeIsRefused)
{
    auto* block = static_cast<uint8_t*>(platform::AllocLargeBlock(kPrefaultBlockBytes));
    ASSERT_NE(block, nullptr);
    platform::FreeLargeBlock(block, kPrefaultBlockBytes);
    EXPECT_FALSE(platform::PrefaultPages(block, kPrefaultBlockBytes));
}

// Whether the system hands out huge pages to mappings that ask for them.
bool SystemOffersHugePages()
{
    std::ifstream setting("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string text;
    std::getline(setting, text);
    return !text.empty() && text.find("[never]") == std::string::npos;
}

TEST(LargeBlock, ABlockGetsThePagesItAskedFor)
{
    const bool offered = SystemOffersHugePages();
    struct {
        platform::LARGE_BLOCK_PAGES pages;
        int32_t expected;
        const char* what;
    } cases[] = {
        {platform::LARGE_BLOCK_PAGES::kSmall, 0, "small pages, whatever the system offers"},
        {platform::LARGE_BLOCK_PAGES::kHuge, offered ? 1 : 0, "huge pages where the system offers them"},
    };
    for (const auto& c : cases) {
        auto* block = static_cast<uint8_t*>(platform::AllocLargeBlock(kPrefaultBlockBytes, c.pages));
        ASSERT_NE(block, nullptr) << c.what;
        // The whole block is advised, its last page as its first.
        EXPECT_EQ(platform::HugePagesAllowedAt(block), c.expected) << c.what;
        EXPECT_EQ(platform::HugePagesAllowedAt(block + kPrefaultBlockBytes - 1), c.expected) << c.what;
        platform::FreeLargeBlock(block, kPrefaultBlockBytes);
    }
    // An address that nothing maps has no answer.
    EXPECT_EQ(platform::HugePagesAllowedAt(nullptr), -1);
}

constexpr size_t kHugePage = size_t{2} << 20;

// A block of a huge page or more starts on a huge page's bound, whatever its
// size, so that the system may back all of it with huge pages; what is
// written at both of its ends stays, also when it grows.
TEST(LargeBlock, ABlockOfAHugePageOrMoreStartsOnAHugePagesBound)
{
    const bool offered = SystemOffersHugePages();
    struct {
        size_t bytes;
        platform::LARGE_BLOCK_PAGES pages;
        const char* what;
    } cases[] = {
        {kHugePage, platform::LARGE_BLOCK_PAGES::kHuge, "one huge page"},
        {65536 * 56, platform::LARGE_BLOCK_PAGES::kHuge, "a huge page and three quarters"},
        {(size_t{75} << 20) + 1, platform::LARGE_BLOCK_PAGES::kHuge, "a large text and its NUL"},
        {3 * kHugePage + 4096, platform::LARGE_BLOCK_PAGES::kSmall, "on small pages"},
    };
    for (const auto& c : cases) {
        auto* block = static_cast<uint8_t*>(platform::AllocLargeBlock(c.bytes, c.pages));
        ASSERT_NE(block, nullptr) << c.what;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % kHugePage, 0u) << c.what;
        const int32_t expected = c.pages == platform::LARGE_BLOCK_PAGES::kHuge && offered ? 1 : 0;
        EXPECT_EQ(platform::HugePagesAllowedAt(block + c.bytes - 1), expected) << c.what;
        block[0] = 1;
        block[c.bytes - 1] = 2;
        EXPECT_EQ(block[c.bytes / 2], 0) << c.what;
        auto* grown = static_cast<uint8_t*>(platform::GrowLargeBlock(block, c.bytes, 2 * c.bytes, c.pages));
        ASSERT_NE(grown, nullptr) << c.what;
        EXPECT_EQ(grown[0], 1) << c.what;
        EXPECT_EQ(grown[c.bytes - 1], 2) << c.what;
        EXPECT_EQ(grown[2 * c.bytes - 1], 0) << c.what;
        platform::FreeLargeBlock(grown, 2 * c.bytes);
    }
}

// Huge pages asked for a range of memory the caller holds cover the whole
// 2 MB stretches inside it, and no page around them.
TEST(LargeBlock, HugePagesAskedForARangeCoverItsWholeStretchesOnly)
{
    const int32_t offered = SystemOffersHugePages() ? 1 : 0;
    auto* block = static_cast<uint8_t*>(platform::AllocLargeBlock(4 * kHugePage, platform::LARGE_BLOCK_PAGES::kSmall));
    ASSERT_NE(block, nullptr);
    ASSERT_EQ(reinterpret_cast<uintptr_t>(block) % kHugePage, 0u);
    // From half a stretch to two and a half: only the second stretch is whole.
    EXPECT_TRUE(platform::AdviseHugePages(block + kHugePage / 2, 2 * kHugePage));
    // Inside the last stretch, short of its end: no whole stretch.
    EXPECT_TRUE(platform::AdviseHugePages(block + 3 * kHugePage + 4096, kHugePage - 4096));
    struct {
        size_t at;
        int32_t expected;
        const char* what;
    } cases[] = {
        {kHugePage / 2, 0, "the cut stretch before"},
        {kHugePage, offered, "the whole stretch's first page"},
        {2 * kHugePage - 1, offered, "the whole stretch's last byte"},
        {2 * kHugePage, 0, "the cut stretch after"},
        {3 * kHugePage + 4096, 0, "a range holding no whole stretch"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::HugePagesAllowedAt(block + c.at), c.expected) << c.what;
    platform::FreeLargeBlock(block, 4 * kHugePage);
}

// A block on small pages whose room was asked to take huge pages, as a
// loader asks for the room it is about to fill, grows all the same with its
// content kept, and the whole of the grown block is on small pages again.
TEST(LargeBlock, ABlockAdvisedInPartStillGrows)
{
    struct {
        size_t adviseFrom;
        size_t adviseBytes;
        const char* what;
    } cases[] = {
        {2 * kHugePage, 2 * kHugePage, "its last two stretches"},
        {kHugePage, kHugePage, "a stretch in its middle"},
        {0, 4 * kHugePage, "the whole of it"},
    };
    for (const auto& c : cases) {
        auto* block =
            static_cast<uint8_t*>(platform::AllocLargeBlock(4 * kHugePage, platform::LARGE_BLOCK_PAGES::kSmall));
        ASSERT_NE(block, nullptr) << c.what;
        EXPECT_TRUE(platform::AdviseHugePages(block + c.adviseFrom, c.adviseBytes)) << c.what;
        const size_t marks[] = {0, kHugePage + 17, 3 * kHugePage + 5, 4 * kHugePage - 1};
        for (size_t at : marks)
            block[at] = static_cast<uint8_t>(at % 251 + 1);
        auto* grown = static_cast<uint8_t*>(
            platform::GrowLargeBlock(block, 4 * kHugePage, 8 * kHugePage, platform::LARGE_BLOCK_PAGES::kSmall));
        ASSERT_NE(grown, nullptr) << c.what;
        for (size_t at : marks)
            EXPECT_EQ(grown[at], at % 251 + 1) << c.what << ", byte " << at;
        EXPECT_EQ(grown[8 * kHugePage - 1], 0) << c.what;
        EXPECT_EQ(platform::HugePagesAllowedAt(grown + c.adviseFrom), 0) << c.what;
        EXPECT_EQ(platform::HugePagesAllowedAt(grown + 8 * kHugePage - 1), 0) << c.what;
        platform::FreeLargeBlock(grown, 8 * kHugePage);
    }
}

} // namespace
