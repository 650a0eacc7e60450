// Tests of the place of a concept nearest in time to a reference: times from
// the relations' time concepts, from their creation times while no time
// concept was seen, the memory's time as the default reference, and generic
// concepts looking at generic places only.
#include "memory/engine/structure/time_attachments.h"

#include "../model/graph_fixture.h"
#include "memory/model/relation.h"

#include <gtest/gtest.h>

namespace {

struct PLACES : GRAPH {
    CONCEPT* geoPos = Make("geoPosAction", 0);
    CONCEPT* timePos = Make("timePosAction", 0);
    CONCEPT* rex = Instance("Rex");

    CONCEPT* Instance(const char* name)
    {
        CONCEPT* c = Make(name, 4);
        INTERFACEABLE::SetInstanceLevel(c, 1, 1);
        return c;
    }

    CONCEPT* TimeAt(const char* name, int64_t t)
    {
        CONCEPT* c = Make(name, 0);
        EXPECT_NE(CONCEPT::GetOrCreateITIME(c, t), nullptr);
        return c;
    }
    // <who, a child of geoPosAction made the relation's face, place>, at the
    // memory clock; with a time, the face has that time position.
    RELATION* At(CONCEPT* who, CONCEPT* place, int32_t clock, CONCEPT* time)
    {
        memory.clock = clock;
        CONCEPT* link = Make("at", 2);
        Parent(link, geoPos);
        if (time)
            CONCEPT::CreateRelation(link, timePos, time, nullptr, 1.0f, 0);
        RELATION* r = CONCEPT::CreateRelation(who, link, place, nullptr, 1.0f, 0);
        INTERFACEABLE::Attach(r, link, 0);
        return r;
    }
};

TEST(NearestInTime, CreationTimesWithoutTimeConcepts)
{
    PLACES g;
    CONCEPT* park = g.Make("park", 4);
    CONCEPT* beach = g.Make("beach", 4);
    CONCEPT* home = g.Make("home", 4);
    g.At(g.rex, park, 100, nullptr);
    g.At(g.rex, beach, 200, nullptr);
    g.At(g.rex, home, 300, nullptr);
    g.memory.clock = 1000;
    struct {
        CONCEPT* reference;
        CONCEPT* expected;
        const char* what;
    } cases[] = {
        {g.TimeAt("t190", 190), beach, "nearest to 190"},
        {g.TimeAt("t150", 150), park, "50 from park and from beach: the first"},
        {g.TimeAt("t10", 10), park, "before every place"},
        {nullptr, home, "no reference: the memory's time (1000)"},
        {g.Make("timeless", 0), home, "a reference without time: the memory's time"},
    };
    for (const auto& c : cases) {
        CONCEPT::SEARCH_RESULT found;
        CONCEPT::FindNearestInTime(g.rex, &found, nullptr, c.reference);
        EXPECT_EQ(found.element, c.expected) << c.what;
    }
}

TEST(NearestInTime, TimeConceptsAndGenericConcepts)
{
    PLACES g;
    CONCEPT* park = g.Instance("park");
    CONCEPT* beach = g.Instance("beach");
    g.At(g.rex, park, 5000, g.TimeAt("t100", 100));
    g.At(g.rex, beach, 5001, g.TimeAt("t900", 900));
    CONCEPT::SEARCH_RESULT found;
    CONCEPT::FindNearestInTime(g.rex, &found, nullptr, g.TimeAt("t200", 200));
    EXPECT_EQ(found.element, park) << "the time concepts count, not the creation times";
    CONCEPT::FindNearestInTime(g.rex, &found, nullptr, g.TimeAt("t700", 700));
    EXPECT_EQ(found.element, beach);

    // A generic concept (level 0, no children) looks at generic places only.
    CONCEPT* dogs = g.Make("dogs", 0);
    CONCEPT* kennel = g.Make("kennel", 0);
    g.At(dogs, park, 100, nullptr);
    g.At(dogs, kennel, 5000, nullptr);
    CONCEPT::FindNearestInTime(dogs, &found, nullptr, g.TimeAt("t90", 90));
    EXPECT_EQ(found.element, kennel) << "the park is an instance place";
    CONCEPT::FindNearestInTime(nullptr, &found, nullptr, nullptr);
    EXPECT_EQ(found.entry->relation, nullptr);
}

} // namespace
