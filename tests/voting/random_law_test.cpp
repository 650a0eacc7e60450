// Tests of the trapezoid law: derived fields, density on the plateau and the
// slopes, degenerate laws, the left-reach edge, draws, peak fitting,
// permutations and the cumulative curve.
#include "electorate_fixture.h"

#include "voting/random_law.h"
#include "voting/vote_rand.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <vector>

namespace {

RANDOM_LAW_t MakeLaw(float centre, float inner, float outer, float lower, float upper)
{
    RANDOM_LAW_t law;
    law.lower = lower;
    law.upper = upper;
    law.Set(centre, inner, outer);
    return law;
}

TEST(RandomLaw, DerivedFields)
{
    // Law (0, 1, 3): plateau [-1, 1] of height 1/8 * 2 = 0.25, slopes of width
    // 2 and slope -0.125; plateau mass 0.5, each slope 0.25.
    struct {
        const char* name;
        float centre, inner, outer, lower, upper;
        float height, slope, leftProbability, leftReach, rightReach;
    } cases[] = {
        {"bounds beyond the law", 0, 1, 3, -10, 10, 0.25f, -0.125f, 0.5f, 1.0f, 1.0f},
        // Upper bound 1.5 cuts the right slope: density 0.1875 there, right
        // mass 0.25 - 0.5 * 0.1875 * 1.5; reach 1.5 / 3.
        {"right slope cut", 0, 1, 3, -10, 1.5f, 0.25f, -0.125f, 0.5f / 0.859375f, 1.0f, 0.5f},
        // Lower bound at the centre: the left reach is 0 and the formula's
        // left mass 0.25 - 0.5 * 0.25 * 3 = -0.125 leaves 0.2 to the left.
        {"lower bound at the centre", 0, 1, 3, 0, 10, 0.25f, -0.125f, 0.2f, 0.0f, 1.0f},
        {"shifted centre", 5, 7, 11, -10, 20, 2.0f / 16.0f, -(2.0f / 16.0f) / 4.0f, 0.5f, 1.0f, 1.0f},
        {"degenerate", 2, 2, 2, 0, 4, 100000.0f, -100000.0f, 0.5f, 1.0f, 1.0f},
    };
    for (const auto& c : cases) {
        RANDOM_LAW_t law = MakeLaw(c.centre, c.inner, c.outer, c.lower, c.upper);
        EXPECT_FLOAT_EQ(law.height, c.height) << c.name;
        EXPECT_FLOAT_EQ(law.slope, c.slope) << c.name;
        EXPECT_NEAR(law.leftProbability, c.leftProbability, 1e-6) << c.name;
        EXPECT_FLOAT_EQ(law.leftReach, c.leftReach) << c.name;
        EXPECT_FLOAT_EQ(law.rightReach, c.rightReach) << c.name;
        EXPECT_FLOAT_EQ(law.innerLeft, c.centre - (c.inner - c.centre)) << c.name;
        EXPECT_FLOAT_EQ(law.outerLeft, c.centre - (c.outer - c.centre)) << c.name;
        EXPECT_FLOAT_EQ(law.plateauHalfWidth, c.inner - c.centre) << c.name;
        EXPECT_FLOAT_EQ(law.horizontalScale, (c.outer - c.centre) * kLawScale) << c.name;
    }
}

TEST(RandomLaw, ScaleConstantIsTheFloatWithBits33800001)
{
    uint32_t bits = 0x33800001u;
    float expected;
    std::memcpy(&expected, &bits, sizeof expected);
    EXPECT_EQ(kLawScale, expected);
}

TEST(RandomLaw, DensityOnPlateauAndSlopes)
{
    const RANDOM_LAW_t law = MakeLaw(0, 1, 3, -10, 10);
    struct {
        float x;
        float expected;
    } cases[] = {
        {0.0f, 0.25f},   {0.5f, 0.25f},   {-0.5f, 0.25f}, {1.0f, 0.25f},  // inner bound: slope start, same value
        {-1.0f, 0.25f},  {2.0f, 0.125f},  {-2.0f, 0.125f}, {2.5f, 0.0625f},
        {3.0f, 0.0f},    {-3.0f, 0.0f},   {7.0f, 0.0f},    {-7.0f, 0.0f},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(law.Density(c.x), c.expected) << "x = " << c.x;
    // The density integrates to 1 over the outer bounds.
    double area = 0.0;
    for (int i = 0; i < 60000; ++i)
        area += law.Density(-3.0f + (i + 0.5f) * 1e-4f) * 1e-4;
    EXPECT_NEAR(area, 1.0, 1e-3);
}

TEST(RandomLaw, DegenerateLawsReturnTheCentreWithoutDrawing)
{
    struct {
        const char* name;
        float centre, inner;
    } cases[] = {{"at 0", 0, 0}, {"at 3", 3, 3}, {"inner differs", 3, 5}};
    for (const auto& c : cases) {
        LAW_STATE_GUARD guard(1234);
        RANDOM_LAW_t law = MakeLaw(c.centre, c.inner, c.centre, 0, 10);
        EXPECT_TRUE(law.IsDegenerate()) << c.name;
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(law.Draw(), c.centre) << c.name;
        EXPECT_EQ(g_RandomLawState, 1234u) << c.name << ": a degenerate draw must not advance the state";
    }
    // SetCentred with no spread is degenerate as well.
    RANDOM_LAW_t law;
    law.SetCentred(4.0f, 0.0f, 0.0f, 10.0f);
    EXPECT_TRUE(law.IsDegenerate());
    EXPECT_EQ(law.Draw(), 4.0f);
}

TEST(RandomLaw, SharedStateRecurrence)
{
    LAW_STATE_GUARD guard;
    uint32_t s = kLawRandomSeed;
    for (int i = 0; i < 4; ++i) {
        s = s * 214013u + 2531011u;
        const float expected = static_cast<float>((s >> 8) % 16777215u) * kLawScale;
        EXPECT_EQ(NextLawUniform(), expected) << "draw " << i;
    }
    EXPECT_EQ(g_RandomLawState, s);
}

TEST(RandomLaw, DrawConsumesOneStepForTheSideAndTwoPerTry)
{
    // A law that is all plateau: the drawn height is always below the
    // density, so the first try is kept and one draw takes three steps.
    RANDOM_LAW_t law = MakeLaw(0, 10, 10, -10, 10);
    for (uint32_t start : {1u, kLawRandomSeed, 0xFFFFFFFFu}) {
        LAW_STATE_GUARD guard(start);
        uint32_t s = start;
        for (int step = 0; step < 3; ++step)
            s = s * 214013u + 2531011u;
        const float x = law.Draw();
        EXPECT_EQ(g_RandomLawState, s) << "start " << start;
        EXPECT_GT(x, -10.0f);
        EXPECT_LT(x, 10.0f);
    }
}

TEST(RandomLaw, DrawsStayOnTheLawAndFollowItsShape)
{
    LAW_STATE_GUARD guard;
    RANDOM_LAW_t law = MakeLaw(0, 1, 3, -10, 10);
    int plateau = 0, left = 0;
    const int n = 20000;
    double sum = 0.0;
    for (int i = 0; i < n; ++i) {
        const float x = law.Draw();
        ASSERT_GE(x, -3.0f);
        ASSERT_LE(x, 3.0f);
        plateau += std::fabs(x) < 1.0f;
        left += x < 0.0f;
        sum += x;
    }
    // Plateau mass 0.5, symmetric law: about half on each side.
    EXPECT_NEAR(plateau / double(n), 0.5, 0.02);
    EXPECT_NEAR(left / double(n), 0.5, 0.02);
    EXPECT_NEAR(sum / n, 0.0, 0.05);
}

TEST(RandomLaw, LeftReachEdgeGivesTheCentreWithTheLeftProbability)
{
    LAW_STATE_GUARD guard;
    // Centre on the lower bound: a left draw has reach 0 and is the centre.
    RANDOM_LAW_t law = MakeLaw(0, 1, 3, 0, 10);
    const int n = 20000;
    int centre = 0;
    for (int i = 0; i < n; ++i) {
        const float x = law.Draw();
        ASSERT_GE(x, 0.0f);
        centre += x == 0.0f;
    }
    EXPECT_NEAR(centre / double(n), law.leftProbability, 0.02);
}

TEST(RandomLaw, SameStateSameDraws)
{
    RANDOM_LAW_t law = MakeLaw(2, 3, 6, 0, 10);
    std::vector<float> first, second;
    {
        LAW_STATE_GUARD guard(99);
        for (int i = 0; i < 50; ++i)
            first.push_back(law.Draw());
    }
    {
        LAW_STATE_GUARD guard(99);
        for (int i = 0; i < 50; ++i)
            second.push_back(law.Draw());
    }
    EXPECT_EQ(first, second);
}

TEST(RandomLaw, DrawWithinBoundsIsBounded)
{
    LAW_STATE_GUARD guard;
    struct {
        const char* name;
        float centre, inner, outer, lower, upper;
        float expectedAtMost, expectedAtLeast;
    } cases[] = {
        {"reachable bounds", 0, 1, 3, -1, 1, 1, -1},
        // No value of the law lies in [5, 6] (nor does the degenerate centre):
        // the retries end and the nearest bound comes back.
        {"unreachable above", 0, 1, 3, 5, 6, 5, 5},
        {"degenerate outside", 8, 8, 8, 0, 4, 4, 4},
    };
    for (const auto& c : cases) {
        RANDOM_LAW_t law = MakeLaw(c.centre, c.inner, c.outer, c.lower, c.upper);
        for (int i = 0; i < 3; ++i) {
            const float x = law.DrawWithin(c.lower, c.upper);
            EXPECT_LE(x, c.expectedAtMost) << c.name;
            EXPECT_GE(x, c.expectedAtLeast) << c.name;
        }
    }
}

TEST(RandomLaw, FitPeak)
{
    struct {
        const char* name;
        std::vector<float> points; // x, y pairs
        float centre, inner, outer;
    } cases[] = {
        // Peak at x = 1, right neighbour higher: d0 = 1, spread (1 + 1) * 3 - 1 = 5.
        {"middle peak", {0, 1, 1, 5, 2, 3}, 1, 1 + 5 * 0.33333334f, 1 + 5 * 2.5f},
        // Left neighbour higher: d0 = 1 all the same (consecutive x).
        {"left higher", {0, 4, 1, 5, 2, 3}, 1, 1 + 5 * 0.33333334f, 1 + 5 * 2.5f},
        // First of equal peaks; the missing left neighbour counts -1.
        {"equal peaks take the first", {0, 3, 1, 3}, 0, 1 * 0.33333334f * 3, 7.5f},
        // One point: d0 = 0, spread 4 * 3 - 4 = 8.
        {"single point", {4, 2}, 4, 4 + 8 * 0.33333334f, 4 + 8 * 2.5f},
        // Peak last: the right neighbour is missing (-1).
        {"last peak", {0, 1, 1, 2, 2, 9}, 2, 2 + 7 * 0.33333334f, 2 + 7 * 2.5f},
    };
    for (const auto& c : cases) {
        RANDOM_LAW_t law;
        law.FitPeak(c.points.data(), static_cast<int32_t>(c.points.size() / 2));
        EXPECT_FLOAT_EQ(law.centre, c.centre) << c.name;
        EXPECT_FLOAT_EQ(law.innerRight, c.inner) << c.name;
        EXPECT_FLOAT_EQ(law.outerRight, c.outer) << c.name;
    }
    // No point: nothing changes.
    RANDOM_LAW_t law = MakeLaw(1, 2, 3, 0, 4);
    law.FitPeak(nullptr, 0);
    EXPECT_EQ(law.centre, 1.0f);
    EXPECT_EQ(law.outerRight, 3.0f);
}

TEST(DrawPermutation, LawAlwaysZeroTakesFirstThenFromTheEnd)
{
    struct {
        int length;
        std::vector<int> expected;
    } cases[] = {
        {1, {0}},
        {2, {0, 1}},
        {4, {0, 3, 2, 1}},
        {6, {0, 5, 4, 3, 2, 1}},
    };
    int values[8] = {0, 1, 2, 3, 4, 5, 6, 7};
    RANDOM_LAW_t zero = MakeLaw(0, 0, 0, 0, 10);
    for (const auto& c : cases) {
        std::vector<int*> items;
        for (int i = 0; i < c.length; ++i)
            items.push_back(&values[i]);
        DrawPermutation(zero, items.data(), c.length);
        std::vector<int> got;
        for (int* p : items)
            got.push_back(*p);
        EXPECT_EQ(got, c.expected) << "length " << c.length;
    }
}

TEST(DrawPermutation, KeepsEveryEntryAndVaries)
{
    LAW_STATE_GUARD guard;
    int values[10];
    RANDOM_LAW_t law;
    law.SetCentred(0.5f, 2.0f, 0.0f, 1.0f);
    std::set<std::vector<int*>> seen;
    for (int round = 0; round < 20; ++round) {
        std::vector<int*> items;
        for (int& v : values)
            items.push_back(&v);
        DrawPermutation(law, items.data(), 10);
        std::set<int*> distinct(items.begin(), items.end());
        EXPECT_EQ(distinct.size(), 10u) << "round " << round;
        seen.insert(items);
    }
    EXPECT_GT(seen.size(), 10u);
    // Nothing to permute: nothing drawn.
    const uint32_t before = g_RandomLawState;
    DrawPermutation(law, static_cast<void**>(nullptr), 0);
    EXPECT_EQ(g_RandomLawState, before);
}

TEST(CurveValueAt, CumulativeDensityFromTheTop)
{
    // Law (0, 1, 3) on 5 positions: t = 0.625, 0.375, 0.125, 0, 0.
    const RANDOM_LAW_t law = MakeLaw(0, 1, 3, -10, 10);
    const RANDOM_LAW_t flat = MakeLaw(0, 0, 0, 0, 0);
    struct {
        const char* name;
        const RANDOM_LAW_t* law;
        int32_t count;
        float position;
        float expected;
    } cases[] = {
        {"first entry", &law, 5, 0.0f, 0.625f},
        {"whole position", &law, 5, 1.0f, 0.375f},
        {"between 1 and 2", &law, 5, 1.5f, 0.25f},
        {"2.5 is the mean of entries 2 and 3", &law, 5, 2.5f, 0.0625f},
        {"last entry", &law, 5, 4.0f, 0.0f},
        {"no plateau: all 1.0", &flat, 5, 2.0f, 1.0f},
        {"no plateau, one entry, read at 0.5", &flat, 1, 0.5f, 1.0f},
        {"negative position", &law, 5, -1.0f, 0.0f},
        {"past the table", &law, 5, 9.0f, 0.0f},
        {"empty table", &law, 0, 0.0f, 0.0f},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(CurveValueAt(c.count, *c.law, c.position), c.expected) << c.name;
}

TEST(VoteRand, ClassicRecurrenceFromSeedOne)
{
    VoteSrand(1);
    // The first values of the classic generator seeded with 1.
    const int32_t expected[] = {41, 18467, 6334, 26500, 19169};
    for (int32_t value : expected)
        EXPECT_EQ(VoteRand(), value);
    VoteSrand(kVoteRandSeed);
}

} // namespace
