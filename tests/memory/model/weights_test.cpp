// Tests of cluster weights, colours and element similarity.
#include "memory/model/core_types.h"
#include "memory/model/memory.h"
#include "probe_element.h"

#include <gtest/gtest.h>

namespace {

TEST(ClusterWeights, SetWeight)
{
    struct {
        const char* name;
        bool withCluster;
        // Starting level, written only when withCluster is true; a bare element ignores it.
        uint16_t level;
        float w;
        // Whether the element must own a cluster afterwards. 1.0 is already what a bare element
        // reports, so storing it needs no cluster, while 0.5 does.
        bool clusterAfter;
        uint16_t expectedLevel;
        float expectedWeight;
    } cases[] = {
        {"1.0 on a bare element creates nothing", false, 0, 1.0f, false, 0, 1.0f},
        {"0.5 creates a cluster above level 0", false, 0, 0.5f, true, 0, 0.5f},
        {"3.0 on level 5", true, 5, 3.0f, true, 2, 3.0f},
        {"0 on level 5", true, 5, 0.0f, true, 0, 1.0f},
        {"7.9 above level 2", true, 2, 7.9f, true, 2, 7.9f},
        {"a negative weight is cut to 0", true, 0, -2.0f, true, 0, 0.0f},
    };
    for (const auto& c : cases) {
        // A fresh MEMORY and element for each case, so that a cluster created by one case cannot
        // satisfy the next.
        MEMORY memory;
        USER* user = USER::Create(&memory);
        // GetCluster creates the cluster on demand, so it must not be called for the bare cases.
        if (c.withCluster)
            INTERFACEABLE::GetCluster(user)->weight.level = c.level;
        INTERFACEABLE::SetWeight(user, c.w);
        EXPECT_EQ(user->cluster != nullptr, c.clusterAfter) << c.name;
        EXPECT_EQ(INTERFACEABLE::GetInstanceLevel(user), c.expectedLevel) << c.name;
        EXPECT_FLOAT_EQ(INTERFACEABLE::GetWeight(user), c.expectedWeight) << c.name;
    }
}

// The reverse direction: raising the level to or past the weight lifts the weight to level + 1, so
// level 4 on weight 2 gives 5. A weight already above the level stays unless force is set, which
// brings 10 down to 5.
TEST(ClusterWeights, SetInstanceLevel)
{
    struct {
        const char* name;
        float weight;
        int32_t level;
        int force;
        float expectedWeight;
    } cases[] = {
        {"below the weight", 10.0f, 4, 0, 10.0f},
        {"at or above the weight", 2.0f, 4, 0, 5.0f},
        {"forced", 10.0f, 4, 1, 5.0f},
    };
    for (const auto& c : cases) {
        MEMORY memory;
        USER* user = USER::Create(&memory);
        // Written straight into the record, since SetWeight could adjust the level as well.
        INTERFACEABLE::GetCluster(user)->weight.weight = c.weight;
        INTERFACEABLE::SetInstanceLevel(user, c.level, c.force);
        EXPECT_FLOAT_EQ(INTERFACEABLE::GetWeight(user), c.expectedWeight) << c.name;
        EXPECT_EQ(INTERFACEABLE::GetInstanceLevel(user), c.level) << c.name;
    }
    MEMORY memory;
    USER* bare = USER::Create(&memory);
    INTERFACEABLE::SetInstanceLevel(bare, 0, 0);
    EXPECT_EQ(bare->cluster, nullptr) << "level 0 on a bare element creates nothing";
    EXPECT_EQ(INTERFACEABLE::IsLevelZero(bare), 1);
}

// The weight grows by the other weight times the factor: 3 + 2 * 2 = 7 in the third case, and 1 -
// 3 is cut to 0. Without additive the level is the larger of the own level and the scaled other
// one, max(1, 4 * 2) = 8; with it, levels 2 and 1 give 4.
TEST(ClusterWeights, Combine)
{
    struct {
        const char* name;
        WEIGHT_RECORD record;
        WEIGHT_RECORD other;
        int additive;
        uint16_t factor;
        uint16_t level;
        float weight;
    } cases[] = {
        {"additive", {2, 77, 3.0f}, {1, 77, 2.0f}, 1, 1, 4, 5.0f},
        {"not additive", {2, 77, 3.0f}, {1, 77, 2.0f}, 0, 1, 2, 5.0f},
        {"not additive, other higher", {1, 77, 3.0f}, {4, 77, 2.0f}, 0, 2, 8, 7.0f},
        {"weight clamped at 0", {0, 77, 1.0f}, {0, 77, -3.0f}, 0, 1, 0, 0.0f},
    };
    for (const auto& c : cases) {
        // Combine changes the record in place, so it works on a copy of the const table entry.
        WEIGHT_RECORD r = c.record;
        r.Combine(c.other, c.additive, c.factor);
        EXPECT_EQ(r.level, c.level) << c.name;
        EXPECT_FLOAT_EQ(r.weight, c.weight) << c.name;
        EXPECT_EQ(r.tag, 77) << c.name << ": the tag is kept";
    }
}

TEST(ClusterWeights, TagAndDefaults)
{
    MEMORY memory;
    USER* a = USER::Create(&memory);
    USER* b = USER::Create(&memory);
    EXPECT_FLOAT_EQ(INTERFACEABLE::GetTag(a), 1.0f);
    EXPECT_FLOAT_EQ(INTERFACEABLE::GetWeight(a), 1.0f);
    INTERFACEABLE::GetCluster(b)->weight.tag = 32767;
    // 32767 gives only roughly one half, hence a tolerance in place of the float comparison used
    // above.
    EXPECT_NEAR(INTERFACEABLE::GetTag(b), 0.5f, 1e-4);
    // The result is 1 when the second element's tag does not exceed the first's: here about 0.5
    // against 1.0.
    EXPECT_EQ(INTERFACEABLE::TagNotAbove(a, b), 1);
    EXPECT_EQ(INTERFACEABLE::TagNotAbove(b, a), 0);
    WEIGHT_RECORD record{3, 100, 4.0f};
    INTERFACEABLE::SetWeightRecord(a, record);
    EXPECT_EQ(INTERFACEABLE::GetWeightRecord(a)->level, 3);
    EXPECT_EQ(INTERFACEABLE::GetWeightRecord(a)->tag, 100);
}

TEST(ElementColours, ComputedFromTheIdentifier)
{
    MEMORY memory;
    USER* a = USER::Create(&memory);
    USER* b = USER::Create(&memory);
    // Without cluster and with identifier -1 the colour depends on the identifier only.
    uint32_t colour = INTERFACEABLE::GetColor(a);
    EXPECT_EQ(INTERFACEABLE::GetColor(b), colour);
    EXPECT_EQ(colour >> 24, 0xFFu) << "opaque";
    // GetColor on an element with no colour set equals ComputeColor with these two arguments.
    EXPECT_EQ(colour, INTERFACEABLE::ComputeColor(a, 0.6f, 0.4f));
    b->id = 12;
    EXPECT_NE(INTERFACEABLE::GetColor(b), colour);
    // A colour set explicitly replaces the computed one and keeps its own top byte, here 0x80 and
    // not 0xFF.
    INTERFACEABLE::SetColor(a, 0x80112233u);
    EXPECT_EQ(INTERFACEABLE::GetColor(a), 0x80112233u);
}

TEST(ElementSimilarity, ClusterVectors)
{
    PROBE_A* p = PROBE_A::Make(nullptr);
    PROBE_B* q = PROBE_B::Make(nullptr);
    PROBE_A* r = PROBE_A::Make(nullptr);
    MEMORY memory;
    USER* s = USER::Create(&memory);
    // Both values are set on p only, because the probe passed first supplies the result for a
    // matching pair.
    p->similarity = 0.5f;
    p->comparison = 0.5f;
    INTERFACEABLE::Attach(p, q, 0);
    INTERFACEABLE::Attach(r, s, 0);
    // A = {p, q}, B = {r, s}; only p and r share a type.
    EXPECT_FLOAT_EQ(INTERFACEABLE::ComputeSimilarity(p, r, 0), 0.5f / 3.0f);
    // The denominator is again 2 + 2 - 1 = 3, but the numerator also carries a -1 next to the 0.5
    // of p and r.
    EXPECT_FLOAT_EQ(INTERFACEABLE::AttachmentSimilarity(p, r, 0), (0.5f - 1.0f) / 3.0f);
    // An element compared with itself gives 1.0, not the 0.5 stored in p.
    EXPECT_FLOAT_EQ(INTERFACEABLE::ComputeSimilarity(p, p, 0), 1.0f);
    EXPECT_FLOAT_EQ(INTERFACEABLE::ComputeSimilarity(p, q, 0), 1.0f) << "same cluster";
    EXPECT_EQ(p->flags & kElementSimilarityInProgress, 0u) << "the bits are cleared after the call";

    // A comparison already under way takes the reduced mode.
    struct {
        uint32_t mode;
        uint32_t reduced;
    } modes[] = {{0x1, 0x1}, {0x4, 1}, {0xC, 9}};
    for (const auto& m : modes) {
        // Setting the bit by hand imitates a nested call; having it on the second element alone is
        // enough to reduce the mode. Bit 0x4 is then swapped for 0x1 and bit 0x8 survives, so 0xC
        // becomes 9.
        r->flags |= kElementSimilarityInProgress;
        INTERFACEABLE::ComputeSimilarity(p, r, m.mode);
        EXPECT_EQ(p->lastMode, m.reduced) << "mode " << m.mode;
        // The bit has to be gone before the second call, which must receive the mode unchanged.
        r->flags &= ~kElementSimilarityInProgress;
        INTERFACEABLE::ComputeSimilarity(p, r, m.mode);
        EXPECT_EQ(p->lastMode, m.mode) << "mode " << m.mode;
    }
    // The EXPECT checks do not leave the test on failure, so these calls are still reached. They
    // run before memory is destroyed at the end of the scope.
    PROBE_A::Free(p);
    PROBE_B::Free(q);
    PROBE_A::Free(r);
}

TEST(ElementSimilarity, OneSideWithoutCluster)
{
    PROBE_A* a = PROBE_A::Make(nullptr);
    PROBE_A* lone = PROBE_A::Make(nullptr);
    PROBE_B* b = PROBE_B::Make(nullptr);
    PROBE_B* other = PROBE_B::Make(nullptr);
    // The two probes hold different values so that a result shows which side was asked: 0.8 / 2
    // with a first, 0.6 / 2 with lone first. The divisor is 2 + 1 - 1 = 2.
    a->similarity = 0.8f;
    lone->similarity = 0.6f;
    lone->comparison = 0.3f;
    a->comparison = 0.9f;
    INTERFACEABLE::Attach(a, b, 0); // A = {a, b}
    struct {
        const char* name;
        INTERFACEABLE* x;
        INTERFACEABLE* y;
        float expected;
    } cases[] = {
        {"cluster against bare of a member type", a, lone, 0.8f / 2.0f},
        {"bare against cluster", lone, a, 0.6f / 2.0f},
        {"both bare, same type", lone, lone, 1.0f},
        {"both bare, other types", lone, other, 0.0f},
    };
    // These cases rely on a's cluster holding just a and b, and on lone and other still being
    // bare.
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(INTERFACEABLE::ComputeSimilarity(c.x, c.y, 0), c.expected) << c.name;
    // Taken from a's 0.9; lone's 0.3 would give 0.15 instead of 0.45.
    EXPECT_FLOAT_EQ(INTERFACEABLE::AttachmentSimilarity(a, lone, 0), 0.9f / 2.0f);
    PROBE_B* unmatched = PROBE_B::Make(nullptr);
    PROBE_A* c = PROBE_A::Make(nullptr);
    INTERFACEABLE::Attach(c, unmatched, 0); // C = {c, unmatched}: no match found in A for b
    // Differs from a's 0.9 on purpose: using it would give -0.4 where -0.05 is expected.
    c->comparison = 0.2f;
    // Members of A: a matches c (0.9), b matches unmatched (-1 by default): (0.9 - 1) / (2 + 2 - 2).
    EXPECT_FLOAT_EQ(INTERFACEABLE::AttachmentSimilarity(a, c, 0), (0.9f - 1.0f) / 2.0f);
    PROBE_A::Free(c);
    PROBE_B::Free(unmatched);
    PROBE_A::Free(a);
    PROBE_A::Free(lone);
    PROBE_B::Free(b);
    PROBE_B::Free(other);
}

} // namespace
