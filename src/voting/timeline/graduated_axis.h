// Graduated axis: a value axis drawn with labelled ticks along a line, its
// step chosen from the axis' unit table and a fixed list of multipliers. The
// timeline window draws each track's vertical value axis with it.
//
// Index of this file:
// [SECTION] Style
// [SECTION] Step planning
// [SECTION] Drawing
#pragma once

#include "voting/timeline/timeline_axis.h"

#include <cstdint>

struct ImDrawList;
struct ImGuiContext;
struct ImVec2;

//-------------------------------------------------------------------------
// [SECTION] Style
//-------------------------------------------------------------------------

struct GRADUATED_AXIS_STYLE {
    uint32_t majorTickColour = 0xFFFFFFFFu; // ticks at labels and at half steps
    uint32_t minorTickColour = 0xAAFFFFFFu; // other sub-ticks
    uint32_t labelColour = 0xFFFFFFFFu;
    uint32_t gridColour = 0x15FFFFFFu;
    float tickLength = 1.0f;                // label distance = 1.2 x tick length
    float reservedFloat = 4.0f;             // not read by these operations
    float textSize = 13.0f;
    int32_t decimalSearchDepth = 3;         // powers of ten tried before a larger unit
    int32_t minPixelsPerLabel = 3;
    int32_t maxLabelSpacing = 42;           // pixels
    int32_t reservedA = 112;                // not read by these operations
    int32_t labelGap = 10;
    int32_t reservedB = -5;                 // not read by these operations
    int32_t tickExtension = 3;              // pixels
    int32_t margin = 4;
};

// Side flags of DrawGraduatedAxis and PlaceAxisTitle.
constexpr uint32_t AXIS_SIDE_FIRST = 0x1;  // labels left of a vertical axis, below a horizontal one
constexpr uint32_t AXIS_SIDE_SECOND = 0x2;

//-------------------------------------------------------------------------
// [SECTION] Step planning
//-------------------------------------------------------------------------

// Multipliers of the unit step, in the order tried.
constexpr int32_t kAxisMultiplierCount = 12;
extern const double kAxisMultipliers[kAxisMultiplierCount];

// What DrawGraduatedAxis works out before drawing a magnitude-mode axis.
// drawable is 0 when the axis shows no label; result then holds the value
// DrawGraduatedAxis returns (0, or -1 for a zero length).
struct GRADUATED_AXIS_PLAN_t {
    int32_t drawable = 0;
    int32_t result = 0;
    double lo = 0.0, hi = 0.0; // after the widening of an empty range
    double spacing = 0.0;      // S: the least pixels between labels
    int32_t unit = 0;
    int32_t decimals = 0;
    double multiplier = 0.0;
    double step = 0.0;         // multiplier x factor / 10^decimals, in values
    double first = 0.0;        // the first label's value
};
GRADUATED_AXIS_PLAN_t PlanGraduatedAxis(const GRADUATED_AXIS_STYLE& style, float length, double lo, double hi,
                                        const TIMELINE_AXIS& axis);

// The label format for decimals and a unit name: "%0.<d>f <name>", every
// percent sign of the name doubled so that it prints as itself.
void MakeAxisLabelFormat(char* format, int32_t size, int32_t decimals, const char* unitName);

//-------------------------------------------------------------------------
// [SECTION] Drawing
//-------------------------------------------------------------------------

// Draws the axis from origin (value lo) over length pixels to hi (upwards when
// vertical, else rightwards). Returns the width its labels take, 0 when
// nothing could be labelled, -1 for a zero length.
int32_t DrawGraduatedAxis(const GRADUATED_AXIS_STYLE& style, ImGuiContext* ctx, ImDrawList* dl, ImVec2 origin,
                          float length, double lo, double hi, const TIMELINE_AXIS& axis, int32_t vertical,
                          uint32_t sideFlags);

// origin y - length / (hi - lo) x (value - lo) on a vertical axis, origin x +
// the same amount otherwise.
float AxisValueToPixel(int32_t vertical, double value, ImVec2 origin, float length, double lo, double hi);

// Formatted print into text (64 bytes); when the text does not fit or the
// print fails, the last byte becomes the terminator and 64 is returned.
int32_t FormatAxisLabel(char* text, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Top-left corner of a label of size (w, h) beside its axis point q.
ImVec2 AxisLabelPosition(const GRADUATED_AXIS_STYLE& style, ImVec2 q, float w, float h, int32_t vertical,
                         uint32_t sideFlags);

// Draws one label (Windows-1252) beside its tick, then the tick with its
// sub-ticks; returns the label's extent across the axis (its width on a
// vertical axis, its height otherwise).
float PlaceAxisTitle(const GRADUATED_AXIS_STYLE& style, ImGuiContext* ctx, ImDrawList* dl, const char* label,
                     ImVec2 q, int32_t vertical, uint32_t sideFlags, float stepPixels, int32_t subTicks);

// The tick at q and, with subTicks, nine sub-ticks at i x step / 10 along the
// axis; only when the step is longer than 30 pixels.
void DrawAxisTicks(const GRADUATED_AXIS_STYLE& style, ImDrawList* dl, ImVec2 q, float stepPixels, int32_t vertical,
                   uint32_t sideFlags, int32_t subTicks);

// Length across the axis of sub-tick i (0 at the label, 5 halfway).
float AxisTickLength(const GRADUATED_AXIS_STYLE& style, int32_t i);
