// Tests of the time records and intervals: UTC and local breakdowns, interval
// bounds, the carrying of a centre into a reference's frame (the same in
// every time zone) and the date text.
#include "memory/engine/time_interval.h"

#include "time_instants.h"
#include "time_zone_pin.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

namespace {

// The two ends of the range serve as hostile inputs: the breakdown must give a zero record for
// both, and the bounds must stop at them instead of wrapping.
constexpr int64_t kInt64Max = std::numeric_limits<int64_t>::max();
constexpr int64_t kInt64Min = std::numeric_limits<int64_t>::min();

// Joins the nine fields into one string, so a single comparison checks them all and a failure
// prints the whole record. Nine 32-bit numbers of at most 11 characters and eight spaces need 107
// characters, so 160 bytes never cut the text.
std::string Words(const TIME_RECORD& r)
{
    char text[160];
    std::snprintf(text, sizeof(text), "%d %d %d %d %d %d %d %d %d", r.seconds, r.minutes, r.hours, r.dayOfMonth,
                  r.month, r.years, r.dayOfWeek, r.dayOfYear, r.daylight);
    return text;
}

// Fills the calendar from t with the UTC breakdown, so the two agree at the start. A negative t
// gives an all-zero calendar, which the undated reference below relies on.
TIME_INTERVAL Interval(int64_t t, int64_t p)
{
    TIME_INTERVAL interval;
    interval.t = t;
    interval.p = p;
    GmTimeRecord(&interval.calendar, t);
    return interval;
}

TEST(TimeRecords, UtcBreakdown)
{
    struct {
        const char* name;
        int64_t t;
        // Months and days of the year count from 0, years from 1900: 1671977100 reads as 25
        // December 2022, 14:05:00, month 11, year 122, a Sunday (0).
        const char* words; // sec min hour mday mon years wday yday dst
    } cases[] = {
        {"negative", -1, "0 0 0 0 0 0 0 0 0"},
        {"far negative", kInt64Min, "0 0 0 0 0 0 0 0 0"},
        {"epoch", 0, "0 0 0 1 0 70 4 0 0"},
        {"christmas 2022", 1671977100, "0 5 14 25 11 122 0 358 0"},
        {"past 2038", int64_t{1} << 31, "8 14 3 19 0 138 2 18 0"},
        {"year beyond the record", kInt64Max, "0 0 0 0 0 0 0 0 0"},
    };
    // Pinning a zone that is not UTC exposes a breakdown that used local time: the epoch would
    // then show hour 1.
    TIME_ZONE_PIN zone(kZoneParis);
    for (const auto& c : cases) {
        TIME_RECORD record;
        // Filled with a non-zero pattern so that the zero results prove every field is written,
        // even for a time that is refused.
        std::memset(&record, 0x5A, sizeof(record));
        GmTimeRecord(&record, c.t);
        EXPECT_EQ(Words(record), c.words) << c.name;
    }
}

TEST(TimeRecords, LocalBreakdownFollowsThePinnedZone)
{
    struct {
        const char* zone;
        int64_t t;
        // The last case is zero because t itself is negative. With the Paris offset added first,
        // -5 would be 00:59:55 on 1 January 1970.
        const char* words;
    } cases[] = {
        {kZoneUtc, 0, "0 0 0 1 0 70 4 0 0"},
        {kZoneParis, 0, "0 0 1 1 0 70 4 0 0"},
        // 2023-07-01 12:00 UTC: summer time in Paris.
        {kZoneParis, 1688212800, "0 0 14 1 6 123 6 181 1"},
        {kZoneNewYork, 0, "0 0 19 31 11 69 3 364 0"},
        {kZoneParis, -5, "0 0 0 0 0 0 0 0 0"},
    };
    // This one pin saves the outer zone and restores it at the end. Set inside the loop only
    // replaces the zone, so the cases need no pins of their own.
    TIME_ZONE_PIN pin(kZoneUtc);
    for (const auto& c : cases) {
        TIME_ZONE_PIN::Set(c.zone);
        TIME_RECORD record;
        LocalTimeRecord(&record, c.t);
        EXPECT_EQ(Words(record), c.words) << c.zone << " at " << c.t;
    }
}

TEST(TimeInterval, ConvertCentreTakesTheFieldsTheReferenceSpans)
{
    const TIME_INTERVAL undated = Interval(-1, kSecondsPerDay);
    struct {
        const char* name;
        int64_t t;
        int64_t referenceT;
        int64_t referenceP;
        // The narrower the reference, the more of its fields replace those of t. With t 2022-12-25
        // 14:05:07 and the reference 2023-03-10 09:30:45, a year gives 2023-12-25 14:05:07, a
        // month 2023-03-25 14:05:07, half a day 2023-03-10 14:05:07, an hour 09:05:07 and a minute
        // 09:30:07 on that day. A result before 1970 keeps its time of day on 1970-01-01: 14:05:07
        // is 50707.
        int64_t expected;
    } cases[] = {
        {"wider than a year: nothing copied", kChristmas, kMarchTenth, kSecondsPerYear + 1, kChristmas},
        {"a year: the year", kChristmas, kMarchTenth, kSecondsPerYear, 1703513107},
        {"a month: year and month", kChristmas, kMarchTenth, kSecondsPerMonth, 1679753107},
        {"half a day: the date, own time of day", kChristmas, kMarchTenth, 43200, 1678457107},
        {"an hour: the date and the hour", kChristmas, kMarchTenth, kSecondsPerHour, 1678439107},
        {"a minute: down to the minute, own seconds", kChristmas, kMarchTenth, kSecondsPerMinute, 1678440607},
        {"no width: the seconds are never copied", kChristmas, kMarchTenth, 0, 1678440607},
        // 31 January carried into February normalises to 3 March.
        {"day beyond the month", 1675159200, 1676462400, kSecondsPerMonth, 1677837600},
        {"negative time takes the reference's date", -1, kMarchTenth, kSecondsPerDay, 1678406400},
        {"negative time, wide reference: 1970-01-01", -1, kMarchTenth, kSecondsPerYear + 1, 0},
        {"reference without calendar: raised to 1970-01-01", kChristmas, undated.t, kSecondsPerDay, 50707},
    };
    TIME_ZONE_PIN pin(kZoneUtc);
    // The expected numbers are the same for all three zones. A conversion that went through local
    // time would differ with the zone's offset or its summer time.
    for (const char* zone : {kZoneUtc, kZoneParis, kZoneNewYork}) {
        TIME_ZONE_PIN::Set(zone);
        for (const auto& c : cases) {
            const TIME_INTERVAL reference = Interval(c.referenceT, c.referenceP);
            EXPECT_EQ(TIME_INTERVAL::ConvertCentre(c.t, &reference), c.expected) << c.name << " in " << zone;
        }
        EXPECT_EQ(TIME_INTERVAL::ConvertCentre(kChristmas, nullptr), kChristmas) << "no reference in " << zone;
    }
}

TEST(TimeInterval, Bounds)
{
    // Half a day of width passes on the date but not the time of day, while the two years of the
    // next interval exceed the one-year limit and pass on nothing.
    const TIME_INTERVAL day = Interval(kMarchTenth, 43200);
    const TIME_INTERVAL wide = Interval(kMarchTenth, kSecondsPerYear * 2);
    struct {
        const char* name;
        TIME_INTERVAL interval;
        const TIME_INTERVAL* reference;
        int64_t lower;
        int64_t upper;
    } cases[] = {
        {"no reference", Interval(1000, 60), nullptr, 940, 1060},
        {"wide reference leaves the centre", Interval(1000, 60), &wide, 940, 1060},
        {"centre carried onto the reference's day", Interval(kChristmas, 30), &day, 1678457107 - 30,
         1678457107 + 30},
        {"upper bound stops at the top", Interval(kInt64Max - 5, 10), nullptr, kInt64Max - 15, kInt64Max},
        {"lower bound stops at the bottom", Interval(kInt64Min + 5, 10), nullptr, kInt64Min, kInt64Min + 15},
    };
    TIME_ZONE_PIN pin(kZoneParis);
    for (const auto& c : cases) {
        // Preset to a value that no case expects, so bounds left unwritten fail the checks.
        TIME_BOUNDS bounds = {-7, -7};
        ASSERT_EQ(TIME_INTERVAL::GetBounds(&c.interval, &bounds, c.reference), &bounds) << c.name;
        EXPECT_EQ(bounds.lower, c.lower) << c.name;
        EXPECT_EQ(bounds.upper, c.upper) << c.name;
    }
    // The interval as its own reference is not converted.
    TIME_INTERVAL self = Interval(kChristmas, 30);
    // The calendar now disagrees with t: year 100 is 2000. Were the interval converted by its own
    // calendar, the centre would leave 2022 and the lower bound below would fail.
    self.calendar.years = 100;
    TIME_BOUNDS bounds;
    TIME_INTERVAL::GetBounds(&self, &bounds, &self);
    EXPECT_EQ(bounds.lower, kChristmas - 30);
    EXPECT_EQ(TIME_INTERVAL::GetBounds(&self, nullptr, nullptr), nullptr);
}

TEST(TimeInterval, FormatDate)
{
    TIME_RECORD christmas = {0, 5, 14, 25, 11, 122, 0, 358, 0};
    TIME_RECORD zero = {0, 0, 0, 0, 0, 0, 0, 0, 0};
    // The text shows month + 1 and years + 1900, which pass the 32-bit range here: 2147483647
    // becomes 2147483648 and 2147485547. The sums need a wider type.
    TIME_RECORD extreme = {0, 0, 0, 1, std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::max(), 0, 0, 0};
    struct {
        const char* name;
        const TIME_RECORD* record;
        // The size counts the terminator. The Christmas text has 17 characters, so 18 bytes hold
        // it, and 17 bytes give an empty text and -1 instead of a cut date.
        int32_t size;
        const char* expected;
    } cases[] = {
        {"25 December 2022 at 14:05", &christmas, 64, "25/12/2022 \xE0 14h5"},
        {"zero record", &zero, 64, "0/1/1900 \xE0 0h0"},
        {"fields at their limits do not overflow", &extreme, 64, "1/2147483648/2147485547 \xE0 0h0"},
        {"exact fit", &christmas, 18, "25/12/2022 \xE0 14h5"},
        {"one byte short", &christmas, 17, ""},
        {"no record", nullptr, 64, ""},
    };
    for (const auto& c : cases) {
        char text[64];
        // Without a terminator in the buffer beforehand, an empty result shows that FormatDate
        // wrote one itself, also when it fails.
        std::memset(text, 'x', sizeof(text));
        const int32_t written = FormatDate(text, c.size, c.record);
        EXPECT_STREQ(text, c.expected) << c.name;
        EXPECT_EQ(written, c.expected[0] ? static_cast<int32_t>(std::strlen(c.expected)) : -1) << c.name;
    }
}

TEST(TimeInterval, FormatDateOfALocalBreakdown)
{
    // 2022-12-25 14:05 UTC is shown in the pinned zone's time.
    struct {
        const char* zone;
        // Hours and minutes carry no leading zero, hence "h5". In December Paris is one hour ahead
        // of UTC and New York five behind, so 14 becomes 15 and 9.
        const char* expected;
    } cases[] = {
        {kZoneUtc, "25/12/2022 \xE0 14h5"},
        {kZoneParis, "25/12/2022 \xE0 15h5"},
        {kZoneNewYork, "25/12/2022 \xE0 9h5"},
    };
    TIME_ZONE_PIN pin(kZoneUtc);
    for (const auto& c : cases) {
        TIME_ZONE_PIN::Set(c.zone);
        TIME_RECORD record;
        LocalTimeRecord(&record, 1671977100);
        char text[64];
        FormatDate(text, sizeof(text), &record);
        EXPECT_STREQ(text, c.expected) << c.zone;
    }
}

} // namespace
