// Tests of the is-a answers kept across walks: whatever changes in the graph
// (a parent relation made, removed, turned negative or positive, its target
// or link replaced, a concept deleted), the is-a test answers what a fresh
// walk of the graph answers at that moment.
#include "graph_fixture.h"


#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

// The answer of a walk that starts afresh: the shortcut test, then the walk
// up the plain parent relations (the strength test keeps nothing).
int32_t FreshIsA(CONCEPT* child, CONCEPT* parent)
{
    const IS_A_SHORTCUT shortcut = IsAShortcut(child, parent);
    if (shortcut != IS_A_OPEN)
        return shortcut == IS_A_YES ? 1 : 0;
    CONCEPT::IS_A_STRENGTH strength{};
    return CONCEPT::IsAWithStrength(child, &strength, parent)->strength != 0.0f ? 1 : 0;
}

// Asks every pair twice (the second answer may come from what the first
// kept) and compares with fresh walks; the failures, named.
std::vector<std::string> StaleAnswers(const std::vector<CONCEPT*>& concepts)
{
    std::vector<std::string> stale;
    for (CONCEPT* child : concepts)
        for (CONCEPT* parent : concepts)
            for (int pass = 0; pass < 2; ++pass)
                if (CONCEPT::IsA(child, parent) != FreshIsA(child, parent))
                    stale.push_back(NameOf(child) + " is-a " + NameOf(parent) + (pass ? " (asked again)" : ""));
    return stale;
}

// Thing <- Animal <- Dog <- Rex, Animal <- Cat; Pet and Toy apart; Rex has no
// child, Dog has one.
struct PETS : GRAPH {
    CONCEPT* thing = Make("Thing", 1);
    CONCEPT* animal = Make("Animal", 2);
    CONCEPT* dog = Make("Dog", 3);
    CONCEPT* cat = Make("Cat", 3);
    CONCEPT* rex = Make("Rex", 4);
    CONCEPT* pet = Make("Pet", 1);
    CONCEPT* toy = Make("Toy", 2);
    CONCEPT* plain = Make("ownAction", 0);

    PETS()
    {
        Parent(animal, thing);
        Parent(dog, animal);
        Parent(cat, animal);
        Parent(rex, dog);
        Parent(toy, thing);
    }
    std::vector<CONCEPT*> Concepts() { return {thing, animal, dog, cat, rex, pet, toy}; }
    // The child's inheritance relation to the parent, recorded at the child.
    RELATION* ParentRelation(CONCEPT* child, CONCEPT* parent)
    {
        for (COMPLETE_RELATION* e : child->relationEnds)
            if (e && e->EndIndex() == 0 && e->relation->data.IsInheritance(child, parent))
                return e->relation;
        return nullptr;
    }
};

TEST(KeptIsA, EveryChangeOfAParentIsSeenByTheAnswersKeptBeforeIt)
{
    // Each step changes the graph after every answer was asked and kept.
    struct STEP {
        const char* what;
        void (*change)(PETS& g);
        CONCEPT* PETS::*child;
        CONCEPT* PETS::*parent;
        int32_t expected;
    };
    const STEP steps[] = {
        {"a new parent of a concept without children", [](PETS& g) { g.Parent(g.rex, g.pet); }, &PETS::rex, &PETS::pet, 1},
        {"a new parent of a concept with a child reaches the child",
         [](PETS& g) { g.Parent(g.dog, g.pet); }, &PETS::rex, &PETS::pet, 1},
        {"a removed parent of a concept with a child",
         [](PETS& g) { CONCEPT::RemoveParent(g.dog, g.animal, nullptr); }, &PETS::rex, &PETS::thing, 0},
        {"a parent relation turned negative",
         [](PETS& g) { g.ParentRelation(g.dog, g.animal)->data.SetTruthPropagated(-1.0f); }, &PETS::rex, &PETS::animal, 0},
        {"a parent relation's target replaced",
         [](PETS& g) { g.ParentRelation(g.cat, g.animal)->data.SetEnd(2, g.toy); }, &PETS::cat, &PETS::toy, 1},
        {"a parent relation's link replaced by a plain link",
         [](PETS& g) { g.ParentRelation(g.rex, g.dog)->data.SetEnd(1, g.plain); }, &PETS::rex, &PETS::animal, 0},
        {"a parent deleted", [](PETS& g) { g.memory.DeleteConcept(g.dog); g.dog = nullptr; }, &PETS::rex, &PETS::animal, 0},
    };
    for (const STEP& step : steps) {
        PETS g;
        ASSERT_TRUE(StaleAnswers(g.Concepts()).empty());
        // The answer asked, so that one is kept, then the change.
        CONCEPT* child = g.*(step.child);
        CONCEPT* parent = g.*(step.parent);
        const int32_t before = CONCEPT::IsA(child, parent);
        step.change(g);
        EXPECT_NE(before, step.expected) << step.what << ": the step changes the answer";
        EXPECT_EQ(CONCEPT::IsA(child, parent), step.expected) << step.what;
        std::vector<CONCEPT*> left;
        for (CONCEPT* c : g.Concepts())
            if (c)
                left.push_back(c);
        for (const std::string& s : StaleAnswers(left))
            ADD_FAILURE() << step.what << ": " << s;
    }
}

TEST(KeptIsA, AnswersFollowARandomGraphThroughEveryKindOfChange)
{
    for (uint32_t seed : {1u, 2u, 3u, 4u}) {
        GRAPH g;
        CONCEPT* plain = g.Make("ownAction", 0);
        std::vector<CONCEPT*> concepts;
        for (int i = 0; i < 10; ++i)
            concepts.push_back(g.Make(("C" + std::to_string(i)).c_str(), static_cast<uint16_t>(i % 4)));
        std::mt19937 random(seed);
        auto pick = [&](const std::vector<CONCEPT*>& from) { return from[random() % from.size()]; };
        // The inheritance relations recorded at the concepts as subjects.
        auto parentRelations = [&]() {
            std::vector<RELATION*> found;
            for (CONCEPT* c : concepts)
                for (COMPLETE_RELATION* e : c->relationEnds)
                    if (e && e->relation && e->EndIndex() == 0 && e->relation->data.L != static_cast<INTERFACEABLE*>(plain))
                        found.push_back(e->relation);
            return found;
        };
        const float truths[] = {1.0f, 0.5f, 0.0f, -1.0f};
        for (int step = 0; step < 150; ++step) {
            std::vector<RELATION*> relations = parentRelations();
            const uint32_t kind = random() % 8;
            std::string what;
            if (kind <= 1 || relations.empty()) {
                CONCEPT* child = pick(concepts);
                CONCEPT* parent = pick(concepts);
                what = "parent " + NameOf(child) + " -> " + NameOf(parent);
                if (kind == 0)
                    g.Parent(child, parent, truths[random() % 4]);
                else
                    g.Raw(child, g.inherit, parent, truths[random() % 4]);
            } else if (kind == 2) {
                what = "relation deleted";
                g.memory.DeleteRelation(relations[random() % relations.size()]);
            } else if (kind == 3) {
                what = "truth changed";
                relations[random() % relations.size()]->data.SetTruthPropagated(truths[random() % 4]);
            } else if (kind == 4) {
                what = "target replaced";
                relations[random() % relations.size()]->data.SetEnd(2, pick(concepts));
            } else if (kind == 5) {
                what = "link replaced";
                relations[random() % relations.size()]->data.SetEnd(1, plain);
            } else if (kind == 6) {
                what = "subject replaced";
                relations[random() % relations.size()]->data.SetEnd(0, pick(concepts));
            } else {
                what = "concept replaced by a new one";
                const size_t at = random() % concepts.size();
                g.memory.DeleteConcept(concepts[at]);
                concepts[at] = g.Make(("N" + std::to_string(step)).c_str(), static_cast<uint16_t>(random() % 4));
            }
            for (const std::string& s : StaleAnswers(concepts))
                ADD_FAILURE() << "seed " << seed << " step " << step << " (" << what << "): " << s;
            if (HasFailure())
                return;
        }
    }
}

TEST(KeptIsA, AMemoryMadeAgainAnswersForItsOwnGraph)
{
    // The second memory may take the first one's place and identifiers.
    for (int round = 0; round < 2; ++round) {
        PETS g;
        if (round == 1)
            g.Parent(g.rex, g.pet);
        EXPECT_EQ(CONCEPT::IsA(g.rex, g.pet), round) << "round " << round;
        EXPECT_TRUE(StaleAnswers(g.Concepts()).empty()) << "round " << round;
    }
}

} // namespace
