// Timeline window: horizontal tracks of time-stamped data over one shared,
// scrollable and zoomable time axis. A scale band with a ruler at the top,
// one track per data series stacked vertically (each with its own value
// axis), a legend column with each track's name, value axis and header
// buttons, a time cursor, interval selection with zoom, smooth animated zooms
// and an automatic vertical fit.
//
// TIMELINE_WINDOW is a base: derived windows add their tracks (AddTrack) and
// draw their data through the data hook, widening each track's data minimum
// and maximum as they go. Times are seconds (float64). The view is anchored
// at the end time: the right edge of the timeline shows end + offset, and the
// offset never goes above 0 (the view is only scrolled back).
//
// Everything runs on the viewer thread except TRACK_DATA, which other threads
// fill under its spin lock.
//
// Index of this file:
// [SECTION] Tracks
// [SECTION] Style
// [SECTION] Sample store
// [SECTION] TIMELINE_WINDOW
#pragma once

#include "voting/timeline/timeline_axis.h"

#include "imgui.h"
#include "imgui_internal.h"

#include <cfloat>
#include <cstdint>
#include <vector>

//-------------------------------------------------------------------------
// [SECTION] Tracks
//-------------------------------------------------------------------------

constexpr uint32_t TRACK_HOVERED = 0x1;
constexpr uint32_t TRACK_LAID_OUT = 0x2;       // laid out this frame
constexpr uint32_t TRACK_NO_VALUE_AXIS = 0x4;
constexpr uint32_t TRACK_NO_TIME_PAN = 0x10;
constexpr uint32_t TRACK_NO_VALUE_PAN = 0x20;
constexpr uint32_t TRACK_MARGINS = 0x40;       // value margins applied this frame
constexpr uint32_t TRACK_RANGE_KNOWN = 0x80;   // data range seen this frame
constexpr uint32_t TRACK_AUTO_FIT = 0x100;     // takes part in the automatic vertical fit
constexpr uint32_t TRACK_HIDDEN = 0x200;       // hidden by the user
constexpr uint32_t TRACK_DISABLED = 0x400;     // cannot be shown

// Track heights with a meaning of their own.
constexpr float TRACK_HEIGHT_STRETCHED = -1.0f; // shares the free height
constexpr float TRACK_HEIGHT_COLLAPSED = 0.0f;

struct TIMELINE_TRACK {
    const char* name = nullptr;   // Windows-1252, not owned
    uintptr_t value = 0;          // set by the adding window
    uint32_t nameId = 0;          // CRC-32 of the name
    uint32_t flags = 0;
    float height = TRACK_HEIGHT_STRETCHED;
    float computedHeight = 0.0f;
    uint32_t colour = 0xFFFFFFFFu; // of the name and the menu entry
    TIMELINE_AXIS* axis = nullptr; // value axis, not owned; its scale is the value span of the content height
    double valueBase = 0.0;
    double valueOffsetAtDragStart = 0.0;
    double valueOffset = 0.0;
    double targetValueOffset = 0.0;
    ImRect whole, timeline, content, legend, separator;
    double dataMin = DBL_MAX;     // widened by the data hook each frame
    double dataMax = -DBL_MAX;

    // Called by the data hook for every value it draws.
    void WidenRange(double v)
    {
        if (v < dataMin)
            dataMin = v;
        if (v > dataMax)
            dataMax = v;
        flags |= TRACK_RANGE_KNOWN;
    }
};

//-------------------------------------------------------------------------
// [SECTION] Style
//-------------------------------------------------------------------------

constexpr uint32_t TIMELINE_HAS_MENU_BAR = 0x1;

struct TIMELINE_STYLE {
    TIMELINE_STYLE() { SetDefaults(); }
    void SetDefaults();

    uint32_t flags;
    float textSize;
    int32_t legendWidth;            // pixels; held between the next two when they are 0 or more
    int32_t minLegendWidth;         // 1 or more: the legend takes the width of its content
    int32_t maxLegendWidth;
    int32_t textPadding;            // around track names
    int32_t rightMargin;            // kept free right of the timeline with "Legend At Left"
    float minStretchedHeight;
    float minHeight;                // also the height below which "#COLLAPSE" is not offered
    float reservedSizes[2];         // not read by the window's operations
    float deadZoomPortion;          // "Dead Zoom Portion"
    int32_t reservedInt;            // not read by the window's operations
    int32_t trackSpacing;
    int32_t invertX;                // "Invert X Axis": time grows to the left
    int32_t drawLegend;             // "Draw Legend"
    int32_t legendAtLeft;           // "Legend At Left"
    int32_t legendOverTimeline;     // "Legend Over Timeline"
    int32_t drawScaleX;             // "Draw Scale X": the 20-pixel scale band
    int32_t drawScaleY;             // "Draw Scale Y": the value axes in the legend
    float reservedFloat;            // not read by the window's operations
    int32_t autoZoomY;              // "Auto Zoom Y"
    int32_t zoomOnSelectionX;       // "Zoom on Selection X"
    int32_t zoomOnSelectionY;       // "Zoom on Selection Y"
    int32_t showScrollbars;         // "Show Scrollbars"
    int32_t yMargin;                // "Y Margin", 0 to 50 pixels
    int32_t smooth;                 // "Smooth": frames of every animation, 1 to 10
    int32_t legendOnlyResizeHandle; // a track's resize handle spans the legend part only
    uint32_t timeBandColour;
    uint32_t separatorColour;
    uint32_t legendLineColour;
    uint32_t labelBoxColour;        // also the empty-window fill
    uint32_t reservedColour;        // not read by the window's operations
    uint32_t scaleBandColour;       // scale bar and track backgrounds
    uint32_t scaleTextColour;
    uint32_t axisColour;            // base of the value axes' colours
    ImRect selectionRect;           // set by derived windows; empty here
    TIMELINE_AXIS timeAxis;         // duration units
};

//-------------------------------------------------------------------------
// [SECTION] Sample store
//-------------------------------------------------------------------------

struct TRACK_SAMPLE_t {
    double time;
    double value;
};

// Samples of a track, filled from other threads: every access to the times
// and records is made under the lock word.
struct TRACK_DATA {
    double firstTime = -1.0; // -1.0 when empty
    double lastTime = -1.0;
    std::vector<TRACK_SAMPLE_t> records;
    int32_t lock = 0;

    void Add(double time, double value);
    // Resets the times and empties the records.
    void Clear();
    // A copy of the records and times taken under the lock.
    void Snapshot(std::vector<TRACK_SAMPLE_t>* out, double* first, double* last);
};

//-------------------------------------------------------------------------
// [SECTION] TIMELINE_WINDOW
//-------------------------------------------------------------------------

// Height of the scale band, and the part of it the ruler fills.
constexpr float kTimelineScaleBandHeight = 20.0f;

struct TIMELINE_WINDOW {
    TIMELINE_WINDOW();
    virtual ~TIMELINE_WINDOW() = default;
    TIMELINE_WINDOW(const TIMELINE_WINDOW&) = delete;
    TIMELINE_WINDOW& operator=(const TIMELINE_WINDOW&) = delete;

    // Appends a track (name not owned, axis not owned) and returns its index.
    int32_t AddTrack(const char* name, TIMELINE_AXIS* axis, uintptr_t value, uint32_t colour = 0xFFFFFFFFu);

    // As a window (asWindow): begins a window of the caller's flags with the
    // menu bar when the style asks for one, draws the contents while it is
    // open, ends it. Inline: the contents in a child region named after the
    // title. Returns whether anything changed (menus, header buttons).
    bool DrawWindow(ImGuiContext* ctx, const char* title, ImGuiWindowFlags flags, bool asWindow, bool* open,
                    double end, double begin);
    bool DrawContents(ImGuiContext* ctx, double end, double begin, ImGuiID id);
    // The widget: scale band, tracks, legend and input over the rectangle.
    void ScrollableTimelines(ImGuiContext* ctx, float x0, float y0, float x1, float y1, double end, double begin,
                             bool drawScale);

    bool IsTrackShown(const TIMELINE_TRACK& track) const
    {
        return (track.flags & (TRACK_HIDDEN | TRACK_DISABLED)) == 0 && (track.flags & TRACK_LAID_OUT) != 0;
    }
    // x of time t on the timeline part of the first shown track.
    float TimeToX(double t) const;
    // Animates the view to show [a, b] across the first shown track.
    void ZoomTo(double a, double b);
    // The value under y in a track's content (its label index on an
    // index-mode axis).
    double YToValue(const TIMELINE_TRACK& track, float y) const;
    // (max - min, min) of the frame's data truncated to integers when known,
    // else (value scale, 0).
    void GetTrackRange(const TIMELINE_TRACK& track, int64_t* range, int64_t* minimum) const;
    // The most negative offset the scroll bar reaches: (timeline width - 50)
    // x scale - (end - begin), 0 when end equals begin.
    double GetScrollExtent() const;
    // Content width to give the library's scroll bar for a view width.
    float GetScrollMetrics(float viewWidth) const;
    // The label of the time band: a duration in its unit, "%3.2f%s".
    void FormatTimeLabel(char* text, int32_t size, double duration) const;

    // --- Virtual operations, in table order ---
    virtual void LayoutTracks(ImGuiContext* ctx, float x0, float y0, float x1, float y1);
    virtual void DrawScale(ImGuiContext* ctx, double t0, double t1);
    // Derived windows draw their tracks' data here and widen the data range.
    virtual void DrawTrackData(ImGuiContext*, ImDrawList*) {}
    virtual float DrawTrackAxis(ImGuiContext* ctx, int32_t index, TIMELINE_TRACK& track, ImVec2 position);
    virtual float DrawHeader(ImGuiContext* ctx, bool* changed, int32_t index, TIMELINE_TRACK& track,
                             const ImRect& rect);
    virtual float DrawTrackName(ImGuiContext* ctx, ImDrawList* dl, TIMELINE_TRACK& track, const ImRect& rect);
    virtual bool DrawOptionsMenu(ImGuiContext* ctx);
    virtual bool DrawAxisMenu(ImGuiContext* ctx);
    virtual void OnFrameEnd(ImGuiContext*) {}
    virtual void OnValueHovered(ImGuiContext*, int32_t /*trackIndex*/, float /*mouseX*/, float /*value*/) {}
    virtual void OnNoHover() {}

    // The label box in the scale band centred at centreX, at least w wide.
    void DrawLabelBox(ImGuiContext* ctx, float centreX, float w, const char* text, uint32_t boxColour,
                      uint32_t textColour, bool line);

    // Fields, in order.
    std::vector<TIMELINE_TRACK> tracks;
    TIMELINE_STYLE style;
    int32_t hoverState = 0;        // 1 while the mouse is over the timeline area
    int32_t hoveredTrack = -1;     // -1 at the start of every frame
    float hoveredValue = 0.0f;
    double cursorTime = 0.0;
    double cursorEnd = 0.0;        // cursor time + scale
    int32_t selectionState = 0;    // 0 none, -1 or 1 growing
    double selectionStart = 0.0;
    double selectionEnd = 0.0;
    double endTime = 0.0;
    double beginTime = 3.4028234663852886e38; // the float maximum
    int32_t timeAnimationFrames = 0;
    int32_t valueAnimationFrames = 0;
    double targetOffset = 0.0;
    double offset = 0.0;           // never above 0
    double offsetAtDragStart = 0.0;
    int32_t firstShownTrack = -1;  // index in tracks
    ImRect area;                   // timeline area of the current frame
    ImRect scaleBand;
    int32_t resizedTrack = -1;
    int32_t pannedTrack = -1;
    int32_t selecting = 0;
    bool redrawRequested = false;  // a header button or a zoom asked for another frame

private:
    void UpdateTimeAnimation();
    void UpdateValueAnimation();
    void HandleTrackInput(ImGuiContext* ctx, int32_t index, TIMELINE_TRACK& track, ImVec2 selectionDelta,
                          bool overLegend);
    void ZoomWheel(ImGuiContext* ctx, TIMELINE_TRACK& track, float wheel, bool overLegend);
    void FitValues();
    void DrawLegend(ImGuiContext* ctx, ImDrawList* dl, bool* changed);
    bool menuChanged_ = false;
    double selectionAnchor_ = 0.0; // where the selection began
};
