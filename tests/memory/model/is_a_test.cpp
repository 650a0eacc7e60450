// Tests of relation creation and the is-a tests: the shortcut test, walks
// through chains and negative branches, the memo, strength, explicit
// negation, cycle refusal and cyclic data.
#include "graph_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Thing <- Animal <- Dog <- Rex, Animal <- Cat, Dog -x-> Fish (truth -1),
// Rock unrelated; levels rise from the general to the specific.
struct ANIMALS : GRAPH {
    CONCEPT* thing = Make("Thing", 1);
    CONCEPT* animal = Make("Animal", 2);
    CONCEPT* dog = Make("Dog", 3);
    CONCEPT* cat = Make("Cat", 3);
    CONCEPT* fish = Make("Fish", 3);
    CONCEPT* rex = Make("Rex", 4);
    CONCEPT* rock = Make("Rock", 4);

    ANIMALS()
    {
        Parent(animal, thing);
        Parent(dog, animal);
        Parent(cat, animal);
        Parent(dog, fish, -1.0f);
        // Rex gets this one relation only, so it is Rex's relation end 0, which the memo and
        // strengthening tests read by index.
        Parent(rex, dog);
    }
};

TEST(IsA, ChainsNegativeBranchesAndShortcuts)
{
    ANIMALS g;
    // Universal and the roots get no relations at all. Their flags decide the answer before any
    // walk, which is why even Rock, which has no parent, is a kind of Universal.
    CONCEPT* universal = g.Make("Universal", 0, kConceptUniversalParent);
    CONCEPT* root = g.Make("Root", 0, kConceptRoot);
    // Differs from Root by its action flag and by level 9, above every child asked about here.
    CONCEPT* actionRoot = g.Make("ActionRoot", 9, kConceptRoot | kConceptAction);
    struct {
        CONCEPT* child;
        CONCEPT* parent;
        int32_t expected;
        const char* what;
    } cases[] = {
        {g.rex, g.animal, 1, "two steps up"},
        {g.rex, g.thing, 1, "three steps up"},
        {g.rex, g.rex, 1, "a concept is a kind of itself"},
        {g.animal, g.rex, 0, "downward"},
        {g.rex, g.cat, 0, "a sibling branch"},
        {g.rex, g.fish, 0, "through a negative inheritance"},
        {g.dog, g.fish, 0, "a negative parent"},
        {g.rock, g.thing, 0, "unrelated"},
        {g.rock, universal, 1, "a universal parent"},
        {g.rex, root, 1, "a non-action root"},
        {g.rex, actionRoot, 0, "a non-action below an action root of higher level"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CONCEPT::IsA(c.child, c.parent), c.expected) << c.what;
}

TEST(IsA, PruningByLevelAndCategory)
{
    ANIMALS g;
    CONCEPT* peer = g.Make("Peer", 4);
    CONCEPT* tagged = g.Make("Tagged", 1, 0x4);
    g.Raw(g.rex, g.inherit, peer, 1.0f);
    g.Raw(g.rex, g.inherit, tagged, 1.0f);
    // As a loaded file may hold them: the level and categories creation would have raised.
    peer->level = g.rex->level;
    g.rex->conceptFlags &= ~0x4u;
    // Both raw relations exist, yet pruning answers 0 without following them: Peer's level 4 is
    // not below Rex's 4, and Rex lacks Tagged's 0x4 flag. Dog at level 3 passes both tests.
    struct {
        CONCEPT* parent;
        int32_t pruned;
        int32_t unpruned;
        const char* what;
    } cases[] = {
        {peer, 0, 1, "a parent at the child's level"},
        {tagged, 0, 1, "a category the child lacks"},
        {g.dog, 1, 1, "an ordinary parent"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CONCEPT::IsA(g.rex, c.parent), c.pruned) << c.what;
        // The switch is global, so it is set back at the end of each row. The same pair is asked
        // again on an unchanged graph, so an answer kept from the pruned question must not serve
        // here.
        SetIsAPruning(0);
        EXPECT_EQ(CONCEPT::IsA(g.rex, c.parent), c.unpruned) << c.what << " (pruning off)";
        SetIsAPruning(1);
    }
}

TEST(IsA, MemoNeverAnswersForAChangedGraph)
{
    ANIMALS g;
    CONCEPT* pet = g.Make("Pet", 2);
    EXPECT_EQ(CONCEPT::IsA(g.rex, pet), 0);
    EXPECT_EQ(CONCEPT::IsA(g.rex, pet), 0) << "answered from the memo";
    // The memo has just kept a 0 for this pair; adding the relation has to make that answer void.
    RELATION* link = g.Parent(g.rex, pet);
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(CONCEPT::IsA(g.rex, pet), 1) << "after adding the parent";
    EXPECT_EQ(CONCEPT::RemoveParent(g.rex, pet, nullptr), 1);
    EXPECT_EQ(CONCEPT::IsA(g.rex, pet), 0) << "after removing the parent: not the memo's stale 1";
    EXPECT_EQ(CONCEPT::RemoveParent(g.rex, pet, nullptr), 0) << "nothing left to remove";

    // The Pet relation came later and is gone again, so end 0 is the relation to Dog, Rex's only
    // road to Animal.
    RELATION* dogLink = g.rex->relationEnds[0]->relation;
    EXPECT_EQ(CONCEPT::IsA(g.rex, g.animal), 1);
    // The line above left a 1 in the memo. The truth is changed through the propagating setter,
    // and the kept answer must not outlive the change.
    dogLink->data.SetTruthPropagated(-1.0f);
    EXPECT_EQ(CONCEPT::IsA(g.rex, g.animal), 0) << "after the parent relation turned negative";
}

TEST(IsA, WithMemoWord)
{
    ANIMALS g;
    // A word of 0 or 1 is a settled answer and -1 asks for the test. The first two rows hold words
    // that contradict the graph on purpose, so a right answer there would show that the word was
    // ignored.
    struct {
        int32_t word;
        CONCEPT* child;
        CONCEPT* parent;
        int32_t expected;
        int32_t wordAfter;
    } cases[] = {
        {0, g.rex, g.animal, 0, 0},  // answered from the word, not tested
        {1, g.rock, g.animal, 1, 1}, // likewise
        {-1, g.rex, g.animal, 1, 1},
        {-1, g.rock, g.animal, 0, 0},
    };
    for (const auto& c : cases) {
        // The call writes its result into the word, so each row works on a copy of the constant
        // table entry.
        int32_t word = c.word;
        EXPECT_EQ(CONCEPT::IsAWithMemo(c.child, c.parent, &word), c.expected) << c.word;
        EXPECT_EQ(word, c.wordAfter) << c.word;
    }
    int32_t word = -1;
    EXPECT_EQ(CONCEPT::IsAWithMemo(g.rex, g.cat, &word), 0);
    // Rex now really is a kind of Cat, but the word still holds 0. A caller that keeps a word
    // across graph changes has to set it back to -1 to get a new answer.
    g.Raw(g.rex, g.inherit, g.cat, 1.0f);
    EXPECT_EQ(CONCEPT::IsAWithMemo(g.rex, g.cat, &word), 0) << "a computed word is not tested again";
}

TEST(IsA, Strength)
{
    GRAPH g;
    CONCEPT* animal = g.Make("Animal", 1);
    CONCEPT* dog = g.Make("Dog", 2);
    CONCEPT* rex = g.Make("Rex", 3);
    CONCEPT* other = g.Make("Other", 2);
    CONCEPT* root = g.Make("Root", 0, kConceptRoot);
    RELATION* half = g.Parent(dog, animal, 0.5f);
    // Made before the relation to Dog, so it is Rex's first relation end, and the root row expects
    // exactly this one.
    RELATION* unrelated = g.Parent(rex, other, 0.9f);
    RELATION* strong = g.Parent(rex, dog, 0.8f);
    ASSERT_TRUE(half && unrelated && strong);
    // For Rex and Animal the truths multiply along the chain: 0.8 * 0.5 = 0.4. Strength and found
    // answer different questions: a root gives strength 1 with found 0, because no path was
    // walked.
    struct {
        CONCEPT* child;
        CONCEPT* parent;
        float strength;
        int32_t found;
        RELATION* through;
        const char* what;
    } cases[] = {
        {dog, animal, 0.5f, 1, half, "one relation of truth 0.5"},
        {rex, animal, 0.4f, 1, strong, "the product along the chain, entered by the child's own relation"},
        {rex, root, 1.0f, 0, unrelated, "a root: the child's first relation end"},
        {animal, rex, 0.0f, 0, nullptr, "a parent of higher level"},
        {other, animal, 0.0f, 0, nullptr, "no path"},
    };
    for (const auto& c : cases) {
        CONCEPT::IS_A_STRENGTH result;
        CONCEPT::IsAWithStrength(c.child, &result, c.parent);
        EXPECT_FLOAT_EQ(result.strength, c.strength) << c.what;
        EXPECT_EQ(result.found, c.found) << c.what;
        // The entry can be dereferenced even when nothing was found; its relation is then null.
        EXPECT_EQ(result.entry->relation, c.through) << c.what;
    }
}

TEST(IsA, NotA)
{
    GRAPH g;
    CONCEPT* animal = g.Make("Animal", 1);
    CONCEPT* flyer = g.Make("Flyer", 1);
    CONCEPT* hawk = g.Make("Hawk", 2);
    CONCEPT* bird = g.Make("Bird", 2);
    CONCEPT* penguin = g.Make("Penguin", 3, kConceptNegativeParent);
    CONCEPT* tux = g.Make("Tux", 4, kConceptNegativeParent);
    CONCEPT* neutral = g.Make("Neutral", 3, kConceptNegativeParent);
    CONCEPT* plain = g.Make("Plain", 3);
    g.Parent(bird, animal);
    g.Parent(hawk, flyer);
    g.Parent(penguin, bird);
    g.Parent(penguin, flyer, -1.0f);
    g.Parent(tux, penguin);
    g.Parent(neutral, flyer, 0.0f);
    g.Parent(plain, flyer, -1.0f);
    plain->conceptFlags &= ~kConceptNegativeParent; // as a loaded file may hold it
    // Tux has no negative relation of its own; the walk climbs to Penguin, whose relation to Flyer
    // has truth -1. Hawk is a kind of Flyer, so not being a Flyer excludes Hawk only when the
    // reverse direction is accepted.
    struct {
        CONCEPT* node;
        CONCEPT* cls;
        int acceptNull;
        int acceptReverse;
        int requireNoPositive;
        int32_t expected;
        const char* what;
    } cases[] = {
        {penguin, flyer, 0, 0, 0, 1, "its own negative relation"},
        {tux, flyer, 0, 0, 0, 1, "a negative relation of an ancestor"},
        {penguin, animal, 0, 0, 0, 0, "a positive class"},
        {penguin, hawk, 0, 0, 0, 0, "the target is not a kind of the class"},
        {penguin, hawk, 0, 1, 0, 1, "accepted in reverse: the class is a kind of the target"},
        {neutral, flyer, 0, 0, 0, 0, "a null truth is not a negation"},
        {neutral, flyer, 1, 0, 0, 1, "unless accepted"},
        {plain, flyer, 0, 0, 0, 0, "without the negative-parent flag"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CONCEPT::IsNotA(c.node, c.cls, c.acceptNull, c.acceptReverse, c.requireNoPositive), c.expected)
            << c.what;
    // Also a kind of the class through another path: only the option refuses it.
    g.Parent(tux, flyer);
    // Tux now holds a positive relation to Flyer beside the negation inherited from Penguin. The
    // last option lets the positive path win, so the answer changes from the 1 in the table to 0.
    EXPECT_EQ(CONCEPT::IsNotA(tux, flyer, 0, 0, 1), 0);
}

TEST(IsA, VisitMarksAreRestoredAfterEveryWalk)
{
    ANIMALS g;
    // Marks other than zero, so that a walk that clears them instead of putting the old values
    // back is noticed.
    g.thing->visitMark[0] = 77;
    g.dog->visitMark[1] = 0x15DE5CE8;
    // Dog and Rex need this flag for the IsNotA call at the end to follow Rex to Dog and find the
    // negative relation to Fish.
    g.dog->conceptFlags |= kConceptNegativeParent;
    g.rex->conceptFlags |= kConceptNegativeParent;
    auto before = g.VisitMarks();
    CONCEPT::IsA(g.rex, g.thing);
    EXPECT_EQ(g.VisitMarks(), before) << "IsA";
    // Rock is never reached, so the walk ends by running out of parents; the marks have to be
    // restored on that way out too.
    CONCEPT::IsA(g.rex, g.rock);
    EXPECT_EQ(g.VisitMarks(), before) << "IsA without an answer";
    CONCEPT::IS_A_STRENGTH result;
    CONCEPT::IsAWithStrength(g.rex, &result, g.thing);
    EXPECT_EQ(g.VisitMarks(), before) << "IsAWithStrength";
    EXPECT_EQ(CONCEPT::IsNotA(g.rex, g.fish, 0, 0, 0), 1);
    EXPECT_EQ(g.VisitMarks(), before) << "IsNotA";
}

TEST(CreateRelation, InheritanceCyclesAreRefused)
{
    ANIMALS g;
    int32_t animalEnds = g.animal->RelationEndCount();
    // Rex already leads to Animal through Dog, so this relation would close a loop.
    EXPECT_EQ(g.Parent(g.animal, g.rex, 1.0f), nullptr) << "Rex already is a kind of Animal";
    EXPECT_EQ(g.animal->RelationEndCount(), animalEnds) << "nothing created";
    EXPECT_EQ(g.Parent(g.rex, g.rex, 1.0f), nullptr) << "a positive reflexive inheritance";
    RELATION* negative = g.Parent(g.animal, g.rex, -1.0f);
    ASSERT_NE(negative, nullptr) << "a negative one is knowledge, not a cycle";
    EXPECT_EQ(negative->data.fTruth, -1.0f);
    EXPECT_EQ(g.CountParentRelations(g.animal, g.rex), 1);
}

TEST(CreateRelation, SamePatternTwiceMakesTwoRelations)
{
    ANIMALS g;
    CONCEPT* bark = g.Make("bark", 0);
    CONCEPT* loud = g.Make("Loud", 0);
    RELATION* first = CONCEPT::CreateRelation(g.dog, bark, loud, nullptr, 1.0f, 0);
    RELATION* second = CONCEPT::CreateRelation(g.dog, bark, loud, nullptr, 1.0f, 0);
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second);
    EXPECT_EQ(loud->RelationEndCount(), 2);
    EXPECT_EQ(bark->RelationEndCount(), 2);
    // The creation flags map to separate record bits: 0x40 gives no-expand, 0x100 gives the other,
    // and 0x140 gives both.
    struct {
        int32_t flags;
        uint32_t recordFlags;
    } cases[] = {{0, 0}, {0x40, kRelationNoExpand}, {0x100, kRelationFlag80}, {0x140, kRelationNoExpand | kRelationFlag80}};
    // Each row adds one more relation of the same pattern, so the end counts had to be checked
    // before this loop.
    for (const auto& c : cases) {
        RELATION* r = CONCEPT::CreateRelation(g.dog, bark, loud, nullptr, 1.0f, c.flags);
        ASSERT_NE(r, nullptr) << c.flags;
        EXPECT_EQ(r->data.flags & (kRelationNoExpand | kRelationFlag80), c.recordFlags) << c.flags;
        // The relation also keeps the creation flags as they were passed, beside the bits derived
        // from them.
        EXPECT_EQ(r->creationFlags, c.flags) << c.flags;
    }
}

TEST(CreateRelation, UniversalAndReflexiveInheritanceReinforceOnlyThatInheritance)
{
    GRAPH g;
    CONCEPT* universal = g.Make("Everything", 0, kConceptUniversalParent);
    CONCEPT* fresh = g.Make("Fresh", 2);
    CONCEPT* likes = g.Make("likes", 0);
    CONCEPT* food = g.Make("Food", 0);
    // Fresh has no relations yet, so the universal parent is really recorded. Asked for again, it
    // only gains weight.
    RELATION* first = g.Parent(fresh, universal);
    ASSERT_NE(first, nullptr) << "the first parent of a fresh concept is created";
    float weight = INTERFACEABLE::GetWeight(first);
    EXPECT_EQ(g.Parent(fresh, universal), first) << "reinforced, not made again";
    EXPECT_GT(INTERFACEABLE::GetWeight(first), weight);
    EXPECT_EQ(g.CountParentRelations(fresh, universal), 1);

    CONCEPT* other = g.Make("Other", 2);
    // This gives Other a first relation that is no inheritance. The universal parent is then no
    // longer created, and this relation must not be reinforced in its place.
    RELATION* unrelated = CONCEPT::CreateRelation(other, likes, food, nullptr, 1.0f, 0);
    float unrelatedWeight = INTERFACEABLE::GetWeight(unrelated);
    EXPECT_EQ(g.Parent(other, universal), nullptr) << "nothing of that kind to reinforce";
    EXPECT_EQ(g.Parent(other, other, -1.0f), nullptr);
    // Compared exactly, without a tolerance, because the weight must not have been touched at all.
    EXPECT_EQ(INTERFACEABLE::GetWeight(unrelated), unrelatedWeight) << "an unrelated first relation is left alone";
    EXPECT_EQ(g.CountParentRelations(other, universal), 0);
}

TEST(IsA, CyclicDataEndsWithAnAnswer)
{
    GRAPH g;
    CONCEPT* a = g.Make("A", 5);
    CONCEPT* b = g.Make("B", 4);
    CONCEPT* c = g.Make("C", 3);
    CONCEPT* outside = g.Make("Outside", 1);
    // A loaded file may hold a cycle that creation would have refused.
    g.Raw(a, g.inherit, b, 1.0f);
    g.Raw(b, g.inherit, c, 1.0f);
    g.Raw(c, g.inherit, a, 1.0f);
    // With this flag on all three concepts, the IsNotA walk can follow the whole loop instead of
    // stopping at the first.
    a->conceptFlags |= kConceptNegativeParent;
    b->conceptFlags |= kConceptNegativeParent;
    c->conceptFlags |= kConceptNegativeParent;
    // Pruning is switched off so that a level or category test cannot cut a walk short; the walks
    // themselves have to notice the cycle and end.
    SetIsAPruning(0);
    EXPECT_EQ(CONCEPT::IsA(a, outside), 0);
    // C is two steps up from A, through B, so a cycle does not hide an answer that exists.
    EXPECT_EQ(CONCEPT::IsA(a, c), 1);
    CONCEPT::IS_A_STRENGTH result;
    EXPECT_EQ(CONCEPT::IsAWithStrength(a, &result, outside)->found, 0);
    EXPECT_EQ(CONCEPT::IsNotA(a, outside, 1, 1, 0), 0);
    EXPECT_EQ(CONCEPT::GetMainParent(a).parent, b);
    // The switch is global and is turned on again for the tests that follow.
    SetIsAPruning(1);
}

TEST(CreateRelation, StrengthenParentLink)
{
    ANIMALS g;
    INTERFACEABLE::SetWeight(g.rex, 4.0f);
    EXPECT_EQ(CONCEPT::StrengthenParentLink(g.rex, g.dog), 1);
    RELATION* link = g.rex->relationEnds[0]->relation;
    // With the child's weight set to 4, strengthening leaves the link at instance level 5.
    EXPECT_EQ(INTERFACEABLE::GetInstanceLevel(link), 5);
    // Rex reaches Animal only through Dog, and the call strengthens direct relations only.
    EXPECT_EQ(CONCEPT::StrengthenParentLink(g.rex, g.animal), 0) << "no direct relation";
    EXPECT_EQ(CONCEPT::StrengthenParentLink(g.dog, g.fish), 0) << "a negative relation";
}

TEST(CreateRelation, AddGeoPosUsesTheHandle)
{
    GRAPH g;
    CONCEPT* thing = g.Make("Thing", 1);
    CONCEPT* paris = g.Make("Paris", 1);
    EXPECT_EQ(CONCEPT::AddGeoPos(thing, paris, 1.0f), nullptr) << "no geoPosAction handle";
    // The handle is resolved by name, so registering this concept is enough. The failed attempt
    // above must not be remembered, or the next call would return null as well.
    CONCEPT* geoPos = g.Make("geoPosAction", 0);
    RELATION* r = CONCEPT::AddGeoPos(thing, paris, 0.5f);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->data.S, thing);
    EXPECT_EQ(r->data.L, geoPos);
    EXPECT_EQ(r->data.T, paris);
    EXPECT_FLOAT_EQ(r->data.fTruth, 0.5f);
}

} // namespace
