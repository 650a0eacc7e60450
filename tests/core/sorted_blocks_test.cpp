// SORTED_BLOCKS: values read back in order against std::set through entries
// in every order and erasures, the blocks' bounds, and the cost of entering
// values counted in moves of values.
#include "core/sorted_blocks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

// The orders values come in: rising (fresh records of one chunk), falling (a
// chunk of lower addresses than the ones before), shuffled, and from both
// ends towards the middle.
std::vector<int64_t> ValuesInOrder(const std::string& order, int64_t n)
{
    std::vector<int64_t> values;
    for (int64_t k = 0; k < n; ++k)
        values.push_back(k * 16);
    if (order == "falling") {
        std::reverse(values.begin(), values.end());
    } else if (order == "shuffled") {
        std::mt19937 random(81);
        std::shuffle(values.begin(), values.end(), random);
    } else if (order == "ends inwards") {
        std::vector<int64_t> inwards;
        for (int64_t low = 0, high = n - 1; low <= high; ++low, --high) {
            inwards.push_back(values[static_cast<size_t>(low)]);
            if (high != low)
                inwards.push_back(values[static_cast<size_t>(high)]);
        }
        values = inwards;
    }
    return values;
}

const char* const kOrders[] = {"rising", "falling", "shuffled", "ends inwards"};

// The values against the reference, and the structure: no empty block, none
// over its bound, the values ascending across blocks.
template <typename T>
void ExpectSameValues(const SORTED_BLOCKS<T>& blocks, const std::set<T>& reference, const std::string& what)
{
    ASSERT_EQ(blocks.size(), reference.size()) << what;
    ASSERT_EQ(blocks.empty(), reference.empty()) << what;
    EXPECT_TRUE(std::equal(blocks.begin(), blocks.end(), reference.begin(), reference.end())) << what;
    size_t held = 0;
    for (size_t b = 0; b < blocks.BlockCount(); ++b) {
        ASSERT_GE(blocks.BlockSize(b), 1u) << what << ", block " << b;
        ASSERT_LE(blocks.BlockSize(b), SORTED_BLOCKS<T>::kBlockMax) << what << ", block " << b;
        held += blocks.BlockSize(b);
    }
    EXPECT_EQ(held, reference.size()) << what;
}

TEST(SortedBlocks, ValuesEnteredInAnyOrderReadBackInOrder)
{
    for (const char* order : kOrders) {
        for (int64_t n : {0, 1, 255, 256, 257, 5000}) {
            const std::string what = std::string(order) + ", " + std::to_string(n) + " values";
            SORTED_BLOCKS<int64_t> blocks;
            std::set<int64_t> reference;
            for (int64_t value : ValuesInOrder(order, n)) {
                ASSERT_TRUE(blocks.Insert(value)) << what << ", " << value;
                reference.insert(value);
            }
            ExpectSameValues(blocks, reference, what);
            for (int64_t value : ValuesInOrder(order, n)) {
                ASSERT_FALSE(blocks.Insert(value)) << what << ": " << value << " entered twice";
                ASSERT_TRUE(blocks.Contains(value)) << what << ", " << value;
                ASSERT_FALSE(blocks.Contains(value + 1)) << what << ", " << value + 1;
            }
            ExpectSameValues(blocks, reference, what + ", after entering each again");
            EXPECT_FALSE(blocks.Contains(-16)) << what;
            EXPECT_FALSE(blocks.Contains(n * 16)) << what;
        }
    }
}

TEST(SortedBlocks, ErasuresInAnyOrderKeepTheRestInOrder)
{
    for (const char* entered : kOrders) {
        for (const char* erased : kOrders) {
            const std::string what = std::string("entered ") + entered + ", erased " + erased;
            SORTED_BLOCKS<int64_t> blocks;
            std::set<int64_t> reference;
            for (int64_t value : ValuesInOrder(entered, 3000)) {
                blocks.Insert(value);
                reference.insert(value);
            }
            ASSERT_FALSE(blocks.Erase(8)) << what << ": a value never entered";
            int64_t step = 0;
            for (int64_t value : ValuesInOrder(erased, 3000)) {
                ASSERT_TRUE(blocks.Erase(value)) << what << ", " << value;
                ASSERT_FALSE(blocks.Erase(value)) << what << ": " << value << " erased twice";
                reference.erase(value);
                // Half way through, values come back among the ones left.
                if (++step == 1500)
                    for (int64_t again : {value, value + 8, int64_t{-16}}) {
                        blocks.Insert(again);
                        reference.insert(again);
                    }
                if (step % 500 == 0)
                    ExpectSameValues(blocks, reference, what + ", step " + std::to_string(step));
            }
            ExpectSameValues(blocks, reference, what + ", at the end");
            for (int64_t left : std::vector<int64_t>(reference.begin(), reference.end()))
                ASSERT_TRUE(blocks.Erase(left)) << what << ", " << left;
            EXPECT_TRUE(blocks.empty()) << what;
            EXPECT_EQ(blocks.BlockCount(), 0u) << what;
            EXPECT_TRUE(blocks.begin() == blocks.end()) << what;
        }
    }
}

// A value that counts every time one is constructed from another or
// assigned: the work of moving values about.
struct COUNTED {
    static inline int64_t moves = 0;
    int64_t value = 0;
    COUNTED(int64_t v) : value(v) {}
    COUNTED(const COUNTED& other) : value(other.value) { ++moves; }
    COUNTED(COUNTED&& other) noexcept : value(other.value) { ++moves; }
    COUNTED& operator=(const COUNTED& other)
    {
        value = other.value;
        ++moves;
        return *this;
    }
    COUNTED& operator=(COUNTED&& other) noexcept
    {
        value = other.value;
        ++moves;
        return *this;
    }
    bool operator<(const COUNTED& other) const { return value < other.value; }
};

// Moves per value entered, n values in the order.
double MovesPerValue(const std::string& order, int64_t n)
{
    const std::vector<int64_t> values = ValuesInOrder(order, n);
    SORTED_BLOCKS<COUNTED> blocks;
    COUNTED::moves = 0;
    for (int64_t value : values)
        blocks.Insert(COUNTED(value));
    const int64_t moves = COUNTED::moves;
    EXPECT_EQ(blocks.size(), static_cast<size_t>(n)) << order;
    return static_cast<double>(moves) / static_cast<double>(n);
}

// Entering n values costs n times a bounded amount, in every order: ten
// times the values, not ten times the moves per value. (One sorted array
// moves n / 2 values per value entered in falling order.)
TEST(SortedBlocks, EnteringValuesCostsMovesInProportionToTheirNumber)
{
    for (const char* order : kOrders) {
        const double few = MovesPerValue(order, 4000);
        const double many = MovesPerValue(order, 40000);
        EXPECT_LE(many, static_cast<double>(SORTED_BLOCKS<COUNTED>::kBlockMax)) << order;
        EXPECT_LE(many, 1.5 * few + 2.0) << order << ": " << few << " moves per value at 4,000, " << many
                                         << " at 40,000";
    }
}

} // namespace
