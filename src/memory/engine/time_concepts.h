// Time and date concepts: how the memory places events in time and space with
// ordinary concepts. A time concept is a child of "time" carrying an ITIME; an
// event is linked to it by <event, timePosAction, time>, to a duration by
// <event, timeAction, duration>, to a place by <event, geoPosAction, place>.
// Days are named concepts ("Day:d/m/yyyy") at local noon; durations are
// children of "minute" ("%d minutes"). This header also holds the temporal
// comparison of events (event_compare.cpp) and the time face of a relation
// (relation_time_face.cpp).
//
// Index of this file:
// [SECTION] Clocks
// [SECTION] Times, places, days and durations
// [SECTION] Temporal comparison
// [SECTION] The time face of a relation
//
// The member operations of CONCEPT and MEMORY named in the index are declared
// with their classes (concept.h, memory.h) and defined here in the engine,
// which holds the time attachments. Everything runs under the memory lock
// held by the caller and reports no error: missing concepts give null or 0.
#pragma once

#include "memory/engine/structure/time_attachments.h"
#include "memory/model/concept.h"

#include <cstdint>

struct MEMORY;

//-------------------------------------------------------------------------
// [SECTION] Clocks
//-------------------------------------------------------------------------

// The wall clock the now concept reads (seconds since 1970). The memory time
// is the memory's own clock (MEMORY::GetMemoryTime); the wall clock can be
// replaced so that what depends on "now" can be pinned.
using WALL_CLOCK = int64_t (*)();
// Installs a clock (null: the system's); answers the one it replaces.
WALL_CLOCK SetWallClock(WALL_CLOCK clock);
int64_t WallClockSeconds();

//-------------------------------------------------------------------------
// [SECTION] Times, places, days and durations
//-------------------------------------------------------------------------

// Members defined in time_concepts.cpp: CONCEPT::AddTimePos,
// CONCEPT::GetOrCreateTime, CONCEPT::GetOrCreatePlace, CONCEPT::AddDuration,
// CONCEPT::AddDurationMinutes, CONCEPT::GetDuration, MEMORY::GetOwnerPlace,
// MEMORY::CreateTimeConcept, MEMORY::GetNowConcept, MEMORY::FindNearestTime,
// MEMORY::GetOrCreateDay, MEMORY::GetTodayConcept, MEMORY::CreateDuration.

// The time of the concept: the T end of its first time position; null when none.
CONCEPT* GetTimeOf(CONCEPT* node);

// The memory's time concept closest to now whose score is above 0.8, without
// making one; null when none is that close.
CONCEPT* FindNowConcept(MEMORY* memory);

//-------------------------------------------------------------------------
// [SECTION] Temporal comparison
//-------------------------------------------------------------------------

// Members defined in event_compare.cpp: CONCEPT::IsOver, CONCEPT::IsDuring.

// Codes of CompareEvents(P, Q).
enum EVENT_ORDER : int32_t {
    EVENT_UNDECIDED = 0,
    EVENT_BEFORE = 1,    // P comes before Q
    EVENT_AFTER = 2,     // P comes after Q
    EVENT_WITHIN = 3,    // P's time expression is positioned in Q's
    EVENT_CONTAINS = 4,  // Q's time expression is positioned in P's
    EVENT_SAME_TIME = 5, // the same minutes at the last level compared
};

// 1 when the time concept has an ITIME whose value, plus the duration's value
// (0 without one), is strictly below the memory time.
int32_t IsPast(CONCEPT* time, const ITIME* duration);
// The ITIME of the first time T of node such that <other, timePosAction, T>
// exists (null when that T has none); null when no time is shared.
ITIME* FindSharedTime(CONCEPT* node, CONCEPT* other);
// The concept of FindSharedTime(node, other), else of FindSharedTime(other, node); null.
CONCEPT* FindReferenceTime(CONCEPT* node, CONCEPT* other);
// The first concept on node's chain of main parents (node included) whose
// main parent is the result role of timeAction or of timePosAction; null
// when the chain ends (or loops) without reaching one.
CONCEPT* ClimbToTimeExpression(CONCEPT* node);

// The minutes a time expression counts: from node, each concept that is a
// kind of "second", "minute" or "hour" adds its number as 1/60, 1 or 60
// minutes; a "dayPart" reached while the sum is still 0 adds the minutes of
// its origin; step leads to the next concept, until null or the class of
// times. A unit without a number adds nothing.
using TIME_STEP = CONCEPT* (*)(CONCEPT* node);
float SumDurationMinutes(CONCEPT* node, TIME_STEP step);
// SumDurationMinutes with GetTimeOf as the step.
float GetTimeMinutes(CONCEPT* node);
// |minutes(B') - minutes(A')|, A' and B' being the origins of the events
// (<A, originPosAction, A'>) or the events themselves.
float TimeDistanceMinutes(CONCEPT* a, CONCEPT* b);

// The order of two events in time (EVENT_ORDER); 0 also when a relative of
// either is unknown to the memory's owner, and when the data loops or nests
// deeper than the comparison follows.
int32_t CompareEvents(CONCEPT* p, CONCEPT* q);
// The order of a through the event it follows (<a, followAction, x>): a
// comes after x, so when x comes after b so does a. swapped says that a
// stands for Q and b for P, so that the code is given from P's side.
int32_t CompareEventsThroughFollow(CONCEPT* a, CONCEPT* b, int32_t swapped);

//-------------------------------------------------------------------------
// [SECTION] The time face of a relation
//-------------------------------------------------------------------------

// RELATION::AddLinkTimePos: <face, timePosAction, time> with truth 1.0, the
// face being the relation's concept (made when missing).
RELATION* AddLinkTimePos(RELATION* relation, CONCEPT* time);
// RELATION::EnsureFaceTime: the relation's face gets its time concept
// (CONCEPT::GetOrCreateTime) and becomes the memory's default situation, the
// current concept of the well-known accessors. The face, or null.
CONCEPT* EnsureFaceTime(RELATION* relation);
