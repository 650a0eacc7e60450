// Tests of MEMORY::FindDayPart: the latest part of the day not after the
// hour, the latest of all before the first one, and the children that name
// no part of a day (no time, or a class without children).
#include "memory/engine/structure/time_attachments.h"

#include "../model/graph_fixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

struct DAY : GRAPH {
    CONCEPT* dayPart = Make("dayPart", 0);

    // A child of "dayPart" with an ITIME at hour:minute on 2 January 1970 (UTC).
    CONCEPT* Part(const char* name, int32_t hour, int32_t minute, bool instance = true)
    {
        CONCEPT* c = Make(name, 0);
        Parent(c, dayPart);
        if (instance)
            INTERFACEABLE::SetInstanceLevel(c, 1, 1);
        ITIME* itime = ITIME::Create(&memory);
        if (itime) {
            ITIME::SetTime(itime, 86400 + hour * 3600 + minute * 60);
            INTERFACEABLE::Attach(c, itime, 1);
        }
        return c;
    }
};

std::string NameOf(CONCEPT* node)
{
    const char* name = node ? INTERFACEABLE::GetName(node) : nullptr;
    return name ? name : "(none)";
}

TEST(MemoryFindDayPart, LatestPartNotAfterTheHour)
{
    DAY g;
    g.Part("morning", 8, 0);
    g.Part("noon", 12, 30);
    g.Part("evening", 19, 0);
    // A class with children of its own is a part of the day too.
    CONCEPT* afternoon = g.Part("afternoon", 15, 0, false);
    g.Parent(g.Make("teaTime", 0), afternoon);
    // Skipped: a class without children, a child without time.
    g.Part("lateClass", 23, 0, false);
    CONCEPT* untimed = g.Make("untimed", 0);
    g.Parent(untimed, g.dayPart);
    INTERFACEABLE::SetInstanceLevel(untimed, 1, 1);
    ASSERT_NE(ITIME::GetInterface(g.memory.FindConceptByName("noon")), nullptr) << "ITIME is registered";

    struct {
        float hour;
        const char* expected;
    } cases[] = {
        {8.0f, "morning"},     {12.49f, "morning"},  {12.5f, "noon"},  {13.0f, "noon"},
        {15.0f, "afternoon"},  {23.9f, "evening"},   // the class at 23:00 is skipped
        {7.0f, "evening"},     // before the first part: the latest of all
        {0.0f, "evening"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NameOf(g.memory.FindDayPart(c.hour)), c.expected) << "hour " << c.hour;
}

TEST(MemoryFindDayPart, NoneWithoutParts)
{
    {
        GRAPH g; // no "dayPart" at all
        EXPECT_EQ(g.memory.FindDayPart(10.0f), nullptr);
    }
    {
        DAY g; // only children that name no part of a day
        g.Part("lateClass", 23, 0, false);
        g.Parent(g.Make("untimed", 1), g.dayPart);
        EXPECT_EQ(g.memory.FindDayPart(10.0f), nullptr);
    }
}

} // namespace
