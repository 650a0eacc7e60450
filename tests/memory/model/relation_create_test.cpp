// Tests of relation creation (relation_create.cpp): what a new relation holds
// once made, whichever road made it.
#include "graph_fixture.h"

#include "core/compact_address.h"
#include "core/element_pool.h"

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
        EXPECT_EQ(relation->FindEndEntry(2)->relation, relation) << c.what << ": the target recorded it";
    }
}

// A relation enters the relation table (an identifier, found by it) exactly
// when every end is a registered element of the memory: one unregistered end
// (identifier -1), wherever it stands, keeps it out. Both roads of creation,
// both kinds of link.
TEST(RelationCreate, ANewRelationIsRegisteredExactlyWhenAllItsEndsAre)
{
    struct {
        const char* what;
        int32_t unregistered; // the end made without an identifier; -1 none
        bool fourthEnd;
        bool inheritance;
        bool unchecked; // NewRelation instead of CreateRelation
    } cases[] = {
        {"all registered", -1, false, false, false},
        {"all registered, four ends", -1, true, false, false},
        {"unregistered target", 2, false, false, false},
        {"unregistered subject", 0, false, false, false},
        {"unregistered fourth end", 3, true, false, false},
        {"inheritance, all registered", -1, false, true, false},
        {"inheritance, unregistered parent", 2, false, true, false},
        {"unchecked, all registered", -1, false, false, true},
        {"unchecked, unregistered target", 2, false, false, true},
    };
    for (const auto& c : cases) {
        GRAPH g;
        CONCEPT* ends[4] = {};
        for (int32_t i : {0, 2, 3}) {
            if (i == 3 && !c.fourthEnd)
                continue;
            ends[i] = i == c.unregistered ? CONCEPT::Create(&g.memory) : g.Make(i == 0 ? "S" : "T", 0);
        }
        // A subject with a parent already: the inheritance takes the road
        // with its checks, not the first parent's.
        if (c.inheritance)
            ASSERT_NE(g.Parent(ends[0], g.Make("base", 0)), nullptr) << c.what;
        CONCEPT* link = c.inheritance ? g.inherit : g.Make("likes", 0);
        RELATION* relation =
            c.unchecked ? g.memory.NewRelation(RELATION_DATA_t(ends[0], link, ends[2], ends[3], 1.0f, 0), 0x80)
                        : CONCEPT::CreateRelation(ends[0], link, ends[2], ends[3], 1.0f, 0x80);
        ASSERT_NE(relation, nullptr) << c.what;
        EXPECT_EQ(relation->data.T, ends[2]) << c.what;
        EXPECT_EQ(relation->FindEndEntry(2)->relation, relation) << c.what << ": the target recorded it";
        if (c.unregistered < 0) {
            ASSERT_GE(relation->id, 0) << c.what;
            EXPECT_EQ(vMEMORY::FindById(&g.memory, StaticType(ST_RELATION), relation->id, 0), relation) << c.what;
        } else {
            EXPECT_EQ(relation->id, -1) << c.what;
        }
    }
}

// With the table of record addresses full, a relation is made recorded at
// each of its ends, or not at all, as when the heap refuses: each road of
// creation in turn makes relations until one is refused. Room given back,
// relations are made again.
TEST(RelationCreate, AFullAddressTableRefusesARelationWhole)
{
    enum ROAD { kCreate, kNew };
    for (ROAD road : {kCreate, kNew}) {
        GRAPH g;
        CONCEPT* s = g.Make("S", 0);
        CONCEPT* l = g.Make("likes", 0);
        CONCEPT* t = g.Make("T", 0);
        TYPE_TABLE* relations = g.memory.GetTableFor(StaticType(ST_RELATION));
        const int32_t before = relations->elements.count;
        const size_t filled = FillCompactTable();
        ASSERT_GT(filled, 0u);
        int32_t made = 0, refused = 0, unrecorded = 0;
        // A few megabytes of relations past the free cells of the relations'
        // pool, which keeps the chunks of every memory made in the process
        // (the earlier tests' too): past the regions named so far.
        const ELEMENT_POOL& pool = StaticType(ST_RELATION)->pool;
        const int32_t tries = pool.capacity - pool.liveCount + 100000;
        for (int32_t i = 0; i < tries && refused == 0; ++i) {
            RELATION* r = road == kCreate ? CONCEPT::CreateRelation(s, l, t, nullptr, 1.0f, 0x80)
                                          : g.memory.NewRelation(RELATION_DATA_t(s, l, t, nullptr, 1.0f, 0), 0x80);
            if (!r) {
                ++refused;
                continue;
            }
            ++made;
            for (int32_t end = 0; end < 3; ++end)
                unrecorded += r->IsRecordedAt(end) ? 0 : 1;
        }
        ForgetCompactRange(CompactFillStart(), filled);
        EXPECT_EQ(refused, 1) << "road " << road << ": " << made << " relations made";
        EXPECT_EQ(unrecorded, 0) << "road " << road;
        EXPECT_EQ(s->RelationEndCount(), made) << "road " << road << ": one record each at the subject";
        EXPECT_EQ(t->RelationEndCount(), made) << "road " << road;
        EXPECT_EQ(relations->elements.count - before, made) << "road " << road << ": nothing of the refused one";
        EXPECT_NE(CONCEPT::CreateRelation(s, l, t, nullptr, 1.0f, 0x80), nullptr) << "road " << road;
    }
}

} // namespace
