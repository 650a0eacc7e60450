// Tests of the near-identical merge: the first relative above 0.9999 joins
// the concept's cluster (and is absorbed), one per pass, a different sibling
// is left alone, the memory's similarity threshold comes back, and the walk
// leaves every visit mark as it found it.
#include "graph_fixture.h"
#include "memory/model/concept_merge.h"
#include "memory/model/similarity.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// P <- {Q, C, copies...}: Q and each copy have <x, likes, T>; C has
// <C, hates, U> instead, through a link of another category (the matching
// pairs only links of one category).
struct MERGE_FAMILY : GRAPH {
    CONCEPT* p = Make("P", 1);
    CONCEPT* q = Make("Q", 2);
    CONCEPT* c = Make("C", 2);
    CONCEPT* likes = Make("likes", 0);
    CONCEPT* t = Make("T", 0);
    CONCEPT* hates = Make("hates", 0, 0x4);
    CONCEPT* u = Make("U", 0);
    std::vector<CONCEPT*> copies;

    explicit MERGE_FAMILY(int32_t copyCount)
    {
        Parent(q, p);
        Parent(c, p);
        CONCEPT::CreateRelation(q, likes, t, nullptr, 1.0f, 0);
        CONCEPT::CreateRelation(c, hates, u, nullptr, 1.0f, 0);
        for (int32_t i = 0; i < copyCount; ++i) {
            CONCEPT* copy = Make(i == 0 ? "Copy0" : "Copy1", 2);
            Parent(copy, p);
            CONCEPT::CreateRelation(copy, likes, t, nullptr, 1.0f, 0);
            copies.push_back(copy);
        }
        p->relationalEnergy = 1.0f;
        memory.updateDeadline = -1; // no update step running: the walk is not timed
    }

    std::vector<std::vector<uint32_t>> LiveMarks()
    {
        std::vector<std::vector<uint32_t>> marks;
        for (CONCEPT* x : all)
            if (!IsDestroyedElement(x))
                marks.push_back({x->visitMark[0], x->visitMark[1], x->visitMark[2]});
        return marks;
    }
};

TEST(NearIdenticalMerge, OneRelativePerPass)
{
    struct {
        int32_t copies;
        int32_t mergedPerPass[3];
    } cases[] = {
        {0, {0, 0, 0}}, // C differs: nothing
        {1, {1, 0, 0}},
        {2, {1, 1, 0}}, // the second copy waits for the next pass
    };
    for (const auto& c : cases) {
        MERGE_FAMILY g(c.copies);
        g.memory.similarityThreshold = 0.25f;
        for (int32_t pass = 0; pass < 3; ++pass) {
            auto marks = g.LiveMarks();
            EXPECT_EQ(MergeNearIdenticalPass(g.q, 0), c.mergedPerPass[pass]) << c.copies << " copies, pass " << pass;
            EXPECT_FLOAT_EQ(g.memory.similarityThreshold, 0.25f) << "threshold restored";
            auto after = g.LiveMarks();
            if (c.mergedPerPass[pass] == 0) {
                EXPECT_EQ(after, marks) << "visit marks unchanged, pass " << pass;
            }
        }
        int32_t destroyed = 0;
        for (CONCEPT* copy : g.copies)
            destroyed += IsDestroyedElement(copy) ? 1 : 0;
        EXPECT_EQ(destroyed, c.copies) << "every copy absorbed in the end";
        EXPECT_FALSE(IsDestroyedElement(g.c)) << "the different sibling stays";
        EXPECT_FALSE(IsDestroyedElement(g.q));
        int32_t likesOfQ = 0;
        for (COMPLETE_RELATION* e : g.q->relationEnds)
            if (e && e->relation && e->EndIndex() == 0 && e->relation->data.L == g.likes)
                ++likesOfQ;
        EXPECT_EQ(likesOfQ, 1) << "the absorbed copies' relations folded into Q's";
    }
}

TEST(NearIdenticalMerge, MergeIfNearIdentical)
{
    MERGE_FAMILY g(1);
    CONCEPT* copy = g.copies[0];
    EXPECT_EQ(CONCEPT::MergeIfNearIdentical(g.q, g.q, 12), nullptr) << "never itself";
    EXPECT_EQ(CONCEPT::MergeIfNearIdentical(g.q, nullptr, 12), nullptr);
    EXPECT_EQ(CONCEPT::MergeIfNearIdentical(g.q, g.c, 12), nullptr) << "a different sibling";
    EXPECT_FALSE(IsDestroyedElement(g.c));
    EXPECT_EQ(CONCEPT::MergeIfNearIdentical(g.q, copy, 12), g.q);
    EXPECT_TRUE(IsDestroyedElement(copy));
    EXPECT_EQ(MergeNearIdenticalPass(nullptr, 0), 0);
}

} // namespace
