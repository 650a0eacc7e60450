// Tests of the time and position attachments: registration, ITIME values and
// their calendar, similarity, time of day, the dump fields (read from records
// and through a whole dump round trip, IFLOAT's and IPOSITION3D's included),
// inheritance of ITIME through parents and time positions, and positions.
#include "memory/engine/structure/time_attachments.h"

#include "../model/graph_fixture.h"
#include "time_instants.h"
#include "dump_test_support.h"
#include "time_zone_pin.h"
#include "core/json_reader.h"
#include "memory/model/core_types.h"
#include "memory/model/memory_lock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

namespace {

// Turns a calendar into one line of text, so that two records are compared field by field and a
// failure prints both. Nine integers of at most 11 characters, 8 blanks and the terminator need
// 108 bytes, which fit in 160.
std::string Calendar(const TIME_RECORD& r)
{
    char text[160];
    std::snprintf(text, sizeof(text), "%d %d %d %d %d %d %d %d %d", r.seconds, r.minutes, r.hours, r.dayOfMonth,
                  r.month, r.years, r.dayOfWeek, r.dayOfYear, r.daylight);
    return text;
}

// Gives the expected calendar of a time. It uses GmTimeRecord itself, so the tests that call it
// check that a calendar was brought in line with t, not that the conversion is right.
std::string UtcCalendar(int64_t t)
{
    TIME_RECORD record;
    GmTimeRecord(&record, t);
    return Calendar(record);
}

// Makes a concept with an ITIME of the given time and precision. p is written directly after
// creation, because GetOrCreateITIME takes a time but no precision. Null is passed on, so callers
// have to check the answer.
ITIME* TimeOf(GRAPH& g, const char* name, int64_t t, int64_t p)
{
    CONCEPT* c = g.Make(name, 0);
    ITIME* itime = CONCEPT::GetOrCreateITIME(c, t);
    if (itime)
        itime->p = p;
    return itime;
}

//-------------------------------------------------------------------------
// Registration and values
//-------------------------------------------------------------------------

TEST(TimeAttachments, TypesAreCompletedAtStartUp)
{
    ASSERT_NE(g_ITimeType, nullptr);
    ASSERT_NE(g_IPosition3DType, nullptr);
    EXPECT_EQ(g_ITimeType, StaticType(ST_ITIME));
    EXPECT_EQ(g_IPosition3DType, StaticType(ST_IPOSITION3D));
    EXPECT_EQ(g_ITimeType->objectSize, static_cast<int32_t>(sizeof(ITIME)));
    EXPECT_EQ(g_IPosition3DType->objectSize, static_cast<int32_t>(sizeof(IPOSITION3D)));
    EXPECT_EQ(g_ITimeType->dumpReadHook, &ITIME::ReadDump);
    EXPECT_EQ(StaticType(ST_IFLOAT)->dumpReadHook, &ReadDumpIFloat);
    // A second registration changes nothing.
    TYPE_DESC* before = g_ITimeType;
    RegisterTimePositionTypes();
    EXPECT_EQ(g_ITimeType, before);
    EXPECT_EQ(g_ITimeType->objectSize, static_cast<int32_t>(sizeof(ITIME)));
}

TEST(TimeAttachments, NewITimeIsEnteredInTheMemoryWithItsDefaults)
{
    MEMORY memory;
    ITIME* itime = ITIME::Create(&memory);
    ASSERT_NE(itime, nullptr);
    EXPECT_EQ(itime->t, 0);
    EXPECT_EQ(itime->p, 0);
    EXPECT_EQ(Calendar(itime->calendar), "0 0 0 0 0 0 0 0 -1");
    TYPE_TABLE* table = memory.GetTableByIndex(MT_ITIME);
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->elements.count, 1);
    // The table holds untyped pointers to the INTERFACEABLE part. The cast to that base has to
    // come before the cast to void*, since a base part may lie at another address than the whole
    // object.
    EXPECT_EQ(table->elements[0], static_cast<void*>(static_cast<INTERFACEABLE*>(itime)));
}

TEST(TimeAttachments, SetTime)
{
    MEMORY memory;
    memory.SetTime(1700000000);
    struct {
        const char* name;
        int64_t value;
        int64_t expected;
    } cases[] = {
        {"-1 is the memory time", -1, 1700000000},
        {"other negative values are kept, without calendar", -5, -5},
        {"second day of 1970", 86400, 86400},
        {"beyond 32 bits", int64_t{1} << 33, int64_t{1} << 33},
    };
    for (const auto& c : cases) {
        ITIME* itime = ITIME::Create(&memory);
        ASSERT_NE(itime, nullptr);
        // -1 is the one negative value with a special meaning here; -5 is stored as it is. Code
        // that wants to store a real -1 has to write t directly, as the round trip test does.
        ITIME::SetTime(itime, c.value);
        // The memory time may have moved by a second between the two calls.
        if (c.value == -1)
            EXPECT_NEAR(static_cast<double>(itime->t), static_cast<double>(c.expected), 1.0) << c.name;
        else
            EXPECT_EQ(itime->t, c.expected) << c.name;
        // The expected calendar is built from the t that was stored, not from c.value, so the
        // check also holds for -1, where the stored time is the memory's.
        EXPECT_EQ(Calendar(itime->calendar), UtcCalendar(itime->t)) << c.name;
    }
    // Outside any memory there is no memory time: nothing changes.
    ITIME* loose = ITIME::Create(nullptr);
    ASSERT_NE(loose, nullptr);
    // 42 is a marker: it differs from the default 0, so the check below can tell "left alone" from
    // "reset".
    loose->t = 42;
    ITIME::SetTime(loose, -1);
    EXPECT_EQ(loose->t, 42);
    // Created without a memory, this ITIME is in no memory's table, so the test itself hands it to
    // the destroy hook of its type.
    g_ITimeType->destroyHook(g_ITimeType, static_cast<INTERFACEABLE*>(loose));
}

// The expected likeness is 1 / (distance * weight + 1), with the weight being tag / 65535. Ten
// seconds at full weight give 1/11, about 0.091; tag 0x8000 makes the distance about 5 and the
// likeness about 1/6; weight 0 removes the distance and gives 1. The distance in the last row is
// 2^64 - 2, more than a signed 64-bit difference can hold.
TEST(TimeAttachments, Similarity)
{
    MEMORY memory;
    struct {
        const char* name;
        int64_t t1;
        int64_t t2;
        uint16_t tag1; // 0xFFFF: weight 1.0
        float expected;
    } cases[] = {
        {"equal times", 1000, 1000, 0xFFFF, 1.0f},
        {"10 s apart, weights 1.0", 1000, 1010, 0xFFFF, 1.0f / 11.0f},
        {"order does not matter", 1010, 1000, 0xFFFF, 1.0f / 11.0f},
        {"half weight halves the distance", 1000, 1010, 0x8000, 1.0f / (10.0f * (32768.0f / 65535.0f) + 1.0f)},
        {"zero weight: always alike", 0, 1000000, 0, 1.0f},
        {"64-bit extremes do not overflow", INT64_MIN + 1, INT64_MAX, 0xFFFF, 0.0f},
    };
    for (const auto& c : cases) {
        ITIME* a = ITIME::Create(&memory);
        ITIME* b = ITIME::Create(&memory);
        ASSERT_TRUE(a && b);
        a->t = c.t1;
        b->t = c.t2;
        // The weight belongs to the cluster, not to the ITIME. It is set on a alone, the element
        // whose Similarity is called; b keeps the weight it was made with.
        INTERFACEABLE::GetCluster(a)->weight.tag = c.tag1;
        EXPECT_NEAR(a->Similarity(b, 0), c.expected, 1e-6) << c.name;
    }
    // The other element's ITIME is its cluster's; an element without one
    // is not alike at all.
    GRAPH g;
    ITIME* own = TimeOf(g, "noon", 1000, 0);
    CONCEPT* other = g.Make("other", 0);
    ASSERT_NE(own, nullptr);
    EXPECT_FLOAT_EQ(own->Similarity(other, 0), 0.0f);
    // The same element is asked about before and after it gets an ITIME, so the attachment alone
    // turns the answer from 0 into 1/11.
    CONCEPT::GetOrCreateITIME(other, 1010);
    EXPECT_NEAR(own->Similarity(other, 0), 1.0f / 11.0f, 1e-6);
}

TEST(TimeAttachments, SetTimeOfDayKeepsTheDateInEveryZone)
{
    // 2022-12-25 03:10:20 UTC.
    const int64_t morning = 1671937820;
    // The result is midnight UTC of the date, plus hour and minute, plus the seconds of the dated
    // time. For morning, midnight is 1671926400 and the seconds are 20, so 14:05 gives 1671926400
    // + 50700 + 20 = 1671977120. The negative time -3 supplies neither date nor seconds, which
    // leaves 50700.
    struct {
        const char* name;
        int64_t own;
        bool withReference;
        int32_t hour;
        int32_t minute;
        int64_t expected;
    } cases[] = {
        {"on the reference's date", 0, true, 14, 5, 1671977120},
        {"on its own date", morning, false, 14, 5, 1671977120},
        {"hours past the day roll over", morning, false, 24, 0, 1671926400 + 86400 + 20},
        {"no date: 1 January 1970", -3, false, 14, 5, 14 * 3600 + 5 * 60},
    };
    TIME_ZONE_PIN pin(kZoneUtc);
    MEMORY memory;
    ITIME* reference = ITIME::Create(&memory);
    ASSERT_NE(reference, nullptr);
    // The reference is set once and shared by the three zones, so a result that changes with the
    // zone can come from SetTimeOfDay alone.
    ITIME::SetTime(reference, morning);
    for (const char* zone : {kZoneUtc, kZoneParis, kZoneNewYork}) {
        TIME_ZONE_PIN::Set(zone);
        for (const auto& c : cases) {
            ITIME* itime = ITIME::Create(&memory);
            ASSERT_NE(itime, nullptr);
            ITIME::SetTime(itime, c.own);
            // A precision of 5 is put in first so that the 1800 expected afterwards must have been
            // written by SetTimeOfDay.
            itime->p = 5;
            ITIME::SetTimeOfDay(itime, c.hour, c.minute, c.withReference ? reference : nullptr);
            EXPECT_EQ(itime->t, c.expected) << c.name << " in " << zone;
            EXPECT_EQ(itime->p, 1800) << c.name;
            EXPECT_EQ(Calendar(itime->calendar), UtcCalendar(c.expected)) << c.name;
        }
    }
}

//-------------------------------------------------------------------------
// Dump fields
//-------------------------------------------------------------------------

TEST(TimeAttachmentsDump, ITimeFieldsAreWrittenAsIntegers)
{
    MEMORY memory;
    // Decimal digits are used up to 99999; from 100000 on the value is written as a quoted Base91
    // code. A negative value takes the code form too, as its unsigned 64-bit pattern: -1 becomes
    // the code of 2^64 - 1. A comma follows the last field as well.
    struct {
        int64_t t;
        int64_t p;
        std::string expected;
    } cases[] = {
        {28800, 10800, "t:28800,p:10800,"},
        {99999, 0, "t:99999,p:0,"},
        {100000, 60, "t:\"" + Base91Text(100000) + "\",p:60,"},
        {-1, 1, "t:\"" + Base91Text(~uint64_t{0}) + "\",p:1,"},
    };
    for (const auto& c : cases) {
        ITIME* itime = ITIME::Create(&memory);
        ASSERT_NE(itime, nullptr);
        itime->t = c.t;
        itime->p = c.p;
        char buffer[256];
        const int32_t written = itime->WriteDumpFields(buffer, sizeof(buffer));
        EXPECT_EQ(std::string(buffer), c.expected) << c.t;
        // The count returned is the length of the text without its terminator.
        EXPECT_EQ(written, static_cast<int32_t>(c.expected.size())) << c.t;
    }
    ITIME* itime = ITIME::Create(&memory);
    // A new ITIME writes "t:0,p:0,", which is 8 characters, so 8 bytes leave no place for the
    // terminator. The buffer is too small by exactly one byte.
    char small[8];
    EXPECT_EQ(itime->WriteDumpFields(small, sizeof(small)), -1) << "no room: refused, not cut";
}

TEST(TimeAttachmentsDump, ITimeFieldsAreReadInEitherIntegerForm)
{
    const std::string code = "\"" + Base91Text(1678440645) + "\"";
    // A frequency f is turned into the period p = 1/f, cut to an integer: 4 gives 0.25 and so 0,
    // while 0.5 gives 2. 1e-30 would give 1e30, beyond the 64-bit range, and leaves p as it was.
    // Keys apply in the order of the record, so the later of p and f decides. Case matters: T:3
    // does not set t.
    struct {
        const char* name;
        std::string record;
        int64_t t;
        int64_t p;
    } cases[] = {
        {"decimal", "{T:1,t:28800,p:10800}", 28800, 10800},
        {"quoted code", "{t:" + code + ",p:" + code + "}", 1678440645, 1678440645},
        {"frequency 4 truncates to 0", "{t:5,f:4}", 5, 0},
        {"frequency 0.5 gives 2", "{t:5,f:0.5}", 5, 2},
        {"frequency 0 has no period: p kept", "{t:5,p:7,f:0}", 5, 7},
        {"tiny frequency has no 64-bit period", "{t:5,p:7,f:1e-30}", 5, 7},
        {"not a number: p kept", "{t:5,p:7,f:\"nan\"}", 5, 7},
        {"p after f wins", "{f:0.5,p:7}", 0, 7},
        {"f after p wins", "{p:7,f:0.5}", 0, 2},
        {"other keys ignored", "{T:3,m:9,Up:1,x:4,t:6}", 6, 0},
        {"negative time kept", "{t:\"" + Base91Text(static_cast<uint64_t>(int64_t{-5})) + "\"}", -5, 0},
    };
    MEMORY memory;
    for (const auto& c : cases) {
        JSON_DOC doc(c.record.data(), c.record.size());
        ASSERT_EQ(doc.Parse(), 1) << c.name;
        // ReadDump both creates the element in the memory and fills it, and answers the base type,
        // hence the Cast before t and p can be read.
        INTERFACEABLE* element = ITIME::ReadDump(&memory, &doc.root);
        ITIME* itime = ITIME::Cast(element);
        ASSERT_NE(itime, nullptr) << c.name;
        EXPECT_EQ(itime->t, c.t) << c.name;
        EXPECT_EQ(itime->p, c.p) << c.name;
        // The record has no calendar of its own, so reading has to compute it from t, also when t
        // is missing and stays 0.
        EXPECT_EQ(Calendar(itime->calendar), UtcCalendar(c.t)) << c.name;
    }
}

TEST(TimeAttachmentsDump, IFloatFieldIsRead)
{
    // A record without v leaves 0, and when v is repeated the last one counts. Integer and
    // exponent forms are accepted as well as plain decimals.
    struct {
        const char* record;
        float expected;
    } cases[] = {
        {"{v:2.5}", 2.5f},
        {"{v:-3}", -3.0f},
        {"{v:1e+06}", 1.0e6f},
        {"{T:1}", 0.0f},
        {"{v:1,v:4}", 4.0f},
    };
    MEMORY memory;
    for (const auto& c : cases) {
        JSON_DOC doc(c.record, std::strlen(c.record));
        ASSERT_EQ(doc.Parse(), 1) << c.record;
        IFLOAT* number = IFLOAT::Cast(ReadDumpIFloat(&memory, &doc.root));
        ASSERT_NE(number, nullptr) << c.record;
        EXPECT_FLOAT_EQ(number->value, c.expected) << c.record;
    }
}

TEST(TimeAttachmentsDump, RoundTripKeepsTimesAndFloatsButNoPositions)
{
    // The rows cover both written forms and the values easily lost on the way: -1, which SetTime
    // would replace, a time before 1970, and a time and a precision that do not fit in 32 bits.
    struct {
        const char* name;
        int64_t t;
        int64_t p;
    } times[] = {
        {"morning", 28800, 10800},
        {"second day", 100000, 0},
        {"march", kMarchTenth, 43200},
        {"unset", -1, 60},
        {"before 1970", -86400, 1},
        {"far", int64_t{1} << 40, int64_t{1} << 33},
    };
    std::string text;
    {
        GRAPH g;
        // Declared after the graph, the lock is destroyed before it, so it is released while the
        // memory still exists.
        MEMORY_LOCK lock(&g.memory);
        for (const auto& c : times) {
            ITIME* itime = ITIME::Create(&g.memory);
            ASSERT_NE(itime, nullptr);
            // Stored as is: through SetTime, -1 would be the memory time.
            itime->t = c.t;
            GmTimeRecord(&itime->calendar, c.t);
            itime->p = c.p;
            INTERFACEABLE::Attach(g.Make(c.name, 0), itime, 0);
        }
        CONCEPT* pi = g.Make("pi", 0);
        INTERFACEABLE::Attach(pi, IFLOAT::Create(&g.memory, 3.25f), 0);
        CONCEPT* spot = g.Make("spot", 0);
        // spot gets a position and a time, so the loaded concept can show that losing one
        // attachment leaves the other in place.
        ASSERT_NE(CONCEPT::SetIPosition3D(spot, 1.0, 2.0, 3.0), nullptr);
        CONCEPT::GetOrCreateITIME(spot, 7);
        // The text is all that leaves the block: the first graph is gone before loading starts, so
        // whatever is found later was rebuilt from the dump.
        text = DumpToString(&g.memory);
    }
    // The closing brace directly after 10800 shows that the comma WriteDumpFields leaves after the
    // last field is dropped from the finished record.
    EXPECT_NE(text.find("t:28800,p:10800}"), std::string::npos) << text;
    EXPECT_NE(text.find("t:\"" + Base91Text(100000) + "\""), std::string::npos) << text;
    EXPECT_NE(text.find("v:3.25}"), std::string::npos) << text;

    MEMORY loaded;
    MEMORY_LOCK lock(&loaded);
    ASSERT_EQ(ParseDumpText(&loaded, text.data(), text.size(), GetProcessDumpConfig()), 1) << text;
    for (const auto& c : times) {
        CONCEPT* node = loaded.FindConceptByName(c.name);
        ASSERT_NE(node, nullptr) << c.name;
        ITIME* itime = ITIME::GetInterface(node);
        ASSERT_NE(itime, nullptr) << c.name;
        EXPECT_EQ(itime->t, c.t) << c.name;
        EXPECT_EQ(itime->p, c.p) << c.name;
        EXPECT_EQ(Calendar(itime->calendar), UtcCalendar(c.t)) << c.name;
    }
    CONCEPT* pi = loaded.FindConceptByName("pi");
    ASSERT_NE(pi, nullptr);
    ASSERT_NE(IFLOAT::GetInterface(pi), nullptr);
    EXPECT_FLOAT_EQ(IFLOAT::GetInterface(pi)->value, 3.25f);
    CONCEPT* spot = loaded.FindConceptByName("spot");
    ASSERT_NE(spot, nullptr);
    EXPECT_EQ(IPOSITION3D::GetInterface(spot), nullptr) << "positions do not survive a dump";
    ASSERT_NE(ITIME::GetInterface(spot), nullptr) << "the rest of the cluster does";
    EXPECT_EQ(ITIME::GetInterface(spot)->t, 7);
    // Six from the table above and one from spot. A higher count would mean that loading made an
    // ITIME for a concept that had none, such as pi.
    EXPECT_EQ(loaded.GetTableByIndex(MT_ITIME)->elements.count, 7);
    EXPECT_EQ(loaded.GetTableByIndex(MT_IPOSITION3D)->elements.count, 0);
}

//-------------------------------------------------------------------------
// Inheritance and time positions
//-------------------------------------------------------------------------

struct ATTACHMENT_TIME_GRAPH : GRAPH {
    // The GRAPH base is built before these members, so Make can be called in their initialisers,
    // and all five concepts exist before the constructor body links them.
    CONCEPT* timePos = Make("timePosAction", 0);
    CONCEPT* meeting = Make("meeting", 0);
    CONCEPT* standUp = Make("standUp", 1);
    CONCEPT* event = Make("event", 2);
    CONCEPT* day = Make("day", 0);

    ATTACHMENT_TIME_GRAPH()
    {
        // The chain runs from event through standUp to meeting, so the time given to meeting below
        // can be inherited over one step or two.
        Parent(standUp, meeting);
        Parent(event, standUp);
        // The class holds the time of day: 14:05:07 on 1 January 1970, one hour.
        ITIME* classTime = CONCEPT::GetOrCreateITIME(meeting, 50707);
        classTime->p = 3600;
        // The event happens on 10 March 2023 (a day-wide reference).
        ITIME* dayTime = CONCEPT::GetOrCreateITIME(day, kMarchTenth);
        // 43200 seconds is half a day to either side, wide enough for the reference to fix the
        // date but not the time of day.
        dayTime->p = 43200;
    }
};

TEST(TimeAttachments, GetOrCreateITimeInheritsAndFollowsTheTimePosition)
{
    ATTACHMENT_TIME_GRAPH g;
    MEMORY_LOCK lock(&g.memory);
    TIME_ZONE_PIN pin(kZoneParis);

    // No time position: copied from the class.
    ITIME* plain = CONCEPT::GetOrCreateITIME(g.standUp, -1);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->p, 3600);
    EXPECT_EQ(plain->t, 50707);
    EXPECT_EQ(CONCEPT::GetOrCreateITIME(g.standUp, 99), plain) << "the own ITIME is answered unchanged";
    EXPECT_EQ(plain->t, 50707);

    // With a time position on a day: the inherited time of day on that day.
    ASSERT_NE(CONCEPT::CreateRelation(g.event, g.timePos, g.day, nullptr, 1.0f, 0), nullptr);
    ITIME* placed = CONCEPT::GetOrCreateITIME(g.event, -1);
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->p, 3600);
    // Midnight UTC of that day is 1678406400, and adding the inherited 50707 gives 1678457107.
    // Paris is the pinned zone, so a computation in local time would miss this value by the zone's
    // offset.
    EXPECT_EQ(placed->t, 1678457107) << "2023-03-10 14:05:07 UTC";
    EXPECT_EQ(Calendar(placed->calendar), UtcCalendar(1678457107));

    // A stamp is set last.
    CONCEPT* stamped = g.Make("stamped", 3);
    g.Parent(stamped, g.meeting);
    // Unlike standUp, which ignored 99, this concept has no ITIME yet, so the stamp applies. It
    // replaces the inherited time but not the inherited precision.
    ITIME* withStamp = CONCEPT::GetOrCreateITIME(stamped, kChristmas);
    ASSERT_NE(withStamp, nullptr);
    EXPECT_EQ(withStamp->t, kChristmas);
    EXPECT_EQ(withStamp->p, 3600);

    // Nothing to inherit: a fresh ITIME.
    ITIME* fresh = CONCEPT::GetOrCreateITIME(g.Make("loner", 0), -1);
    ASSERT_NE(fresh, nullptr);
    // With neither stamp nor parent the time stays 0; here -1 does not bring in the memory time,
    // as it does in SetTime.
    EXPECT_EQ(fresh->t, 0);
    EXPECT_EQ(fresh->p, 0);
    EXPECT_EQ(CONCEPT::GetOrCreateITIME(nullptr, 0), nullptr);
}

TEST(TimeAttachments, SyncWithTime)
{
    ATTACHMENT_TIME_GRAPH g;
    MEMORY_LOCK lock(&g.memory);
    struct {
        const char* name;
        bool explicitDay;
        bool placed;
        int64_t expected;
    } cases[] = {
        {"explicit time concept", true, false, 1678457107},
        {"the concept's time position", false, true, 1678457107},
        {"no time: unchanged", false, false, kChristmas},
    };
    int n = 0;
    for (const auto& c : cases) {
        // Numbered names keep the concepts of the three cases apart in the one graph they share.
        char name[16];
        std::snprintf(name, sizeof(name), "e%d", n++);
        CONCEPT* node = g.Make(name, 0);
        if (c.placed)
            CONCEPT::CreateRelation(node, g.timePos, g.day, nullptr, 1.0f, 0);
        ITIME* itime = ITIME::Create(&g.memory);
        // Attached before the call, because in the second case SyncWithTime gets no time concept
        // and has to reach the node, and its time position, through the ITIME.
        INTERFACEABLE::Attach(node, itime, 0);
        ITIME::SetTime(itime, kChristmas);
        ITIME::SyncWithTime(itime, c.explicitDay ? g.day : nullptr);
        // The date comes from day and the time of day stays that of kChristmas. Without any time
        // concept the stored time is left as it was.
        EXPECT_EQ(itime->t, c.expected) << c.name;
        EXPECT_EQ(Calendar(itime->calendar), UtcCalendar(c.expected)) << c.name;
    }
}

TEST(TimeAttachments, FindInheritedITimeFiltersByClassAndSurvivesCycles)
{
    GRAPH g;
    CONCEPT* kind = g.Make("kind", 0);
    CONCEPT* first = g.Make("first", 1);
    CONCEPT* second = g.Make("second", 1);
    CONCEPT* child = g.Make("child", 2);
    g.Parent(second, kind);
    // The order of these two calls matters: first becomes the earlier parent of child, and the
    // search without a class takes the first parent that has a time.
    g.Parent(child, first);
    g.Parent(child, second);
    ITIME* firstTime = CONCEPT::GetOrCreateITIME(first, 1);
    ITIME* secondTime = CONCEPT::GetOrCreateITIME(second, 2);
    ITIME* kindTime = CONCEPT::GetOrCreateITIME(kind, 3);
    // Two concepts that are each other's parent, neither with a time.
    CONCEPT* a = g.Make("a", 1);
    CONCEPT* b = g.Make("b", 1);
    // Neither concept has a time, so nothing but the search's own guard against visited concepts
    // can end the walk from a to b and back.
    g.Raw(a, g.inherit, b, 1.0f);
    g.Raw(b, g.inherit, a, 1.0f);
    struct {
        const char* name;
        CONCEPT* node;
        CONCEPT* cls;
        ITIME* expected;
    } cases[] = {
        {"own", first, nullptr, firstTime},
        {"first parent in array order", child, nullptr, firstTime},
        {"only parents of the class", child, kind, secondTime},
        {"the class's own", kind, kind, kindTime},
        {"a cycle without time ends", a, nullptr, nullptr},
        {"null", nullptr, nullptr, nullptr},
    };
    // Pointers are compared: the search answers the ITIME of the concept it was found on, not a
    // copy, whereas GetOrCreateITIME gives the asking concept its own. For child with class kind,
    // first is passed over since it is not under kind, and second is met before kind itself.
    for (const auto& c : cases)
        EXPECT_EQ(FindInheritedITIME(c.node, c.cls), c.expected) << c.name;
}

//-------------------------------------------------------------------------
// Positions
//-------------------------------------------------------------------------

TEST(TimeAttachments, PositionCompareByLength)
{
    // The lengths of the vectors are compared, not the coordinates: (3, 4, 0) and (0, 0, 5) both
    // have length 5 and give 0.5 whichever way is asked, and (0, -3, 0) counts as 3 in spite of
    // its sign. The flag chooses between "is it greater" and "is it smaller", which swaps 0 and 1.
    struct {
        const char* name;
        double a[3];
        double b[3];
        uint32_t greater;
        float expected;
    } cases[] = {
        {"equal lengths", {3, 4, 0}, {0, 0, 5}, 1, 0.5f},
        {"equal lengths, no flag", {3, 4, 0}, {0, 0, 5}, 0, 0.5f},
        {"shorter, asked greater", {1, 0, 0}, {0, 2, 0}, 1, 0.0f},
        {"shorter, asked smaller", {1, 0, 0}, {0, 2, 0}, 0, 1.0f},
        {"longer, asked greater", {0, -3, 0}, {1, 0, 0}, 1, 1.0f},
        {"longer, asked smaller", {0, -3, 0}, {1, 0, 0}, 0, 0.0f},
    };
    GRAPH g;
    for (const auto& c : cases) {
        CONCEPT* pa = g.Make("pa", 0);
        CONCEPT* pb = g.Make("pb", 0);
        IPOSITION3D* a = CONCEPT::SetIPosition3D(pa, c.a[0], c.a[1], c.a[2]);
        ASSERT_NE(CONCEPT::SetIPosition3D(pb, c.b[0], c.b[1], c.b[2]), nullptr);
        ASSERT_NE(a, nullptr);
        EXPECT_FLOAT_EQ(a->Compare(pb, c.greater), c.expected) << c.name;
        // Similarity does not measure positions: it gives 0 even for two of equal length. Compare
        // is the method that tells them apart.
        EXPECT_FLOAT_EQ(a->Similarity(pb, 0), 0.0f) << c.name;
    }
    CONCEPT* nowhere = g.Make("nowhere", 0);
    IPOSITION3D* some = CONCEPT::SetIPosition3D(g.Make("some", 0), 1, 1, 1);
    // -1 lies outside the range from 0 to 1 of real answers and marks that the other concept has
    // no position to compare with.
    EXPECT_FLOAT_EQ(some->Compare(nowhere, 1), -1.0f);
}

TEST(TimeAttachments, SetIPosition3DReusesTheConceptsPosition)
{
    GRAPH g;
    CONCEPT* place = g.Make("place", 0);
    IPOSITION3D* first = CONCEPT::SetIPosition3D(place, 1.0, 2.0, 3.0);
    // The second call overwrites the coordinates in place, so pointers taken earlier stay valid
    // but show the new values.
    IPOSITION3D* second = CONCEPT::SetIPosition3D(place, -4.0, 5.5, 0.0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_EQ(IPOSITION3D::GetInterface(place), first);
    EXPECT_EQ(first->x, -4.0);
    EXPECT_EQ(first->y, 5.5);
    EXPECT_EQ(first->z, 0.0);
    EXPECT_EQ(g.memory.GetTableByIndex(MT_IPOSITION3D)->elements.count, 1);
    char buffer[256] = "untouched";
    // This is why the round trip test finds no position after loading: a dump has nothing to
    // rebuild it from.
    EXPECT_EQ(first->WriteDumpFields(buffer, sizeof(buffer)), 0) << "a position writes no fields";
    EXPECT_EQ(CONCEPT::SetIPosition3D(nullptr, 0, 0, 0), nullptr);
}

} // namespace
