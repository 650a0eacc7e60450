// Tests of the depth-first walks: visitor answer codes, restored marks, the
// level rule, and the two-walk searches of common ancestors and energies.
#include "graph_fixture.h"
#include "memory/model/concept_walk.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Thing <- {Animal, Plant}; Animal <- {Dog, Cat}; Dog <- Puppy; Cat <- Kitten;
// Mule is a Puppy and a Kitten.
struct WALK_TREE : GRAPH {
    CONCEPT* thing = Make("Thing", 1);
    CONCEPT* animal = Make("Animal", 2);
    CONCEPT* plant = Make("Plant", 2);
    CONCEPT* dog = Make("Dog", 3);
    CONCEPT* cat = Make("Cat", 3);
    CONCEPT* puppy = Make("Puppy", 4);
    CONCEPT* kitten = Make("Kitten", 4);
    CONCEPT* mule = Make("Mule", 5);

    // The order of these calls matters to the tests: parents and children are visited in the order
    // they were linked, so Mule goes up through Puppy before Kitten.
    WALK_TREE()
    {
        Parent(animal, thing);
        Parent(plant, thing);
        Parent(dog, animal);
        Parent(cat, animal);
        Parent(puppy, dog);
        Parent(kitten, cat);
        Parent(mule, puppy);
        Parent(mule, kitten);
    }
};

// The walk hands its user pointer to the visitor, which finds this record there. It collects the
// visited names and tells the visitor at which node to prune or to stop.
struct RECORDER {
    std::vector<std::string> seen;
    std::string skipAt;
    std::string stopAt;
};

// A node is recorded before the answer is chosen, so the node that stops or prunes the walk is in
// the list too. The code 7 is neither 1 (skip) nor 2 (continue), so it ends the walk.
int32_t RecordAndAnswer(CONCEPT* node, RELATION*, CONCEPT_WALK* walk)
{
    RECORDER* recorder = static_cast<RECORDER*>(walk->user);
    std::string name = INTERFACEABLE::GetName(node);
    recorder->seen.push_back(name);
    if (name == recorder->stopAt)
        return 7;
    return name == recorder->skipAt ? 1 : 2;
}

TEST(ConceptWalk, AnswerCodesAndMarks)
{
    WALK_TREE g;
    // A memory starts with its deadline at its construction (passed): these
    // walks are timed, so they run without one here.
    g.memory.updateDeadline = -1;
    // In the first row Animal is reached through Dog, so Cat does not lead to it again. In the
    // second row Puppy is pruned and Dog is never seen, but Animal and Thing are still reached
    // through Kitten and Cat.
    struct {
        std::string skipAt;
        std::string stopAt;
        int32_t answer;
        std::vector<std::string> seen;
        const char* what;
    } cases[] = {
        {"", "", 2, {"Mule", "Puppy", "Dog", "Animal", "Thing", "Kitten", "Cat"}, "each ancestor once, depth first"},
        {"Puppy", "", 2, {"Mule", "Puppy", "Kitten", "Cat", "Animal", "Thing"}, "a skip prunes one branch only"},
        {"", "Dog", 7, {"Mule", "Puppy", "Dog"}, "any other code ends the walk and is its answer"},
    };
    for (const auto& c : cases) {
        auto before = g.VisitMarks();
        RECORDER recorder{{}, c.skipAt, c.stopAt};
        {
            // The walk sits in its own block so that its lifetime is over before the marks are
            // compared with those taken beforehand.
            CONCEPT_WALK walk(1, g.mule, RecordAndAnswer, &recorder, 2, 1);
            EXPECT_EQ(walk.StepUp(g.mule, nullptr), c.answer) << c.what;
        }
        EXPECT_EQ(recorder.seen, c.seen) << c.what;
        EXPECT_EQ(g.VisitMarks(), before) << c.what << ": marks restored";
    }
    RECORDER down;
    CONCEPT_WALK walk(1, g.animal, RecordAndAnswer, &down, 2, 0);
    EXPECT_EQ(walk.skipCode, 2) << "a skip code of 0 means the continue code";
    walk.StepDown(g.animal, nullptr);
    // Downward the same rule holds: Mule is visited below Puppy and not repeated below Kitten,
    // although it is a child of both.
    EXPECT_EQ(down.seen, (std::vector<std::string>{"Animal", "Dog", "Puppy", "Mule", "Cat", "Kitten"}));
}

TEST(ConceptWalk, LevelsFollowTheWalk)
{
    GRAPH g;
    CONCEPT* parent = g.Make("Parent", 1);
    CONCEPT* child = g.Make("Child", 2);
    g.Parent(child, parent);
    // The parent now lies deeper than its child at level 2, which breaks the rule that a child is
    // below its parent. The walk repairs this by setting the child to 6 + 1 = 7 and raises the
    // memory's highest level with it.
    parent->level = 6; // as a loaded file may hold it
    RECORDER recorder;
    {
        CONCEPT_WALK walk(1, child, RecordAndAnswer, &recorder, 2, 1);
        walk.StepUp(child, nullptr);
    }
    EXPECT_EQ(child->level, 7);
    EXPECT_GE(g.memory.highestLevel, 7);
}

TEST(ConceptWalk, CommonAncestors)
{
    WALK_TREE g;
    CONCEPT* stray = g.Make("Stray", 2);
    // Puppy and Kitten share both Animal and Thing, and the more specific one wins. A concept
    // counts as its own ancestor here, which is why Puppy and Dog give Dog. No shared ancestor
    // gives null.
    struct {
        CONCEPT* a;
        CONCEPT* b;
        CONCEPT* expected;
        const char* what;
    } cases[] = {
        {g.puppy, g.kitten, g.animal, "the most specific shared ancestor"},
        {g.puppy, g.plant, g.thing, "across the tree"},
        {g.puppy, g.dog, g.dog, "one is the other's ancestor"},
        {g.puppy, stray, nullptr, "unrelated"},
    };
    for (const auto& c : cases) {
        auto before = g.VisitMarks();
        EXPECT_EQ(CONCEPT::FindCommonAncestor(c.a, c.b), c.expected) << c.what;
        EXPECT_EQ(g.VisitMarks(), before) << c.what;
    }
    // Of the shared ancestors only Animal becomes a parent. A direct relation to Thing would add
    // nothing, since Animal already leads there.
    CONCEPT* hybrid = g.Make("Hybrid", 1);
    CONCEPT::AddCommonAncestorsAsParents(hybrid, g.puppy, g.kitten);
    EXPECT_EQ(g.CountParentRelations(hybrid, g.animal), 1);
    EXPECT_EQ(g.CountParentRelations(hybrid, g.thing), 0) << "already a kind of Thing through Animal";
    EXPECT_EQ(CONCEPT::IsA(hybrid, g.thing), 1);
}

TEST(ConceptWalk, AncestorEnergies)
{
    WALK_TREE g;
    // Energies the concepts may already hold are cleared first, so that the sums below consist
    // only of the values set here.
    for (CONCEPT* c : g.all) {
        c->relationalEnergy = 0.0f;
        c->inheritanceEnergy = 0.0f;
    }
    g.thing->relationalEnergy = 1.0f;
    g.animal->relationalEnergy = 2.0f;
    g.dog->relationalEnergy = 4.0f;
    g.puppy->relationalEnergy = 8.0f;
    g.cat->relationalEnergy = 16.0f;
    // Each sum includes the concept itself: Puppy gives 8 + 4 + 2 + 1 = 15 and Cat gives 16 + 2 +
    // 1 = 19. The shared part is 2 + 1 = 3.
    ANCESTOR_ENERGIES sums = CONCEPT::GetAncestorEnergies(g.puppy, g.cat);
    EXPECT_FLOAT_EQ(sums.a, 15.0f);
    EXPECT_FLOAT_EQ(sums.b, 19.0f);
    EXPECT_FLOAT_EQ(sums.shared, 3.0f) << "Animal and Thing";
    // The derived energy is the sum without the concept's own value: 15 - 8 = 7 for Puppy and 19 -
    // 16 = 3 for Cat.
    EXPECT_FLOAT_EQ(g.puppy->derivedEnergy, 7.0f);
    EXPECT_FLOAT_EQ(g.cat->derivedEnergy, 3.0f);
    // With Animal excluded, only Thing with its 1 is left of the shared ancestors.
    sums = CONCEPT::AncestorEnergies(g.puppy, g.cat, g.animal);
    EXPECT_FLOAT_EQ(sums.shared, 1.0f) << "the excluded concept does not count";
}

} // namespace
