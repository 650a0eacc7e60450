// Timeline axis: a value axis of the timeline windows with its table of units
// (durations for the time axis, SI prefixes for the tracks' value axes), its
// scale in units per pixel with an animation target and limits, the choice of
// the unit a value is shown in, and the ruler of a timeline's scale band.
//
// Unit names are Windows-1252 ("\xB5" is the micro sign); they are converted
// to UTF-8 where they enter the UI.
//
// Index of this file:
// [SECTION] Unit tables
// [SECTION] TIMELINE_AXIS
// [SECTION] Scale bar
#pragma once

#include <cstdint>

struct ImGuiContext;

//-------------------------------------------------------------------------
// [SECTION] Unit tables
//-------------------------------------------------------------------------

// One unit: the value of one unit in the axis' base quantity, its name, and a
// word the unit tables leave 0 (pointer-sized: it may hold a pointer).
struct TIMELINE_UNIT_t {
    double factor = 0.0;
    const char* name = nullptr;
    uintptr_t reserved = 0;
};

constexpr int32_t kTimelineAxisMaxUnits = 25;

// ns, \xB5s, ms, s, min, h, d, w: the timeline's time axis (seconds).
constexpr int32_t kDurationUnitCount = 8;
extern const TIMELINE_UNIT_t DURATION_UNITS[kDurationUnitCount];
// n, \xB5, m, c, (none), k, M, G: the tracks' value axes.
constexpr int32_t kSiPrefixUnitCount = 8;
extern const TIMELINE_UNIT_t SI_PREFIX_UNITS[kSiPrefixUnitCount];

//-------------------------------------------------------------------------
// [SECTION] TIMELINE_AXIS
//-------------------------------------------------------------------------

// How a value is shown (mode).
constexpr int32_t TIMELINE_AXIS_MAGNITUDE = 0; // the unit is chosen by magnitude
// 1 or more: values are indices into the label table.

struct TIMELINE_AXIS {
    // A new axis: no units, magnitude mode, Reset(1.0).
    TIMELINE_AXIS();
    virtual ~TIMELINE_AXIS() = default;

    // Target scale -1 (no animation), scale as given, limits [0, float64
    // maximum], reserved values 0, enabled.
    void Reset(double newScale);
    // Copies up to kTimelineAxisMaxUnits units (increasing factors).
    void SetUnits(const TIMELINE_UNIT_t* table, int32_t count);

    // Magnitude mode: the largest unit whose factor lies strictly below |v|
    // (the first unit when none does); returns v in that unit. Index mode:
    // the unit index is v truncated and the result the label table's entry
    // there; an index outside the table gives index 0 and v itself. Without
    // units the index is 0 and the result v.
    double ChooseUnit(double value, int32_t* unitIndex) const;

    // The name of unit i ("" out of range or unnamed), Windows-1252.
    const char* UnitName(int32_t i) const;
    double UnitFactor(int32_t i) const;

    // The ruler of a scale band in the rectangle (x0, y0, x1, y1): filled with
    // barColour, ticks every step and a boxed label naming ten steps. Returns
    // the rectangle's height. A disabled axis draws nothing.
    virtual float DrawScaleBar(ImGuiContext* ctx, float x0, float y0, float x1, float y1, uint32_t barColour,
                               uint32_t textColour);

    // Fields, in order.
    int32_t unitCount = 0;
    TIMELINE_UNIT_t units[kTimelineAxisMaxUnits];
    int32_t mode = TIMELINE_AXIS_MAGNITUDE;
    const int32_t* labels = nullptr; // label table of index mode, unitCount entries (not owned)
    double targetScale = -1.0;
    double scale = 1.0;              // units per pixel
    double maximumScale = 0.0;
    double minimumScale = 0.0;
    double reservedValue = 0.0;
    uintptr_t reservedWords[2] = {0, 0}; // either set: index-mode axis labels are empty
    int32_t enabled = 1;
};

// A value axis with the SI prefix units; one is made at program start for the
// tracks' value axes (GetSiPrefixAxis).
struct SI_PREFIX_FORMATTER : TIMELINE_AXIS {
    SI_PREFIX_FORMATTER();
};
SI_PREFIX_FORMATTER* GetSiPrefixAxis();

//-------------------------------------------------------------------------
// [SECTION] Scale bar
//-------------------------------------------------------------------------

// The ruler's step for an axis of the given scale: the value 100 pixels cover
// in the chosen unit, the label's number g and decimals (g units span ten
// steps), and the step in pixels. valid is 0 when the scale gives no
// readable step (zero, negative or not finite): then only the band is drawn.
struct SCALE_BAR_STEP_t {
    int32_t valid = 0;
    int32_t unit = 0;
    int32_t decimals = 0;
    double valuePer100 = 0.0;
    double g = 0.0;
    double stepPixels = 0.0;
};
SCALE_BAR_STEP_t ComputeScaleBarStep(const TIMELINE_AXIS& axis);

// Height of tick i (from 1) of the ruler: 9, 3, 3, 3, 3, 5, 3, 3, 3, 3 repeating.
float ScaleBarTickHeight(int32_t i);

// text (Windows-1252) centred in a box filled with rounding 4.0, widened on
// both sides when the text and 10 px on each side do not fit.
void DrawBoxedLabel(ImGuiContext* ctx, const char* text, float x0, float y0, float x1, float y1, uint32_t boxColour,
                    uint32_t textColour);
