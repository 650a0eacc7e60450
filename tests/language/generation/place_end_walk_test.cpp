// Where a thing is placed among a relation's ends, found from the ends'
// few placing records, gives what the walk of all the thing's records and
// of each of their links gives, in a memory that has said the everyday
// table and after a placing relation is made, denied and destroyed.
#include "everyday_table.h"
#include "used_memory_walks.h"

#include "language/generation/own_relations.h"
#include "memory/model/element_memory.h"
#include "memory/model/memory_lock.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

struct PLACE_CHECK {
    int compared = 0;
    int placedThrough = 0; // answers a placing relation gave
};

// Every concept the relation holds, each subject and link of a placing
// relation and each subject of a relation through such a link, as the
// place of each relation given.
void ComparePlaces(DIALOG_MEMORY& m, GENERATED_SENTENCE* said, const std::vector<RELATION*>& relations,
                   PLACE_CHECK* check)
{
    CONCEPT* geoPos = m.memory->GetAccessConcept(AX_geoPosAction);
    LINK_KIND placing(geoPos);
    std::set<CONCEPT*> placed;
    TYPE_TABLE* table = m.memory->GetTableFor(StaticType(ST_RELATION));
    ASSERT_NE(table, nullptr);
    for (void* element : table->elements) {
        RELATION* r = static_cast<RELATION*>(element);
        if (r && !IsDestroyedElement(r) && placing(r))
            for (int32_t end : {0, 1})
                if (EndConcept(r, end))
                    placed.insert(EndConcept(r, end));
    }
    std::set<CONCEPT*> places = placed;
    for (void* element : table->elements) {
        RELATION* r = static_cast<RELATION*>(element);
        if (r && !IsDestroyedElement(r) && EndConcept(r, 0) && placed.count(EndConcept(r, 1)))
            places.insert(EndConcept(r, 0));
    }
    for (RELATION* relation : relations) {
        std::set<CONCEPT*> asked = places;
        for (int32_t end = 0; end < 4; ++end)
            if (EndConcept(relation, end))
                asked.insert(EndConcept(relation, end));
        for (CONCEPT* place : asked) {
            const int32_t expected = PlaceEndByWalk(said, place, relation, placing);
            ++check->compared;
            check->placedThrough += expected != -1 && expected != GENERATED_SENTENCE::GetEndIndex(said, place, relation);
            EXPECT_EQ(said->FindPlaceEndIndex(place, relation), expected)
                << NameOf(place) << " in a relation through " << NameOf(EndConcept(relation, 1));
        }
    }
}

} // namespace

TEST(UsedMemoryWalks, PlaceEndsAnswerAsTheWalksAfterTheTableIsSaid)
{
    std::string error;
    const std::vector<EVERYDAY_ROW> rows = ReadEverydayTable(&error);
    ASSERT_FALSE(rows.empty()) << error;
    DIALOG_MEMORY m("PlaceEndWalks");
    MEMORY_LOCK lock(m.memory);
    GENERATED_SENTENCE* said = nullptr;
    std::vector<RELATION*> relations;
    for (const EVERYDAY_ROW& row : rows) {
        RELATION* relation = BuildEverydayRelation(m, row, nullptr);
        if (GENERATED_SENTENCE* s = SayEverydayRow(m, row, relation))
            said = s;
        // A sample of the relations, each asked of every place: the thing
        // said most is walked whole for each.
        if (relation && (&row - rows.data()) % 7 == 0)
            relations.push_back(relation);
    }
    ASSERT_NE(said, nullptr);

    // A thing placed at one of a said relation's ends through a link of its
    // own, that place made, denied, then destroyed.
    CONCEPT* geoPos = m.memory->GetAccessConcept(AX_geoPosAction);
    RELATION* relation = relations.front();
    CONCEPT* end = EndConcept(relation, 0);
    ASSERT_NE(end, nullptr);
    CONCEPT* thing = m.memory->CreateConcept(nullptr, "placeWalksThing", 0, 1.0f);
    CONCEPT* face = m.memory->CreateConcept(nullptr, "placeWalksFace", 0, 1.0f);
    CONCEPT* other = m.memory->CreateConcept(nullptr, "placeWalksOther", 0, 1.0f);
    CONCEPT::CreateRelation(thing, face, other, nullptr, 1.0f, 0);
    PLACE_CHECK check;
    ComparePlaces(m, said, relations, &check);
    RELATION* placing = CONCEPT::CreateRelation(face, geoPos, end, nullptr, 1.0f, 0);
    ASSERT_NE(placing, nullptr);
    ComparePlaces(m, said, {relation}, &check);
    EXPECT_EQ(said->FindPlaceEndIndex(thing, relation), 0) << "placed through its face at the subject";
    placing->data.fTruth = -1.0f;
    ComparePlaces(m, said, {relation}, &check);
    INTERFACEABLE::Destroy(placing);
    ComparePlaces(m, said, {relation}, &check);
    EXPECT_GT(check.compared, 500);
    EXPECT_GT(check.placedThrough, 0);
}
