// Tests of the temporal comparison: whether a time is past and an event over,
// whether an event lies within another's time, the minutes of time
// expressions (units, day parts, chained times), the distance of two events,
// the climb to a time expression, and the order of two events by follow
// relations and by the minutes of their times level by level; cyclic and
// deep data end with a failure result.
#include "memory/engine/time_concepts.h"

#include "time_fixture.h"
#include "memory/engine/structure/accessors.h"
#include "memory/model/access_struct.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

//-------------------------------------------------------------------------
// Over and during
//-------------------------------------------------------------------------

TEST(EventCompare, APastTimeEndsBeforeTheMemoryTime)
{
    struct {
        const char* name;
        int64_t at;       // offset from the memory time
        int64_t duration; // seconds; -1: none
        int32_t expected;
    } cases[] = {
        {"100 s ago, 60 s long", -100, 60, 1},
        {"100 s ago, 120 s long", -100, 120, 0},
        {"100 s ago, exactly 100 s long", -100, 100, 0},
        {"100 s ago, no duration", -100, -1, 1},
        {"now", 0, -1, 0},
        {"in 10 s", 10, -1, 0},
    };
    TIME_GRAPH s;
    for (const auto& c : cases) {
        CONCEPT* time = s.Timed(c.name, s.time, kPinnedNow + c.at);
        ITIME* duration = nullptr;
        if (c.duration >= 0) {
            duration = ITIME::Create(&s.g.memory);
            duration->t = c.duration;
        }
        EXPECT_EQ(IsPast(time, duration), c.expected) << c.name;
    }
    EXPECT_EQ(IsPast(s.Word("no time"), nullptr), 0);
    EXPECT_EQ(IsPast(nullptr, nullptr), 0);
}

TEST(EventCompare, AnEventIsOverWhenItsTimeAndShortestDurationHavePassed)
{
    struct {
        const char* name;
        int64_t at;
        int32_t minutes[2]; // 0: none
        int32_t expected;
    } cases[] = {
        {"an hour ago for 30 min", -3600, {30, 0}, 1},
        {"an hour ago for 90 min", -3600, {90, 0}, 0},
        {"an hour ago, the shorter of 90 and 30 min", -3600, {90, 30}, 1},
        {"an hour ago, no duration", -3600, {0, 0}, 1},
        {"in an hour", 3600, {0, 0}, 0},
    };
    for (const auto& c : cases) {
        TIME_GRAPH s;
        CONCEPT* event = s.Word("lecture");
        CONCEPT::AddTimePos(event, s.Timed("start", s.time, kPinnedNow + c.at), 1.0f, 0);
        for (int32_t m : c.minutes)
            if (m)
                CONCEPT::AddDurationMinutes(event, static_cast<float>(m));
        EXPECT_EQ(CONCEPT::IsOver(event), c.expected) << c.name;
    }
    TIME_GRAPH s;
    EXPECT_EQ(CONCEPT::IsOver(s.Word("timeless")), 0);
}

TEST(EventCompare, DuringMeansStrictlyInsideTheOthersInterval)
{
    struct {
        const char* name;
        int64_t e, ep; // -1: no time
        int64_t x, xp;
        int32_t expected;
    } cases[] = {
        {"inside", kPinnedNow, 60, kPinnedNow, 3600, 1},
        {"same interval", kPinnedNow, 60, kPinnedNow, 60, 0},
        {"touching the lower bound", kPinnedNow - 3540, 60, kPinnedNow, 3600, 0},
        {"outside", kPinnedNow + 7200, 60, kPinnedNow, 3600, 0},
        {"around", kPinnedNow, 3600, kPinnedNow, 60, 0},
        {"no time in the other", kPinnedNow, 60, -1, 0, 0},
        {"no time in the event", -1, 0, kPinnedNow, 60, 1},
        {"neither has time", -1, 0, -1, 0, 0},
    };
    for (const auto& c : cases) {
        TIME_GRAPH s;
        CONCEPT* e = c.e >= 0 ? s.Timed("e", s.entity, c.e, c.ep) : s.Word("e");
        CONCEPT* x = c.x >= 0 ? s.Timed("x", s.entity, c.x, c.xp) : s.Word("x");
        EXPECT_EQ(CONCEPT::IsDuring(e, x), c.expected) << c.name;
    }
    // Placed at the other by a time position: during it whatever the values.
    TIME_GRAPH s;
    CONCEPT* talk = s.Timed("talk", s.entity, kPinnedNow, 3600);
    CONCEPT* morning = s.Timed("morning", s.time, kPinnedNow, 60);
    CONCEPT::AddTimePos(talk, morning, 1.0f, 0);
    EXPECT_EQ(CONCEPT::IsDuring(talk, morning), 1);
    EXPECT_EQ(CONCEPT::IsDuring(nullptr, morning), 0);
}

TEST(EventCompare, DuringComparesInTheFrameOfASharedTime)
{
    // A 14:05 talk of another date and a 13:00-15:00 session: within it once
    // both are read on the date of the day they share.
    constexpr int64_t kSessionNoonish = 1678456800; // 2023-03-10 14:00:00 UTC
    constexpr int64_t kOtherDate = 1671977100;      // 2022-12-25 14:05:00 UTC
    struct {
        const char* name;
        bool shared;
        int32_t expected;
    } cases[] = {{"no shared time", false, 0}, {"a shared day", true, 1}};
    for (const auto& c : cases) {
        TIME_GRAPH s;
        CONCEPT* talk = s.Timed("talk", s.entity, kOtherDate, 60);
        CONCEPT* session = s.Timed("session", s.entity, kSessionNoonish, 3600);
        if (c.shared) {
            CONCEPT* day = s.Timed("that day", s.time, kSessionNoonish, 43200);
            CONCEPT::AddTimePos(talk, day, 1.0f, 0);
            CONCEPT::AddTimePos(session, day, 1.0f, 0);
            // The talk keeps its own date: only the comparison reads it in the day's frame.
            ITIME::GetInterface(talk)->t = kOtherDate;
        }
        EXPECT_EQ(CONCEPT::IsDuring(talk, session), c.expected) << c.name;
    }
}

TEST(EventCompare, ASharedTimeIsTheReferenceFrame)
{
    TIME_GRAPH s;
    CONCEPT* shared = s.Timed("week", s.time, kPinnedNow, 86400);
    CONCEPT* own = s.Timed("own", s.time, kPinnedNow);
    CONCEPT* bare = s.Plain("bare", 3, s.time);
    CONCEPT* e = s.Word("e");
    CONCEPT* x = s.Word("x");
    CONCEPT* y = s.Word("y");
    CONCEPT::AddTimePos(e, own, 1.0f, 0);
    CONCEPT::AddTimePos(e, shared, 1.0f, 0);
    CONCEPT::AddTimePos(x, shared, 1.0f, 0);
    CONCEPT::AddTimePos(y, bare, 1.0f, 0);
    CONCEPT::AddTimePos(e, bare, 1.0f, 0);
    struct {
        CONCEPT* a;
        CONCEPT* b;
        CONCEPT* shared;    // concept of FindSharedTime(a, b)
        CONCEPT* reference; // FindReferenceTime(a, b)
    } cases[] = {
        {e, x, shared, shared}, {x, e, shared, shared}, {e, y, nullptr, nullptr}, {x, y, nullptr, nullptr},
        {e, nullptr, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        ITIME* found = FindSharedTime(c.a, c.b);
        EXPECT_EQ(N(found ? CONCEPT::Cast(found) : nullptr), N(c.shared)) << N(c.a) << " / " << N(c.b);
        EXPECT_EQ(N(FindReferenceTime(c.a, c.b)), N(c.reference)) << N(c.a) << " / " << N(c.b);
    }
}

//-------------------------------------------------------------------------
// Minutes
//-------------------------------------------------------------------------

TEST(EventCompare, UnitsCountTheirNumbersInMinutes)
{
    TIME_GRAPH s;
    CONCEPT* noNumber = s.Plain("some hours", 4, s.hour);
    struct {
        CONCEPT* node;
        float minutes;
    } cases[] = {
        {s.Count("two hours", s.hour, 2.0f), 120.0f},
        {s.Count("thirty seconds", s.second, 30.0f), 0.5f},
        {s.Count("45 min", s.minute, 45.0f), 45.0f},
        {noNumber, 0.0f},
        {s.Word("plain"), 0.0f},
        {nullptr, 0.0f},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(GetTimeMinutes(c.node), c.minutes) << N(c.node);
}

TEST(EventCompare, TimesAddUpAlongTheirTimePositionsAndDayParts)
{
    TIME_GRAPH s;
    // "20 past 14": 20 minutes positioned at 14 hours.
    CONCEPT* fourteen = s.Count("14 h", s.hour, 14.0f);
    CONCEPT* twenty = s.Count("20 min", s.minute, 20.0f);
    CONCEPT::AddTimePos(twenty, fourteen, 0.5f, 0);
    // A day part counts its origin: "morning" from 8 hours.
    CONCEPT* morning = s.Plain("morning", 3, s.dayPart);
    CONCEPT* eight = s.Count("8 h", s.hour, 8.0f);
    CONCEPT::CreateRelation(morning, s.originPosAction, eight, nullptr, 1.0f, 0);
    CONCEPT* tenPast = s.Count("10 min", s.minute, 10.0f);
    CONCEPT::AddTimePos(tenPast, morning, 0.5f, 0);
    CONCEPT* evening = s.Plain("evening", 3, s.dayPart);
    // The class of times ends the walk: what lies beyond it does not count.
    CONCEPT* atClass = s.Count("5 min", s.minute, 5.0f);
    CONCEPT::AddTimePos(atClass, s.time, 0.5f, 0);
    CONCEPT::AddTimePos(s.time, s.Count("3 h", s.hour, 3.0f), 0.5f, 0);
    struct {
        CONCEPT* node;
        float minutes;
    } cases[] = {
        // Only a day part reached while the sum is still 0 counts its origin.
        {twenty, 860.0f}, {morning, 480.0f}, {tenPast, 10.0f}, {evening, 0.0f}, {atClass, 5.0f},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(GetTimeMinutes(c.node), c.minutes) << N(c.node);
    // Distances between events go through their origins.
    CONCEPT* a = s.Word("a");
    CONCEPT* b = s.Word("b");
    CONCEPT::CreateRelation(a, s.originPosAction, twenty, nullptr, 1.0f, 0);
    CONCEPT::CreateRelation(b, s.originPosAction, morning, nullptr, 1.0f, 0);
    EXPECT_FLOAT_EQ(TimeDistanceMinutes(a, b), 380.0f);
    EXPECT_FLOAT_EQ(TimeDistanceMinutes(b, a), 380.0f);
    EXPECT_FLOAT_EQ(TimeDistanceMinutes(fourteen, eight), 360.0f) << "events without origin count themselves";
    EXPECT_FLOAT_EQ(TimeDistanceMinutes(a, nullptr), 0.0f);
}

TEST(EventCompare, CyclicTimesEndTheSumWithNothing)
{
    TIME_GRAPH s;
    CONCEPT* a = s.Count("a", s.hour, 1.0f);
    CONCEPT* b = s.Count("b", s.hour, 2.0f);
    CONCEPT::AddTimePos(a, b, 0.5f, 0);
    CONCEPT::AddTimePos(b, a, 0.5f, 0);
    EXPECT_FLOAT_EQ(GetTimeMinutes(a), 0.0f);
    // A day part that is its own origin.
    CONCEPT* part = s.Plain("loop part", 3, s.dayPart);
    CONCEPT::CreateRelation(part, s.originPosAction, part, nullptr, 1.0f, 0);
    EXPECT_FLOAT_EQ(GetTimeMinutes(part), 0.0f);
}

//-------------------------------------------------------------------------
// Time expressions
//-------------------------------------------------------------------------

// Two times of one kind: "h14" and "h10" under the expression "clock", which
// is a result of timePosAction.
struct CLOCK_TIMES : TIME_GRAPH {
    CONCEPT* result = CONCEPT::GetSubElement(timePosAction, 5, 1);
    CONCEPT* clock = Plain("clock", 4, result);
    CONCEPT* h14 = Kind("h14", 14.0f);
    CONCEPT* h10 = Kind("h10", 10.0f);
    CONCEPT* h14b = Kind("h14b", 14.0f);

    CONCEPT* Kind(const char* name, float hours)
    {
        CONCEPT* c = Plain(name, 6, clock);
        g.Parent(c, hour);
        CONCEPT::CreateRelation(c, linkAction, g.memory.GetNumberConcept(hours), nullptr, 1.0f, 0);
        return c;
    }
};

TEST(EventCompare, TheClimbStopsBelowAResultRole)
{
    CLOCK_TIMES s;
    ASSERT_NE(s.result, nullptr);
    CONCEPT* below = s.Plain("below", 8, s.h14);
    CONCEPT* loose = s.Word("loose");
    // A loop of main parents that never reaches a result role.
    CONCEPT* x = s.Plain("x", 5, s.entity);
    CONCEPT* y = s.Plain("y", 6, x);
    s.g.Raw(x, s.g.inherit, y, 1.0f);
    struct {
        CONCEPT* node;
        CONCEPT* expected;
    } cases[] = {{s.h14, s.clock}, {below, s.clock}, {s.clock, s.clock}, {loose, nullptr}, {y, nullptr},
                 {nullptr, nullptr}};
    for (const auto& c : cases)
        EXPECT_EQ(N(ClimbToTimeExpression(c.node)), N(c.expected)) << N(c.node);
}

//-------------------------------------------------------------------------
// Order of events
//-------------------------------------------------------------------------

TEST(EventCompare, EventsAreOrderedByFollowRelationsAndMinutes)
{
    CLOCK_TIMES s;
    CONCEPT* a = s.Word("A");
    CONCEPT* b = s.Word("B");
    AddFollower(b, a, 1.0f, 0); // B after A
    CONCEPT* child = s.Plain("child", 7, s.h14);
    struct {
        const char* name;
        CONCEPT* p;
        CONCEPT* q;
        int32_t expected;
    } cases[] = {
        {"B follows A", a, b, EVENT_BEFORE},
        {"B follows A, asked the other way", b, a, EVENT_AFTER},
        {"14:00 against 10:00", s.h14, s.h10, EVENT_AFTER},
        {"10:00 against 14:00", s.h10, s.h14, EVENT_BEFORE},
        {"the same minutes", s.h14, s.h14b, EVENT_SAME_TIME},
        {"a kind of the other", child, s.h14, EVENT_UNDECIDED},
        {"no time at all", s.Word("x"), s.Word("y"), EVENT_UNDECIDED},
        {"missing event", a, nullptr, EVENT_UNDECIDED},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CompareEvents(c.p, c.q), c.expected) << c.name;
}

TEST(EventCompare, ACoarserLevelOverridesAFinerOne)
{
    CLOCK_TIMES s;
    // 14:00 on day 1 against 10:00 on day 2: the days decide, though 14:00
    // alone comes after 10:00.
    CONCEPT* dayNumber = s.Plain("day number", 4, s.result);
    CONCEPT* unitOfDays = s.Plain("days", 2, s.entity);
    // Days counted as 24 hours each.
    auto dayOf = [&](const char* name, float hours) {
        CONCEPT* c = s.Plain(name, 6, dayNumber);
        s.g.Parent(c, s.hour);
        s.g.Parent(c, unitOfDays);
        CONCEPT::CreateRelation(c, s.linkAction, s.g.memory.GetNumberConcept(hours), nullptr, 1.0f, 0);
        return c;
    };
    CONCEPT* day1 = dayOf("day 1", 24.0f);
    CONCEPT* day2 = dayOf("day 2", 48.0f);
    CONCEPT::AddTimePos(s.h14, day1, 0.5f, 0);
    CONCEPT::AddTimePos(s.h10, day2, 0.5f, 0);
    EXPECT_EQ(CompareEvents(s.h14, s.h10), EVENT_BEFORE);
    EXPECT_EQ(CompareEvents(s.h10, s.h14), EVENT_AFTER);
}

TEST(EventCompare, AnExpressionPositionedInTheOtherIsWithin)
{
    CLOCK_TIMES s;
    // "clock" times are positioned in the "calendar" expression.
    CONCEPT* calendar = s.Plain("calendar", 4, s.result);
    CONCEPT* month = s.Plain("march", 6, calendar);
    CONCEPT::AddTimePos(s.clock, calendar, 0.5f, 0);
    struct {
        CONCEPT* p;
        CONCEPT* q;
        int32_t expected;
    } cases[] = {{s.h14, month, EVENT_WITHIN}, {month, s.h14, EVENT_CONTAINS}};
    for (const auto& c : cases)
        EXPECT_EQ(CompareEvents(c.p, c.q), c.expected) << N(c.p) << " / " << N(c.q);
}

TEST(EventCompare, AnEventWithoutMinutesIsPlacedThroughWhatItFollows)
{
    CLOCK_TIMES s;
    // "lunch" (no minutes, under the clock) follows 14:00; "early" follows 10:00.
    CONCEPT* lunch = s.Plain("lunch", 6, s.clock);
    CONCEPT* early = s.Plain("early", 6, s.clock);
    AddFollower(lunch, s.h14, 1.0f, 0);
    AddFollower(early, s.h10, 1.0f, 0);
    CONCEPT* drift = s.Plain("drift", 6, s.clock);
    struct {
        const char* name;
        CONCEPT* p;
        CONCEPT* q;
        int32_t expected;
    } cases[] = {
        // lunch after 14:00, 14:00 after 10:00: lunch after 10:00.
        {"lunch against 10:00", lunch, s.h10, EVENT_AFTER},
        {"10:00 against lunch", s.h10, lunch, EVENT_BEFORE},
        // early after 10:00, 10:00 before 14:00: nothing follows.
        {"early against 14:00", early, s.h14, EVENT_UNDECIDED},
        {"14:00 against early", s.h14, early, EVENT_UNDECIDED},
        {"nothing to follow", drift, s.h10, EVENT_UNDECIDED},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CompareEvents(c.p, c.q), c.expected) << c.name;
    EXPECT_EQ(CompareEventsThroughFollow(lunch, s.h10, 0), EVENT_AFTER);
    EXPECT_EQ(CompareEventsThroughFollow(lunch, s.h10, 1), EVENT_BEFORE);
    EXPECT_EQ(CompareEventsThroughFollow(drift, s.h10, 0), EVENT_UNDECIDED);
}

TEST(EventCompare, NothingIsDecidedAboutWhatTheOwnerDoesNotKnow)
{
    CLOCK_TIMES s;
    CONCEPT* owner = s.Plain("me", 2, s.entity);
    INTERFACEABLE::Attach(owner, s.g.memory.ownerAccess, 1);
    s.Link("knowledgeAction");
    ASSERT_EQ(CompareEvents(s.h14, s.h10), EVENT_AFTER);
    ASSERT_NE(CONCEPT::SetUnknownToOwner(s.clock, 1), nullptr);
    EXPECT_EQ(CompareEvents(s.h14, s.h10), EVENT_UNDECIDED);
    EXPECT_EQ(CompareEvents(s.h10, s.h14), EVENT_UNDECIDED);
}

TEST(EventCompare, TheNowConceptStandsForItsTimeAndNoneIsMade)
{
    CLOCK_TIMES s;
    CONCEPT* now = s.g.memory.GetNowConcept();
    ASSERT_NE(now, nullptr);
    CONCEPT::AddTimePos(now, s.h14, 1.0f, 0);
    EXPECT_EQ(CompareEvents(now, s.h10), EVENT_AFTER) << "now is 14:00";
    EXPECT_EQ(CompareEvents(s.h10, now), EVENT_BEFORE);
    // Comparing at other seconds makes no time concept.
    const int32_t times = s.TimeCount();
    for (int i = 1; i <= 5; ++i) {
        WALL_CLOCK_PIN::Value() = kPinnedNow + i;
        CompareEvents(s.h14, s.h10);
    }
    EXPECT_EQ(s.TimeCount(), times);
}

TEST(EventCompare, LoopsAndDeepChainsEndUndecided)
{
    CLOCK_TIMES s;
    // A time whose times loop back to it, in an expression positioned in the
    // other's: the comparison would move along the loop for ever.
    CONCEPT* calendar = s.Plain("calendar", 4, s.result);
    CONCEPT* month = s.Plain("march", 6, calendar);
    CONCEPT::AddTimePos(s.clock, calendar, 0.5f, 0);
    CONCEPT* p = s.Kind("p", 3.0f);
    CONCEPT* tp = s.Kind("tp", 5.0f);
    ASSERT_EQ(CompareEvents(p, month), EVENT_WITHIN);
    CONCEPT::AddTimePos(p, tp, 0.5f, 0);
    CONCEPT::AddTimePos(tp, p, 0.5f, 0);
    EXPECT_EQ(CompareEvents(p, month), EVENT_UNDECIDED);

    // A long chain of events without minutes, each following the previous:
    // placing the last one through the chain nests one comparison per link.
    std::vector<CONCEPT*> chain;
    CONCEPT* previous = s.h14;
    for (int i = 0; i < 200; ++i) {
        CONCEPT* next = s.Plain(("step " + std::to_string(i)).c_str(), 6, s.clock);
        AddFollower(next, previous, 1.0f, 0);
        chain.push_back(next);
        previous = next;
    }
    EXPECT_EQ(CompareEvents(chain[3], s.h10), EVENT_AFTER) << "a short way through the chain";
    EXPECT_EQ(CompareEvents(chain.back(), s.h10), EVENT_UNDECIDED) << "too deep";
}

} // namespace
