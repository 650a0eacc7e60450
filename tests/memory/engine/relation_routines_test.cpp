// Tests of the memory's relation searches and record routines on a small
// graph: fixed-option searches, best pattern match, duplicate-free relation
// lists, the position holder, nested record arrays and detached copies.
#include "memory/engine/relation_routines.h"

#include "../model/graph_fixture.h"
#include "memory/model/riter.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

//-------------------------------------------------------------------------
// Fixed-option searches
//-------------------------------------------------------------------------

// cat's relations, in the order of its array:
//   chase   <cat, chase, mouse>       mouse is a rodent at the target
//   fled    <mouse, chase, cat>       a rodent at the subject
//   squeak  <cat, squeakAt, dog>      the link is a kind of rodent
//   hidden  <cat, chase, mouse>       record flag 0x20: never a candidate
struct CHASE_GRAPH {
    // The graph must stay the first member: the initialisers below call it, and members are built
    // in declaration order.
    GRAPH g;
    CONCEPT* rodent = g.Make("rodent", 0);
    CONCEPT* mouse = g.Make("mouse", 1);
    CONCEPT* cat = g.Make("cat", 0);
    CONCEPT* dog = g.Make("dog", 0);
    CONCEPT* chase = g.Make("chase", 0);
    CONCEPT* squeakAt = g.Make("squeakAt", 1);
    CONCEPT* everything = g.Make("everything", 0, kConceptUniversalParent);
    RELATION* chaseRel = nullptr;
    RELATION* fledRel = nullptr;
    RELATION* squeakRel = nullptr;
    RELATION* hiddenRel = nullptr;

    // Raw is called in the order the search tests expect their results in, so a new relation
    // belongs after these or the tables below must change with it.
    CHASE_GRAPH()
    {
        g.Parent(mouse, rodent);
        g.Parent(squeakAt, rodent);
        chaseRel = g.Raw(cat, chase, mouse, 1.0f);
        fledRel = g.Raw(mouse, chase, cat, 1.0f);
        squeakRel = g.Raw(cat, squeakAt, dog, 1.0f);
        hiddenRel = g.Raw(cat, chase, mouse, 1.0f);
        // Apart from this flag the record has the same ends as chaseRel, so a search that ignored
        // the flag would return one extra result for mouse.
        hiddenRel->data.flags |= kRelationNoExpand;
    }
};

using SEARCH = CONCEPT::SEARCH_RESULT* (*)(CONCEPT*, CONCEPT::SEARCH_RESULT*, CONCEPT*, RITER*);

// One search result reduced to what the tables compare. The end is kept beside the relation
// because the same relation could be found through a different end.
struct FOUND {
    RELATION* relation;
    CONCEPT* element;
};

// Collects the results of repeated searches. One iterator serves all the calls, so a search goes
// on from where the last one stopped. The entry is read without a null check: a search that finds
// nothing must still set it to an entry, one whose relation is null, and that ends the loop.
std::vector<FOUND> RunSearch(SEARCH search, CONCEPT* node, CONCEPT* ancestor)
{
    std::vector<FOUND> found;
    RITER it(node, &RITER_FILTERS[1], &RITER_FILTERS[1]);
    // The bound keeps a search that does not advance from looping for ever; it would return 20
    // results and fail the size check in the test.
    for (int guard = 0; guard < 20; ++guard) {
        CONCEPT::SEARCH_RESULT result;
        search(node, &result, ancestor, &it);
        if (!result.entry->relation)
            break;
        found.push_back({result.entry->relation, result.element});
    }
    return found;
}

// The three searches differ in which ends may hold the rodent. Without the link, squeak drops out,
// because squeakAt is its sole rodent. With the target alone, fled drops out as well, because its
// target is cat and its rodent stands at the subject.
TEST(RelationRoutinesSearch, FixedOptionsChooseTheCandidateEnds)
{
    CHASE_GRAPH t;
    struct {
        const char* name;
        SEARCH search;
        std::vector<FOUND> expected;
    } cases[] = {
        {"any slot", CONCEPT::FindRelationAtAnySlot,
         {{t.chaseRel, t.mouse}, {t.fledRel, t.mouse}, {t.squeakRel, t.squeakAt}}},
        {"not at the link", CONCEPT::FindRelationNotAtLink, {{t.chaseRel, t.mouse}, {t.fledRel, t.mouse}}},
        {"only at the target", CONCEPT::FindRelationAtTarget, {{t.chaseRel, t.mouse}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<FOUND> found = RunSearch(c.search, t.cat, t.rodent);
        // This must be an ASSERT: the loop below indexes the expected list by the size of the
        // found one.
        ASSERT_EQ(found.size(), c.expected.size());
        for (size_t i = 0; i < found.size(); ++i) {
            EXPECT_EQ(found[i].relation, c.expected[i].relation) << "result " << i;
            EXPECT_EQ(found[i].element, c.expected[i].element) << "result " << i;
        }
    }
}

// Every concept would count as a kind of a universal parent, so the searches give up before the
// first step. The iterator must look unused afterwards: cursor at -1, no steps counted, no current
// entry.
TEST(RelationRoutinesSearch, UniversalAncestorFindsNothingWithoutMovingTheIterator)
{
    CHASE_GRAPH t;
    for (SEARCH search : {CONCEPT::FindRelationAtAnySlot, CONCEPT::FindRelationNotAtLink,
                          CONCEPT::FindRelationAtTarget}) {
        RITER it(t.cat, &RITER_FILTERS[1], &RITER_FILTERS[1]);
        // The element starts as cat and the entry as null, so the checks below pass only if the
        // search writes both fields even when it finds nothing.
        CONCEPT::SEARCH_RESULT result = {nullptr, t.cat};
        EXPECT_EQ(search(t.cat, &result, t.everything, &it), &result);
        EXPECT_EQ(result.entry, SharedEndEntry());
        EXPECT_EQ(result.element, nullptr);
        EXPECT_EQ(it.cursor, -1);
        EXPECT_EQ(it.stepCount, 0);
        EXPECT_EQ(it.CurrentEntry(), nullptr);
    }
}

// A side effect on the iterator: the search at the target stores the ancestor as link filter, but
// only when the walk mask is the first entry of RITER_FILTERS. The same search over the second
// entry, and the two other searches over the first, leave the filter null.
TEST(RelationRoutinesSearch, AtTargetSetsTheLinkFilterOfAFreshDefaultIterator)
{
    CHASE_GRAPH t;
    struct {
        const char* name;
        SEARCH search;
        const uint32_t* walkMask;
        CONCEPT* filterLink;
    } cases[] = {
        {"at the target, fresh default iterator", CONCEPT::FindRelationAtTarget, &RITER_FILTERS[0], t.rodent},
        {"at the target, plain iterator", CONCEPT::FindRelationAtTarget, &RITER_FILTERS[1], nullptr},
        {"not at the link", CONCEPT::FindRelationNotAtLink, &RITER_FILTERS[0], nullptr},
        {"any slot", CONCEPT::FindRelationAtAnySlot, &RITER_FILTERS[0], nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new iterator for each case, since a filter set by one search would otherwise still be
        // there for the next.
        RITER it(t.cat, c.walkMask, &RITER_FILTERS[1]);
        CONCEPT::SEARCH_RESULT result;
        // The result itself is not looked at; the call is made for what it does to the iterator.
        c.search(t.cat, &result, t.rodent, &it);
        EXPECT_EQ(it.filterLink, c.filterLink);
    }
}

//-------------------------------------------------------------------------
// Best pattern match
//-------------------------------------------------------------------------

TEST(RelationRoutinesMatch, BestPatternMatch)
{
    GRAPH g;
    CONCEPT* cat = g.Make("cat", 0);
    CONCEPT* likes = g.Make("likes", 0);
    // The third argument gives hates a category that likes lacks. That difference is what the last
    // case of the table relies on.
    CONCEPT* hates = g.Make("hates", 0, 0x20);
    CONCEPT* fish = g.Make("fish", 0);
    CONCEPT* milk = g.Make("milk", 0);
    RELATION* likesMilk = g.Raw(cat, likes, milk, 1.0f);
    RELATION* likesFish = g.Raw(cat, likes, fish, 1.0f);
    RELATION* ignored = g.Raw(cat, likes, fish, 0.0f); // power 0: never collected
    // The one relation with cat at the target. In the case with slot 2 it is the one that has cat
    // in the right place, and its ends still do not fit the pattern.
    RELATION* fishLikesCat = g.Raw(fish, likes, cat, 1.0f);
    ASSERT_TRUE(likesMilk && likesFish && ignored && fishLikesCat);
    // The patterns are plain records on the stack and not relations of the graph, so the result
    // can be told from them by address: side a must be the graph's record, side b the pattern.
    RELATION_DATA_t likesFishPattern(cat, likes, fish, nullptr, 1.0f, 0);
    RELATION_DATA_t hatesFishPattern(cat, hates, fish, nullptr, 1.0f, 0);
    // Exclusion goes by the record's address. With likesFish excluded in mode 0, likesMilk remains
    // but scores nothing, so the result is empty. In mode 1 milk is as good as fish, so likesMilk
    // wins by coming first, and excluding it hands the win to likesFish.
    struct {
        const char* name;
        const RELATION_DATA_t* pattern;
        int32_t slot;
        uint32_t mode;
        const RELATION_DATA_t* excluded;
        RELATION* expected; // null: the all-zero record
    } cases[] = {
        {"the identical relation scores best", &likesFishPattern, 0, 0, nullptr, likesFish},
        {"the excluded record never wins; no other scores", &likesFishPattern, 0, 0, &likesFish->data, nullptr},
        // Mode 1 rates any two concepts alike: all tie and the first wins.
        {"first of equal scores", &likesFishPattern, 0, 1, nullptr, likesMilk},
        {"first of equal scores after the excluded", &likesFishPattern, 0, 1, &likesMilk->data, likesFish},
        {"the concept must stand at the slot", &likesFishPattern, 2, 0, nullptr, nullptr},
        {"link categories must agree", &hatesFishPattern, 0, 1, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RELATION_COMPARE_t best(nullptr, nullptr, -1);
        // A score left over from earlier use. The cases without a match expect 0, so the function
        // must reset the value itself and not just keep the higher one.
        best.value = 0.5f;
        EXPECT_EQ(CONCEPT::FindBestPatternMatch(cat, &best, c.pattern, c.slot, c.mode, c.excluded,
                                                RITER_FILTERS[1]),
                  &best);
        if (!c.expected) {
            EXPECT_EQ(best.value, 0.0f);
            EXPECT_EQ(best.a, nullptr);
            EXPECT_EQ(best.b, nullptr);
            // The checks below read the expected relation, which is null here.
            continue;
        }
        EXPECT_EQ(best.a, &c.expected->data);
        EXPECT_EQ(best.b, c.pattern);
        // The size of the score is left open; the table fixes the winner, not the scoring.
        EXPECT_GT(best.value, 0.0f);
    }
    // A null concept has no relations to compare and must give the same empty score as a search
    // without a match.
    RELATION_COMPARE_t none(nullptr, nullptr, -1);
    CONCEPT::FindBestPatternMatch(nullptr, &none, &likesFishPattern, 0, 0, nullptr, RITER_FILTERS[1]);
    EXPECT_EQ(none.value, 0.0f);
}

//-------------------------------------------------------------------------
// Relation lists
//-------------------------------------------------------------------------

TEST(RelationRoutinesList, AddDistinctKeepsNoMutualMatches)
{
    GRAPH g;
    CONCEPT* animal = g.Make("animal", 0);
    CONCEPT* cat = g.Make("cat", 1);
    CONCEPT* mouse = g.Make("mouse", 1);
    CONCEPT* chase = g.Make("chase", 0);
    CONCEPT* eat = g.Make("eat", 0);
    g.Parent(cat, animal);
    g.Parent(mouse, animal);
    RELATION* general = g.Raw(animal, chase, animal, 1.0f);
    RELATION* specific = g.Raw(cat, chase, mouse, 1.0f);
    RELATION* eats = g.Raw(cat, eat, mouse, 1.0f);
    RELATION* eatsToo = g.Raw(mouse, eat, cat, 1.0f);
    struct {
        const char* name;
        std::vector<RELATION*> listed;
        RELATION* added;
        std::vector<RELATION*> expected;
    } cases[] = {
        {"a relation an entry covers is not added", {general}, specific, {general}},
        {"an entry the relation covers leaves, order kept", {eats, specific, eatsToo}, general,
         {eats, eatsToo, general}},
        {"unrelated relations are appended", {eats}, specific, {eats, specific}},
        {"the same relation twice", {specific}, specific, {specific}},
        {"into an empty list", {}, eats, {eats}},
        {"null adds nothing", {eats}, nullptr, {eats}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DYN_ARRAY<RELATION*> list;
        // Push returns the address of the new slot, and the relation is stored through it. The
        // list is filled directly, so the starting entries do not go through the check under test.
        for (RELATION* r : c.listed)
            *list.Push() = r;
        RELATION_LIST::AddDistinct(&list, c.added);
        // An ASSERT, because the loop below runs to the list's count and would read past the
        // expected entries if the list were longer.
        ASSERT_EQ(list.count, static_cast<int32_t>(c.expected.size()));
        for (int32_t i = 0; i < list.count; ++i)
            EXPECT_EQ(list[i], c.expected[i]) << "entry " << i;
    }
}

//-------------------------------------------------------------------------
// Position holder
//-------------------------------------------------------------------------

// A 3D-position attachment as far as the search sees it: an element whose
// type is IPOSITION3D. Free-standing, so the test frees it itself.
struct POSITION_PROBE : INTERFACEABLE {
    POSITION_PROBE() : INTERFACEABLE(nullptr) {}
    TYPE_DESC* GetType() const override { return StaticType(ST_IPOSITION3D); }
};

// cup on table in room; the room carries the position.
struct PLACE_GRAPH {
    // Order matters here too: the relations need the concepts above them, and the attachment must
    // exist before the constructor body hangs it on the room.
    GRAPH g;
    CONCEPT* geoPos = g.Make("geoPosAction", 0);
    CONCEPT* room = g.Make("room", 0);
    CONCEPT* table = g.Make("table", 0);
    CONCEPT* cup = g.Make("cup", 0);
    CONCEPT* island = g.Make("island", 0);
    RELATION* tableInRoom = g.Raw(table, geoPos, room, 1.0f);
    RELATION* cupOnTable = g.Raw(cup, geoPos, table, 1.0f);
    std::unique_ptr<POSITION_PROBE> position = std::make_unique<POSITION_PROBE>();

    PLACE_GRAPH() { INTERFACEABLE::Attach(room, position.get(), 0); }
};

// The walk goes from the start to its place and on to that place's place until an element with a
// position is found. Which entry comes back depends on the link. From cup, a position link gives
// the room's own first entry, while a plain link gives the entry by which cup itself stands on
// table.
TEST(RelationRoutinesPosition, FindPositionHolderClimbsThePlaces)
{
    struct {
        const char* name;
        uint32_t geoPosFlags;
        int start;         // 0 room, 1 table, 2 cup, 3 island
        int holderFound;
        int expectedEntry; // 0 room's first entry, 1 table's place entry, 2 cup's place entry
    } cases[] = {
        {"own attachment", 0, 0, 1, 0},
        {"place of a place, through a position link", kConceptPositionLink, 2, 1, 0},
        {"place of a place, through a plain link", 0, 2, 1, 2},
        {"direct place, plain link", 0, 1, 1, 1},
        {"no place", 0, 3, 0, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PLACE_GRAPH t;
        // The flag is set on the link concept after the relations were made, so the search has to
        // read it at the time of the call. The graph is rebuilt for each case, which keeps the
        // flag from reaching the next one.
        t.geoPos->conceptFlags |= c.geoPosFlags;
        CONCEPT* starts[] = {t.room, t.table, t.cup, t.island};
        POSITION_HOLDER_t holder = {nullptr, nullptr};
        // The last argument is 0 for room and cup and 1 for table and island, so both values are
        // used across the table.
        EXPECT_EQ(CONCEPT::FindPositionHolder(starts[c.start], &holder, c.start % 2), &holder);
        if (!c.holderFound) {
            EXPECT_EQ(holder.holder, nullptr);
            // No holder still means a real entry, the shared end entry, so a caller can read it
            // without a null check.
            EXPECT_EQ(holder.entry, SharedEndEntry());
            continue;
        }
        EXPECT_EQ(holder.holder, t.position.get());
        // Indexed by expectedEntry. End 0 is the subject, so the two place entries are those of
        // table and cup in their own relations, not those of the places they point to.
        COMPLETE_RELATION* entries[] = {CONCEPT::FirstRelationEnd(t.room), t.tableInRoom->FindEndEntry(0),
                                        t.cupOnTable->FindEndEntry(0)};
        EXPECT_EQ(holder.entry, entries[c.expectedEntry]);
    }
}

// From a the walk goes to b and back to a; self is its own place. Neither meets a position, so the
// search must notice the repeat to return at all. A null start gives the same empty result.
TEST(RelationRoutinesPosition, LoopsOfPlacesHoldNothing)
{
    GRAPH g;
    CONCEPT* geoPos = g.Make("geoPosAction", 0);
    CONCEPT* a = g.Make("a", 0);
    CONCEPT* b = g.Make("b", 0);
    CONCEPT* self = g.Make("self", 0);
    g.Raw(a, geoPos, b, 1.0f);
    g.Raw(b, geoPos, a, 1.0f);
    g.Raw(self, geoPos, self, 1.0f);
    for (CONCEPT* start : {a, self, static_cast<CONCEPT*>(nullptr)}) {
        POSITION_HOLDER_t holder = {nullptr, nullptr};
        CONCEPT::FindPositionHolder(start, &holder, 1);
        EXPECT_EQ(holder.holder, nullptr);
        EXPECT_EQ(holder.entry, SharedEndEntry());
    }
}

//-------------------------------------------------------------------------
// Relation records
//-------------------------------------------------------------------------

TEST(RelationRoutinesRecords, ResolveEndFollowsNestedRecords)
{
    GRAPH g;
    CONCEPT* x = g.Make("x", 0);
    CONCEPT* y = g.Make("y", 0);
    CONCEPT* link = g.Make("link", 0);
    RELATION_DATA_t records[5];
    // Disguises a record's address as an element pointer. It may be compared but not used as an
    // element, since no such object lives there.
    auto as_end = [](RELATION_DATA_t* r) { return reinterpret_cast<INTERFACEABLE*>(r); };
    // Fields written directly: an end that points to a record is no element
    // that the record operations may look into.
    auto set = [](RELATION_DATA_t& r, INTERFACEABLE* s, INTERFACEABLE* l, INTERFACEABLE* t) {
        r.S = s;
        r.L = l;
        r.T = t;
        r.P = nullptr;
    };
    set(records[0], x, as_end(&records[1]), as_end(&records[2]));
    set(records[1], y, as_end(&records[2]), x);
    set(records[2], x, link, y);
    set(records[3], x, as_end(&records[3]), y); // nests into itself
    // An end pointing inside a record is not that record.
    set(records[4], x, reinterpret_cast<INTERFACEABLE*>(reinterpret_cast<char*>(&records[2]) + 8), y);
    // The array covers all five records, so a pointer to the start of one counts as nesting. A
    // pointer 8 bytes into the third does not and comes back unchanged.
    RELATION_DATA_ARRAY array{5, records};
    // The view from the second record on: the first lies just before it.
    RELATION_DATA_ARRAY tail{4, records + 1};
    // The record being resolved need not belong to the array; only the target of its end is
    // checked against it. Its subject points to the first record, which tail leaves out, so that
    // pointer is returned as it is.
    RELATION_DATA_t outside;
    set(outside, as_end(&records[0]), y, x);
    struct {
        const char* name;
        const RELATION_DATA_ARRAY* array;
        const RELATION_DATA_t* record;
        int32_t end;
        INTERFACEABLE* expected;
    } cases[] = {
        {"plain end", &array, &records[0], 0, x},
        {"two levels of nesting", &array, &records[0], 1, link},
        {"one level", &array, &records[0], 2, link},
        {"a record's own plain link", &array, &records[2], 1, link},
        {"missing end", &array, &records[0], 3, nullptr},
        {"a loop of nesting", &array, &records[3], 1, nullptr},
        {"inside a record", &array, &records[4], 1, reinterpret_cast<INTERFACEABLE*>(
                                                        reinterpret_cast<char*>(&records[2]) + 8)},
        {"a record before the array", &tail, &outside, 0, as_end(&records[0])},
        {"end index out of range", &array, &records[0], 4, nullptr},
        {"no array", nullptr, &records[0], 1, as_end(&records[1])},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RELATION_DATA_ARRAY::ResolveEnd(c.array, c.record, c.end), c.expected);
    }
}

// The copy takes the ends, truth and level of a relation's record but not the bit that marks the
// record as held by a relation. The other flags must come through unchanged.
TEST(RelationRoutinesRecords, AssignDetachedClearsOnlyTheHeldBit)
{
    GRAPH g;
    CONCEPT* a = g.Make("a", 0);
    CONCEPT* b = g.Make("b", 0);
    CONCEPT* c = g.Make("c", 0);
    CONCEPT* d = g.Make("d", 0);
    RELATION* relation = g.memory.NewRelation(RELATION_DATA_t(a, b, c, d, 0.5f, 0), 0x80);
    ASSERT_NE(relation, nullptr);
    relation->data.flags |= kRelationMarked | kRelationNoExpand;
    // Checked first because the test proves nothing unless the source has the bit that the copy
    // must lose.
    ASSERT_TRUE(relation->data.flags & kRelationHeld);
    // Filled with other values, a truth of -1 and every flag set, so that a field or bit the
    // assignment forgets shows up in the checks.
    RELATION_DATA_t copy(d, d, d, d, -1.0f, 0xFFFFFFFFu);
    EXPECT_EQ(RELATION_DATA_t::AssignDetached(&copy, &relation->data), &copy);
    EXPECT_EQ(copy.S, relation->data.S);
    EXPECT_EQ(copy.L, relation->data.L);
    EXPECT_EQ(copy.T, relation->data.T);
    EXPECT_EQ(copy.P, d);
    EXPECT_EQ(copy.fTruth, relation->data.fTruth);
    EXPECT_EQ(copy.level, relation->data.level);
    EXPECT_EQ(copy.flags, relation->data.flags & ~kRelationHeld);
    // Without the held bit the copy has no holder, although its ends equal those of a record that
    // has one.
    EXPECT_EQ(copy.Holder(), nullptr);
    EXPECT_EQ(RELATION_DATA_t::AssignDetached(nullptr, &relation->data), nullptr);
}

} // namespace
