// Plot with labels: `PlotEx`, the program's small chart strip (polyline or
// bars) with per-point labels and colours, an optional x axis taken from
// values, additional series, a visible window at the end of the data, a
// marker, click callbacks and an outlined overlay text.
//
// Texts (label, overlay, the label callback's texts) are Windows-1252 and are
// drawn as they are: they are never used as a format.
//
// Index of this file:
// [SECTION] Parameter block
// [SECTION] Drawing
#pragma once

#include "imgui.h"

#include <cfloat>
#include <cstdint>

//-------------------------------------------------------------------------
// [SECTION] Parameter block
//-------------------------------------------------------------------------

enum PLOT_KIND : int32_t {
    PLOT_POLYLINE = 0,
    PLOT_BARS = 1
};

// Value or x position of entry index (0 .. value count - 1, after the ring
// offset; for additional series s, s x value count + index).
typedef float (*PLOT_VALUE_GETTER)(void* user, int32_t index);
// Base colour of a point: returns a pointer to a packed colour (usually
// out, after writing it) or null for the plot's default colour.
typedef const uint32_t* (*PLOT_COLOUR_CALLBACK)(uint32_t* out, void* user, int32_t index);
// Name of a point for the tooltip (Windows-1252, shown as it is).
typedef const char* (*PLOT_LABEL_CALLBACK)(void* user, int32_t index, float value);
// A click (doubleClick 0) or a double click (1) on the hovered point.
typedef void (*PLOT_CLICK_CALLBACK)(void* user, int32_t index, int32_t doubleClick);

struct PLOT_BAR_DESC_t {
    int32_t kind = PLOT_POLYLINE;
    const char* label = nullptr;               // drawn right of the frame
    PLOT_VALUE_GETTER valueGetter = nullptr;   // without it: float32 values read from values with the stride
    PLOT_VALUE_GETTER xGetter = nullptr;       // points placed along x by these values
    const void* values = nullptr;
    int32_t stride = sizeof(float);            // bytes between two values
    int32_t count = 0;                         // Init leaves it as it is
    int32_t offset = 0;                        // first value in a ring of count entries
    const char* overlay = nullptr;
    float scaleMin = FLT_MIN;                  // FLT_MIN: automatic
    float scaleMax = FLT_MAX;                  // FLT_MAX: automatic
    float graphWidth = 0.0f;                   // 0: the current item width
    float graphHeight = 0.0f;                  // 0: label height + 2 x vertical frame padding
    PLOT_COLOUR_CALLBACK colourCallback = nullptr;
    PLOT_LABEL_CALLBACK labelCallback = nullptr;
    void* user = nullptr;                      // for the callbacks, and the getters when set
    PLOT_CLICK_CALLBACK clickCallback = nullptr;
    int32_t extraSeries = 0;                   // further series of count values after the first
    int32_t visibleCount = 0;                  // >0 and < count: only the last visibleCount shown
    int32_t marker = 0;                        // >0: marker at the point that many values from the end

    // Every field back to its default except the value count.
    void Init();
};

//-------------------------------------------------------------------------
// [SECTION] Drawing
//-------------------------------------------------------------------------

// Draws the chart at the cursor (ctx null: the current context).
void PlotEx(ImGuiContext* ctx, const PLOT_BAR_DESC_t& desc);
