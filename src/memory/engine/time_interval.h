// Time records and intervals: the memory's points and spans of time (64-bit
// seconds since 1970) broken down into calendar records, the bounds of an
// interval, the carrying of a time into the calendar frame of a reference
// interval, and the date text shown to the user.
//
// Index of this file:
// [SECTION] Broken-down records
// [SECTION] TIME_INTERVAL
// [SECTION] Date text
//
// The breakdowns use the re-entrant C library calls (gmtime_r, localtime_r,
// timegm), so two memories or two threads never share a result buffer. The
// local breakdown follows the C library's time zone (TZ).
#pragma once

#include <cstdint>

//-------------------------------------------------------------------------
// [SECTION] Broken-down records
//-------------------------------------------------------------------------

// The standard calendar record layout in nine signed 32-bit words.
struct TIME_RECORD {
    int32_t seconds;
    int32_t minutes;
    int32_t hours;
    int32_t dayOfMonth; // 1-31
    int32_t month;      // 0-11
    int32_t years;      // since 1900
    int32_t dayOfWeek;
    int32_t dayOfYear;
    int32_t daylight;
};
static_assert(sizeof(TIME_RECORD) == 36, "nine 32-bit words");

// The UTC breakdown of t; all nine words zero when t is negative or cannot
// be broken down (its year does not fit the record).
void GmTimeRecord(TIME_RECORD* out, int64_t t);
// The same in local time.
void LocalTimeRecord(TIME_RECORD* out, int64_t t);

//-------------------------------------------------------------------------
// [SECTION] TIME_INTERVAL
//-------------------------------------------------------------------------

// Unit lengths in seconds, from the coarsest.
constexpr int64_t kSecondsPerYear = 31536000;
constexpr int64_t kSecondsPerMonth = 2592000;
constexpr int64_t kSecondsPerDay = 86400;
constexpr int64_t kSecondsPerHour = 3600;
constexpr int64_t kSecondsPerMinute = 60;

struct TIME_BOUNDS {
    int64_t lower;
    int64_t upper;
};

// A centre t with its UTC breakdown and a half width p: [t - p, t + p].
// Also the part of the time attachment that these operations read.
struct TIME_INTERVAL {
    int64_t t = 0;
    TIME_RECORD calendar = {0, 0, 0, 0, 0, 0, 0, 0, -1};
    int64_t p = 0;

    // {centre - p, centre + p}, the centre first carried into the
    // reference's frame when a reference other than the interval itself is
    // given. Bounds beyond the 64-bit range stop at its ends.
    static TIME_BOUNDS* GetBounds(const TIME_INTERVAL* interval, TIME_BOUNDS* out, const TIME_INTERVAL* reference);
    // t with the calendar fields the reference's half width spans (from the
    // year down to the minute) taken from the reference's calendar, the year
    // raised to 1970 and the day of the month to 1. t itself without a
    // reference or when the result cannot be composed.
    static int64_t ConvertCentre(int64_t t, const TIME_INTERVAL* reference);
};

//-------------------------------------------------------------------------
// [SECTION] Date text
//-------------------------------------------------------------------------

// "d/m/yyyy \xE0 HhM" (day of the month, month 1-12, full year, hours,
// minutes) into out; the characters written, or -1 (out emptied) when the
// text does not fit in size bytes with its NUL.
int32_t FormatDate(char* out, int32_t size, const TIME_RECORD* record);
