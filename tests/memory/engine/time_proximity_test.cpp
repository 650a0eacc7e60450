// Tests of the proximity of two times and of the relation search reading the
// time attachment through the memory's time service.
#include "memory/engine/structure/time_attachments.h"

#include "../model/graph_fixture.h"
#include "memory/model/core_types.h"
#include "memory/model/relation.h"

#include <gtest/gtest.h>

namespace {

CONCEPT* TimeConcept(GRAPH& g, const char* name, int64_t t)
{
    CONCEPT* c = g.Make(name, 0);
    EXPECT_NE(CONCEPT::GetOrCreateITIME(c, t), nullptr) << name;
    return c;
}

TEST(TimeProximity, Cases)
{
    GRAPH g;
    CONCEPT* hundred = TimeConcept(g, "t100", 100);
    CONCEPT* hundredFour = TimeConcept(g, "t104", 104);
    CONCEPT* alsoHundred = TimeConcept(g, "other t100", 100);
    CONCEPT* later = TimeConcept(g, "t1100", 1100);
    CONCEPT* timeless = g.Make("timeless", 0);
    // A float face is no time: only the time attachment counts.
    CONCEPT* floatOnly = g.Make("float only", 0);
    INTERFACEABLE::Attach(floatOnly, IFLOAT::Create(&g.memory, 100.0f), 0);
    struct {
        INTERFACEABLE* a;
        INTERFACEABLE* b;
        float expected;
        const char* what;
    } cases[] = {
        {hundred, hundredFour, 0.25f, "100 and 104"},
        {hundredFour, hundred, 0.25f, "either order"},
        {hundred, hundred, 1.0f, "the same element"},
        {hundred, alsoHundred, 1.0f, "the same time"},
        {hundred, later, 0.001f, "a thousand seconds apart"},
        {hundred, timeless, 0.5f, "one without a time"},
        {hundred, floatOnly, 0.5f, "a float face is not a time"},
        {timeless, nullptr, 1.0f, "neither has a time"},
    };
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(ITIME::Proximity(c.a, c.b), c.expected) << c.what;
        EXPECT_FLOAT_EQ(TimeMatch(c.a, c.b), c.expected) << c.what << " (the relation search's rule)";
    }
}

} // namespace
