// A small time vocabulary for the time concept and event comparison tests, on
// top of the structure graph (Entity, the roles, the well-known links):
//
//   Entity +- time +- day (ITIME 0, p = 12 h) +- todayDO_NOT_USE
//          |       +- dayPart
//          +- second, minute, hour (units)
//          +- numberResult
//   <Entity, timePosAction, time>  <Entity, timeAction, minute>
//
// The memory time and the wall clock are pinned; derivation after creation is
// off, so the graphs stay as the tests build them.
#pragma once

#include "structure_fixture.h"
#include "time_zone_pin.h"
#include "memory/engine/time_concepts.h"

#include <cstdint>
#include <string>

// 2026-12-11 09:00:00 UTC.
constexpr int64_t kPinnedNow = 1796979600;

// Pins the wall clock for one scope.
class WALL_CLOCK_PIN {
public:
    explicit WALL_CLOCK_PIN(int64_t seconds)
    {
        Value() = seconds;
        previous_ = SetWallClock(&Read);
    }
    ~WALL_CLOCK_PIN() { SetWallClock(previous_); }
    WALL_CLOCK_PIN(const WALL_CLOCK_PIN&) = delete;
    WALL_CLOCK_PIN& operator=(const WALL_CLOCK_PIN&) = delete;

    static int64_t& Value()
    {
        static int64_t value = 0;
        return value;
    }

private:
    static int64_t Read() { return Value(); }
    WALL_CLOCK previous_ = nullptr;
};

struct TIME_GRAPH : STRUCTURE_GRAPH {
    TIME_ZONE_PIN zone{kZoneUtc};
    WALL_CLOCK_PIN wall{kPinnedNow};
    CONCEPT* time = Plain("time", 1, entity);
    CONCEPT* day = Plain("day", 2, time);
    CONCEPT* today = Plain("todayDO_NOT_USE", 3, day);
    CONCEPT* dayPart = Plain("dayPart", 2, time);
    CONCEPT* second = Plain("second", 1, entity);
    CONCEPT* minute = Plain("minute", 1, entity);
    CONCEPT* hour = Plain("hour", 1, entity);
    CONCEPT* numberResult = Plain("numberResult", 1, entity);
    CONCEPT* timeAction = Link("timeAction");
    CONCEPT* originPosAction = Link("originPosAction");
    CONCEPT* linkAction = Link("linkAction");

    TIME_GRAPH()
    {
        g.memory.internalFlags |= kMemoryNoDerivation;
        SetMemoryTime(kPinnedNow);
        Define(timePosAction, entity, time);
        Define(timeAction, entity, minute);
        Define(originPosAction, entity, entity);
        CONCEPT::GetOrCreateITIME(day, 0)->p = 43200;
    }

    void SetMemoryTime(int64_t seconds)
    {
        g.memory.clock = static_cast<int32_t>(seconds);
        g.memory.timeOffset = 0;
    }

    // A concept under parent with an ITIME of value t and half width p.
    CONCEPT* Timed(const char* name, CONCEPT* parent, int64_t t, int64_t p = 0)
    {
        CONCEPT* c = Plain(name, 4, parent);
        ITIME* itime = CONCEPT::GetOrCreateITIME(c, t);
        itime->p = p;
        return c;
    }

    // A unit concept (a kind of unit) related to the number concept of value.
    CONCEPT* Count(const char* name, CONCEPT* unit, float value)
    {
        CONCEPT* c = Plain(name, 4, unit);
        CONCEPT::CreateRelation(c, linkAction, g.memory.GetNumberConcept(value), nullptr, 1.0f, 0);
        return c;
    }

    int32_t ConceptCount() { return g.memory.GetTableFor(StaticType(ST_CONCEPT))->elements.count; }
    int32_t TimeCount() { return g.memory.GetTableByIndex(MT_ITIME)->elements.count; }
};
