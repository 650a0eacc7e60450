// Plot drawing: the steps DrawPlot runs on its PLOT_LAYOUT: grid, series
// (polylines or dots, point hover and out-of-range greying), axes with tick
// labels and range handles, and the legend.
//
// Index of this file:
// [SECTION] Tick walker and screen mapping
// [SECTION] Grid
// [SECTION] Series and point hover
// [SECTION] Axes and range handles
// [SECTION] Legend
#include "voting/plots/plot_widget.h"

#include "shell/ui/gui_backend.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kGridMajor = 0x4DFFFFFFu;
constexpr uint32_t kGridMinor = 0x26FFFFFFu;
// A series with a point outside its range, on the frame after.
constexpr uint32_t kOutOfRangeColour = 0xFF555555u;
constexpr uint32_t kHandleColour = 0xFF888888u;

float& Along(ImVec2& v, int32_t a)
{
    return a ? v.y : v.x;
}

// Truncation toward zero that stays defined for any float.
float TruncatedIndex(float v)
{
    return std::isfinite(v) ? std::trunc(v) : 0.0f;
}

} // namespace

//-------------------------------------------------------------------------
// [SECTION] Tick walker and screen mapping
//-------------------------------------------------------------------------

TICK_WALKER::TICK_WALKER(ImVec2 start, ImVec2 endPoint, const float gridStep[2], int32_t axis, float c)
    : b((axis + 1) % 2), a(axis)
{
    p1 = ImVec2(start.x, endPoint.y);
    p2 = p1;
    Along(p2, b) = c + 2.0f;
    Along(p1, b) = c - 2.0f;
    step = gridStep[a];
    current = a == 0 ? start.x : endPoint.y;
    signedStep = step * PlotAxisSign(a);
}

void TICK_WALKER::Next()
{
    current += signedStep;
    Along(p1, a) = current;
    Along(p2, a) = current;
}

ImVec2 PLOT_LAYOUT::ToScreen(float x, float y) const
{
    return ImVec2(transform[0](x + state->offsetX) * scale[0] + origin.x,
                  end.y - transform[1](y + state->offsetY) * scale[1]);
}

//-------------------------------------------------------------------------
// [SECTION] Grid
//-------------------------------------------------------------------------

void PLOT_LAYOUT::DrawGrid()
{
    DrawGridAxis(0, lineCount[0], kPlotMinorPositions[IsLog(0)], state->offsetX);
    DrawGridAxis(1, lineCount[1], kPlotMinorPositions[IsLog(1)], state->offsetY);
}

void PLOT_LAYOUT::DrawGridAxis(int32_t a, int32_t n, PLOT_TRANSFORM minor, float offset)
{
    if (n <= 0)
        return;
    float r = std::fmod(offset, tick[a]);
    float shift = (r - tick[a]) * scale[a];
    if (!std::isfinite(shift))
        return;
    ImVec2 start = origin;
    ImVec2 stop = end;
    if (a == 0) {
        start.x += shift;
        stop.x += shift;
    } else {
        start.y -= shift;
        stop.y -= shift;
    }
    int32_t b = (a + 1) % 2;
    TICK_WALKER walker(start, stop, gridStep, a, a == 0 ? end.y : origin.x);
    // The lines span the whole plot across a, 2 pixels past each edge.
    Along(walker.p2, b) += PlotAxisSign(b) * (b == 0 ? width : height);

    for (int32_t k = -1; k < n + 2; ++k) {
        for (int32_t m = 1; m <= 9; ++m) {
            ImVec2 q1 = walker.p1;
            ImVec2 q2 = walker.p2;
            float position = walker.current + minor(static_cast<float>(m)) * walker.signedStep;
            Along(q1, a) = position;
            Along(q2, a) = position;
            drawList->AddLine(q1, q2, kGridMinor, 1.0f);
        }
        walker.Next();
        drawList->AddLine(walker.p1, walker.p2, kGridMajor, 1.0f);
    }
}

//-------------------------------------------------------------------------
// [SECTION] Series and point hover
//-------------------------------------------------------------------------

void PLOT_LAYOUT::DrawSeries()
{
    for (int32_t s = 0; s < seriesCount; ++s) {
        if (series->DrawAsPoints(s))
            DrawSeriesPoints(s);
        else
            DrawSeriesLine(s);
    }
}

void PLOT_LAYOUT::DrawSeriesPoints(int32_t s)
{
    uint32_t colour = series->GetColour(s);
    int32_t n = series->GetPointCount(s);
    for (int32_t p = 0; p < n; ++p) {
        float y = series->GetY(s, p);
        float x = series->GetX(s, p);
        // Dots left of the area's left edge are skipped. (Comparing x itself
        // with the offset hid every dot of data that starts below 0.)
        if (x + state->offsetX < 0.0f)
            continue;
        ImVec2 q = ToScreen(x, y);
        HoverPoint(q, s, p);
        drawList->AddCircleFilled(q, 3.0f, colour, 12);
    }
}

void PLOT_LAYOUT::DrawSeriesLine(int32_t s)
{
    int32_t n = series->GetPointCount(s);
    if (n <= 0)
        return;
    BIT_ARRAY& marks = state->pointMenu.outOfRange;
    // The marks were set while the previous frame placed the points.
    uint32_t colour = marks.Test(s) ? kOutOfRangeColour : series->GetColour(s);
    marks.Clear(s);
    ImVec2 p0 = PlacePoint(0, s);
    for (int32_t p = 1; p < n; ++p) {
        ImVec2 p1 = PlacePoint(p, s);
        drawList->AddLine(p0, p1, colour, 1.0f);
        p0 = p1;
    }
}

ImVec2 PLOT_LAYOUT::PlacePoint(int32_t p, int32_t s)
{
    float y = series->GetY(s, p);
    float x = series->GetX(s, p);
    ImVec2 q = ToScreen(x, y);
    HoverPoint(q, s, p);
    const PLOT_RANGE_t* range = series->GetPointRange(p);
    if (range && (y < range->minimum || y > range->maximum))
        state->pointMenu.outOfRange.Set(s);
    return q;
}

void PLOT_LAYOUT::HoverPoint(ImVec2 q, int32_t s, int32_t p)
{
    ImVec2 mouse = ImGui::GetIO().MousePos;
    float dx = mouse.x - q.x;
    float dy = mouse.y - q.y;
    if (!(dx * dx + dy * dy < 16.0f))
        return;
    const char* name = series->GetName(s);
    char first[PLOT_LABEL_SIZE];
    // The name may be the user's text: it is an argument, never the format.
    std::snprintf(first, sizeof(first), "%s[%d] : ", name ? name : "", p);
    ImGui::BeginTooltip();
    ImGui::PushStyleColor(ImGuiCol_Text, series->GetColour(s));
    ImGui::TextUnformatted(UiText(first));
    ImGui::PopStyleColor();
    series->DrawTooltip(ui, s, p);
    ImGui::EndTooltip();
    PLOT_OPTIONS_BUTTON& menu = state->pointMenu;
    if (!menu.visible) {
        menu.hoveredSeries = s;
        menu.hoveredPoint = p;
    }
}

//-------------------------------------------------------------------------
// [SECTION] Axes and range handles
//-------------------------------------------------------------------------

void PLOT_LAYOUT::DrawAxes()
{
    DrawAxis(0);
    DrawAxis(1);
}

void PLOT_LAYOUT::DrawAxis(int32_t a)
{
    float x0 = origin.x, y0 = origin.y, x1 = end.x, y1 = end.y;
    if (a == 0) {
        drawList->AddLine(ImVec2(x0, y1), ImVec2(x1, y1), kWhite, 1.0f);
        drawList->AddTriangleFilled(ImVec2(x1, y1 + 1.0f), ImVec2(x1 - 4.0f, y1 + 3.0f), ImVec2(x1 - 4.0f, y1 - 3.0f),
                                    kWhite);
    } else {
        drawList->AddLine(ImVec2(x0, y1), ImVec2(x0, y0), kWhite, 1.0f);
        drawList->AddTriangleFilled(ImVec2(x0 + 1.0f, y0), ImVec2(x0 - 3.0f, y0 + 4.0f), ImVec2(x0 + 3.0f, y0 + 4.0f),
                                    kWhite);
    }

    int32_t log = IsLog(a);
    if (exponent[a] != 0.0f && (state->flags & PLOT_EXPONENT_LABELS) && !log) {
        char power[PLOT_LABEL_SIZE];
        std::snprintf(power, sizeof(power), "x10^%.0f", static_cast<double>(exponent[a]));
        if (a == 0)
            ImGui::SetCursorPos(ImVec2(cursor.x + width - 30.0f, cursor.y + height - 20.0f));
        else
            ImGui::SetCursorPos(ImVec2(cursor.x + 10.0f, cursor.y));
        ImGui::TextUnformatted(power);
    }

    float offset = Offset(a);
    float shift = std::fmod(offset, tick[a]) * scale[a];
    if (!std::isfinite(shift))
        return;
    ImVec2 start = origin;
    ImVec2 stop = end;
    if (a == 0)
        start.x += shift;
    else
        stop.y -= shift;
    TICK_WALKER walker(start, stop, gridStep, a, a == 0 ? y1 : x0);

    float tickValue = tick[a];
    int32_t n = lineCount[a];
    if (n == 1 && !log) {
        // A single grid line: labels a tenth of the tick apart.
        float extent = a == 0 ? width : height;
        float tenth = walker.step / 10.0f;
        walker.step = tenth;
        walker.signedStep /= 10.0f;
        tickValue /= 10.0f;
        float count = std::fabs(extent / tenth);
        n = count < 10000.0f ? static_cast<int32_t>(count) : 0;
    } else if (!(a == 0 ? state->capX : state->capY)) {
        ++n;
    }

    // Label k sits k steps from the start and tick mark k at k + 1 steps: the
    // start has a label and no mark, the last mark has no label.
    float first = TruncatedIndex(offset / tickValue);
    PLOT_LABEL text;
    for (int32_t k = 0; k < n; ++k) {
        ImVec2 anchor = walker.p1;
        if (a == 0) {
            if (PLOT_RANGE_t* range = series->GetPointRange(k)) {
                DrawRangeHandle(range->minimum, k, 1);
                DrawRangeHandle(range->maximum, k, 0);
            }
        }
        walker.Next();
        drawList->AddLine(walker.p1, walker.p2, kWhite, 1.0f);

        float value = static_cast<float>(k) - first;
        if (a == 0)
            series->FormatX(text, value, tickValue, *state);
        else
            series->FormatY(text, value, tickValue, *state);
        text[PLOT_LABEL_SIZE - 1] = 0;
        // Drawn as plain text: a doubled percent sign shows as one, and
        // nothing in the label is ever read as a format.
        PlotCollapsePercent(text);
        const char* shown = UiText(text);
        ImVec2 size = ImGui::CalcTextSize(shown);
        ImVec2 at = anchor;
        if (a == 0) {
            at.y += size.y - 6.0f;
            at.x -= size.x / 2.0f;
        } else {
            at.x -= size.x + 6.0f;
            at.y -= size.y / 2.0f;
        }
        drawList->AddText(at, kWhite, shown);
    }
}

void PLOT_LAYOUT::DrawRangeHandle(float& value, int32_t k, int32_t minimum)
{
    // One value is dragged at a time in the whole process.
    static const float* dragged = nullptr;
    ImVec2 q = ToScreen(static_cast<float>(k), value);
    float dy = minimum ? 10.0f : -10.0f;
    ImVec2 left(q.x - 10.0f, q.y + dy);
    ImVec2 right(q.x + 10.0f, q.y + dy);
    ImVec2 boxMin(left.x, std::min(q.y, left.y));
    ImVec2 boxMax(right.x, std::max(q.y, left.y));
    bool hovered = ImGui::IsMouseHoveringRect(boxMin, boxMax, true);
    drawList->AddTriangleFilled(q, left, right, hovered ? kWhite : kHandleColour);
    if (ImGui::IsMouseDown(ImGuiMouseButton_Left) && (hovered || dragged == &value)) {
        // Dragging up raises the value.
        if (scale[1] > 0.0f)
            value -= ImGui::GetIO().MouseDelta.y / scale[1];
        dragged = &value;
    } else if (dragged == &value) {
        dragged = nullptr;
    }
}

//-------------------------------------------------------------------------
// [SECTION] Legend
//-------------------------------------------------------------------------

void PLOT_LAYOUT::MeasureLegend()
{
    legendLineHeight = ImGui::GetFontSize();
    legendHalfLineHeight = legendLineHeight / 2.0f;
    legendWidth = 100.0f;
    if (seriesCount > 0 && series->GetName(0)) {
        float widest = 100.0f;
        for (int32_t s = 0; s < seriesCount; ++s) {
            const char* name = series->GetName(s);
            widest = std::max(widest, ImGui::CalcTextSize(UiText(name ? name : "Unnamed")).x);
        }
        legendWidth = widest + 5.0f;
    }
}

void PLOT_LAYOUT::DrawLegend()
{
    ImVec2 o(end.x - (legendWidth + 55.0f), origin.y + 10.0f);
    const char* firstName = seriesCount > 0 ? series->GetName(0) : nullptr;
    bool shown = firstName && firstName[0];
    legendLeft = o.x;
    legendBottom = shown ? o.y + static_cast<float>(seriesCount + 1) * legendLineHeight : o.y + legendLineHeight;
    if (!shown)
        return;
    drawList->AddRect(o, ImVec2(o.x + legendWidth + 35.0f, legendBottom), kWhite, 0.0f, 0, 1.0f);
    for (int32_t s = 0; s < seriesCount; ++s) {
        float y = o.y + static_cast<float>(s + 1) * legendLineHeight;
        drawList->AddLine(ImVec2(o.x + 5.0f, y), ImVec2(o.x + 25.0f, y), series->GetColour(s), 1.0f);
        const char* name = series->GetName(s);
        drawList->AddText(ImVec2(o.x + 30.0f, o.y + legendHalfLineHeight + static_cast<float>(s) * legendLineHeight),
                          ImGui::GetColorU32(ImGuiCol_Text), UiText(name ? name : "Unnamed"));
    }
}
