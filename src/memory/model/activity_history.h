// The memory's activity history: one row of six activity fractions per update
// frame (written by the update step and the processing loops) and three lists
// of events (decisions, desires, sensor inputs), each a relation stamped with
// the frame in which it happened. The memory information panel plots it.
//
// Index of this file:
// [SECTION] Records
// [SECTION] MEMORY_ACTIVITY_HISTORY
//
// A memory runs for hours at ten frames a second, so the history is bounded:
// once a list reaches its limit its oldest quarter is dropped. Frame numbers
// are absolute (counted from the memory's first frame), so an event keeps its
// frame when older rows go. Everything runs under the memory lock.
#pragma once

#include "core/dyn_array.h"

#include <cstdint>

struct RELATION;

//-------------------------------------------------------------------------
// [SECTION] Records
//-------------------------------------------------------------------------

// Columns of an activity row, in the order of the plotted series.
enum ACTIVITY_COLUMN : int32_t {
    AC_REDUNDANCY_CHECK, // concept pass 1: duplicate relations folded
    AC_WORD_AUTO_MERGE,  // not written by the update step
    AC_POWER_AUTO_CHECK, // concept pass 3: energies recomputed
    AC_BEHAVIOUR,        // the behaviour loop
    AC_POST_CREATION,    // the post-creation loop
    AC_AUTO_MERGE,       // concept pass 2: near-identical merge
    AC_COUNT
};

// Fractions of their budgets the passes used in one frame; 0 where nothing ran.
struct ACTIVITY_ROW_t {
    float values[AC_COUNT];
};
static_assert(sizeof(ACTIVITY_ROW_t) == 24, "six float32 per frame");

enum ACTIVITY_EVENT_LIST : int32_t { AE_DECISIONS, AE_DESIRES, AE_SENSOR_INPUTS, AE_COUNT };

// One event. The relation is not owned and may be destroyed later (its pool
// cell then holds the destroyed mark, or another element): relationId, its
// identifier when recorded, lets a reader tell (ActivityEventRelation).
struct ACTIVITY_EVENT_t {
    RELATION* relation;
    uint32_t frame;
    float value;
    int32_t relationId;
};

//-------------------------------------------------------------------------
// [SECTION] MEMORY_ACTIVITY_HISTORY
//-------------------------------------------------------------------------

struct MEMORY_ACTIVITY_HISTORY {
    // One hour at the update thread's ten frames a second (864 KB of rows).
    static constexpr int32_t kRowLimit = 36000;
    static constexpr int32_t kEventLimit = 4096;

    DYN_ARRAY<ACTIVITY_ROW_t> rows;
    DYN_ARRAY<ACTIVITY_EVENT_t> events[AE_COUNT];
    uint32_t firstFrame = 0;  // frame number of rows[0]: frames dropped so far
    int32_t current = -1;     // index of the current row in rows; -1 before the first frame
    // Time measure of the processing loops' cycle (milliseconds), the unit of
    // the behaviour and post-creation columns; written by those loops.
    uint16_t periodMs = 0;
    // The limits in force (lowered by soak runs to reach them quickly).
    int32_t rowLimit = kRowLimit;
    int32_t eventLimit = kEventLimit;

    MEMORY_ACTIVITY_HISTORY() = default;
    MEMORY_ACTIVITY_HISTORY(const MEMORY_ACTIVITY_HISTORY&) = delete;
    MEMORY_ACTIVITY_HISTORY& operator=(const MEMORY_ACTIVITY_HISTORY&) = delete;

    // Appends a zeroed row, makes it current and answers it (dropping the
    // oldest quarter of the rows first when the limit is reached).
    ACTIVITY_ROW_t* AppendFrame();
    // The current row; null before the first frame.
    ACTIVITY_ROW_t* CurrentRow() { return current >= 0 && current < rows.count ? &rows[current] : nullptr; }
    // Frames appended since the memory began (dropped ones included).
    uint32_t FrameCount() const { return firstFrame + static_cast<uint32_t>(rows.count); }
    // The frame number of the current row; 0 before the first frame.
    uint32_t CurrentFrame() const { return rows.count > 0 ? FrameCount() - 1 : 0; }
    // Appends an event of the current frame to list (dropping the oldest
    // quarter of that list first when it is full); null for a list out of range.
    ACTIVITY_EVENT_t* AddEvent(int32_t list, RELATION* relation, float value);
    // Drops every row and event; frame numbers go on from where they were.
    void Clear();
};

// The event's relation when it is still the relation recorded; null when it
// was destroyed since or its pool cell now holds another element (the cell is
// read as bytes, never through the object).
RELATION* ActivityEventRelation(const ACTIVITY_EVENT_t& event);
