// Tests of the similarity score: a concept with itself, the shared-ancestry
// base in each mode, the deep comparison's refusal below the threshold and
// its bound at 1, the cache shared by both orders of a pair, the relation
// matching with its merge context, record equality, and the per-memory state.
#include "graph_fixture.h"
#include "memory/model/riter.h"
#include "memory/model/similarity.h"

#include <gtest/gtest.h>

namespace {

// P <- {A, B}; every energy cleared, then P weighs 3 and A and B 1 each of
// their own, so that W(A) = W(B) = 4 once the walk derives P's share.
struct SIMILARITY_SIBLINGS : GRAPH {
    CONCEPT* p = Make("P", 1);
    CONCEPT* a = Make("A", 2);
    CONCEPT* b = Make("B", 2);
    CONCEPT* likes = Make("likes", 0);
    // X and Y get no parent and no energy: they serve as the weightless pair and as relation
    // targets.
    CONCEPT* x = Make("X", 0);
    CONCEPT* y = Make("Y", 0);

    // The energies are written after both Parent calls, so the weights are those set here whatever
    // the linking did to them. The derived energy stays 0 until a walk fills it: before one, A
    // weighs 1, not 4.
    SIMILARITY_SIBLINGS()
    {
        Parent(a, p);
        Parent(b, p);
        for (CONCEPT* c : all)
            c->relationalEnergy = c->inheritanceEnergy = c->derivedEnergy = 0.0f;
        p->relationalEnergy = 3.0f;
        a->inheritanceEnergy = 1.0f;
        b->inheritanceEnergy = 1.0f;
    }

    // Counts the live nodes of the cache's tree. Read it before calling LookupOrAdd, which hands
    // back an entry even for a pair that was never stored.
    int32_t CachedPairs() { return memory.similarityState.cache.tree.pool.live; }
};

TEST(Similarity, ConceptWithItselfIsOneAndNotCached)
{
    SIMILARITY_SIBLINGS g;
    // No mode, each of the four low bits alone, then all four together: the answer for a concept
    // with itself may not depend on any of them.
    for (uint32_t mode : {0u, 1u, 2u, 4u, 8u, 0xFu}) {
        SIMILARITY_t s(g.a, g.a, mode);
        EXPECT_FLOAT_EQ(s.result, 1.0f) << "mode " << mode;
        EXPECT_EQ(g.CachedPairs(), 0) << "mode " << mode;
        EXPECT_FLOAT_EQ(g.a->Similarity(g.a, mode), 1.0f) << "mode " << mode;
    }
}

TEST(Similarity, SharedAncestryBase)
{
    struct {
        uint32_t mode;
        float expected;
        const char* why;
    } cases[] = {
        {0x0, 0.75f, "shared 2 W(P) = 6 over 2 W(B) = 8"},
        {0x1, 1.0f, "the own weights (1 each side) join the shared weight"},
        {0x8, 0.75f, "symmetric: W(A) + W(B) = 8"},
        {0x9, 1.0f, "symmetric with own weights"},
    };
    for (const auto& c : cases) {
        // Each case needs a fresh graph: the walk writes derivedEnergy, so on a reused graph the
        // check of B's derived energy could pass on the value left by the case before.
        SIMILARITY_SIBLINGS g;
        SIMILARITY_t s(g.a, g.b, c.mode);
        EXPECT_FLOAT_EQ(s.result, c.expected) << c.why;
        // The siblings weigh the same, so 2 W(B) and W(A) + W(B) both come to 8 in every case.
        // With own weights the shared part is 6 + 1 + 1 = 8, hence a score of 1.
        EXPECT_FLOAT_EQ(s.total, 8.0f) << c.why;
        EXPECT_FLOAT_EQ(g.b->derivedEnergy, 3.0f) << "the walk refreshes the derived energy: " << c.why;
    }
}

TEST(Similarity, NothingSharedOrNoWeightIsZero)
{
    SIMILARITY_SIBLINGS g;
    EXPECT_FLOAT_EQ(SIMILARITY_t(g.x, g.y, 0).result, 0.0f) << "weightless: no division by zero";
    EXPECT_FLOAT_EQ(SIMILARITY_t(g.a, g.x, 0).result, 0.0f) << "nothing shared";
    // A null second concept scores 0 through the constructor as well as through the member
    // function.
    EXPECT_FLOAT_EQ(SIMILARITY_t(g.a, nullptr, 0).result, 0.0f);
    EXPECT_FLOAT_EQ(g.a->Similarity(nullptr, 0), 0.0f);
}

TEST(Similarity, ElementSimilarityUsesTheConceptScore)
{
    SIMILARITY_SIBLINGS g;
    EXPECT_FLOAT_EQ(INTERFACEABLE::ComputeSimilarity(g.a, g.b, 0), 0.75f);
}

TEST(Similarity, DeepComparisonRefusesBelowThreshold)
{
    SIMILARITY_SIBLINGS g;
    // With P's share B weighs 40 + 1 + 3 = 44, so the base is 6 / 88, about 0.07, far below the
    // threshold of 0.9.
    g.b->relationalEnergy = 40.0f; // B weighs far more than it shares
    g.memory.similarityThreshold = 0.9f;
    // The count is compared with its value before the score, because a result of 0 alone would not
    // tell a refusal from a matching that found nothing.
    uint32_t before = GetMatchingCount(&g.memory);
    SIMILARITY_t refused(g.a, g.b, kSimilarityDeep);
    EXPECT_FLOAT_EQ(refused.result, 0.0f);
    EXPECT_EQ(GetMatchingCount(&g.memory), before) << "no relation matching below the threshold";

    // The threshold is read from the memory at each score, so lowering it between two scores of
    // the same pair takes effect at once.
    g.memory.similarityThreshold = 0.0f;
    SIMILARITY_t matched(g.a, g.b, kSimilarityDeep);
    EXPECT_EQ(GetMatchingCount(&g.memory), before + 1) << "above the threshold the relations are matched";
    // The merge context outlives the score and names the pair in the order it was given.
    EXPECT_EQ(GetMergeContext(&g.memory)->first, g.a);
    EXPECT_EQ(GetMergeContext(&g.memory)->second, g.b);
    EXPECT_GT(matched.result, 0.0f);
    EXPECT_LE(matched.result, 1.0f);
}

TEST(Similarity, DestroyedWeightNeverLiftsTheScoreAboveOne)
{
    // A is a B: the ancestry covers B, and a destroyed relation of B shrinks
    // the total below the shared weight.
    GRAPH g;
    CONCEPT* b = g.Make("B", 1);
    CONCEPT* a = g.Make("A", 2);
    CONCEPT* likes = g.Make("likes", 0);
    CONCEPT* x = g.Make("X", 0);
    g.Parent(a, b);
    RELATION* gone = g.Raw(b, likes, x, 1.0f);
    ASSERT_NE(gone, nullptr);
    gone->fPower = 5.0f;
    for (CONCEPT* c : g.all)
        c->relationalEnergy = c->inheritanceEnergy = c->derivedEnergy = 0.0f;
    // Written after the clearing, so W(B) is 6 and 2 W(B) is 12; the destroyed relation's power of
    // 5 brings the total to 7.
    b->relationalEnergy = 6.0f;
    a->inheritanceEnergy = 1.0f;
    const int32_t id = gone->id;
    // The mark stands in for the id only while the score is computed; the saved id is back before
    // the graph is torn down.
    gone->id = kDestroyedMark;
    SIMILARITY_t s(a, b, kSimilarityDeep | kSimilarityOwnWeight);
    gone->id = id;
    EXPECT_FLOAT_EQ(s.total, 7.0f) << "2 W(B) less the destroyed weight";
    EXPECT_FLOAT_EQ(s.shared, 12.0f);
    EXPECT_FLOAT_EQ(s.result, 1.0f) << "12 / 7 is kept at 1";
}

TEST(Similarity, CacheEntrySharedByBothOrders)
{
    SIMILARITY_SIBLINGS g;
    SIMILARITY_t first(g.a, g.b, kSimilarityStore);
    EXPECT_FLOAT_EQ(first.result, 0.75f);
    ASSERT_EQ(g.CachedPairs(), 1);
    // Asked for in the reverse order on purpose: the key ignores the order, while the entry's
    // first and second keep the order of the score that wrote it. The pointer is kept to check
    // below that the same entry is rewritten.
    PAIR_ENTRY* entry = g.memory.similarityState.cache.LookupOrAdd(g.b, g.a);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->first, g.a);
    EXPECT_EQ(entry->second, g.b);

    // The concepts keep their stamps: the pair answers from the cache even
    // though the weights changed.
    g.p->relationalEnergy = 1.0f;
    // A fresh computation would give 0.5 here, so 0.75 can only come from the entry. Reading the
    // cache does not need the store mode.
    EXPECT_FLOAT_EQ(SIMILARITY_t(g.a, g.b, 0).result, 0.75f) << "cached";

    // The other order misses (the entry names A first), computes afresh and
    // rewrites the same entry.
    EXPECT_FLOAT_EQ(SIMILARITY_t(g.b, g.a, kSimilarityStore).result, 0.5f) << "2 x 1 over 2 x 2";
    EXPECT_EQ(g.CachedPairs(), 1) << "one entry for both orders";
    EXPECT_EQ(entry->first, g.b);
    EXPECT_EQ(entry->second, g.a);
    // With P back at 3 a fresh score would be 0.75 again, so the 0.5 below shows that the entry
    // answered.
    g.p->relationalEnergy = 3.0f;
    EXPECT_FLOAT_EQ(SIMILARITY_t(g.b, g.a, 0).result, 0.5f) << "the reversed pair now answers from the cache";

    // A merge raises a stamp: the entry misses.
    g.a->mergeValue += 1;
    // A is the entry's second concept by now, so a raised stamp on that side alone is enough to
    // make it miss.
    EXPECT_FLOAT_EQ(SIMILARITY_t(g.b, g.a, 0).result, 0.75f) << "stale stamp";
}

TEST(Similarity, WithoutStoreModeNothingIsWritten)
{
    SIMILARITY_SIBLINGS g;
    SIMILARITY_t(g.a, g.b, 0);
    // The lookup returns an entry whether or not the score stored one; a null first concept is
    // what tells an unfilled entry.
    PAIR_ENTRY* entry = g.memory.similarityState.cache.LookupOrAdd(g.a, g.b);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->first, nullptr);
}

TEST(Similarity, StateIsPerMemory)
{
    SIMILARITY_SIBLINGS one;
    SIMILARITY_SIBLINGS two;
    SIMILARITY_t(one.a, one.b, kSimilarityDeep);
    EXPECT_EQ(GetMergeContext(&one.memory)->first, one.a);
    SIMILARITY_t(one.a, one.b, kSimilarityStore);
    EXPECT_EQ(one.CachedPairs(), 1);
    EXPECT_EQ(two.CachedPairs(), 0) << "another memory's cache is untouched";
    // The context can be asked for before any matching has run, and then names no pair.
    EXPECT_EQ(GetMergeContext(&two.memory)->first, nullptr);
    EXPECT_EQ(GetMatchingCount(&two.memory), 0u);
}

TEST(Similarity, CoversAtTheRatio)
{
    SIMILARITY_SIBLINGS g;
    // Set by hand because no walk runs before Covers here, and the weight needs P's share of 3
    // beside A's own 1.
    g.a->derivedEnergy = 3.0f; // W(A) = 4
    // Coverage allows a little rounding: 3.9996 / 4 = 0.9999 still covers, while 3.99 / 4 = 0.9975
    // does not.
    struct {
        float shared;
        int32_t expected;
    } cases[] = {{4.0f, 1}, {3.9996f, 1}, {3.99f, 0}, {0.0f, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(SIMILARITY_t::Covers(g.a, c.shared), c.expected) << "shared " << c.shared;
    EXPECT_EQ(SIMILARITY_t::Covers(g.x, 1.0f), 0) << "a weightless concept is never covered";
}

TEST(RelationMatching, EachRelationOfAMatchesOnce)
{
    SIMILARITY_SIBLINGS g;
    RELATION* ax = g.Raw(g.a, g.likes, g.x, 1.0f);
    RELATION* bx = g.Raw(g.b, g.likes, g.x, 1.0f);
    RELATION* bx2 = g.Raw(g.b, g.likes, g.x, 1.0f);
    CONCEPT* child = g.Make("C", 3);
    g.Parent(child, g.b); // B is the parent there: not matched
    ASSERT_TRUE(ax && bx && bx2);
    // Both sums start below 0, so the final checks fail if the matching leaves either unwritten.
    float m1 = -1.0f;
    float m2 = -1.0f;
    EXPECT_EQ(CONCEPT::MatchRelations(g.a, g.b, &m1, &m2, kSimilarityOwnWeight, nullptr), 0);
    MERGE_CONTEXT* context = GetMergeContext(&g.memory);
    ASSERT_EQ(context->comparisons.count, 2) << "<B likes X> twice against one <A likes X>, and the parent links";
    int32_t likesMatches = 0;
    // Either of B's two equal relations may be the one matched, and the list's order is not relied
    // on, so the loop accepts both addresses.
    for (const RELATION_COMPARE_t& c : context->comparisons) {
        if (c.b == &bx->data || c.b == &bx2->data) {
            ++likesMatches;
            EXPECT_EQ(c.a, &ax->data);
            EXPECT_FLOAT_EQ(c.partialValue, 1.0f) << "same link and target";
        }
    }
    EXPECT_EQ(likesMatches, 1) << "A's relation is used once";
    EXPECT_GT(m1, 0.0f);
    EXPECT_GT(m2, 0.0f);
}

TEST(RelationMatching, LinksOfOtherCategoriesDoNotMatch)
{
    SIMILARITY_SIBLINGS g;
    CONCEPT* hates = g.Make("hates", 0, 0x4);
    g.Raw(g.a, hates, g.x, 1.0f);
    RELATION* bx = g.Raw(g.b, g.likes, g.x, 1.0f);
    RELATION_COMPARE_t out;
    // One relation of B is tried against those of A. Neither <A hates X>, despite the same target,
    // nor A's parent relation may be taken, so the result keeps a null A side and a partial value
    // of 0.
    CONCEPT::MatchRelation(g.a, &out, &bx->data, 0, 1, nullptr, RITER_FILTERS[1]);
    EXPECT_FLOAT_EQ(out.partialValue, 0.0f);
    EXPECT_EQ(out.a, nullptr);
}

TEST(RelationMatching, CollectSkipsPowerlessAndExcluded)
{
    SIMILARITY_SIBLINGS g;
    RELATION* ax = g.Raw(g.a, g.likes, g.x, 1.0f);
    RELATION* ay = g.Raw(g.a, g.likes, g.y, 1.0f);
    // The power is cleared directly, so the relation stays in A's array and the collection itself
    // has to pass over it.
    ay->fPower = 0.0f;
    DYN_ARRAY<COLLECTED_RELATION> list;
    CONCEPT::CollectRelations(g.a, &list, &ax->data, RITER_FILTERS[1]);
    for (const COLLECTED_RELATION& c : list) {
        EXPECT_NE(c.entry->relation, ax) << "excluded";
        EXPECT_NE(c.entry->relation, ay) << "no power";
    }
    // The loop only proves absences and would pass on an empty list; of A's three relations, one
    // is excluded and one powerless, which leaves one.
    EXPECT_EQ(list.count, 1) << "the parent relation alone";
}

TEST(RelationEquals, TruthSigns)
{
    SIMILARITY_SIBLINGS g;
    // Only the sign of a set truth counts, with 0 on the side of the negatives: 0.5 agrees with 1,
    // and 0 agrees with -1 but not with 0.5. The value -2 means unset.
    struct {
        float first;
        float second;
        bool expected;
    } cases[] = {
        {1.0f, -2.0f, true},  // unset agrees with anything
        {-2.0f, -0.5f, true},
        {1.0f, -0.5f, false},
        {0.0f, -1.0f, true}, // neither is > 0
        {-1.0f, 0.0f, true},
        {0.5f, 1.0f, true},
        {0.0f, 0.5f, false},
    };
    for (const auto& c : cases) {
        RELATION_DATA_t one(g.a, g.likes, g.b, nullptr, c.first, 0);
        RELATION_DATA_t two(g.a, g.likes, g.b, nullptr, c.second, 0);
        EXPECT_EQ(one.Equals(two), c.expected) << c.first << " against " << c.second;
    }
    RELATION_DATA_t one(g.a, g.likes, g.b, nullptr, 1.0f, 0);
    RELATION_DATA_t other(g.a, g.likes, g.x, nullptr, 1.0f, 0);
    EXPECT_FALSE(one.Equals(other)) << "another target";
    EXPECT_TRUE(one.Equals(one));
}

TEST(Similarity, IsEquivalent)
{
    SIMILARITY_SIBLINGS g;
    // Equivalence follows the score: A and B reach 1 only when their own weights join (mode 1),
    // stay at 0.75 in mode 0, and the weightless X and Y score 0.
    struct {
        CONCEPT* a;
        CONCEPT* b;
        uint32_t mode;
        int32_t expected;
    } cases[] = {
        {g.a, g.a, 0, 1},
        {g.a, g.b, 1, 1},
        {g.a, g.b, 0, 0},
        {g.x, g.y, 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CONCEPT::IsEquivalent(c.a, c.b, c.mode), c.expected)
            << INTERFACEABLE::GetName(c.a) << " / " << INTERFACEABLE::GetName(c.b) << " mode " << c.mode;
}

TEST(Similarity, MatchesTime)
{
    SIMILARITY_SIBLINGS g;
    RELATION* r = g.Raw(g.a, g.likes, g.x, 1.0f);
    // A null time asks for no restriction, so it matches whatever the relation holds.
    EXPECT_EQ(RELATION::MatchesTime(nullptr, r), 1);
    EXPECT_EQ(RELATION::MatchesTime(g.y, r), 1) << "a relation without time matches any";
}

} // namespace

namespace {

TEST(RelationMatching, BudgetStopsTheMatching)
{
    // <A, likes, X> against <B, likes, Y>: X and Y share Z, so the two
    // relations match in part and the unmatched rest draws on the budget.
    struct {
        bool budgeted;
        float remaining;
        int32_t expectedComparisons;
    } cases[] = {
        {false, 0.0f, 1},
        {true, 1000.0f, 1},  // room enough
        {true, 1e-6f, 0},    // spent by the first partial match
    };
    for (const auto& c : cases) {
        GRAPH g;
        CONCEPT* a = g.Make("A", 1);
        CONCEPT* b = g.Make("B", 1);
        CONCEPT* likes = g.Make("likes", 0);
        CONCEPT* z = g.Make("Z", 1);
        CONCEPT* x = g.Make("X", 2);
        CONCEPT* y = g.Make("Y", 2);
        g.Parent(x, z);
        g.Parent(y, z);
        // Z's weight is what X and Y have in common. Energies are not cleared here as they are for
        // the siblings, so the checks below give a range for the partial value and not an exact
        // number.
        z->relationalEnergy = 1.0f;
        // A and B have no parents, so each holds this one relation and at most one comparison can
        // come out.
        g.Raw(a, likes, x, 1.0f);
        g.Raw(b, likes, y, 1.0f);
        MATCH_BUDGET budget = {c.remaining, 1.0f};
        float m1 = 0.0f;
        float m2 = 0.0f;
        // A null budget means no limit: the first case's remaining 0 is never passed on, which
        // keeps it apart from a budget that is spent.
        CONCEPT::MatchRelations(a, b, &m1, &m2, 0, c.budgeted ? &budget : nullptr);
        MERGE_CONTEXT* context = GetMergeContext(&g.memory);
        ASSERT_EQ(context->comparisons.count, c.expectedComparisons) << "remaining " << c.remaining;
        if (c.expectedComparisons > 0) {
            float partial = context->comparisons[0].partialValue;
            EXPECT_GT(partial, 0.0f);
            EXPECT_LT(partial, 1.0f) << "a partial match";
            // B's sum is the partial value times the power of B's relation; with a single
            // comparison, that one product is the whole sum.
            EXPECT_FLOAT_EQ(m2, partial * context->comparisons[0].powerB);
        } else {
            // A spent budget gives no part results: the comparison that used it up is missing from
            // the list, and neither sum holds a share of it.
            EXPECT_FLOAT_EQ(m1, 0.0f);
            EXPECT_FLOAT_EQ(m2, 0.0f);
        }
    }
}

} // namespace
