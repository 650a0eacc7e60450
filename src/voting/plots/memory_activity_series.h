// FRAME_TIME_SERIES: the plot series through which the memory information
// panel draws the knowledge memory's activity history against update frames:
// six activity curves (one value per frame) and three event lists drawn as
// dots (decisions, desires, sensor inputs), each event a relation stamped
// with its frame.
//
// The panel builds one on its stack in every frame, under the memory lock,
// and draws it with DrawPlot and a process-wide PLOT_STATE made with the flag
// word 0x81 (grid, bounds rescanned on every call).
#pragma once

#include "voting/plots/plot_widget.h"

#include <cstdint>

struct MEMORY_ACTIVITY_HISTORY;

// The PLOT_STATE flag word of the activity plot: grid, bounds rescanned.
constexpr uint32_t kActivityPlotFlags = PLOT_ARG_GRID | PLOT_ARG_RESCAN;

struct FRAME_TIME_SERIES : PLOT_SERIES {
    static constexpr int32_t kActivitySeries = 6; // series 0-5 are curves, 6-8 dots
    static constexpr int32_t kSeriesCount = 9;

    MEMORY_ACTIVITY_HISTORY* history; // not owned; null plots nothing

    explicit FRAME_TIME_SERIES(MEMORY_ACTIVITY_HISTORY* activityHistory) : history(activityHistory) {}

    // s < 6: column s of activity row p; s >= 6: the value of entry p of
    // event list s - 6. Out of range: 0.
    float GetValue(int32_t s, int32_t p) override;
    int32_t GetSeriesCount() override { return kSeriesCount; }
    // s < 6: the rows kept; else the entries of event list s - 6.
    int32_t GetPointCount(int32_t s) override;
    uint32_t GetColour(int32_t s) override;
    const char* GetName(int32_t s) override;
    int32_t GetDurationMs(int32_t s) override { return GetSetting(history, s); }
    // The frame: a row's own (its index counted from the first frame kept),
    // an event's stamp.
    float GetX(int32_t s, int32_t p) override;
    bool DrawAsPoints(int32_t s) override { return s > 5; }
    // The value tooltip; for an event also "[Frame : %d]" and, while its
    // relation is still the one recorded, "Did not actually happen!" (red)
    // for a relation that is not plain, and the relation's text.
    void DrawTooltip(ImGuiContext* ui, int32_t s, int32_t p) override;

    // The duration column: 1 ms for the update step's curves, the loops'
    // period for series 3 and 4, -1 for the event lists and out of range.
    static int32_t GetSetting(const MEMORY_ACTIVITY_HISTORY* activityHistory, int32_t s);
};
