// Tests of the inheritance steps (plain and filtered roads), the counts, the
// breadth-first walks and the nearest common ancestor and descendant.
#include "graph_fixture.h"
#include "memory/model/riter.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

// Builds small concept graphs and checks which relations and concepts the inheritance walks reach,
// in what order and at what distance. This helper steps NextParent until an entry without a
// relation comes back, so a test can compare a whole road with an expected list. GRAPH_TREE
// supplies a shared hierarchy, and CollectVisitor both records the concepts a breadth-first walk
// meets and halts it at Animal. Relations that need a particular flag or a truth of 0 go in
// through Raw, past the creation checks. Each test builds its own graph, so relations and levels
// do not carry over between tests.
std::vector<CONCEPT*> Parents(CONCEPT* node, const uint32_t* mask, uint32_t flags)
{
    std::vector<CONCEPT*> found;
    RITER it(node, mask, &RITER_FILTERS[1]);
    for (;;) {
        COMPLETE_RELATION* entry = CONCEPT::NextParent(node, &it, flags);
        // The end of the road is an entry whose relation is null, not a null entry, which is why
        // the entry is dereferenced without a test of its own.
        if (!entry->relation)
            break;
        found.push_back(CONCEPT::Cast(entry->relation->data.T));
    }
    return found;
}

TEST(GraphWalk, PlainAndFilteredParentRoads)
{
    GRAPH g;
    CONCEPT* node = g.Make("Node", 3);
    CONCEPT* p1 = g.Make("P1", 1);
    CONCEPT* p2 = g.Make("P2", 1);
    CONCEPT* p3 = g.Make("P3", 1);
    CONCEPT* p4 = g.Make("P4", 1);
    g.Parent(node, p1, 1.0f);
    g.Parent(node, p2, -1.0f);
    // The truth stays at 1.0, so the flag alone explains why the plain road leaves P3 out.
    g.Raw(node, g.inherit, p3, 1.0f)->data.flags |= kRelationNoExpand;
    g.Raw(node, g.inherit, p4, 0.0f);
    // The vectors are compared element by element, so the order counts too: parents come back in
    // the order their relations were made. Flag 0x1000 lets in P2 (truth -1) and P3 (no-expand)
    // but not P4 (truth 0); the further bit 0x4 in 0x1004 lets in P4 as well.
    struct {
        const uint32_t* mask;
        uint32_t flags;
        std::vector<CONCEPT*> expected;
        const char* what;
    } cases[] = {
        {&RITER_FILTERS[1], 0, {p1}, "plain: positive and visible only"},
        {&RITER_FILTERS[0], 0, {p1, p2, p3, p4}, "filtered: every truth"},
        {&RITER_FILTERS[1], 0x1000, {p1, p2, p3}, "0x1000: a truth of exactly 0 is refused"},
        {&RITER_FILTERS[1], 0x1004, {p1, p2, p3, p4}, "0x1004: answered"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Parents(node, c.mask, c.flags), c.expected) << c.what;
    EXPECT_EQ(CONCEPT::HasParent(node), 1);
    EXPECT_EQ(CONCEPT::HasChild(node), 0);
    EXPECT_EQ(CONCEPT::HasChild(p1), 1);
    EXPECT_EQ(CONCEPT::HasChild(p2), 0) << "a negative relation is no plain child";
}

TEST(GraphWalk, CountRelationsAndSuspendParentRelation)
{
    GRAPH g;
    CONCEPT* node = g.Make("Node", 3);
    CONCEPT* p1 = g.Make("P1", 1);
    CONCEPT* p2 = g.Make("P2", 1);
    CONCEPT* p3 = g.Make("P3", 1);
    CONCEPT* other = g.Make("Other", 1);
    RELATION* toP1 = g.Parent(node, p1, 1.0f);
    g.Parent(node, p2, 0.5f);
    g.Raw(node, g.inherit, p3, 0.0f);
    // Here Other is the link and P1 the target. The relation is no inheritance, so it adds nothing
    // to Node's counts and does not make Other a parent of Node, which the third suspension row
    // checks.
    CONCEPT::CreateRelation(node, other, p1, nullptr, 1.0f, 0);
    // P1 at 1.0 and P2 at 0.5 are positive and give 2; P3 at truth 0 brings the count to 3 only
    // under 0x1004.
    struct {
        CONCEPT* node;
        uint32_t flags;
        int32_t count;
        const char* what;
    } counts[] = {
        {node, 0, 2, "plain: the positive parents"},
        {node, 0x1004, 3, "0x1004: the parent of truth 0 too"},
        {p1, 0, 0, "a parent has no parent"},
        {nullptr, 0, 0, "no element"},
    };
    for (const auto& c : counts)
        EXPECT_EQ(CountRelations(c.node, c.flags), c.count) << c.what;

    // The rows run in order on one graph and depend on it: the fourth sets the truth of the P1
    // relation to 0, and the fifth needs that to find nothing left to suspend.
    struct {
        CONCEPT* child;
        CONCEPT* parent;
        RELATION* relation;
        float truth;
        const char* what;
    } suspensions[] = {
        {nullptr, p1, nullptr, 0.0f, "no child: nothing"},
        {node, nullptr, nullptr, 0.0f, "no parent: nothing"},
        {node, other, nullptr, 0.0f, "no such parent: nothing"},
        {node, p1, toP1, 1.0f, "the relation with its truth"},
        {node, p1, nullptr, 0.0f, "suspended already: no positive parent left"},
    };
    for (const auto& c : suspensions) {
        // A new record for each row, so that a relation or truth from an earlier row cannot pass
        // for this row's result.
        SUSPENDED_PARENT record;
        SuspendParentRelation(&record, c.child, c.parent);
        EXPECT_EQ(record.relation, c.relation) << c.what;
        EXPECT_EQ(record.child, c.relation ? c.child : nullptr) << c.what;
        EXPECT_FLOAT_EQ(record.truth, c.truth) << c.what;
    }
    // Suspending keeps the relation in place and writes 0 as its truth; the former 1.0 now exists
    // only in the record, which a caller needs to put it back.
    EXPECT_FLOAT_EQ(toP1->data.fTruth, 0.0f);
    EXPECT_EQ(CountRelations(node, 0), 1) << "P2 only";
}

TEST(GraphWalk, ChildrenCountsAndReflexiveRelations)
{
    GRAPH g;
    CONCEPT* parent = g.Make("P", 1);
    CONCEPT* lonely = g.Make("L", 1);
    // The temporary string lives until the end of the whole statement, so the pointer from c_str()
    // stays valid while Make runs.
    for (int i = 0; i < 3; ++i)
        g.Parent(g.Make(("C" + std::to_string(i)).c_str(), 2), parent);
    struct {
        CONCEPT* node;
        int32_t count;
    } cases[] = {{parent, 3}, {lonely, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(CountInstances(c.node, 0), c.count) << INTERFACEABLE::GetName(c.node);
    RITER it(parent, &RITER_FILTERS[1], &RITER_FILTERS[1]);
    EXPECT_EQ(INTERFACEABLE::GetName(CONCEPT::NextChildConcept(parent, &it)), std::string("C0"));
    // A reflexive inheritance recorded at its subject (it has a face) is no parent or child.
    CONCEPT* self = g.Make("Self", 2);
    RELATION* reflexive = RELATION::Create(&g.memory);
    CONCEPT* face = g.Make("Face", 3);
    INTERFACEABLE::Attach(face, reflexive, 1);
    reflexive->data.Set(self, g.inherit, self, nullptr, 1.0f);
    // Both ends are linked by hand at the same concept, end 0 as subject and end 2 as target.
    CONCEPT::LinkRelationEnd(self, reflexive, 0, 1);
    CONCEPT::LinkRelationEnd(self, reflexive, 2, 1);
    // Proves that the ends are recorded, so the two zeros below come from the walks passing over
    // the relation and not from an empty list.
    EXPECT_EQ(self->RelationEndCount(), 2);
    EXPECT_EQ(CONCEPT::HasParent(self), 0);
    EXPECT_EQ(CONCEPT::HasChild(self), 0);
}

// Thing <- {Animal, Plant}; Animal <- {Dog, Cat}; Dog <- Puppy; Cat <- Kitten.
struct GRAPH_TREE : GRAPH {
    // These initialisers run after the GRAPH base is built, so the inheritance link already
    // exists, and in declaration order, so the concepts enter the list from Thing to Kitten.
    CONCEPT* thing = Make("Thing", 1);
    CONCEPT* animal = Make("Animal", 2);
    CONCEPT* plant = Make("Plant", 2);
    CONCEPT* dog = Make("Dog", 3);
    CONCEPT* cat = Make("Cat", 3);
    CONCEPT* puppy = Make("Puppy", 4);
    CONCEPT* kitten = Make("Kitten", 4);

    GRAPH_TREE()
    {
        // Animal is linked before Plant, and the downward walk test expects to meet them in that
        // order.
        Parent(animal, thing);
        Parent(plant, thing);
        Parent(dog, animal);
        Parent(cat, animal);
        Parent(puppy, dog);
        Parent(kitten, cat);
    }
};

TEST(GraphWalk, NearestCommonAncestorAndDescendant)
{
    GRAPH_TREE g;
    // Root gets no relation to the tree; its flag alone makes it a common ancestor, reported at
    // distance 0.
    CONCEPT* root = g.Make("Root", 0, kConceptRoot);
    CONCEPT* stray = g.Make("Stray", 2);
    // The distance is the larger of the two climbs. Dog reaches Animal in 1 step and Kitten in 2,
    // giving 2; Puppy reaches Thing in 3 and Plant in 1, giving 3.
    struct {
        CONCEPT* a;
        CONCEPT* b;
        CONCEPT* expected;
        uint32_t distance;
        const char* what;
    } cases[] = {
        {g.puppy, g.puppy, g.puppy, 0, "the same concept"},
        {g.puppy, g.dog, g.dog, 1, "b is a's parent: the larger of 1 and 0"},
        {g.puppy, g.kitten, g.animal, 2, "cousins"},
        {g.dog, g.kitten, g.animal, 2, "at distances 1 and 2"},
        {g.puppy, g.plant, g.thing, 3, "across the tree"},
        {g.puppy, root, root, 0, "a root"},
        {g.puppy, stray, nullptr, 0xFFFFFFFFu, "unrelated"},
    };
    for (const auto& c : cases) {
        // An arbitrary start value shows that the search writes the distance in every row, also
        // when it finds no ancestor.
        uint32_t distance = 12345;
        uint32_t fromA = 0;
        EXPECT_EQ(CONCEPT::FindNearestCommonAncestor(c.a, c.b, &distance, 0, &fromA), c.expected) << c.what;
        EXPECT_EQ(distance, c.distance) << c.what;
    }
    uint32_t distance = 0;
    // Dog is itself the common descendant: 1 step below Animal and 0 from itself, so the distance
    // is 1. Dog and Cat share none, since Puppy and Kitten have one parent each at this point.
    EXPECT_EQ(CONCEPT::NearestCommonDescendant(g.animal, g.dog, &distance, nullptr, 0), g.dog);
    EXPECT_EQ(distance, 1u);
    EXPECT_EQ(CONCEPT::NearestCommonDescendant(g.dog, g.cat, &distance, nullptr, 0), nullptr);
}

TEST(GraphWalk, ActionsOnlySwitchIsRestored)
{
    GRAPH_TREE g;
    CONCEPT* act = g.Make("Act", 1, kConceptAction);
    CONCEPT* run = g.Make("Run", 2, kConceptAction);
    CONCEPT* walk = g.Make("Walk", 2, kConceptAction);
    g.Parent(run, act);
    g.Parent(walk, act);
    EXPECT_EQ(CONCEPT::NearestCommonAncestor(run, walk, nullptr, nullptr, 0), act);
    EXPECT_EQ(BreadthFirstActionsOnly(), 0) << "an all-action search leaves the switch as it found it";
    // A later walk over non-actions is not narrowed.
    EXPECT_EQ(CONCEPT::NearestCommonAncestor(g.puppy, g.kitten, nullptr, nullptr, 0), g.animal);
}

// Records the concept before answering, so the one that halts the walk is recorded too. Answer 1
// keeps the walk from going beyond this concept, 2 lets it continue. The data pointer must be a
// vector of CONCEPT pointers.
int32_t CollectVisitor(CONCEPT* node, void* data)
{
    static_cast<std::vector<CONCEPT*>*>(data)->push_back(node);
    return INTERFACEABLE::GetName(node) == std::string("Animal") ? 1 : 2;
}

TEST(GraphWalk, BreadthFirstOrderSkipAndPredecessor)
{
    GRAPH_TREE g;
    std::vector<CONCEPT*> seen;
    CONCEPT::BreadthFirstDown(g.thing, CollectVisitor, &seen, -1);
    EXPECT_EQ(seen, (std::vector<CONCEPT*>{g.thing, g.animal, g.plant})) << "Animal answered 1: not passed through";
    // A concept reached from two parents names the last as predecessor.
    CONCEPT* mule = g.Make("Mule", 5);
    g.Parent(mule, g.puppy);
    g.Parent(mule, g.kitten);
    seen.clear();
    // Two separate walks reach Mule, first by way of Puppy, then by way of Kitten. Each writes the
    // predecessor, so Kitten from the second walk remains.
    CONCEPT::BreadthFirstDown(g.dog, CollectVisitor, &seen, -1);
    CONCEPT::BreadthFirstDown(g.cat, CollectVisitor, &seen, -1);
    EXPECT_EQ(mule->walkPredecessor, g.kitten);
    seen.clear();
    int32_t tag = CONCEPT::BreadthFirstUp(mule, CollectVisitor, &seen, -1);
    EXPECT_GT(tag, 0);
    // Both roads from Mule meet at Animal, which is recorded once, and Thing above it is not
    // reached.
    EXPECT_EQ(seen.size(), 6u) << "Mule, Puppy, Kitten, Dog, Cat, Animal (not passed)";
}

TEST(GraphWalk, TwoMemoriesWalksNeverShareATag)
{
    // A concept keeps the tag of the last walk that met it, whichever memory
    // gave it: a tag given twice would have a later walk take a concept of
    // the other memory for one it has met already.
    GRAPH_TREE a;
    GRAPH_TREE b;
    std::set<int32_t> tags;
    for (int round = 0; round < 3; ++round) {
        for (GRAPH_TREE* g : {&a, &b}) {
            std::vector<CONCEPT*> seen;
            const int32_t tag = CONCEPT::BreadthFirstUp(g->puppy, CollectVisitor, &seen, -1);
            EXPECT_GT(tag, 0);
            // Six walks alternate between the two memories and must give six different tags;
            // insert reports false in second at the first repetition.
            EXPECT_TRUE(tags.insert(tag).second) << "tag " << tag << " given twice, round " << round;
            EXPECT_EQ(seen.size(), 3u) << "Puppy, Dog, Animal (not passed), round " << round;
            // This search runs on concepts that still carry the tag of the walk just made, and it
            // must not take them for already met. Null is accepted for both distance outputs.
            EXPECT_EQ(CONCEPT::FindNearestCommonAncestor(g->puppy, g->kitten, nullptr, 0, nullptr), g->animal)
                << "round " << round;
        }
    }
}

} // namespace
