// Tests of the generalisations: children sharing a relation move it to the
// parent (all of them share it) or to a group concept under the parent (at
// least four do), a relation the parent already has stays with the
// children, the repair pass over the table; and grouping two concepts under
// a new instance of their nearest common ancestor, with the visit marks left
// as they were.
#include "graph_fixture.h"
#include "memory/model/concept_merge.h"
#include "memory/model/core_types.h"
#include "memory/model/static_types.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// X with `children` children, the first `sharing` of them with <Z, colour, red>.
struct BROOD : GRAPH {
    // The initialisers call Make on the GRAPH base, which is fully built before these members.
    CONCEPT* x = Make("X", 1);
    CONCEPT* colour = Make("colour", 0);
    CONCEPT* red = Make("red", 0);
    std::vector<CONCEPT*> kids;

    // The sharing children are always the first ones, so a test can tell from i < sharing what to
    // expect of child i.
    BROOD(int32_t children, int32_t sharing)
    {
        for (int32_t i = 0; i < children; ++i) {
            std::string name = "Z" + std::to_string(i);
            CONCEPT* z = Make(name.c_str(), 2);
            Parent(z, x);
            if (i < sharing)
                CONCEPT::CreateRelation(z, colour, red, nullptr, 1.0f, 0);
            kids.push_back(z);
        }
    }

    // Own <node, colour, red> relations.
    int32_t Colours(CONCEPT* node)
    {
        // Counts only relations in which the node itself is end 0, so one merely inherited from a
        // parent gives 0. That is how the tests see on which node a relation now sits. Empty
        // entries in the array are skipped.
        int32_t n = 0;
        for (COMPLETE_RELATION* e : node->relationEnds)
            if (e && e->relation && e->EndIndex() == 0 && e->relation->data.L == colour && e->relation->data.T == red)
                ++n;
        return n;
    }

    // True only for a direct parent link, unlike CONCEPT::IsA, which also holds through a group in
    // between.
    bool IsDirectChild(CONCEPT* child, CONCEPT* parent) { return CountParentRelations(child, parent) > 0; }
};

// The rows sit on both sides of two limits. Five of five is a ratio of 1.0, above 0.99, so the
// relation goes to the parent. Four of ten is only 0.4 but reaches the minimum of four for a
// group, while three of ten reaches neither.
TEST(AggregateChildRelations, SharedRelationMovesUpOrToAGroup)
{
    struct {
        int32_t children;
        int32_t sharing;
        bool movesToParent;
        bool makesGroup;
        const char* why;
    } cases[] = {
        {5, 5, true, false, "every child shares it: ratio 1.0 > 0.99"},
        {10, 4, false, true, "four of ten: a group concept"},
        {10, 3, false, false, "three of ten: below the group minimum"},
        {5, 1, false, false, "one child alone: nothing shared"},
    };
    for (const auto& c : cases) {
        BROOD g(c.children, c.sharing);
        // Serves twice: as the base for counting new concepts, and as the table index at which the
        // first new one will stand.
        const int32_t conceptsBefore = g.memory.GetTableFor(StaticType(ST_CONCEPT))->elements.count;
        auto marks = g.VisitMarks();
        CONCEPT::AggregateChildRelations(g.x);
        // Taken straight after the call, so that nothing but the aggregation lies between the two
        // snapshots.
        auto after = g.VisitMarks();
        EXPECT_EQ(after, marks) << "visit marks unchanged: " << c.why;
        // Sums over the sharing children only: 5 before the call in the first row, and 0 once the
        // relation has moved up.
        int32_t kept = 0;
        for (int32_t i = 0; i < c.sharing; ++i)
            kept += g.Colours(g.kids[i]);
        const int32_t made = g.memory.GetTableFor(StaticType(ST_CONCEPT))->elements.count - conceptsBefore;
        if (c.movesToParent) {
            EXPECT_EQ(g.Colours(g.x), 1) << c.why;
            EXPECT_EQ(kept, 0) << "the children inherit it now: " << c.why;
            EXPECT_EQ(made, 0) << c.why;
            for (CONCEPT* z : g.kids)
                EXPECT_TRUE(g.IsDirectChild(z, g.x)) << c.why;
        } else if (c.makesGroup) {
            EXPECT_EQ(g.Colours(g.x), 0) << c.why;
            EXPECT_EQ(kept, 0) << c.why;
            // An assertion that stops the test, because the next line indexes the table at a place
            // that exists only if a concept was added.
            ASSERT_EQ(made, 1) << c.why;
            CONCEPT* group = static_cast<CONCEPT*>(g.memory.GetTableFor(StaticType(ST_CONCEPT))->elements[conceptsBefore]);
            EXPECT_TRUE(g.IsDirectChild(group, g.x)) << "the group is an instance of X: " << c.why;
            EXPECT_EQ(g.Colours(group), 1) << c.why;
            // With four of ten sharing, children 0 to 3 hang directly under the group and have
            // lost their direct link to X, while 4 to 9 keep theirs. All ten still descend from X,
            // since the group is itself under it.
            for (int32_t i = 0; i < c.children; ++i) {
                const bool shares = i < c.sharing;
                EXPECT_EQ(g.IsDirectChild(g.kids[i], group), shares) << "child " << i << ": " << c.why;
                EXPECT_EQ(g.IsDirectChild(g.kids[i], g.x), !shares) << "child " << i << ": " << c.why;
                EXPECT_TRUE(CONCEPT::IsA(g.kids[i], g.x)) << "child " << i << ": " << c.why;
            }
        } else {
            EXPECT_EQ(kept, c.sharing) << c.why;
            EXPECT_EQ(g.Colours(g.x), 0) << c.why;
            EXPECT_EQ(made, 0) << c.why;
        }
    }
}

// The brood is the same five of five that moves its relation up in the first row above. The only
// difference is that X already has the relation, so the children must keep theirs and X must not
// gain a second one.
TEST(AggregateChildRelations, ARelationTheParentHasStaysWithTheChildren)
{
    BROOD g(5, 5);
    CONCEPT::CreateRelation(g.x, g.colour, g.red, nullptr, 1.0f, 0);
    CONCEPT::AggregateChildRelations(g.x);
    EXPECT_EQ(g.Colours(g.x), 1);
    for (CONCEPT* z : g.kids)
        EXPECT_EQ(g.Colours(z), 1) << INTERFACEABLE::GetName(z);
}

// The pass is given only the memory and has to come upon X by itself; the outcome must match a
// direct call on X. The two null calls need only return.
TEST(AggregateChildRelations, MergeRelationsRunsOverTheTable)
{
    BROOD g(5, 5);
    MergeRelations(&g.memory);
    EXPECT_EQ(g.Colours(g.x), 1);
    CONCEPT::AggregateChildRelations(nullptr);
    MergeRelations(nullptr);
}

//-------------------------------------------------------------------------
// Grouping under the nearest common ancestor
//-------------------------------------------------------------------------

TEST(GroupUnderCommonAncestor, Cases)
{
    // Animal <- {Dog, Cat}; Dog <- Rex; Stone stands alone.
    GRAPH g;
    CONCEPT* animal = g.Make("Animal", 1);
    CONCEPT* dog = g.Make("Dog", 2);
    CONCEPT* cat = g.Make("Cat", 2);
    CONCEPT* rex = g.Make("Rex", 3);
    CONCEPT* stone = g.Make("Stone", 1);
    g.Parent(dog, animal);
    g.Parent(cat, animal);
    g.Parent(rex, dog);
    // A null expected concept has two meanings, which answered tells apart: Rex and Stone get no
    // answer at all, while Dog and Cat get a concept that does not exist beforehand.
    struct {
        CONCEPT* first;
        CONCEPT* second;
        CONCEPT* expected; // null: a new group
        bool answered;
        const char* why;
    } cases[] = {
        {rex, dog, dog, true, "the ancestor is the second concept"},
        {dog, rex, dog, true, "the ancestor is the first concept"},
        {rex, stone, nullptr, false, "no common ancestor: nothing made"},
        {dog, cat, nullptr, true, "a new instance of Animal groups them"},
    };
    // The breadth-first walks leave their tags in the scratch words by
    // design; the visit marks proper must come back.
    auto visitMarks = [&g] {
        // Keeps the first three words of each node's marks and drops the rest, where the walks
        // leave their tags. Comparing the full vectors would report those tags as a change.
        std::vector<std::vector<uint32_t>> marks = g.VisitMarks();
        for (auto& m : marks)
            m.resize(3);
        return marks;
    };
    for (const auto& c : cases) {
        // The rows share one graph, so the count is taken afresh for each. The row that alters the
        // tree stands last.
        const int32_t before = g.memory.GetTableFor(StaticType(ST_CONCEPT))->elements.count;
        auto marks = visitMarks();
        CONCEPT* answer = CONCEPT::GroupUnderCommonAncestor(c.first, c.second, nullptr);
        EXPECT_EQ(visitMarks(), marks) << "visit marks unchanged: " << c.why;
        const int32_t made = g.memory.GetTableFor(StaticType(ST_CONCEPT))->elements.count - before;
        if (!c.answered) {
            EXPECT_EQ(answer, nullptr) << c.why;
            EXPECT_EQ(made, 0) << c.why;
        } else if (c.expected) {
            // Rex is under Dog, so Dog itself is the nearest common ancestor in either argument
            // order, and no group is needed.
            EXPECT_EQ(answer, c.expected) << c.why;
            EXPECT_EQ(made, 0) << c.why;
        } else {
            ASSERT_NE(answer, nullptr) << c.why;
            EXPECT_EQ(made, 1) << c.why;
            // Counts of exactly one show that the group is linked once under Animal, and that Dog
            // and Cat are each linked once under the group.
            EXPECT_EQ(g.CountParentRelations(answer, animal), 1) << c.why;
            EXPECT_EQ(g.CountParentRelations(c.first, answer), 1) << c.why;
            EXPECT_EQ(g.CountParentRelations(c.second, answer), 1) << c.why;
            EXPECT_GT(INTERFACEABLE::GetInstanceLevel(answer), 0) << "an instance: " << c.why;
        }
    }
}

// The link is checked both ways: the concept leads to the marker by interface type, and casting
// the marker leads back to the concept. A null concept gets no marker.
TEST(AddDuplicateMarker, AttachesADoubloonToTheConcept)
{
    GRAPH g;
    CONCEPT* c = g.Make("C", 1);
    DOUBLOON_t* marker = CONCEPT::AddDuplicateMarker(c);
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(INTERFACEABLE::GetInterface(c, StaticType(ST_DOUBLOON_t)), marker);
    EXPECT_EQ(CONCEPT::Cast(marker), c) << "one entity: the concept is the marker's concept face";
    EXPECT_EQ(CONCEPT::AddDuplicateMarker(nullptr), nullptr);
}

} // namespace
