// Plot widget: axis functions, series defaults, the plot state, the layout
// and DrawPlot with its mouse interaction, options section and resize grip.
// The drawing steps themselves are in plot_drawing.cpp.
//
// Index of this file:
// [SECTION] Axis functions
// [SECTION] PLOT_SERIES defaults
// [SECTION] PLOT_STATE
// [SECTION] Layout
// [SECTION] DrawPlot and interaction
// [SECTION] Options section and resize grip
#include "voting/plots/plot_widget.h"

#include "shell/ui/param_widgets.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// snprintf's length, held to what the buffer kept.
int32_t KeptLength(int written)
{
    if (written < 0)
        return 0;
    return std::min(written, PLOT_LABEL_SIZE - 1);
}

// Bounds on a computed grid line count: a degenerate layout (no width, a
// span that is not finite) draws no line rather than looping without end.
constexpr int32_t kMaxGridLines = 10000;

int32_t GridLineCount(float extent, float step)
{
    if (!(step > 0.0f) || !std::isfinite(step) || !std::isfinite(extent) || extent < 0.0f)
        return 0;
    float n = std::floor(extent / step) + 1.0f;
    if (!(n < static_cast<float>(kMaxGridLines)))
        return kMaxGridLines;
    return static_cast<int32_t>(n);
}

// Exponent of the tick: floor(d), one less when d lies no more than 0.17
// above it, so that a span just over a power of ten still gets several ticks.
float TickExponent(float d)
{
    if (!std::isfinite(d))
        return 0.0f;
    float e = std::floor(d);
    if (d - e <= 0.17f)
        e -= 1.0f;
    return e;
}

// A fitted span must be positive and finite for the scales to exist: no data,
// or a single value, falls back to one data unit.
float FitSpan(float range)
{
    float fit = 1.1f * 1.1f * range;
    if (!(fit > 0.0f) || !std::isfinite(fit))
        return 1.0f;
    return fit;
}

// The transformed extent a scale is computed from; a log axis over less than
// one unit (or any extent that is not positive) counts as one unit.
float ScaleExtent(float transformed)
{
    if (!(transformed > 0.0f) || !std::isfinite(transformed))
        return 1.0f;
    return transformed;
}

} // namespace

//-------------------------------------------------------------------------
// [SECTION] Axis functions
//-------------------------------------------------------------------------

float PlotAxisIdentity(float v)
{
    return v;
}

float PlotAxisLog10(float v)
{
    // log10 has no value at 0 or below: those land far below the area and are
    // clipped, instead of reaching the draw list as infinities or NaNs.
    if (!(v > 0.0f))
        return -100000.0f;
    return std::log10(v);
}

float PlotAxisDiv10(float m)
{
    return m / 10.0f;
}

float PlotLogRatio(float extent, float pixelsPerUnit)
{
    return std::log10(extent / pixelsPerUnit);
}

float PlotRatio(float extent, float pixelsPerUnit)
{
    return extent / pixelsPerUnit;
}

float PlotAxisSign(int32_t vertical)
{
    return vertical ? -1.0f : 1.0f;
}

int32_t PlotLabelTrimmed(PLOT_LABEL& text, float value, float tick)
{
    // Fixed decimals, then trailing zeros and point trimmed: ticks below 1
    // read "0.3" rather than a rounded "0".
    int32_t n = KeptLength(std::snprintf(text, PLOT_LABEL_SIZE, "%f", static_cast<double>(value * tick)));
    if (std::memchr(text, '.', static_cast<size_t>(n))) {
        while (n > 0 && text[n - 1] == '0')
            --n;
        if (n > 0 && text[n - 1] == '.')
            --n;
        text[n] = 0;
    }
    return n;
}

int32_t PlotLabelG(PLOT_LABEL& text, float value, float)
{
    return KeptLength(std::snprintf(text, PLOT_LABEL_SIZE, "%g", static_cast<double>(value)));
}

int32_t PlotLabelPow10(PLOT_LABEL& text, float value, float)
{
    return KeptLength(std::snprintf(text, PLOT_LABEL_SIZE, "10^%g", static_cast<double>(value)));
}

const PLOT_TRANSFORM kPlotTransforms[2] = {PlotAxisIdentity, PlotAxisLog10};
const PLOT_TRANSFORM kPlotMinorPositions[2] = {PlotAxisDiv10, PlotAxisLog10};
const PLOT_DECADES kPlotDecades[2] = {PlotLogRatio, PlotRatio};
const PLOT_LABEL_FORMAT kPlotLabelFormats[4] = {PlotLabelTrimmed, PlotLabelG, PlotLabelPow10, PlotLabelPow10};

int32_t PlotCollapsePercent(char* text)
{
    if (!text)
        return 0;
    char* out = text;
    for (const char* in = text; *in; ++in) {
        *out++ = *in;
        if (in[0] == '%' && in[1] == '%')
            ++in;
    }
    *out = 0;
    return static_cast<int32_t>(out - text);
}

static PLOT_LABEL_FORMAT LabelFormatOf(int32_t log, const PLOT_STATE& state)
{
    return kPlotLabelFormats[(log ? 2 : 0) + ((state.flags & PLOT_EXPONENT_LABELS) ? 1 : 0)];
}

//-------------------------------------------------------------------------
// [SECTION] PLOT_SERIES defaults
//-------------------------------------------------------------------------

uint32_t PLOT_SERIES::GetColour(int32_t)
{
    return 0xFFFFFFFFu;
}

int32_t PLOT_SERIES::GetDurationMs(int32_t)
{
    return -1;
}

PLOT_RANGE_t* PLOT_SERIES::GetPointRange(int32_t)
{
    return nullptr;
}

float PLOT_SERIES::GetX(int32_t, int32_t p)
{
    return static_cast<float>(p);
}

bool PLOT_SERIES::DrawAsPoints(int32_t)
{
    return pointsFlag != 0;
}

int32_t PLOT_SERIES::FormatX(PLOT_LABEL& text, float value, float tick, const PLOT_STATE& state)
{
    return FormatXAuto(text, value, tick, state);
}

int32_t PLOT_SERIES::FormatY(PLOT_LABEL& text, float value, float tick, const PLOT_STATE& state)
{
    return FormatYAuto(text, value, tick, state);
}

const char* PLOT_SERIES::GetName(int32_t)
{
    return "";
}

bool PLOT_SERIES::DrawMenu(ImGuiContext*, int32_t, int32_t)
{
    return true;
}

void PLOT_SERIES::DrawTooltip(ImGuiContext* ui, int32_t s, int32_t p)
{
    DrawValueTooltip(ui, s, p);
}

float PLOT_SERIES::GetY(int32_t s, int32_t p)
{
    return TrackMax(s, p);
}

int32_t PLOT_SERIES::FormatXAuto(PLOT_LABEL& text, float value, float tick, const PLOT_STATE& state)
{
    return LabelFormatOf(state.logX, state)(text, value, tick);
}

int32_t PLOT_SERIES::FormatYAuto(PLOT_LABEL& text, float value, float tick, const PLOT_STATE& state)
{
    return LabelFormatOf(state.logY, state)(text, value, tick);
}

void PLOT_SERIES::DrawValueTooltip(ImGuiContext*, int32_t s, int32_t p)
{
    float value = GetY(s, p);
    ImGui::SameLine();
    ImGui::Text("%g", static_cast<double>(value));
    int32_t duration = GetDurationMs(s);
    if (duration > 0) {
        ImGui::SameLine();
        ImGui::Text("(%g/%d ms)", static_cast<double>(value) * duration, duration);
    }
}

float PLOT_SERIES::TrackMax(int32_t s, int32_t p)
{
    float value = GetValue(s, p);
    if (value > runningMax)
        runningMax = value;
    return value;
}

//-------------------------------------------------------------------------
// [SECTION] PLOT_STATE
//-------------------------------------------------------------------------

PLOT_STATE::PLOT_STATE(uint32_t flagWord, PLOT_SERIES* series)
{
    uint32_t bits = PLOT_FIT_SPAN_X | PLOT_FIT_SPAN_Y | PLOT_FIT_OFFSET_X | PLOT_FIT_OFFSET_Y;
    if (flagWord & PLOT_ARG_GRID)
        bits |= PLOT_SHOW_GRID;
    if (flagWord & PLOT_ARG_EXPONENT_LABELS)
        bits |= PLOT_EXPONENT_LABELS;
    if (!(flagWord & PLOT_ARG_NO_GRIP))
        bits |= PLOT_SHOW_GRIP;
    if (flagWord & PLOT_ARG_RESCAN)
        bits |= PLOT_RESCAN_BOUNDS;
    flags = (flags & ~0xFFu) | bits;
    logY = (flagWord & PLOT_ARG_LOG_Y) ? 1 : 0;
    logX = (flagWord & PLOT_ARG_LOG_X) ? 1 : 0;
    capX = (flagWord & PLOT_ARG_NO_CAP_X) ? 0 : 1;
    capY = (flagWord & PLOT_ARG_NO_CAP_Y) ? 0 : 1;
    std::snprintf(optionsLabel, sizeof(optionsLabel), "Options##%p", static_cast<void*>(this));
    if (series)
        ScanBounds(*series, true);
}

void PLOT_STATE::ScanBounds(PLOT_SERIES& series, bool forced)
{
    const std::type_info& type = typeid(series);
    if (!forced && !(flags & PLOT_RESCAN_BOUNDS) && pointMenu.lastSeriesType && *pointMenu.lastSeriesType == type)
        return;
    minX = minY = PLOT_EMPTY_MIN;
    maxX = maxY = PLOT_EMPTY_MAX;
    pointMenu.lastSeries = &series;
    pointMenu.lastSeriesType = &type;
    pointMenu.boundSeries = &series;
    int32_t count = series.GetSeriesCount();
    for (int32_t s = 0; s < count; ++s) {
        int32_t points = series.GetPointCount(s);
        for (int32_t p = 0; p < points; ++p) {
            float x = series.GetX(s, p);
            float y = series.GetY(s, p);
            if (std::isfinite(x)) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
            }
            if (std::isfinite(y)) {
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
        }
    }
}

void PLOT_STATE::CapScaleExponents()
{
    // The cap compares decades with decades: the exponent is held at or below
    // log10 of the data minimum. A minimum of 0 or below has no logarithm and
    // would give an exponent of -inf, a vertical span of 0 and no scale.
    if (capX && minX > 0.0f && scaleExponentX > std::log10(minX))
        scaleExponentX = std::log10(minX);
    if (capY && minY > 0.0f && scaleExponentY > std::log10(minY))
        scaleExponentY = std::log10(minY);
}

void PLOT_OPTIONS_BUTTON::DrawMenuContents(ImGuiContext* ui)
{
    // The data may have shrunk since the menu opened: a point the series no
    // longer holds closes the menu instead of being read.
    PLOT_SERIES* series = boundSeries;
    bool held = series && hoveredSeries >= 0 && hoveredSeries < series->GetSeriesCount() && hoveredPoint >= 0 &&
                hoveredPoint < series->GetPointCount(hoveredSeries);
    if (!held || series->DrawMenu(ui, hoveredSeries, hoveredPoint))
        closeRequest = 1;
}

void PLOT_OPTIONS_BUTTON::Reset()
{
    hoveredSeries = -1;
    hoveredPoint = -1;
}

//-------------------------------------------------------------------------
// [SECTION] Layout
//-------------------------------------------------------------------------

float PLOT_LAYOUT::Offset(int32_t a) const
{
    return a ? state->offsetY : state->offsetX;
}

int32_t PLOT_LAYOUT::IsLog(int32_t a) const
{
    return a ? state->logY : state->logX;
}

void PLOT_LAYOUT::Compute(ImGuiContext* context, PLOT_STATE& plotState, PLOT_SERIES& plotSeries)
{
    ui = context;
    state = &plotState;
    series = &plotSeries;
    drawList = ImGui::GetWindowDrawList();

    // 1. Room for a vertical scroll bar costs 30 pixels of width.
    ImVec2 available = ImGui::GetWindowSize();
    if (ImGui::GetScrollMaxY() > 0.0f)
        available.x -= 30.0f;

    // 2. Bounds; the series of this call is the one the point menu asks.
    plotState.ScanBounds(plotSeries, false);
    plotState.pointMenu.boundSeries = &plotSeries;
    if (!plotState.pointMenu.visible)
        plotState.pointMenu.hoveredSeries = -1;

    // 3-4. Fit the spans to 1.21 times the data extents, and the offsets.
    float rangeX = plotState.maxX - plotState.minX;
    float rangeY = plotState.maxY - plotState.minY;
    if (plotState.spanX < 0.0f || (plotState.flags & PLOT_FIT_SPAN_X))
        plotState.spanX = FitSpan(rangeX);
    if (plotState.spanY < 0.0f || (plotState.flags & PLOT_FIT_SPAN_Y))
        plotState.spanY = FitSpan(rangeY);
    if (plotState.flags & PLOT_FIT_OFFSET_X)
        plotState.offsetX = -plotState.minX;
    if (plotState.flags & PLOT_FIT_OFFSET_Y)
        plotState.offsetY = -plotState.minY;

    // 5. Vertical span.
    float spanV = plotState.capY ? plotState.spanY : std::pow(10.0f, plotState.scaleExponentY);

    // 6. Left margin, from the widest vertical label.
    PLOT_LABEL label;
    LabelFormatOf(plotState.logY, plotState)(label, std::trunc(plotState.maxY - plotState.offsetY), 1.0f);
    float margin = std::max(ImGui::CalcTextSize(label).x, 10.0f) + 10.0f;

    // 7. Cursor and transforms.
    cursor = ImGui::GetCursorPos();
    transform[0] = kPlotTransforms[plotState.logX ? 1 : 0];
    transform[1] = kPlotTransforms[plotState.logY ? 1 : 0];

    // 8-9. Size and scales.
    width = plotState.width >= 0.0f ? plotState.width : available.x - (margin + 30.0f);
    height = plotState.height;
    scale[0] = width / ScaleExtent(transform[0](plotState.spanX));
    scale[1] = height / ScaleExtent(transform[1](spanV));

    // 10. Plot area.
    ImVec2 screen = ImGui::GetCursorScreenPos();
    origin = ImVec2(screen.x + margin, screen.y);
    end = ImVec2(origin.x + width, origin.y + height);

    // 11-13. Ticks and grid steps, per axis.
    const float extent[2] = {width, height};
    for (int32_t a = 0; a < 2; ++a) {
        int32_t log = IsLog(a);
        float d = kPlotDecades[log](extent[a], scale[a]);
        exponent[a] = TickExponent(d);
        tick[a] = std::pow(10.0f, exponent[a]);
        gridStep[a] = log ? extent[a] / d : tick[a] * scale[a];
        lineCount[a] = GridLineCount(extent[a], gridStep[a]);
    }
    seriesCount = plotSeries.GetSeriesCount();

    // 14. Clip: the plot area, cut to the part of the window in view.
    float visibleWidth = available.x - cursor.x + ImGui::GetScrollX();
    float visibleHeight = available.y - cursor.y + ImGui::GetScrollY();
    clip = ImVec4(origin.x, origin.y, origin.x + std::min(width, visibleWidth),
                  origin.y + std::min(height, visibleHeight));
}

//-------------------------------------------------------------------------
// [SECTION] DrawPlot and interaction
//-------------------------------------------------------------------------

// Ctrl + wheel zooms the horizontal span; Ctrl + left drag pans, with the
// offsets held inside the data.
static void HandlePlotMouse(PLOT_LAYOUT& layout, PLOT_STATE& state, const ImVec4& clip)
{
    ImGuiIO& io = ImGui::GetIO();
    ImVec2 mouse = io.MousePos;
    if (!state.hasPreviousMouse) {
        state.previousMouse = mouse;
        state.hasPreviousMouse = 1;
    }
    bool inside = ImGui::IsMousePosValid(&mouse) && mouse.x >= clip.x && mouse.y >= clip.y && mouse.x < clip.z &&
                  mouse.y < clip.w;
    if (io.KeyCtrl && inside) {
        float wheel = io.MouseWheel;
        if (wheel != 0.0f) {
            // A burst of ten notches or more would make the span 0 or
            // negative, and the scale infinite: a zoom at least keeps a tenth.
            float factor = std::max(1.0f - 0.1f * wheel, 0.1f);
            float span = factor * state.spanX;
            if (std::isfinite(span) && span > 0.0f)
                state.spanX = span;
            state.flags &= ~PLOT_FIT_SPAN_X;
        }
        if (ImGui::IsMouseDragging(ImGuiMouseButton_Left) && ImGui::IsMousePosValid(&state.previousMouse) &&
            layout.scale[0] > 0.0f && layout.scale[1] > 0.0f) {
            state.offsetX += (mouse.x - state.previousMouse.x) / layout.scale[0];
            state.offsetY -= (mouse.y - state.previousMouse.y) / layout.scale[1];
            state.flags &= ~(PLOT_FIT_OFFSET_X | PLOT_FIT_OFFSET_Y);
            float slackX = std::max(state.maxX - state.minX - state.spanX, 0.0f);
            float slackY = std::max(state.maxY - state.minY - state.spanY, 0.0f);
            state.offsetX = std::clamp(state.offsetX, -(slackX + state.minX), -state.minX);
            state.offsetY = std::clamp(state.offsetY, -(slackY + state.minY), -state.minY);
        }
    }
    state.previousMouse = mouse;
}

// The smallest plot height the grip leaves: a plot dragged to no height
// would clip itself away together with its grip, and could not be grown back.
constexpr float kMinPlotHeight = 10.0f;

ImVec4 DrawPlot(ImGuiContext* ui, PLOT_SERIES& series, PLOT_STATE& state)
{
    PLOT_LAYOUT layout;
    layout.Compute(ui, state, series);

    ImVec2 listMin = layout.drawList->GetClipRectMin();
    ImVec2 listMax = layout.drawList->GetClipRectMax();
    ImVec4 clip(std::max(layout.clip.x, listMin.x), std::max(layout.clip.y, listMin.y),
                std::min(layout.clip.z, listMax.x), std::min(layout.clip.w, listMax.y));
    if (clip.x > clip.z || clip.y > clip.w)
        return clip;

    // One bit per series, grown before drawing so that no frame grows it.
    state.pointMenu.outOfRange.GrowWordsBeyond(layout.seriesCount / 8 + 1);

    layout.drawList->PushClipRect(ImVec2(clip.x, clip.y), ImVec2(clip.z, clip.w), false);
    if (state.flags & PLOT_SHOW_GRID)
        layout.DrawGrid();
    layout.DrawSeries();
    layout.drawList->PopClipRect();
    layout.DrawAxes();
    layout.MeasureLegend();

    HandlePlotMouse(layout, state, clip);

    layout.DrawLegend();
    layout.DrawOptions();

    if (state.flags & PLOT_SHOW_GRIP) {
        ImVec2 centre(layout.origin.x + layout.width / 2.0f, layout.origin.y + layout.height);
        state.height = std::max(state.height + DrawGripButton(state, ui, centre), kMinPlotHeight);
    }
    if (state.pointMenu.hoveredSeries >= 0)
        state.pointMenu.DrawMenu(ui, nullptr);
    return clip;
}

//-------------------------------------------------------------------------
// [SECTION] Options section and resize grip
//-------------------------------------------------------------------------

namespace {

// The section's rows: each sits 15 pixels below the previous one, starting at
// the legend's left edge.
struct OPTION_ROWS {
    float left;
    float y;
    void Next()
    {
        ImGui::SetCursorScreenPos(ImVec2(left, y));
        y += 15.0f;
    }
};

// A check box identified by its value's address, so that several plots in
// one window keep their own.
bool AddressCheckbox(ImGuiContext* ui, const char* label, int32_t* value)
{
    CHECKBOX_DESC_t desc;
    desc.Init();
    desc.label = label;
    desc.value = value;
    desc.explicitId = 1;
    return CheckboxFromDesc(ui, desc);
}

bool OptionSlider(ImGuiContext* ui, const char* label, float* value, float minimum, float maximum)
{
    SLIDER_DESC_t desc;
    desc.Init();
    desc.label = label;
    desc.dataType = SLIDER_FLOAT;
    desc.value = value;
    desc.minimum = &minimum;
    desc.maximum = &maximum;
    desc.format = "%.3f";
    return SliderFromDesc(ui, desc);
}

} // namespace

void PLOT_LAYOUT::DrawOptions()
{
    PLOT_STATE& s = *state;
    OPTION_ROWS rows{legendLeft, legendBottom - 10.0f + 15.0f};
    rows.Next();
    if (!ImGui::CollapsingHeader(s.optionsLabel))
        return;
    // Several plots may share a window: their rows are told apart by state.
    ImGui::PushID(&s);
    ImGui::PushItemWidth(end.x - legendLeft);

    rows.Next();
    char gridId[64];
    std::snprintf(gridId, sizeof(gridId), "%p%s", static_cast<void*>(&s), "bGrid");
    int32_t grid = (s.flags & PLOT_SHOW_GRID) ? 1 : 0;
    if (CheckboxEx(ui, "Show grid", gridId, &grid))
        s.flags = grid ? (s.flags | PLOT_SHOW_GRID) : (s.flags & ~PLOT_SHOW_GRID);

    rows.Next();
    if (ImGui::CollapsingHeader("Axis X")) {
        rows.Next();
        CheckboxEx(ui, "Log scale", "X", &s.logX);
        rows.Next();
        AddressCheckbox(ui, "Cap scale with datas##bCapX", &s.capX);
        rows.Next();
        OptionSlider(ui, "##ScaleX", &s.scaleExponentX, 0.0f, s.largestScaleExponentX);
    }
    rows.Next();
    if (ImGui::CollapsingHeader("Axis Y")) {
        rows.Next();
        CheckboxEx(ui, "Log scale", "Y", &s.logY);
        rows.Next();
        AddressCheckbox(ui, "Cap scale with datas##bCapY", &s.capY);
        rows.Next();
        OptionSlider(ui, "##ScaleY", &s.scaleExponentY, 0.0f, s.largestScaleExponentY);
    }
    rows.Next();
    rows.Next();
    if (OptionSlider(ui, "Window size", &s.spanX, 2.0f, 1000.0f))
        s.flags &= ~PLOT_FIT_SPAN_X;
    rows.Next();
    if (DrawButton(ui, "Reset offsets")) {
        s.offsetX = s.offsetY = 0.0f;
        s.spanX = -1.0f;
        s.flags |= PLOT_FIT_OFFSET_X | PLOT_FIT_OFFSET_Y;
    }
    ImGui::PopItemWidth();
    ImGui::PopID();
    s.CapScaleExponents();
}

float DrawGripButton(PLOT_STATE& state, ImGuiContext*, ImVec2 centre)
{
    return DrawGripButton(&state, state.gripDragging, state.lastGripMouse, centre);
}

float DrawGripButton(const void* id, int32_t& dragging, ImVec2& lastMouse, ImVec2 centre)
{
    ImDrawList* drawList = ImGui::GetWindowDrawList();
    float top = centre.y + ImGui::GetFontSize() + 1.0f;
    for (float y = top; y < top + 9.0f; y += 3.0f)
        drawList->AddLine(ImVec2(centre.x - 7.5f, y), ImVec2(centre.x + 7.5f, y), 0xFFFFFFFFu);

    ImVec2 buttonMin(centre.x - 7.5f, top);
    ImGui::SetCursorScreenPos(buttonMin);
    ImGui::PushID(id);
    ImGui::InvisibleButton("LocalButton", ImVec2(15.0f, 9.0f));
    ImGui::PopID();

    ImVec2 mouse = ImGui::GetIO().MousePos;
    float moved = 0.0f;
    if (dragging) {
        moved = mouse.y - lastMouse.y;
        lastMouse = mouse;
    }
    if (ImGui::IsMouseHoveringRect(buttonMin, ImVec2(buttonMin.x + 15.0f, buttonMin.y + 9.0f)) &&
        ImGui::IsMouseDown(ImGuiMouseButton_Left)) {
        dragging = 1;
        lastMouse = mouse;
    }
    if (!ImGui::IsMouseDown(ImGuiMouseButton_Left))
        dragging = 0;
    ImGui::SetCursorScreenPos(ImVec2(ImGui::GetCursorScreenPos().x, top + 9.0f));
    return moved;
}
