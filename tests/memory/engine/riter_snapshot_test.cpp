// Tests of the iterator snapshot: the current record as the iterator sees
// it, the path's entries and the saved walk states, on an inherited relation.
#include "memory/engine/riter_snapshot.h"

#include "../model/graph_fixture.h"

#include <gtest/gtest.h>

namespace {

// Rex <- Dog <- Animal, where Animal eats food: walked from Rex.
TEST(RiterSnapshot, KeepsTheViewThePathAndTheWalkStates)
{
    GRAPH g;
    CONCEPT* animal = g.Make("Animal", 2);
    CONCEPT* dog = g.Make("Dog", 3);
    CONCEPT* rex = g.Make("Rex", 4);
    RELATION* dogIsAnimal = g.Parent(dog, animal);
    RELATION* rexIsDog = g.Parent(rex, dog);
    CONCEPT* food = g.Make("food", 0);
    RELATION* eats = CONCEPT::CreateRelation(animal, g.Make("eats", 0), food, nullptr, 1.0f, 0);
    RITER it(rex, &RITER_FILTERS[2], &RITER_FILTERS[1]);
    COMPLETE_RELATION* entry = nullptr;
    for (int guard = 0; guard < 20; ++guard) {
        entry = CONCEPT::NextRelation(rex, &it);
        if (!entry->relation || entry->relation == eats)
            break;
    }
    ASSERT_EQ(entry->relation, eats);
    {
        RITER_SNAPSHOT snapshot(&it);
        EXPECT_EQ(snapshot.record.S, rex) << "the inherited relation as seen from the start";
        EXPECT_EQ(snapshot.record.T, food);
        ASSERT_EQ(snapshot.entries.Count(), 3);
        EXPECT_EQ(snapshot.entries[0]->relation, eats);
        EXPECT_EQ(snapshot.entries[1]->relation, dogIsAnimal);
        EXPECT_EQ(snapshot.entries[2]->relation, rexIsDog);
        ASSERT_EQ(snapshot.history.Count(), 2);
        EXPECT_EQ(snapshot.history[0].element, animal);
        EXPECT_EQ(snapshot.history[1].element, dog);
    }
    RITER_SNAPSHOT empty(nullptr);
    EXPECT_EQ(empty.entries.Count(), 0);
    EXPECT_EQ(empty.history.Count(), 0);
    EXPECT_EQ(empty.record.S, nullptr);
}

} // namespace
