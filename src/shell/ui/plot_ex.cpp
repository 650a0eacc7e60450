// Plot with labels: `PlotEx`, written with the UI library's internal item and
// render routines and the window's draw list (imgui_internal.h).
//
// Indices: a logical index runs over the value count (0 the first value of
// the ring); the data index handed to the getters and callbacks is the
// logical index moved by the ring offset, plus s x count for additional
// series s.
//
// Index of this file:
// [SECTION] Parameter block
// [SECTION] Data access
// [SECTION] Layout and scale
// [SECTION] Drawing
#include "shell/ui/plot_ex.h"

#include "shell/ui/gui_backend.h"

#include "imgui_internal.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

//-------------------------------------------------------------------------
// [SECTION] Parameter block
//-------------------------------------------------------------------------

void PLOT_BAR_DESC_t::Init()
{
    const int32_t keptCount = count;
    *this = PLOT_BAR_DESC_t();
    count = keptCount;
}

//-------------------------------------------------------------------------
// [SECTION] Data access
//-------------------------------------------------------------------------

namespace {

// Reads the block's values: by the getters when given, else as float32 from
// the values array with the stride.
struct PLOT_DATA {
    const PLOT_BAR_DESC_t& desc;
    int32_t count;   // values per series
    int32_t series;  // 1 + additional series
    int32_t skipped; // logical indices before the shown ones
    int32_t shown;   // shown values per series
    int32_t stride;

    explicit PLOT_DATA(const PLOT_BAR_DESC_t& d) : desc(d)
    {
        count = (d.valueGetter || d.values) ? ImMax(0, d.count) : 0;
        series = 1 + ImMax(0, d.extraSeries);
        shown = (d.visibleCount > 0 && d.visibleCount < count) ? d.visibleCount : count;
        skipped = count - shown;
        // A stride below one float would read the values overlapping or
        // backwards: such a block is read as packed floats.
        stride = d.stride > 0 ? d.stride : static_cast<int32_t>(sizeof(float));
    }

    int32_t DataIndex(int32_t serie, int32_t logical) const
    {
        int32_t ring = (logical + desc.offset % count) % count; // no overflow for any offset
        if (ring < 0)
            ring += count;
        return serie * count + ring;
    }

    float Value(int32_t serie, int32_t logical) const
    {
        const int32_t index = DataIndex(serie, logical);
        float v;
        if (desc.valueGetter)
            v = desc.valueGetter(desc.user, index);
        else
            memcpy(&v, static_cast<const char*>(desc.values) + static_cast<size_t>(index) * stride, sizeof(float));
        return v;
    }

    float X(int32_t serie, int32_t logical) const { return desc.xGetter(desc.user, DataIndex(serie, logical)); }

    int32_t Last() const { return count - 1; }
};

// Position of a value between the bounds, 0 when they are equal (and for a
// value that is not a number).
float ValueToT(float v, float minimum, float maximum)
{
    if (minimum == maximum || !(v == v))
        return 0.0f;
    return ImSaturate((v - minimum) / (maximum - minimum));
}

//-------------------------------------------------------------------------
// [SECTION] Layout and scale
//-------------------------------------------------------------------------

struct PLOT_LAYOUT {
    ImRect frame, inner;
    float scaleMin, scaleMax;
    bool useX = false;
    float xMin = 0.0f, xMax = 0.0f;
};

void ComputeScale(const PLOT_DATA& data, PLOT_LAYOUT& layout)
{
    const PLOT_BAR_DESC_t& desc = data.desc;
    layout.scaleMin = desc.scaleMin;
    layout.scaleMax = desc.scaleMax;
    if ((desc.scaleMin == FLT_MIN || desc.scaleMax == FLT_MAX) && data.shown > 0) {
        float lo = FLT_MAX, hi = -FLT_MAX;
        for (int32_t s = 0; s < data.series; ++s)
            for (int32_t i = data.skipped; i < data.count; ++i) {
                const float v = data.Value(s, i);
                if (v == v) { // values that are not numbers take no part
                    lo = ImMin(lo, v);
                    hi = ImMax(hi, v);
                }
            }
        if (lo > hi)
            lo = hi = 0.0f;
        if (desc.scaleMin == FLT_MIN)
            layout.scaleMin = lo;
        if (desc.scaleMax == FLT_MAX)
            layout.scaleMax = hi;
    }
    if (desc.xGetter && data.shown > 0) {
        float lo = FLT_MAX, hi = -FLT_MAX;
        for (int32_t s = 0; s < data.series; ++s)
            for (int32_t i : {data.skipped, data.Last()}) {
                const float x = data.X(s, i);
                lo = ImMin(lo, x);
                hi = ImMax(hi, x);
            }
        // An empty x range leaves the points evenly placed.
        if (hi > lo) {
            layout.useX = true;
            layout.xMin = lo;
            layout.xMax = hi;
        }
    }
}

// The logical index whose x is the last one not beyond target (the first
// shown one when all are beyond), by bisection over the shown points.
int32_t FindByX(const PLOT_DATA& data, float target)
{
    int32_t lo = data.skipped, hi = data.Last();
    while (lo < hi) {
        const int32_t mid = lo + (hi - lo + 1) / 2;
        if (data.X(0, mid) <= target)
            lo = mid;
        else
            hi = mid - 1;
    }
    return lo;
}

// Horizontal position (0..1) of logical point i.
float PointT(const PLOT_DATA& data, const PLOT_LAYOUT& layout, int32_t serie, int32_t i, bool bars)
{
    if (layout.useX)
        return ImSaturate((data.X(serie, i) - layout.xMin) / (layout.xMax - layout.xMin));
    const int32_t items = bars ? data.shown : data.shown - 1;
    return items > 0 ? static_cast<float>(i - data.skipped) / items : 0.0f;
}

} // namespace

//-------------------------------------------------------------------------
// [SECTION] Drawing
//-------------------------------------------------------------------------

namespace {

// The hover tooltip. Labels go in as arguments of fixed formats: they are
// shown as they are, whatever '%' they hold. A polyline shows the hovered
// point and the next one when there is a next one.
void ShowTooltip(const PLOT_DATA& data, const PLOT_LAYOUT& layout, int32_t index, bool bars)
{
    const PLOT_BAR_DESC_t& desc = data.desc;
    const bool withNext = !bars && index + 1 <= data.Last();
    const float v0 = data.Value(0, index);
    const float v1 = withNext ? data.Value(0, index + 1) : 0.0f;
    char text[512];
    if (desc.labelCallback) {
        const char* l0 = desc.labelCallback(desc.user, data.DataIndex(0, index), v0);
        l0 = l0 ? l0 : "";
        if (withNext) {
            // The first label is copied out: the callback may reuse its buffer.
            char first[256];
            snprintf(first, sizeof(first), "%s", l0);
            const char* l1 = desc.labelCallback(desc.user, data.DataIndex(0, index + 1), v1);
            snprintf(text, sizeof(text), "%s: %8.4g\n%s: %8.4g", first, v0, l1 ? l1 : "", v1);
        } else {
            snprintf(text, sizeof(text), "%s: %8.4g", l0, v0);
        }
    } else if (layout.useX) {
        const float x0 = data.X(0, index);
        if (withNext)
            snprintf(text, sizeof(text), "[%.2f, %.2f]: [%8.4g, %8.4g]", x0, data.X(0, index + 1), v0, v1);
        else
            snprintf(text, sizeof(text), "%.2f: %8.4g", x0, v0);
    } else {
        if (withNext)
            snprintf(text, sizeof(text), "[%d, %d]: [%8.4g, %8.4g]", index, index + 1, v0, v1);
        else
            snprintf(text, sizeof(text), "%d: %8.4g", index, v0);
    }
    ImGui::SetTooltip("%s", UiText(text));
}

ImU32 PointColour(const PLOT_DATA& data, int32_t serie, int32_t i, ImU32 base)
{
    if (!data.desc.colourCallback)
        return base;
    uint32_t out = base;
    const uint32_t* colour = data.desc.colourCallback(&out, data.desc.user, data.DataIndex(serie, i));
    return colour ? ImGui::GetColorU32(*colour) : base;
}

void DrawSeries(ImDrawList* drawList, const PLOT_DATA& data, const PLOT_LAYOUT& layout, int32_t serie, bool bars,
                int32_t hovered, ImU32 base, ImU32 hoveredColour)
{
    const ImRect& inner = layout.inner;
    const float lo = layout.scaleMin, hi = layout.scaleMax;
    auto pointAt = [&](float t, float v) {
        return ImVec2(ImLerp(inner.Min.x, inner.Max.x, t), ImLerp(inner.Min.y, inner.Max.y, 1.0f - ValueToT(v, lo, hi)));
    };
    float zeroLine;
    if (lo * hi < 0.0f)
        zeroLine = 1.0f - (0.0f - lo) / (hi - lo);
    else
        zeroLine = lo < 0.0f ? 0.0f : 1.0f;
    const float zeroY = ImLerp(inner.Min.y, inner.Max.y, zeroLine);
    auto colourOf = [&](int32_t i) { return i == hovered ? hoveredColour : PointColour(data, serie, i, base); };
    auto drawBar = [&](float x0, float x1, float v, ImU32 colour) {
        ImVec2 a(x0, pointAt(0.0f, v).y), b(x1, zeroY);
        if (b.x >= a.x + 2.0f)
            b.x -= 1.0f;
        if (a.y != b.y) // a bar of no height draws nothing
            drawList->AddRectFilled(ImVec2(a.x, ImMin(a.y, b.y)), ImVec2(b.x, ImMax(a.y, b.y)), colour);
    };

    if (layout.useX) {
        for (int32_t i = data.skipped; i <= data.Last(); ++i) {
            const bool hasNext = i < data.Last();
            const float t0 = PointT(data, layout, serie, i, bars);
            const float t1 = hasNext ? PointT(data, layout, serie, i + 1, bars) : 1.0f;
            if (bars)
                drawBar(ImLerp(inner.Min.x, inner.Max.x, t0), ImLerp(inner.Min.x, inner.Max.x, t1),
                        data.Value(serie, i), colourOf(i));
            else if (hasNext)
                drawList->AddLine(pointAt(t0, data.Value(serie, i)), pointAt(t1, data.Value(serie, i + 1)),
                                  colourOf(i));
        }
        return;
    }

    // Sampling as the library's plot: one segment or bar per step of res.
    const int32_t items = bars ? data.shown : data.shown - 1;
    int32_t res = ImMin(static_cast<int32_t>(layout.frame.GetWidth()), data.shown);
    if (!bars)
        res -= 1;
    for (int32_t n = 0; n < res; ++n) {
        const float t0 = static_cast<float>(n) / res;
        const float t1 = static_cast<float>(n + 1) / res;
        const int32_t i0 = data.skipped + ImClamp(static_cast<int32_t>(t0 * items + 0.5f), 0, data.shown - 1);
        const float v0 = data.Value(serie, i0);
        if (bars) {
            drawBar(ImLerp(inner.Min.x, inner.Max.x, t0), ImLerp(inner.Min.x, inner.Max.x, t1), v0, colourOf(i0));
        } else {
            const int32_t i1 = ImMin(i0 + 1, data.Last());
            drawList->AddLine(pointAt(t0, v0), pointAt(t1, data.Value(serie, i1)), colourOf(i0));
        }
    }
}

void DrawMarker(ImDrawList* drawList, const PLOT_DATA& data, const PLOT_LAYOUT& layout, bool bars)
{
    const int32_t marked = data.count - data.desc.marker;
    if (data.desc.marker <= 0 || marked < data.skipped || marked > data.Last())
        return;
    const ImRect& inner = layout.inner;
    const ImU32 colour = ImGui::GetColorU32(ImGuiCol_Text);
    const float t0 = PointT(data, layout, 0, marked, bars);
    const float x0 = IM_FLOOR(ImLerp(inner.Min.x, inner.Max.x, t0)) + 0.5f;
    if (!bars) {
        drawList->AddLine(ImVec2(x0, inner.Min.y), ImVec2(x0, inner.Max.y), colour);
        return;
    }
    const float t1 = marked < data.Last() ? PointT(data, layout, 0, marked + 1, bars) : 1.0f;
    const float lo = layout.scaleMin, hi = layout.scaleMax;
    const float zeroLine = lo * hi < 0.0f ? 1.0f - (0.0f - lo) / (hi - lo) : (lo < 0.0f ? 0.0f : 1.0f);
    const float y0 = ImLerp(inner.Min.y, inner.Max.y, 1.0f - ValueToT(data.Value(0, marked), lo, hi));
    const float y1 = ImLerp(inner.Min.y, inner.Max.y, zeroLine);
    drawList->AddRect(ImVec2(x0 - 0.5f, ImMin(y0, y1)), ImVec2(ImLerp(inner.Min.x, inner.Max.x, t1), ImMax(y0, y1)),
                      colour);
}

} // namespace

void PlotEx(ImGuiContext* ctx, const PLOT_BAR_DESC_t& desc)
{
    ImGuiContext* previous = ImGui::GetCurrentContext();
    if (ctx && ctx != previous)
        ImGui::SetCurrentContext(ctx);
    struct RESTORE {
        ImGuiContext* context;
        bool active;
        ~RESTORE()
        {
            if (active)
                ImGui::SetCurrentContext(context);
        }
    } restore{previous, ctx && ctx != previous};
    if (!ImGui::GetCurrentContext())
        return;
    ImGuiWindow* window = GImGui->CurrentWindow; // none outside a frame
    if (!window || window->SkipItems)
        return;
    ImGuiContext& g = *GImGui;
    const ImGuiStyle& style = g.Style;
    const bool bars = desc.kind == PLOT_BARS;

    // 1. Layout.
    const char* label = desc.label && desc.label[0] ? UiText(desc.label) : nullptr;
    const ImVec2 labelSize = label ? ImGui::CalcTextSize(label, nullptr, true) : ImVec2(0.0f, g.FontSize);
    ImVec2 size(desc.graphWidth, desc.graphHeight);
    if (size.x == 0.0f)
        size.x = ImGui::CalcItemWidth();
    if (size.y == 0.0f)
        size.y = labelSize.y + style.FramePadding.y * 2.0f;
    size = ImVec2(ImMax(size.x, 0.0f), ImMax(size.y, 0.0f));
    PLOT_LAYOUT layout;
    const ImVec2 pos = window->DC.CursorPos;
    layout.frame = ImRect(pos, ImVec2(pos.x + size.x, pos.y + size.y));
    layout.inner = ImRect(ImVec2(layout.frame.Min.x + style.FramePadding.x, layout.frame.Min.y + style.FramePadding.y),
                          ImVec2(layout.frame.Max.x - style.FramePadding.x, layout.frame.Max.y - style.FramePadding.y));
    ImRect total = layout.frame;
    if (labelSize.x > 0.0f)
        total.Max.x += style.ItemInnerSpacing.x + labelSize.x;
    ImGui::ItemSize(total, style.FramePadding.y);
    if (!ImGui::ItemAdd(total, 0, &layout.frame))
        return;

    // 2-3. Shown range and scale.
    const PLOT_DATA data(desc);
    ComputeScale(data, layout);

    // 4. Frame.
    ImGui::RenderFrame(layout.frame.Min, layout.frame.Max, ImGui::GetColorU32(ImGuiCol_FrameBg), true,
                       style.FrameRounding);

    // 6. Hover, 9. click.
    int32_t hovered = -1;
    const float innerWidth = layout.inner.GetWidth();
    if (data.shown > 0 && innerWidth > 0.0f && ImGui::IsItemHovered() && layout.inner.Contains(g.IO.MousePos)) {
        const float t = ImClamp((g.IO.MousePos.x - layout.inner.Min.x) / innerWidth, 0.0f, 0.9999f);
        if (layout.useX) {
            hovered = FindByX(data, layout.xMin + t * (layout.xMax - layout.xMin));
        } else {
            const int32_t items = bars ? data.shown : data.shown - 1;
            hovered = data.skipped + static_cast<int32_t>(t * items);
        }
        hovered = ImClamp(hovered, data.skipped, data.Last());
        ShowTooltip(data, layout, hovered, bars);
        if (desc.clickCallback) {
            if (g.IO.MouseDoubleClicked[0])
                desc.clickCallback(desc.user, data.DataIndex(0, hovered), 1);
            else if (g.IO.MouseClicked[0])
                desc.clickCallback(desc.user, data.DataIndex(0, hovered), 0);
        }
    }

    // 5, 7, 8, 10. Series.
    if (data.shown > 0) {
        const ImU32 base = ImGui::GetColorU32(bars ? ImGuiCol_PlotHistogram : ImGuiCol_PlotLines);
        const ImU32 hoveredColour = ImGui::GetColorU32(bars ? ImGuiCol_PlotHistogramHovered : ImGuiCol_PlotLinesHovered);
        for (int32_t s = 0; s < data.series; ++s)
            DrawSeries(window->DrawList, data, layout, s, bars, hovered, base, hoveredColour);
        // 11. Marker.
        DrawMarker(window->DrawList, data, layout, bars);
    }

    // 12. Overlay: an outlined caption.
    if (desc.overlay && desc.overlay[0]) {
        const char* overlay = UiText(desc.overlay);
        const ImVec2 overlaySize = ImGui::CalcTextSize(overlay);
        const ImVec2 at(IM_FLOOR(layout.frame.Min.x + (size.x - overlaySize.x) * 0.5f),
                        layout.frame.Min.y + style.FramePadding.y);
        const ImU32 outline = ImGui::GetColorU32(ImGuiCol_FrameBg);
        const ImVec2 offsets[4] = {ImVec2(-1, 0), ImVec2(1, 0), ImVec2(0, -1), ImVec2(0, 1)};
        for (const ImVec2& o : offsets)
            window->DrawList->AddText(ImVec2(at.x + o.x, at.y + o.y), outline, overlay);
        ImGui::RenderText(at, overlay);
    }

    // 13. Label.
    if (label)
        ImGui::RenderText(ImVec2(layout.frame.Max.x + style.ItemInnerSpacing.x, layout.inner.Min.y), label);
}
