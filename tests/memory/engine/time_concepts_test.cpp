// Tests of the time, place, day and duration concepts: named days at local
// noon made once per date in any zone, today's single inheritance, durations
// and the shortest one, the time concept made for a concept or a relation
// face, time positions carrying a concept's own time, places and the owner's
// place, the now concept under a pinned wall clock, the relation time face,
// and the time target query.
#include "memory/engine/time_concepts.h"

#include "time_instants.h"
#include "time_fixture.h"
#include "memory/engine/structure/accessors.h"
#include "memory/model/core_types.h"
#include "memory/model/relation_face.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

// Reads a concept's time for comparison. -12345 stands for a missing concept or ITIME, so the
// check fails with a visible value instead of following a null pointer.
int64_t TimeValue(CONCEPT* node)
{
    ITIME* itime = node ? ITIME::GetInterface(node) : nullptr;
    return itime ? itime->t : -12345;
}

//-------------------------------------------------------------------------
// Days and today
//-------------------------------------------------------------------------

TEST(TimeConcepts, ADayIsMadeOnceAtLocalNoonInEveryZone)
{
    // Each noon is 12:00 UTC, 1796990400, shifted by the zone: Paris is one hour ahead and so 3600
    // less, New York five hours behind and so 18000 more. In the two zone strings the number after
    // the brackets has the reversed sign of POSIX: "<+14>-14" is 14 hours ahead of UTC.
    struct {
        const char* zone;
        int64_t noon; // 11 December 2026, 12:00 local
    } cases[] = {
        {kZoneUtc, 1796990400},
        {kZoneParis, 1796986800},
        {kZoneNewYork, 1797008400},
        // Local noon there is 22:00 UTC of the day before: the day must still
        // be found again under its own date.
        {"<+14>-14", 1796940000},
        {"<-11>11", 1797030000},
    };
    for (const auto& c : cases) {
        TIME_GRAPH s;
        TIME_ZONE_PIN::Set(c.zone);
        // The class itself is no particular day, whatever value it carries.
        ITIME::GetInterface(s.day)->t = c.noon;
        CONCEPT* first = s.g.memory.GetOrCreateDay(11, 12, 2026);
        ASSERT_NE(first, nullptr) << c.zone;
        // Counted after the first call, which may add concepts; the second call must leave the
        // number as it is.
        const int32_t concepts = s.ConceptCount();
        EXPECT_EQ(s.g.memory.GetOrCreateDay(11, 12, 2026), first) << c.zone;
        EXPECT_EQ(s.ConceptCount(), concepts) << c.zone << ": nothing made the second time";
        EXPECT_EQ(N(first), "Day:11/12/2026") << c.zone;
        EXPECT_EQ(TimeValue(first), c.noon) << c.zone;
        // Half a day on both sides of noon covers the whole date.
        EXPECT_EQ(ITIME::GetInterface(first)->p, 43200) << c.zone << ": the precision of the day class";
        EXPECT_TRUE(CONCEPT::IsA(first, s.day)) << c.zone;
        EXPECT_TRUE(CONCEPT::IsA(first, s.time)) << c.zone;
        EXPECT_EQ(INTERFACEABLE::GetInstanceLevel(first), 0) << c.zone;
        // Another date is another concept.
        CONCEPT* next = s.g.memory.GetOrCreateDay(12, 12, 2026);
        EXPECT_NE(next, first) << c.zone;
        EXPECT_EQ(N(next), "Day:12/12/2026") << c.zone;
    }
}

TEST(TimeConcepts, NoDayForADateThatDoesNotExist)
{
    TIME_GRAPH s;
    // The rows break the day, the month or both limits of each; 1 January 1960 is a real date, but
    // days before 1970 are refused as well.
    struct {
        int32_t day, month, year;
    } cases[] = {{31, 2, 2026}, {0, 1, 2026}, {1, 13, 2026}, {1, 0, 2026}, {32, 1, 2026}, {1, 1, 1960}};
    const int32_t concepts = s.ConceptCount();
    for (const auto& c : cases)
        EXPECT_EQ(s.g.memory.GetOrCreateDay(c.day, c.month, c.year), nullptr) << c.day << "/" << c.month << "/" << c.year;
    // A refused date must not leave a partly built concept behind, so the count is checked besides
    // the null answers.
    EXPECT_EQ(s.ConceptCount(), concepts);
    // Leap day: exists in 2024 only.
    EXPECT_NE(s.g.memory.GetOrCreateDay(29, 2, 2024), nullptr);
    EXPECT_EQ(s.g.memory.GetOrCreateDay(29, 2, 2026), nullptr);
}

TEST(TimeConcepts, TodayIsTheDayOfTheMemoryTimeWithOneTodayParent)
{
    TIME_GRAPH s;
    CONCEPT* today = s.g.memory.GetTodayConcept();
    ASSERT_NE(today, nullptr);
    EXPECT_EQ(N(today), "Day:11/12/2026");
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(s.g.memory.GetTodayConcept(), today);
    // The six calls so far share one parent relation to today. Repeated calls must look for it
    // before adding it, or the relations would pile up.
    EXPECT_EQ(s.g.CountParentRelations(today, s.today), 1) << "asking again adds nothing";
    // Today is no separate concept: asking for the same date by its numbers gives the same day.
    EXPECT_EQ(s.g.memory.GetOrCreateDay(11, 12, 2026), today);
    // The memory time moves on to the next day.
    s.SetMemoryTime(kPinnedNow + 86400);
    CONCEPT* tomorrow = s.g.memory.GetTodayConcept();
    EXPECT_EQ(N(tomorrow), "Day:12/12/2026");
    EXPECT_EQ(s.g.CountParentRelations(tomorrow, s.today), 1);
}

TEST(TimeConcepts, NoDayWithoutTheDayClass)
{
    // A plain GRAPH has none of the time classes that TIME_GRAPH adds. The four creators answer
    // null then, so callers have to be ready for it.
    GRAPH g;
    EXPECT_EQ(g.memory.GetOrCreateDay(11, 12, 2026), nullptr);
    EXPECT_EQ(g.memory.GetTodayConcept(), nullptr);
    EXPECT_EQ(g.memory.CreateTimeConcept(), nullptr);
    EXPECT_EQ(g.memory.CreateDuration(5), nullptr);
}

//-------------------------------------------------------------------------
// Durations
//-------------------------------------------------------------------------

TEST(TimeConcepts, ADurationCountsItsMinutes)
{
    TIME_GRAPH s;
    CONCEPT* d = s.g.memory.CreateDuration(90);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(N(d), "90 minutes");
    // The value is kept in seconds, 90 * 60 = 5400, while the name, the linked number and
    // GetTimeMinutes speak of minutes.
    EXPECT_EQ(TimeValue(d), 5400);
    EXPECT_TRUE(CONCEPT::IsA(d, s.minute));
    CONCEPT* number = CONCEPT::GetNumberResult(d);
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(N(number), "figure:90");
    EXPECT_FLOAT_EQ(GetTimeMinutes(d), 90.0f);

    CONCEPT* event = s.Word("meeting");
    // Fractions are cut toward zero: -2.9 gives -2, where rounding down would give -3, and 0.4
    // still makes a duration, of 0 minutes. NaN, infinity and 1e10, which is more than a 32-bit
    // integer holds, give no relation.
    struct {
        float minutes;
        const char* expected; // null: no duration
    } cases[] = {{2.9f, "2 minutes"},
                 {-2.9f, "-2 minutes"},
                 {0.4f, "0 minutes"},
                 {std::nanf(""), nullptr},
                 {1.0e10f, nullptr},
                 {std::numeric_limits<float>::infinity(), nullptr}};
    for (const auto& c : cases) {
        RELATION* r = CONCEPT::AddDurationMinutes(event, c.minutes);
        if (!c.expected) {
            EXPECT_EQ(r, nullptr) << c.minutes;
            continue;
        }
        ASSERT_NE(r, nullptr) << c.minutes;
        EXPECT_EQ(r->data.S, event) << c.minutes;
        EXPECT_EQ(r->data.L, s.timeAction) << c.minutes;
        EXPECT_EQ(N(r->data.T), c.expected) << c.minutes;
        EXPECT_EQ(r->GetTruth(), 1.0f) << c.minutes;
    }
}

TEST(TimeConcepts, TheDurationAnsweredIsTheShortestOrTheFirst)
{
    TIME_GRAPH s;
    CONCEPT* event = s.Word("trip");
    CONCEPT::SEARCH_RESULT found;
    CONCEPT::GetDuration(event, &found, 0);
    // The entry is there even when nothing was found; its null relation is the sign to test.
    // Reading entry before relation is therefore possible without a null check.
    EXPECT_EQ(found.entry->relation, nullptr) << "no duration: the end pair";
    EXPECT_EQ(found.element, nullptr);

    CONCEPT* ten = s.g.memory.CreateDuration(10);
    CONCEPT* five = s.g.memory.CreateDuration(5);
    // The longer duration is added first on purpose: the first one and the shortest one then
    // differ, and the two modes of GetDuration give different answers.
    CONCEPT::AddDuration(event, ten);
    CONCEPT::AddDuration(event, five);
    struct {
        int firstOnly;
        CONCEPT* expected;
    } cases[] = {{0, five}, {1, ten}};
    for (const auto& c : cases) {
        CONCEPT::GetDuration(event, &found, c.firstOnly);
        EXPECT_EQ(found.element, c.expected) << "first only " << c.firstOnly;
        ASSERT_NE(found.entry->relation, nullptr);
        // The element and the relation of the result have to belong together, so the relation must
        // end at the same duration.
        EXPECT_EQ(found.entry->relation->data.T, c.expected);
    }
}

//-------------------------------------------------------------------------
// Time positions
//-------------------------------------------------------------------------

TEST(TimeConcepts, AConceptGetsATimeAtTheMemoryTimeOnce)
{
    TIME_GRAPH s;
    CONCEPT* event = s.Word("storm");
    // The stamp differs from the memory time, which makes it visible that it is passed over for an
    // ordinary concept. A relation face does use it, as the next test shows.
    CONCEPT* made = CONCEPT::GetOrCreateTime(event, nullptr, kChristmas);
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(CONCEPT::IsA(made, s.time));
    EXPECT_EQ(TimeValue(made), kPinnedNow) << "a concept that is no relation ignores the stamp";
    EXPECT_EQ(GetTimeOf(event), made);
    EXPECT_EQ(CONCEPT::GetOrCreateTime(event, nullptr, -1), made) << "answered again";
    CONCEPT* other = s.Timed("dawn", s.time, kMarchTenth);
    // The order of choice is the time the concept already has, then the proposed one, then a new
    // one at the memory time. Repeated calls are therefore stable whatever is proposed later.
    EXPECT_EQ(CONCEPT::GetOrCreateTime(event, other, -1), made) << "the time it has wins over a proposed one";

    // A proposed time is taken by a concept without time.
    CONCEPT* rain = s.Word("rain");
    EXPECT_EQ(CONCEPT::GetOrCreateTime(rain, other, -1), other);
    EXPECT_EQ(GetTimeOf(rain), other);

    // A heavier concept does not take the time of a lighter one.
    CONCEPT* flood = s.Word("flood");
    CONCEPT* light = s.Timed("light", s.time, kMarchTenth);
    // A tag of 100 out of 65535 is a weight of about 0.0015, far below that of flood, so the
    // proposal is turned down and flood gets a time of its own.
    INTERFACEABLE::GetCluster(light)->weight.tag = 100;
    CONCEPT* own = CONCEPT::GetOrCreateTime(flood, light, -1);
    EXPECT_NE(own, light);
    EXPECT_EQ(GetTimeOf(flood), own);
}

TEST(TimeConcepts, ARelationFaceTakesTheRelationsTimeAndTodayOnTheSameDay)
{
    // The first two stamps must fall on the same day as kPinnedNow for the today link to appear.
    // Moving the pinned time to within an hour after midnight would break the second row.
    struct {
        const char* name;
        int64_t stamp; // -1: the relation's own time
        int64_t expected;
        bool today;
    } cases[] = {
        {"own time", -1, kPinnedNow - 60, true},
        {"stamp that day", kPinnedNow - 3600, kPinnedNow - 3600, true},
        {"stamp of another day", kChristmas, kChristmas, false},
    };
    for (const auto& c : cases) {
        TIME_GRAPH s;
        CONCEPT* a = s.Word("a");
        CONCEPT* b = s.Word("b");
        RELATION* r = CONCEPT::CreateRelation(a, s.followAction, b, nullptr, 1.0f, 0);
        ASSERT_NE(r, nullptr) << c.name;
        // Set before the time is made, since a stamp of -1 makes GetOrCreateTime read it. The
        // field has 32 bits, hence the cast from the 64-bit constant.
        r->creationTime = static_cast<int32_t>(kPinnedNow - 60);
        CONCEPT* face = GetOrCreateRelationConcept(r, nullptr);
        ASSERT_NE(face, nullptr) << c.name;
        CONCEPT* made = CONCEPT::GetOrCreateTime(face, nullptr, c.stamp);
        ASSERT_NE(made, nullptr) << c.name;
        EXPECT_EQ(TimeValue(made), c.expected) << c.name;
        EXPECT_EQ(GetTimeOf(face), made) << c.name;
        // The time concept has a time position of its own: the face points to the time, and the
        // time points to the day. For kChristmas, which is another day, the second link is
        // missing.
        CONCEPT* day = GetTimeOf(made);
        EXPECT_EQ(day != nullptr, c.today) << c.name;
        if (c.today) {
            EXPECT_EQ(N(day), "Day:11/12/2026") << c.name;
            EXPECT_TRUE(CONCEPT::IsA(day, s.today)) << c.name;
        }
    }
}

TEST(TimeConcepts, ATimePositionCarriesTheConceptsOwnTime)
{
    struct {
        float truth;
        int64_t expected;
    } cases[] = {
        // The half day of the reference spans the year, month and day: the
        // time of day stays the concept's own.
        {1.0f, 1678457107}, // 2023-03-10 14:05:07
        {0.0f, kChristmas},
    };
    for (const auto& c : cases) {
        TIME_GRAPH s;
        CONCEPT* event = s.Timed("match", s.entity, kChristmas);
        // The precision of 43200 matters: it makes the reference as wide as a day, so it sets the
        // date and leaves 14:05:07 alone.
        CONCEPT* when = s.Timed("that day", s.time, kMarchTenth, 43200);
        RELATION* r = CONCEPT::AddTimePos(event, when, c.truth, 0);
        ASSERT_NE(r, nullptr) << c.truth;
        EXPECT_EQ(r->data.L, s.timePosAction) << c.truth;
        EXPECT_EQ(r->data.T, when) << c.truth;
        EXPECT_EQ(TimeValue(event), c.expected) << c.truth;
    }
    TIME_GRAPH s;
    EXPECT_EQ(CONCEPT::AddTimePos(s.Word("x"), nullptr, 1.0f, 0), nullptr);
    GRAPH bare;
    CONCEPT* lone = bare.Make("lone", 1);
    // Without the timePosAction concept there is no link to make the relation with, so the answer
    // is null.
    EXPECT_EQ(CONCEPT::AddTimePos(lone, bare.Make("t", 1), 1.0f, 0), nullptr) << "no timePosAction";
}

//-------------------------------------------------------------------------
// Places
//-------------------------------------------------------------------------

TEST(TimeConcepts, PlacesComeFromTheConceptTheProposalOrTheOwner)
{
    TIME_GRAPH s;
    CONCEPT* event = s.Word("concert");
    EXPECT_EQ(CONCEPT::GetOrCreatePlace(event, nullptr), nullptr) << "no owner: no place";
    EXPECT_EQ(s.g.memory.GetOwnerPlace(), nullptr);

    CONCEPT* owner = s.Plain("me", 2, s.entity);
    // Attaching the memory's ownerAccess is what makes a concept the owner; from here on
    // GetOwnerPlace can find one and make its place.
    INTERFACEABLE::Attach(owner, s.g.memory.ownerAccess, 1);
    CONCEPT* home = s.g.memory.GetOwnerPlace();
    ASSERT_NE(home, nullptr);
    EXPECT_TRUE(CONCEPT::IsA(home, s.place));
    EXPECT_EQ(s.g.memory.GetOwnerPlace(), home) << "made once";
    // The same event that had no place before now takes the owner's and keeps it. That is why the
    // proposal of hall for it in the last check is ignored.
    EXPECT_EQ(CONCEPT::GetOrCreatePlace(event, nullptr), home);

    CONCEPT* hall = s.Plain("hall", 3, s.place);
    CONCEPT* party = s.Word("party");
    // party has no place yet, so the proposed one is taken and goes before the owner's home,
    // although an owner exists by now.
    EXPECT_EQ(CONCEPT::GetOrCreatePlace(party, hall), hall);
    EXPECT_EQ(CONCEPT::GetOrCreatePlace(party, nullptr), hall) << "the place it has";
    EXPECT_EQ(CONCEPT::GetOrCreatePlace(event, hall), home) << "the place it has wins";
}

//-------------------------------------------------------------------------
// Now
//-------------------------------------------------------------------------

TEST(TimeConcepts, TheNowConceptIsReusedWithinTheSameSecond)
{
    TIME_GRAPH s;
    CONCEPT* now = s.g.memory.GetNowConcept();
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(TimeValue(now), kPinnedNow);
    EXPECT_TRUE(CONCEPT::IsA(now, s.time));
    EXPECT_EQ(FindNowConcept(&s.g.memory), now);
    // Taken after the first call, so an equal count shows that the second one reused the time
    // instead of making another with the same value.
    const int32_t times = s.TimeCount();
    EXPECT_EQ(s.g.memory.GetNowConcept(), now);
    EXPECT_EQ(s.TimeCount(), times);

    // The score is 1 / (1 + distance in seconds): 0 gives 1, one second gives 0.5 and three
    // seconds give 0.25. The sign of the distance does not matter.
    struct {
        int64_t value;
        float score;
    } cases[] = {{kPinnedNow, 1.0f}, {kPinnedNow + 1, 0.5f}, {kPinnedNow - 3, 0.25f}};
    for (const auto& c : cases) {
        // -1 cannot be a score, so a call that forgot to write the result would show.
        float score = -1.0f;
        EXPECT_EQ(s.g.memory.FindNearestTime(c.value, &score), now) << c.value;
        EXPECT_FLOAT_EQ(score, c.score) << c.value;
    }
    // Only the wall clock is moved here, which shows that now follows the clock. One second is
    // enough for a new concept, and the old one keeps its value.
    WALL_CLOCK_PIN::Value() = kPinnedNow + 1;
    EXPECT_EQ(FindNowConcept(&s.g.memory), nullptr) << "a score of 0.5 is not close enough";
    CONCEPT* later = s.g.memory.GetNowConcept();
    EXPECT_NE(later, now);
    EXPECT_EQ(TimeValue(later), kPinnedNow + 1);
}

TEST(TimeConcepts, TheNearestTimeOfAnEmptyTableIsNone)
{
    MEMORY memory;
    float score = -1.0f;
    EXPECT_EQ(memory.FindNearestTime(kPinnedNow, &score), nullptr);
    // The score is written even when there is no time to answer, so a caller may read it without
    // looking at the pointer first.
    EXPECT_EQ(score, 0.0f);
    EXPECT_EQ(FindNowConcept(nullptr), nullptr);
}

//-------------------------------------------------------------------------
// Relation time face
//-------------------------------------------------------------------------

TEST(TimeConcepts, TheRelationFaceHoldsTheRelationsTime)
{
    TIME_GRAPH s;
    CONCEPT* a = s.Word("a");
    CONCEPT* b = s.Word("b");
    RELATION* r = CONCEPT::CreateRelation(a, s.followAction, b, nullptr, 1.0f, 0);
    ASSERT_NE(r, nullptr);
    CONCEPT* when = s.Timed("noon", s.time, kMarchTenth);
    RELATION* placed = AddLinkTimePos(r, when);
    ASSERT_NE(placed, nullptr);
    // The relation had no face when AddLinkTimePos was called; that call makes it, and the Cast
    // then finds it from the relation.
    CONCEPT* face = CONCEPT::Cast(r);
    ASSERT_NE(face, nullptr) << "the face was made";
    // The time position starts at the face, not at a or b: the relation itself is what happened at
    // that time.
    EXPECT_EQ(placed->data.S, face);
    EXPECT_EQ(placed->data.T, when);
    EXPECT_EQ(r->GetTimeConcept(), when);
    EXPECT_EQ(AddLinkTimePos(r, nullptr), nullptr);
    EXPECT_EQ(AddLinkTimePos(nullptr, when), nullptr);

    RELATION* other = CONCEPT::CreateRelation(b, s.followAction, a, nullptr, 1.0f, 0);
    ASSERT_NE(other, nullptr);
    // Set before EnsureFaceTime, which takes the time for the face from the relation's creation
    // time.
    other->creationTime = static_cast<int32_t>(kChristmas);
    CONCEPT* otherFace = EnsureFaceTime(other);
    ASSERT_NE(otherFace, nullptr);
    EXPECT_EQ(otherFace, CONCEPT::Cast(other));
    EXPECT_EQ(TimeValue(other->GetTimeConcept()), kChristmas);
    // EnsureFaceTime has this side effect besides making the time: the default situation of the
    // memory becomes the face it worked on.
    EXPECT_EQ(s.g.memory.GetDefaultSituation(), otherFace) << "the face is the current concept";
    // The first time is kept for comparison with the one after a second call, which must find it
    // and not add another.
    CONCEPT* time = other->GetTimeConcept();
    EXPECT_EQ(EnsureFaceTime(other), otherFace);
    EXPECT_EQ(other->GetTimeConcept(), time) << "one time";
    EXPECT_EQ(EnsureFaceTime(nullptr), nullptr);
}

//-------------------------------------------------------------------------
// Time target query
//-------------------------------------------------------------------------

TEST(TimeConcepts, TheTimeTargetQueryTakesKindsOfTheFourthEnd)
{
    TIME_GRAPH s;
    CONCEPT* party = s.Act("party");
    CONCEPT* dawn = s.Plain("dawn", 2, s.time);
    CONCEPT* tomorrow = s.Plain("tomorrow", 3, s.day);
    CONCEPT* someday = s.Plain("someday", 3, s.entity);
    // The one relation tested has dawn as its target and tomorrow as its fourth end; the query
    // answers the target and uses the fourth end as a filter.
    CONCEPT::CreateRelation(party, s.timePosAction, dawn, tomorrow, 1.0f, 0);
    // Asked through a question word, the known concept is what it stands for.
    CONCEPT* wh = s.Plain("whWord", 1, s.entity);
    CONCEPT* which = s.Plain("which party", 5, wh);
    // "which party" has no time relation of its own, so the query has to step over to its other
    // parent, party, to find dawn.
    s.g.Parent(which, party);
    // A null fourth end accepts any relation. s.day accepts this one because tomorrow is a kind of
    // day, while someday is neither tomorrow nor a class above it and gives null.
    struct {
        CONCEPT* node;
        CONCEPT* fourth;
        CONCEPT* expected;
    } cases[] = {{party, nullptr, dawn},   {party, tomorrow, dawn}, {party, s.day, dawn},
                 {party, someday, nullptr}, {which, nullptr, dawn}, {nullptr, nullptr, nullptr}};
    // Names are compared instead of pointers so that a failure can be read; N is also applied to
    // null here, for the rows without a concept or an answer.
    for (const auto& c : cases)
        EXPECT_EQ(N(QueryTimeTarget(c.node, c.fourth)), N(c.expected)) << N(c.node) << " / " << N(c.fourth);
}

} // namespace
