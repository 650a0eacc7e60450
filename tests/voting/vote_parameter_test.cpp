// Tests of the vote parameters: defaults and record slots of the five
// parameters, and the evenly spread values of a grid dimension.
#include "voting/vote_parameter.h"

#include "core/crc32.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Checks the parameter table and the grid arithmetic without a viewer or a UI.
// AppendVoteParameters fills an array whose order other code relies on by index, and each
// parameter's name decides which record slots its entropy and mean use. GridAmount and GridValue
// then turn an amount and a range into evenly spaced values.
TEST(VoteParameter, FiveParametersInOrder)
{
    DYN_ARRAY<VOTE_PARAMETER> parameters;
    AppendVoteParameters(&parameters);
    // Flags of 3 model both values, 1 the entropy only, which leaves the mean without a slot. The
    // order within a pair is not uniform: the grades parameters put the mean first (0 and 1, 2 and
    // 3), the research its entropy first (6, then 7).
    struct {
        const char* name;
        int32_t generation;
        int32_t flags;
        int16_t entropySlot;
        int16_t meanSlot;
    } cases[] = {
        {"Grades differences mean", 1, 3, 1, 0},
        {"Grades differences entropy", 1, 3, 3, 2},
        {"Ranking orders", 1, 1, 4, kVoteSlotNotModelled},
        {"Show order", 0, 1, 5, kVoteSlotNotModelled},
        {"Research Energy", 0, 3, 6, 7},
    };
    ASSERT_EQ(parameters.count, 5);
    for (int32_t i = 0; i < 5; ++i) {
        const auto& c = cases[i];
        const VOTE_PARAMETER& p = parameters[i];
        EXPECT_STREQ(p.name, c.name) << "parameter " << i;
        // The id is computed from the name, so renaming a parameter changes its id as well.
        EXPECT_EQ(p.nameId, Crc32(c.name, -1, 0)) << c.name;
        EXPECT_EQ(p.generation, c.generation) << c.name;
        EXPECT_EQ(p.flags, c.flags) << c.name;
        EXPECT_EQ(p.entropy.slot, c.entropySlot) << c.name;
        EXPECT_EQ(p.mean.slot, c.meanSlot) << c.name;
        EXPECT_EQ(p.disabled, 0) << c.name;
        // Must stop the test here, since strlen on the next line would read through a null.
        ASSERT_NE(p.help, nullptr) << c.name;
        EXPECT_GT(std::strlen(p.help), 40u) << c.name;
        // Defaults of every value.
        EXPECT_EQ(p.entropy.type, RANDOM_VALUE) << c.name;
        EXPECT_EQ(p.entropy.fixedValue, 2.0f) << c.name;
        EXPECT_EQ(p.entropy.range, 2.0f) << c.name;
        EXPECT_EQ(p.entropy.kind, kVoteValueEntropy) << c.name;
        EXPECT_EQ(p.entropy.amount, 5) << c.name;
        EXPECT_EQ(p.mean.type, RANDOM_VALUE) << c.name;
        EXPECT_EQ(p.mean.fixedValue, 1.0f) << c.name;
        EXPECT_EQ(p.mean.range, 1.0f) << c.name;
        EXPECT_EQ(p.mean.kind, kVoteValueMean) << c.name;
        EXPECT_EQ(p.mean.amount, 5) << c.name;
    }
    // 53 is the length of the quoted sentence: only the opening of the help is fixed, the rest may
    // change.
    EXPECT_EQ(std::strncmp(parameters[4].help, "Reflects the AMOUNT of options that voters will rank.", 53), 0);
}

TEST(VoteParameter, UnknownNameGetsUnknownSlots)
{
    // Both values are modelled here, yet no slot belongs to this name. That gives the unknown
    // mark, which is kept apart from the "not modelled" one. A null help is accepted and kept.
    const VOTE_PARAMETER p(0, "Something else", nullptr, kVoteModelsMean | kVoteModelsEntropy);
    EXPECT_EQ(p.entropy.slot, kVoteSlotUnknown);
    EXPECT_EQ(p.mean.slot, kVoteSlotUnknown);
    EXPECT_EQ(p.help, nullptr);
}

TEST(VoteParameter, GridValues)
{
    // The step is range / (amount - 1): five values over 2.0 are 2.0 / 4 = 0.5 apart, and both
    // ends are included.
    struct {
        const char* name;
        int32_t amount;
        float range;
        std::vector<float> expected;
    } cases[] = {
        {"five over 2.0", 5, 2.0f, {0.0f, 0.5f, 1.0f, 1.5f, 2.0f}},
        {"three over 1.0", 3, 1.0f, {0.0f, 0.5f, 1.0f}},
        {"two take both ends", 2, 1.0f, {0.0f, 1.0f}},
        // One value would divide by zero: it takes the lowest value.
        {"a single value is the lowest", 1, 2.0f, {0.0f}},
        {"an amount of 0 walks one value", 0, 2.0f, {0.0f}},
    };
    for (const auto& c : cases) {
        VOTE_PARAMETER_VALUE_t value;
        value.type = EQUALY_DISTRIBUTED_VALUE;
        value.amount = c.amount;
        value.range = c.range;
        // Guards the loop, which indexes the expected values by the same count.
        ASSERT_EQ(value.GridAmount(), static_cast<int32_t>(c.expected.size())) << c.name;
        for (int32_t i = 0; i < value.GridAmount(); ++i) {
            const float v = value.GridValue(i);
            EXPECT_FALSE(std::isnan(v)) << c.name << " value " << i;
            EXPECT_FLOAT_EQ(v, c.expected[i]) << c.name << " value " << i;
        }
    }
}

} // namespace
