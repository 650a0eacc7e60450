// Tests of the vote records: same-data-set comparison, elected counts and
// their sorting, the welfare histogram and the accumulation points.
#include "voting/vote_record.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

// Checks the record functions on plain values, without a memory or a viewer. SameDataset decides
// whether two records describe the same electorate. CountElected gathers the winners of single
// simulations into entries that SortElectedCounts can then order by welfare. BuildWelfareHistogram
// sorts records into percent bins, and BuildAccumulationPoints sums those bins from the top, so it
// must run second.
TEST(VoteRecord, SameDataset)
{
    struct {
        const char* name;
        int32_t slot;       // slot changed in the second record, -1 none
        int32_t linear;     // linear grading of the second record
        bool expected;
    } cases[] = {
        {"identical", -1, 0, true},
        {"slot 0 differs", 0, 0, false},
        {"slot 1 differs", 1, 0, false},
        {"slot 2 differs", 2, 0, false},
        {"slot 3 differs", 3, 0, false},
        {"slot 4 differs", 4, 0, false},
        {"slot 5 (show order) is not part of the data set", 5, 0, true},
        {"slot 6 (research entropy) is not part of the data set", 6, 0, true},
        {"slot 7 (research mean) is not part of the data set", 7, 0, true},
        {"linear grading differs", -1, 1, false},
    };
    for (const auto& c : cases) {
        VOTE_RECORD_t a;
        a.SetTemplateSlots();
        // Copied after the slots are set, so the two records differ only in what the case changes.
        VOTE_RECORD_t b = a;
        if (c.slot >= 0)
            b.slots[c.slot] += 0.5f;
        b.linearGrading = c.linear;
        EXPECT_EQ(VOTE_RECORD_t::SameDataset(a, b), c.expected) << c.name;
    }
}

TEST(VoteRecord, LastGeneratedRecordStartValue)
{
    // The record is shared by the process and another test may have changed it, so the start value
    // is only certain after a reset.
    ResetLastGeneratedRecord();
    const VOTE_RECORD_t& last = LastGeneratedRecord();
    EXPECT_EQ(last.rule, kVoteRulePlural);
    EXPECT_EQ(last.generationSwitch, 1);
    EXPECT_EQ(last.linearGrading, 0);
    EXPECT_EQ(last.forceRegeneration, 0);
    const float expected[kVoteSlotCount] = {0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    for (int32_t i = 0; i < kVoteSlotCount; ++i)
        EXPECT_EQ(last.slots[i], expected[i]) << "slot " << i;
}

// Distinct fake option addresses: the counts only compare them.
CONCEPT* Option(uintptr_t i)
{
    // The base address keeps Option(0) from being null, which stands for "nobody elected" in the
    // counts. The pointers lead nowhere and must not be followed.
    return reinterpret_cast<CONCEPT*>(0x1000 + 0x10 * i);
}

TEST(ElectedCounts, CountsPerOptionInFirstSeenOrder)
{
    DYN_ARRAY<ELECTED_COUNT_t> counts;
    // option, welfare of that simulation
    struct {
        CONCEPT* option;
        float welfare;
    } sims[] = {
        {Option(1), 0.9f}, {nullptr, 0.0f}, {Option(1), 0.7f}, {Option(2), 1.0f}, {nullptr, 0.0f}, {Option(1), 0.8f},
    };
    for (const auto& s : sims)
        CountElected(&counts, s.option, s.welfare);
    ASSERT_EQ(counts.count, 3);
    // Option(1) wins simulations 0, 2 and 5, which gives a count of 3, and keeps the 0.9 of the
    // first although 0.7 and 0.8 follow. Simulations that elect nobody share one null entry,
    // placed where the first of them occurred.
    struct {
        CONCEPT* option;
        int32_t count;
        float welfare;
    } expected[] = {{Option(1), 3, 0.9f}, {nullptr, 2, 0.0f}, {Option(2), 1, 1.0f}};
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(counts[i].option, expected[i].option) << "entry " << i;
        EXPECT_EQ(counts[i].count, expected[i].count) << "entry " << i;
        EXPECT_EQ(counts[i].welfare, expected[i].welfare) << "entry " << i << ": welfare of the first simulation";
    }
    EXPECT_EQ(LargestElectedCount(counts.data, counts.count), 3);
}

TEST(ElectedCounts, SortByWelfareAscendingAndStable)
{
    // Each entry's count field carries its original index, so the order after the sort can be read
    // back. For "mixed" the two zeros, 1 and 3, come first in their old order, then 2 with 0.8125,
    // then the two ones, 0 and 4.
    struct {
        const char* name;
        std::vector<float> welfare;
        std::vector<int32_t> expectedOrder; // original indices after the sort
    } cases[] = {
        {"empty", {}, {}},
        {"one", {0.5f}, {0}},
        {"already ascending", {0.1f, 0.2f, 0.3f}, {0, 1, 2}},
        {"descending", {0.9f, 0.5f, 0.1f}, {2, 1, 0}},
        {"equal welfare keeps the order", {0.5f, 0.2f, 0.5f, 0.2f}, {1, 3, 0, 2}},
        {"mixed", {1.0f, 0.0f, 0.8125f, 0.0f, 1.0f}, {1, 3, 2, 0, 4}},
    };
    for (const auto& c : cases) {
        std::vector<ELECTED_COUNT_t> entries;
        for (size_t i = 0; i < c.welfare.size(); ++i)
            entries.push_back({Option(i), static_cast<int32_t>(i), c.welfare[i]});
        // The empty case passes a count of 0 with a data pointer that may be null, so the sort
        // must not touch it.
        SortElectedCounts(entries.data(), static_cast<int32_t>(entries.size()), CompareElectedByWelfare);
        ASSERT_EQ(entries.size(), c.expectedOrder.size()) << c.name;
        for (size_t i = 0; i < entries.size(); ++i)
            EXPECT_EQ(entries[i].count, c.expectedOrder[i]) << c.name << " position " << i;
    }
}

TEST(WelfareHistogram, Bins)
{
    // The bin is the welfare in percent, rounded to the nearest whole with halves going down:
    // 0.004 is 0.4 and falls into bin 0, 0.006 is 0.6 and falls into bin 1. Bins run from 0 to
    // 100, and results outside are clamped to the ends, with NaN going to 0.
    struct {
        float welfare;
        int32_t expected;
    } cases[] = {
        {0.0f, 0},
        {0.125f, 12}, // a remainder of exactly 0.5 rounds down
        {0.13f, 13},
        {0.004f, 0},
        {0.006f, 1},
        {0.8125f, 81},
        {0.995f, 99}, // 99.5 once rounded to float32: exactly half, rounds down
        {0.999f, 100},
        {1.0f, 100},
        // Values that a sound batch never gives still land in a bin.
        {1.5f, 100},
        {-0.25f, 0},
        {std::numeric_limits<float>::quiet_NaN(), 0},
        {std::numeric_limits<float>::infinity(), 100},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WelfareBin(c.welfare), c.expected) << "welfare " << c.welfare;
}

TEST(WelfareHistogram, AccumulationPoints)
{
    // Welfare of five records: points count the records at or above each percent.
    const float welfare[] = {1.0f, 0.5f, 0.125f, 0.0f, 1.0f};
    VOTE_RECORD_t records[5];
    for (int32_t i = 0; i < 5; ++i)
        records[i].welfare = welfare[i];
    int32_t bins[kWelfareBinCount];
    // The five records land in bins 100 (twice), 50, 12 and 0.
    BuildWelfareHistogram(records, 5, bins);
    float points[kWelfareBinCount];
    BuildAccumulationPoints(bins, 5, points);
    // The points are read on both sides of each step. Point 12 still counts the record in bin 12
    // and gives 4, point 13 no longer does and gives 3; likewise 50 gives 3 and 51 gives 2. Point
    // 0 counts all five.
    struct {
        int32_t index;
        float expected;
    } cases[] = {
        {0, 5.0f}, {1, 4.0f}, {12, 4.0f}, {13, 3.0f}, {50, 3.0f}, {51, 2.0f}, {99, 2.0f}, {100, 2.0f},
    };
    for (const auto& c : cases)
        EXPECT_EQ(points[c.index], c.expected) << "point " << c.index;
    // A higher threshold can only lose records, so this must hold between all neighbours,
    // including those the table leaves out.
    for (int32_t i = 1; i < kWelfareBinCount; ++i)
        EXPECT_LE(points[i], points[i - 1]) << "points never grow, at " << i;
}

} // namespace
