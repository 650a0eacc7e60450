// REACTIVATION_MONITOR: records every reactivation of the memory's relations
// (which relation of which concept moved, when, with which energy, the
// concept's relations in their order before the move with their powers), saves
// the record as a trace file, reads a trace file back into a second recorder,
// and draws both on a timeline for comparison.
//
// The monitor installs the memory's three flush hooks: the begin hook takes
// the live recorder's spin lock, the per-change hook records one event, the
// end hook releases the lock; the hooks find the monitor through the memory's
// viewer object, and the monitor's destructor puts back the hooks it replaced.
// Recording allocates nothing but the growth of its arrays: an event's
// relations and powers are runs of two pools kept by its recorder.
//
// Index of this file:
// [SECTION] Events and recorders
// [SECTION] REACTIVATION_MONITOR
#pragma once

#include "core/dyn_array.h"
#include "core/open_hash.h"
#include "voting/timeline/timeline_window.h"

#include <cstdint>

struct COMPLETE_RELATION;
struct CONCEPT;
struct JSON_NODE;
struct MEMORY;
struct RELATION_CHANGE_t;

//-------------------------------------------------------------------------
// [SECTION] Events and recorders
//-------------------------------------------------------------------------

struct REACTIVATION_RECORDER;

struct REACTIVATION_EVENT_t {
    COMPLETE_RELATION* end = nullptr; // the concept's record of the reactivated relation
    double time = 0.0;                // seconds
    int32_t wave = 0;
    int32_t index = 0;                // within the wave
    int64_t energy = 0;
    CONCEPT* concept_ = nullptr;      // the concept that holds the end
    int32_t selected = 0;             // toggled by a click on the timeline
    // The concept's relations in rank order before the change, and their
    // powers: relationCount entries of the recorder's pools from firstRelation.
    int32_t firstRelation = 0;
    int32_t relationCount = 0;
    float powerBefore = 0.0f;         // when the change was queued
    float powerAfter = 0.0f;          // once it was applied

    COMPLETE_RELATION* Relation(const REACTIVATION_RECORDER& recorder, int32_t i) const;
    float Power(const REACTIVATION_RECORDER& recorder, int32_t i) const;
    // The colour of the event by its energy: the strongest energy seen so far
    // red, weaker ones towards blue.
    static uint32_t WaveColour(const REACTIVATION_EVENT_t& event);
};

struct REACTIVATION_WAVE {
    int32_t number = 0; // the wave number of its events
    DYN_ARRAY<REACTIVATION_EVENT_t> events;
};

// x modes of the timeline.
constexpr int32_t kReactivationXByTime = 0;
constexpr int32_t kReactivationXByWave = 1; // wave number x 2000 + index

struct REACTIVATION_RECORDER {
    double firstTime = -1.0; // -1.0 while empty
    double lastTime = -1.0;
    DYN_ARRAY<REACTIVATION_WAVE> waves;
    int32_t lock = 0; // spin lock of everything above
    DYN_ARRAY<COMPLETE_RELATION*> relationPool;
    DYN_ARRAY<float> powerPool;

    REACTIVATION_RECORDER() { Reset(); }
    REACTIVATION_RECORDER(const REACTIVATION_RECORDER&) = delete;
    REACTIVATION_RECORDER& operator=(const REACTIVATION_RECORDER&) = delete;

    // Takes the lock, empties the record (keeping its storage), releases it.
    void Reset();
    // Empties the record; the caller holds the lock.
    void ResetLocked();
    // Appends the event of the change (the caller holds the lock). The
    // concept's relations are read from its relation-end array as it is now;
    // holder is that concept when the caller knows it already.
    REACTIVATION_EVENT_t* Record(COMPLETE_RELATION* end, double time, const RELATION_CHANGE_t& change,
                                 CONCEPT* holder = nullptr);
    int32_t EventCount() const;

    static double EventX(const REACTIVATION_RECORDER& recorder, const REACTIVATION_EVENT_t& event, int32_t xMode);
    // Length of the recorded range on the x axis.
    static double Span(const REACTIVATION_RECORDER& recorder, int32_t xMode);
};

//-------------------------------------------------------------------------
// [SECTION] REACTIVATION_MONITOR
//-------------------------------------------------------------------------

constexpr int32_t kSelectedLabelSize = 256;

struct REACTIVATION_MONITOR : TIMELINE_WINDOW {
    MEMORY* memory = nullptr;
    REACTIVATION_RECORDER live;
    REACTIVATION_RECORDER loaded;
    OPEN_HASH conceptRows; // concept address -> row (0, 1, 2, ... in order of first sight)
    // Concepts known to have a row, by 8 bits of their mixed address: rows are
    // never removed, so a hit needs no look-up in the rows.
    static constexpr int32_t kKnownConceptSlots = 256;
    CONCEPT* knownConcepts[kKnownConceptSlots] = {};
    CONCEPT* selectedConcept = nullptr;
    char selectedLabel[kSelectedLabelSize] = {};
    int32_t xMode = kReactivationXByWave;
    TIMELINE_AXIS conceptAxis;
    // The hooks found in the memory, put back by the destructor.
    void (*replacedBegin)(MEMORY* memory, int32_t word) = nullptr;
    void (*replacedEnd)(MEMORY* memory) = nullptr;
    void (*replacedChange)(COMPLETE_RELATION* entry, const RELATION_CHANGE_t* change) = nullptr;
    bool hooksInstalled = false;

    // Builds the window and its two tracks and installs the hooks (none on a
    // memory copied by the process debugger: nothing is recorded there).
    explicit REACTIVATION_MONITOR(MEMORY* observed);
    ~REACTIVATION_MONITOR() override;

    // The memory's hooks.
    static void OnFlushBegin(MEMORY* memory, int32_t flag);
    static void OnFlushEnd(MEMORY* memory);
    static void OnRelationChange(COMPLETE_RELATION* end, const RELATION_CHANGE_t* change);
    // The monitor of the memory's viewer object, or null.
    static REACTIVATION_MONITOR* Of(MEMORY* memory);

    // Gives the concept a row when it has none (the caller holds a recorder's lock).
    void RegisterConcept(CONCEPT* node);
    int32_t ConceptRow(CONCEPT* node);
    int32_t RowCount() const { return static_cast<int32_t>(conceptRows.count); }

    // Writes the live recorder to "./Reactivation/ReactivationTrace_<seconds>.reac.hjson";
    // the path written, or "" when the file could not be made.
    const char* SaveTraces();
    // Writes the recorder as a trace to the path; false when it cannot be opened.
    bool SaveTracesTo(const char* path, REACTIVATION_RECORDER& recorder);
    // Replays a trace file into the loaded recorder (intoLoaded) or the live
    // one; 1 when the file was read.
    int32_t LoadTraces(const char* path, int32_t ignored, int32_t intoLoaded);

    // Timeline (reactivation_timeline.cpp).
    void SelectConcept(CONCEPT* node);
    bool DrawMenu(ImGuiContext* ctx);
    float DrawTrackLabel(ImGuiContext* ctx, ImDrawList* dl, TIMELINE_TRACK& track, const ImRect& rect);
    void DrawTrackContents(ImDrawList* dl);
    void DrawRecorders(ImDrawList* dl, int32_t mode);
    void DrawSelectedConceptTrack(TIMELINE_TRACK& track, ImDrawList* dl, int32_t mode);
    bool DrawEvent(REACTIVATION_RECORDER& recorder, const REACTIVATION_WAVE& wave, int32_t mode, bool isLoaded,
                   uint32_t colour, REACTIVATION_EVENT_t& event, ImDrawList* dl);
    static void DrawEventTooltip(COMPLETE_RELATION* end, ImDrawList* dl, float x, float y);
    // Whether the column was wide enough for the texts (more than 340 px).
    bool DrawRelations(TIMELINE_TRACK& track, ImDrawList* dl, REACTIVATION_RECORDER& recorder, int32_t mode,
                       const REACTIVATION_EVENT_t& event, float leftX, float rightX);
    float ConceptRowY(CONCEPT* node);
    float RowY(int32_t row);
    // The x length a caller gives the timeline: the larger of the two spans.
    double XLength();

    // Virtual operations of the timeline window that the monitor replaces.
    void DrawTrackData(ImGuiContext* ctx, ImDrawList* dl) override;
    float DrawTrackName(ImGuiContext* ctx, ImDrawList* dl, TIMELINE_TRACK& track, const ImRect& rect) override;
    bool DrawAxisMenu(ImGuiContext* ctx) override;

private:
    void ReplayEvent(REACTIVATION_RECORDER& recorder, const JSON_NODE* event);
};

// The event under the mouse (its position in its wave), -1 when none; and
// the largest event energy seen by REACTIVATION_EVENT_t::WaveColour.
extern int32_t g_ReactivationHoveredEvent;
extern int64_t g_ReactivationEnergyMaximum;
