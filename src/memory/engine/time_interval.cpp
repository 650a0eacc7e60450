// Time records and intervals: breakdowns, interval bounds, centre conversion
// and the date text.
//
// Index of this file:
// [SECTION] Broken-down records
// [SECTION] TIME_INTERVAL
// [SECTION] Date text
#include "memory/engine/time_interval.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <limits>

//-------------------------------------------------------------------------
// [SECTION] Broken-down records
//-------------------------------------------------------------------------

namespace {

void FromTm(TIME_RECORD* out, const std::tm& tm)
{
    out->seconds = tm.tm_sec;
    out->minutes = tm.tm_min;
    out->hours = tm.tm_hour;
    out->dayOfMonth = tm.tm_mday;
    out->month = tm.tm_mon;
    out->years = tm.tm_year;
    out->dayOfWeek = tm.tm_wday;
    out->dayOfYear = tm.tm_yday;
    out->daylight = tm.tm_isdst;
}

std::tm ToTm(const TIME_RECORD& record)
{
    std::tm tm;
    std::memset(&tm, 0, sizeof(tm));
    tm.tm_sec = record.seconds;
    tm.tm_min = record.minutes;
    tm.tm_hour = record.hours;
    tm.tm_mday = record.dayOfMonth;
    tm.tm_mon = record.month;
    tm.tm_year = record.years;
    tm.tm_wday = record.dayOfWeek;
    tm.tm_yday = record.dayOfYear;
    tm.tm_isdst = record.daylight;
    return tm;
}

void BreakDown(TIME_RECORD* out, int64_t t, bool local)
{
    if (!out)
        return;
    std::memset(out, 0, sizeof(*out));
    if (t < 0)
        return;
    const std::time_t value = static_cast<std::time_t>(t);
    std::tm tm;
    if (!(local ? localtime_r(&value, &tm) : gmtime_r(&value, &tm)))
        return;
    FromTm(out, tm);
}

int64_t SaturatingAdd(int64_t a, int64_t b)
{
    int64_t sum;
    if (!__builtin_add_overflow(a, b, &sum))
        return sum;
    return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
}

int64_t SaturatingSub(int64_t a, int64_t b)
{
    int64_t difference;
    if (!__builtin_sub_overflow(a, b, &difference))
        return difference;
    return b > 0 ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
}

} // namespace

void GmTimeRecord(TIME_RECORD* out, int64_t t)
{
    BreakDown(out, t, false);
}

void LocalTimeRecord(TIME_RECORD* out, int64_t t)
{
    BreakDown(out, t, true);
}

//-------------------------------------------------------------------------
// [SECTION] TIME_INTERVAL
//-------------------------------------------------------------------------

TIME_BOUNDS* TIME_INTERVAL::GetBounds(const TIME_INTERVAL* interval, TIME_BOUNDS* out, const TIME_INTERVAL* reference)
{
    if (!out)
        return nullptr;
    if (!interval) {
        *out = {0, 0};
        return out;
    }
    int64_t centre = interval->t;
    if (reference && reference != interval)
        centre = ConvertCentre(centre, reference);
    *out = {SaturatingSub(centre, interval->p), SaturatingAdd(centre, interval->p)};
    return out;
}

int64_t TIME_INTERVAL::ConvertCentre(int64_t t, const TIME_INTERVAL* reference)
{
    if (!reference)
        return t;
    TIME_RECORD record;
    GmTimeRecord(&record, t);
    // From the coarsest unit down: each field whose unit the reference's half
    // width does not exceed is the reference's; the seconds stay t's own.
    struct UNIT {
        int64_t length;
        int32_t TIME_RECORD::*field;
    };
    static constexpr UNIT kUnits[] = {
        {kSecondsPerYear, &TIME_RECORD::years},   {kSecondsPerMonth, &TIME_RECORD::month},
        {kSecondsPerDay, &TIME_RECORD::dayOfMonth}, {kSecondsPerHour, &TIME_RECORD::hours},
        {kSecondsPerMinute, &TIME_RECORD::minutes},
    };
    for (const UNIT& unit : kUnits) {
        if (reference->p > unit.length)
            break;
        record.*unit.field = reference->calendar.*unit.field;
    }
    if (record.years < 70)
        record.years = 70;
    if (record.dayOfMonth < 1)
        record.dayOfMonth = 1;
    // Composed in UTC, the frame both records were broken down in: composed
    // as a local time, every converted centre would move by the zone's
    // offset from UTC.
    std::tm tm = ToTm(record);
    tm.tm_isdst = 0;
    const std::time_t composed = timegm(&tm);
    // The year is at least 1970: below 0 is a failure (or a record that
    // normalised out of the frame).
    if (composed < 0)
        return t;
    return static_cast<int64_t>(composed);
}

//-------------------------------------------------------------------------
// [SECTION] Date text
//-------------------------------------------------------------------------

int32_t FormatDate(char* out, int32_t size, const TIME_RECORD* record)
{
    if (!out || size <= 0)
        return -1;
    out[0] = 0;
    if (!record)
        return -1;
    // 64-bit sums: a record's month + 1 or year + 1900 must not overflow.
    const int written = std::snprintf(out, static_cast<size_t>(size), "%d/%lld/%lld \xE0 %dh%d", record->dayOfMonth,
                                      static_cast<long long>(record->month) + 1,
                                      static_cast<long long>(record->years) + 1900, record->hours, record->minutes);
    if (written < 0 || written >= size) {
        out[0] = 0;
        return -1;
    }
    return written;
}
