// Tests of relation creation (relation_create.cpp): what a new relation holds
// once made, whichever road made it.
#include "graph_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// A new relation's level is the highest instance level among its ends, read
// through their clusters. A relation that is no inheritance takes it only
// once its ends are recorded: each case puts the highest level on another
// end, on both roads of creation and for both kinds of link.
TEST(RelationCreate, NewRelationTakesTheHighestLevelOfItsEnds)
{
    enum ROAD { kCreate, kNew, kNewAfterCreation };
    struct {
        const char* what;
        int32_t levels[4]; // s, l, t, p; -1 for no fourth end
        bool inheritance;
        ROAD road;
    } cases[] = {
        {"target highest", {0, 0, 5, -1}, false, kCreate},
        {"subject highest", {4, 1, 2, -1}, false, kCreate},
        {"link highest", {1, 6, 0, -1}, false, kCreate},
        {"fourth end highest", {1, 0, 2, 7}, false, kCreate},
        {"all at level 0", {0, 0, 0, -1}, false, kCreate},
        {"unchecked, target highest", {0, 1, 3, -1}, false, kNew},
        {"unchecked with its derivations, subject highest", {5, 1, 3, -1}, false, kNewAfterCreation},
        {"inheritance, parent highest", {1, 0, 3, -1}, true, kCreate},
        {"unchecked inheritance, child highest", {4, 0, 2, -1}, true, kNew},
    };
    for (const auto& c : cases) {
        GRAPH g;
        CONCEPT* s = g.Make("S", 0);
        CONCEPT* l = c.inheritance ? g.inherit : g.Make("likes", 0);
        CONCEPT* t = g.Make("T", 0);
        CONCEPT* p = c.levels[3] >= 0 ? g.Make("P", 0) : nullptr;
        CONCEPT* ends[4] = {s, l, t, p};
        int32_t highest = 0;
        for (int32_t i = 0; i < 4; ++i) {
            if (!ends[i])
                continue;
            INTERFACEABLE::SetInstanceLevel(ends[i], c.levels[i], 1);
            highest = std::max(highest, c.levels[i]);
        }
        RELATION* relation = nullptr;
        if (c.road == kCreate)
            relation = CONCEPT::CreateRelation(s, l, t, p, 1.0f, 0x80);
        else
            relation = g.memory.NewRelation(RELATION_DATA_t(s, l, t, p, 1.0f, 0),
                                            c.road == kNewAfterCreation ? 0 : 0x80);
        ASSERT_NE(relation, nullptr) << c.what;
        EXPECT_EQ(relation->data.level, static_cast<uint32_t>(highest)) << c.what;
        EXPECT_EQ(relation->endEntries[2]->relation, relation) << c.what << ": the target recorded it";
    }
}

} // namespace
