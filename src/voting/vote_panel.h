// The vote workbench panel: the helpers of VOTE_VIEWER::DrawUI and
// VOTE_VIEWER::DrawWorkbench (vote_panel.cpp), the series of the
// parallel-coordinates view and the plot state its views share.
//
// Index of this file:
// [SECTION] Texts
// [SECTION] Template record and data-set status
// [SECTION] Elected counts in the bar chart
// [SECTION] Parallel coordinates
#pragma once

#include "core/dyn_array.h"
#include "voting/grading_model.h"
#include "voting/plots/plot_widget.h"
#include "voting/vote_record.h"

#include <cstdint>

class VOTE_VIEWER;
struct ImGuiContext;

//-------------------------------------------------------------------------
// [SECTION] Texts
//-------------------------------------------------------------------------

// Simulations one batch may be asked for: the records of a batch are
// allocated at once, and a count typed by mistake must not take the memory.
constexpr int32_t kMaxVoteSimulations = 100000;

extern const char* const kTooManyOptionsToast;      // "Maximal number of options : 12 ..."
extern const char* const kTooFewSimulationsToastF;  // printf format with the grid product
extern const char* const kDataViewNames[3];
extern const char* const kVoteRuleNames[2];

// Formats (printf-style, 1024 bytes) and draws the text centred in the
// current window's width.
void DrawCentredTitle(VOTE_VIEWER* viewer, ImGuiContext* ui, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

//-------------------------------------------------------------------------
// [SECTION] Template record and data-set status
//-------------------------------------------------------------------------

// The record the count changes generate from and that the status compares
// with the last generated one: the window's switches, slots 0-3 = 0, 1, 0, 1,
// then the fixed value of every modelled value of every generation parameter
// that is not disabled, in its slot.
VOTE_RECORD_t MakePanelTemplateRecord(const VOTE_VIEWER& viewer);
// The panel's data-set status line.
const char* DatasetStatusText(const VOTE_VIEWER& viewer, const VOTE_RECORD_t& templateRecord);

//-------------------------------------------------------------------------
// [SECTION] Elected counts in the bar chart
//-------------------------------------------------------------------------

// Callbacks of the bar chart; user: the DYN_ARRAY<ELECTED_COUNT_t>.
// "Elected : %s\nSocial welfare : %g" ("NULL" for nobody), in a process-wide
// buffer valid until the next call; "" outside the entries.
const char* ElectedTooltip(void* counts, int32_t index, float value);
float ElectedCountValue(void* counts, int32_t index);
const uint32_t* ElectedCountColour(uint32_t* out, void* counts, int32_t index);

//-------------------------------------------------------------------------
// [SECTION] Parallel coordinates
//-------------------------------------------------------------------------

// The nine axis labels of the parallel-coordinates view; "" outside 0-8.
const char* VoteAxisLabel(int32_t index);

// One polyline per vote record across the nine axes: slots 0-7, then the
// social welfare; each axis with its range pair.
struct VOTE_SERIES : PLOT_SERIES {
    const VOTE_RECORD_t* records = nullptr;
    int32_t recordCount = 0;
    float (*axisRanges)[2] = nullptr;
    int32_t axisCount = 9;

    float GetValue(int32_t s, int32_t p) override;
    int32_t GetSeriesCount() override { return recordCount; }
    int32_t GetPointCount(int32_t) override { return axisCount; }
    uint32_t GetColour(int32_t s) override;
    PLOT_RANGE_t* GetPointRange(int32_t p) override;
    int32_t FormatX(PLOT_LABEL& text, float value, float tick, const PLOT_STATE& state) override;
    const char* GetName(int32_t) override { return ""; }
    bool DrawMenu(ImGuiContext*, int32_t, int32_t) override { return true; }
    void DrawTooltip(ImGuiContext* ui, int32_t s, int32_t p) override { DrawValueTooltip(ui, s, p); }
};

// The plot state shared by the parallel-coordinates and the accumulation
// views: made on first use with the flag word 0x41.
PLOT_STATE& VotePlotState();
// Makes it anew (a batch ran, or the view changed): zoom and pan are lost.
void RebuildVotePlotState();
