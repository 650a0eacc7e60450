// The accumulation view of the vote panel: the series of the shown graphs,
// the list box of every graph with its drawn labels, the growable text input
// of the point menu, and the pure helpers they format with.
//
// Index of this file:
// [SECTION] Labels
// [SECTION] ACCUMULATION_SERIES
// [SECTION] Widgets
#pragma once

#include "voting/accumulation_graph.h"
#include "voting/plots/plot_widget.h"

#include <cstdint>

class STRING;
class VOTE_VIEWER;
struct ImGuiContext;

//-------------------------------------------------------------------------
// [SECTION] Labels
//-------------------------------------------------------------------------

// Tick label of both axes: "%g%%%%" of value x tick, a doubled percent sign
// that the plot shows as one.
int32_t PercentLabel(PLOT_LABEL& text, float value, float tick);
// "- %02d/%02d/%04d - %02dh%02dm%02ds" of the local time of the time stamp;
// day 0, month 1, year 1900 and 00h00m00s when it is negative or cannot be
// converted. Answers the length.
int32_t FormatGraphTime(char* text, int32_t size, int32_t timeStamp);
// "- BEST" for rule 0, "- SUM" for rule 1, "- " otherwise.
const char* GraphRuleText(int32_t rule);

//-------------------------------------------------------------------------
// [SECTION] ACCUMULATION_SERIES
//-------------------------------------------------------------------------

// Series s is shown graph s: its points as percentages of the batch.
struct ACCUMULATION_SERIES : PLOT_SERIES {
    ACCUMULATION_LISTS* lists = nullptr;
    ACCUMULATION_GRAPH* lastTooltipGraph = nullptr;
    VOTE_VIEWER* viewer = nullptr; // draws the point menu

    // Shown graph s, null outside the shown list.
    ACCUMULATION_GRAPH* Shown(int32_t s) const;

    float GetValue(int32_t s, int32_t p) override;
    int32_t GetSeriesCount() override;
    int32_t GetPointCount(int32_t s) override;
    uint32_t GetColour(int32_t s) override;
    int32_t FormatX(PLOT_LABEL& text, float value, float tick, const PLOT_STATE& state) override;
    int32_t FormatY(PLOT_LABEL& text, float value, float tick, const PLOT_STATE& state) override;
    const char* GetName(int32_t s) override;
    bool DrawMenu(ImGuiContext* ui, int32_t s, int32_t p) override;
    void DrawTooltip(ImGuiContext* ui, int32_t s, int32_t p) override;
};

//-------------------------------------------------------------------------
// [SECTION] Widgets
//-------------------------------------------------------------------------

// Draws entry index (and may draw it itself); writes the entry's own label.
using LIST_LABEL_CALLBACK = bool (*)(void* data, int32_t index, const char** label);

// Height in items of a list box: the asked height when above 0, else the
// count held to 1..7.
int32_t ListBoxVisibleCount(int32_t count, int32_t heightInItems);
// A list box whose entries are labelled by the callback, one selectable row
// each; a click makes the row current. With skip set, rows outside the
// visible part are not labelled. True when the current index changed.
bool ListBoxWithLabels(ImGuiContext* ui, const char* label, int32_t* current, LIST_LABEL_CALLBACK labelOf, void* data,
                       int32_t count, int32_t heightInItems, float width, int32_t skip);

// The capacity an edit buffer of `capacity` bytes grows to when it must hold
// `needed` bytes: 1.5 times larger each step, 10 from empty.
int32_t GrowTextCapacity(int32_t capacity, int32_t needed);
// A text input on a growable text: the buffer grows (GrowTextCapacity)
// whenever the typed text fills it. The text is Windows-1252; it is edited
// as UTF-8. True when the text changed.
bool InputTextGrowing(ImGuiContext* ui, const char* label, STRING* text, int32_t flags);
