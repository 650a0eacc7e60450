// Plot widget: the series interface every plot reads its data through, the
// caller-owned view of one plot, the axis functions, the per-call layout and
// DrawPlot, which draws a plot with its grid, axes, legend, point menu,
// options section and resize grip into the current window.
//
// Index of this file:
// [SECTION] Axis functions
// [SECTION] PLOT_SERIES
// [SECTION] PLOT_STATE and its point menu
// [SECTION] PLOT_LAYOUT
// [SECTION] Entry points
#pragma once

#include "voting/plots/bit_array.h"
#include "voting/plots/local_button.h"

#include "imgui.h"

#include <cstdint>
#include <typeinfo>

struct PLOT_STATE;
struct PLOT_SERIES;

// Tick labels are formatted into buffers of this many characters.
constexpr int32_t PLOT_LABEL_SIZE = 128;
using PLOT_LABEL = char[PLOT_LABEL_SIZE];

//-------------------------------------------------------------------------
// [SECTION] Axis functions
//-------------------------------------------------------------------------

using PLOT_TRANSFORM = float (*)(float value);
using PLOT_DECADES = float (*)(float extent, float pixelsPerUnit);
using PLOT_LABEL_FORMAT = int32_t (*)(PLOT_LABEL& text, float value, float tick);

// Value on a linear axis.
float PlotAxisIdentity(float v);
// Decades on a log axis; a value with no logarithm (0 or below) gives
// -100000 decades, far below any plot area.
float PlotAxisLog10(float v);
// Position of minor line m (1-9) inside one step of a linear axis.
float PlotAxisDiv10(float m);
// Decades covered by extent pixels at pixelsPerUnit pixels per data unit
// (linear axis) or per decade (log axis).
float PlotLogRatio(float extent, float pixelsPerUnit);
float PlotRatio(float extent, float pixelsPerUnit);
// -1 for the vertical axis, whose screen y grows downwards; 1 otherwise.
float PlotAxisSign(int32_t vertical);

// Tick labels; each returns the length of its text.
int32_t PlotLabelTrimmed(PLOT_LABEL& text, float value, float tick);
int32_t PlotLabelG(PLOT_LABEL& text, float value, float tick);
int32_t PlotLabelPow10(PLOT_LABEL& text, float value, float tick);

// Indexed by an axis' log flag.
extern const PLOT_TRANSFORM kPlotTransforms[2];
extern const PLOT_TRANSFORM kPlotMinorPositions[2];
extern const PLOT_DECADES kPlotDecades[2];
// Indexed by log flag x 2 + exponent-label bit.
extern const PLOT_LABEL_FORMAT kPlotLabelFormats[4];

// Turns every "%%" of a label into "%" in place: labels are drawn as plain
// text, and formatters write a percent sign doubled. Returns the new length.
int32_t PlotCollapsePercent(char* text);

//-------------------------------------------------------------------------
// [SECTION] PLOT_SERIES
//-------------------------------------------------------------------------

// The {minimum, maximum} pair that points of one index are expected to stay
// within. Writable: the plot's range handles move it.
struct PLOT_RANGE_t {
    float minimum;
    float maximum;
};

// Series s and point p are indices below GetSeriesCount() and
// GetPointCount(s). Colours are packed 0xAABBGGRR colours of the UI library.
// Names and labels are the program's Windows-1252 text.
struct PLOT_SERIES {
    float runningMax = 0.0f;
    int32_t pointsFlag = 0; // 0 draws lines

    virtual ~PLOT_SERIES() = default;

    virtual float GetValue(int32_t s, int32_t p) = 0;
    virtual int32_t GetSeriesCount() = 0;
    virtual int32_t GetPointCount(int32_t s) = 0;
    virtual uint32_t GetColour(int32_t s);
    // The duration in milliseconds over which the series' values are ratios,
    // -1 for none.
    virtual int32_t GetDurationMs(int32_t s);
    // The range of points of index p, or null; it is asked for every tick
    // index of the horizontal axis, so an index the series does not hold
    // answers null.
    virtual PLOT_RANGE_t* GetPointRange(int32_t p);
    virtual float GetX(int32_t s, int32_t p);
    virtual bool DrawAsPoints(int32_t s);
    virtual int32_t FormatX(PLOT_LABEL& text, float value, float tick, const PLOT_STATE& state);
    virtual int32_t FormatY(PLOT_LABEL& text, float value, float tick, const PLOT_STATE& state);
    // The legend name, or null.
    virtual const char* GetName(int32_t s);
    // The contents of the point menu; true closes the menu.
    virtual bool DrawMenu(ImGuiContext* ui, int32_t s, int32_t p);
    // The tooltip body after the plot's own first line.
    virtual void DrawTooltip(ImGuiContext* ui, int32_t s, int32_t p);
    // The vertical value that the plot draws.
    virtual float GetY(int32_t s, int32_t p);

    // The defaults, for overrides that add to them.
    int32_t FormatXAuto(PLOT_LABEL& text, float value, float tick, const PLOT_STATE& state);
    int32_t FormatYAuto(PLOT_LABEL& text, float value, float tick, const PLOT_STATE& state);
    void DrawValueTooltip(ImGuiContext* ui, int32_t s, int32_t p);
    float TrackMax(int32_t s, int32_t p);
};

//-------------------------------------------------------------------------
// [SECTION] PLOT_STATE and its point menu
//-------------------------------------------------------------------------

// Bits of PLOT_STATE::flags. The four fit bits are set at construction and
// cleared by the user's zoom, pan and "Window size".
enum : uint32_t {
    PLOT_SHOW_GRID = 0x01,
    PLOT_EXPONENT_LABELS = 0x02,
    PLOT_SHOW_GRIP = 0x04,
    PLOT_RESCAN_BOUNDS = 0x08,
    PLOT_FIT_SPAN_X = 0x10,
    PLOT_FIT_SPAN_Y = 0x20,
    PLOT_FIT_OFFSET_X = 0x40,
    PLOT_FIT_OFFSET_Y = 0x80,
};

// Bits of the flag word given to the PLOT_STATE constructor.
enum : uint32_t {
    PLOT_ARG_GRID = 0x01,
    PLOT_ARG_LOG_Y = 0x02,
    PLOT_ARG_LOG_X = 0x04,
    PLOT_ARG_EXPONENT_LABELS = 0x08,
    PLOT_ARG_NO_CAP_X = 0x10,
    PLOT_ARG_NO_CAP_Y = 0x20,
    PLOT_ARG_NO_GRIP = 0x40,
    PLOT_ARG_RESCAN = 0x80,
};

// Bounds of a plot with no data.
constexpr float PLOT_EMPTY_MIN = 100000.0f;
constexpr float PLOT_EMPTY_MAX = -100000.0f;

// The menu a right click on a point opens; its contents come from the series.
struct PLOT_OPTIONS_BUTTON : LOCAL_BUTTON {
    int32_t hoveredSeries = -1;
    int32_t hoveredPoint = -1;
    // The series of the current call: the menu asks it for its contents.
    PLOT_SERIES* boundSeries = nullptr;
    // One bit per series: a point left its range in the last frame drawn.
    BIT_ARRAY outOfRange;
    // The series whose bounds were scanned last, and its concrete type. The
    // type is kept apart because a series built on the caller's stack is gone
    // by the next frame, and its object must not be read then.
    PLOT_SERIES* lastSeries = nullptr;
    const std::type_info* lastSeriesType = nullptr;

    PLOT_OPTIONS_BUTTON() : LOCAL_BUTTON(1) {}
    void DrawMenuContents(ImGuiContext* ui) override;
    void Reset() override;
};

struct PLOT_STATE {
    int32_t gripDragging = 0;
    ImVec2 lastGripMouse{0.0f, 0.0f};
    uint32_t flags = 0;
    int32_t logY = 0;
    int32_t logX = 0;
    int32_t capX = 1; // "Cap scale with datas"
    int32_t capY = 1;
    // The "##ScaleX" and "##ScaleY" values: the vertical span is 10 to the Y
    // exponent while cap Y is off. The X exponent does not enter the layout.
    float scaleExponentX = 5.0f;
    float scaleExponentY = 2.3f;
    float largestScaleExponentX = 8.0f;
    float largestScaleExponentY = 8.0f;
    float spanX = -1.0f; // data units; below 0 until fitted ("Window size")
    float spanY = -1.0f; // used while cap Y is on
    // Added to every data value before it is transformed: the data point at
    // minus the offset lands on the left (bottom) edge.
    float offsetX = 0.0f;
    float offsetY = 0.0f;
    char optionsLabel[32] = {};
    float width = -1.0f; // pixels; below 0 fills the window's width
    float height = 300.0f;
    float minX = PLOT_EMPTY_MIN;
    float minY = PLOT_EMPTY_MIN;
    float maxX = PLOT_EMPTY_MAX;
    float maxY = PLOT_EMPTY_MAX;
    PLOT_OPTIONS_BUTTON pointMenu;
    // The mouse position at the end of this plot's last call. Each plot keeps
    // its own, so that every plot of a frame sees the mouse move and can pan.
    ImVec2 previousMouse{0.0f, 0.0f};
    int32_t hasPreviousMouse = 0;

    explicit PLOT_STATE(uint32_t flagWord = 0, PLOT_SERIES* series = nullptr);
    PLOT_STATE(const PLOT_STATE&) = delete; // the options label holds the address
    PLOT_STATE& operator=(const PLOT_STATE&) = delete;

    // Reads the data bounds of every point. Unless forced or the rescan bit
    // is set, a series of the same concrete type as the last one scanned
    // keeps the bounds found then. Values that are not finite are left out.
    void ScanBounds(PLOT_SERIES& series, bool forced);
    // Holds a capped scale exponent at or below the decade of the data
    // minimum; a minimum that has no logarithm leaves the exponent as it is.
    void CapScaleExponents();
};

//-------------------------------------------------------------------------
// [SECTION] PLOT_LAYOUT
//-------------------------------------------------------------------------

// The geometry of one plot for one call, made by Compute. Per-axis values are
// indexed 0 for the horizontal axis and 1 for the vertical one.
struct PLOT_LAYOUT {
    ImVec2 origin{0.0f, 0.0f}; // x0, y0
    ImVec2 end{0.0f, 0.0f};    // x1, y1
    float scale[2] = {0.0f, 0.0f}; // pixels per data unit, per decade on a log axis
    float exponent[2] = {0.0f, 0.0f};
    ImVec2 cursor{0.0f, 0.0f}; // window-local cursor position at the call
    float tick[2] = {1.0f, 1.0f};
    PLOT_TRANSFORM transform[2] = {PlotAxisIdentity, PlotAxisIdentity};
    ImGuiContext* ui = nullptr;
    ImDrawList* drawList = nullptr;
    PLOT_STATE* state = nullptr;
    PLOT_SERIES* series = nullptr;
    ImVec4 clip{0.0f, 0.0f, 0.0f, 0.0f}; // x0, y0, x2, y2
    float width = 0.0f;
    float height = 0.0f;
    float gridStep[2] = {0.0f, 0.0f}; // pixels
    int32_t lineCount[2] = {0, 0};
    float legendLineHeight = 0.0f;
    float legendHalfLineHeight = 0.0f;
    float legendWidth = 0.0f;
    int32_t seriesCount = 0;
    // Where the legend box was drawn; the options section starts below it.
    float legendLeft = 0.0f;
    float legendBottom = 0.0f;

    void Compute(ImGuiContext* ui, PLOT_STATE& state, PLOT_SERIES& series);

    // Drawing steps, in the order DrawPlot calls them.
    ImVec2 ToScreen(float x, float y) const;
    void DrawGrid();
    void DrawGridAxis(int32_t a, int32_t n, PLOT_TRANSFORM minor, float offset);
    void DrawSeries();
    void DrawSeriesPoints(int32_t s);
    void DrawSeriesLine(int32_t s);
    ImVec2 PlacePoint(int32_t p, int32_t s);
    void HoverPoint(ImVec2 q, int32_t s, int32_t p);
    void DrawAxes();
    void DrawAxis(int32_t a);
    void DrawRangeHandle(float& value, int32_t k, int32_t minimum);
    void MeasureLegend();
    void DrawLegend();
    void DrawOptions();

    float Offset(int32_t a) const;
    int32_t IsLog(int32_t a) const;
};

// A stepping record along axis a of a plot (b is the other axis): it moves
// the segment P1-P2 along a by one grid step per Next.
struct TICK_WALKER {
    int32_t b = 1;
    ImVec2 p1{0.0f, 0.0f};
    ImVec2 p2{0.0f, 0.0f};
    float step = 0.0f;
    float current = 0.0f;
    float signedStep = 0.0f;
    int32_t a = 0;

    // The segment runs across a at c - 2 .. c + 2, starting at S.x (horizontal
    // axis) or E.y (vertical axis).
    TICK_WALKER(ImVec2 start, ImVec2 endPoint, const float gridStep[2], int32_t axis, float c);
    void Next();
};

//-------------------------------------------------------------------------
// [SECTION] Entry points
//-------------------------------------------------------------------------

// Draws the plot at the current window's cursor and returns the clip
// rectangle of the plot area (x, y: minimum corner; z, w: maximum corner). A
// plot outside the visible clip draws nothing and returns an empty or
// inverted rectangle. Called once per frame per plot inside an open window.
ImVec4 DrawPlot(ImGuiContext* ui, PLOT_SERIES& series, PLOT_STATE& state);

// The resize grip centred on centre; returns how far it was dragged down
// this frame, in pixels.
float DrawGripButton(PLOT_STATE& state, ImGuiContext* ui, ImVec2 centre);
// The same grip for any owner: id tells owners apart, dragging and lastMouse
// are the owner's drag state.
float DrawGripButton(const void* id, int32_t& dragging, ImVec2& lastMouse, ImVec2 centre);
