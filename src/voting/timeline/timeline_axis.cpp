// Timeline axis: unit tables, unit choice and the scale bar (see
// timeline_axis.h).
//
// Index of this file:
// [SECTION] Unit tables
// [SECTION] TIMELINE_AXIS
// [SECTION] Scale bar
#include "voting/timeline/timeline_axis.h"

#include "shell/ui/gui_backend.h"

#include "imgui.h"
#include "imgui_internal.h"

#include <cfloat>
#include <cmath>
#include <cstdio>

//-------------------------------------------------------------------------
// [SECTION] Unit tables
//-------------------------------------------------------------------------

const TIMELINE_UNIT_t DURATION_UNITS[kDurationUnitCount] = {
    {1e-9, "ns", 0},  {1e-6, "\xB5s", 0}, {0.001, "ms", 0},     {1.0, "s", 0},
    {60.0, "min", 0}, {3600.0, "h", 0},   {86400.0, "d", 0}, {604800.0, "w", 0},
};

// Factors rise from entry to entry because ChooseUnit walks the table upward and stops at the
// first unit that is too large. With the 0.01 entry in place, 0.05 is shown as 5 "c" rather than
// 50 "m".
const TIMELINE_UNIT_t SI_PREFIX_UNITS[kSiPrefixUnitCount] = {
    {1e-9, "n", 0}, {1e-6, "\xB5", 0}, {0.001, "m", 0}, {0.01, "c", 0},
    {1.0, "", 0},   {1000.0, "k", 0},  {1e6, "M", 0},   {1e9, "G", 0},
};

//-------------------------------------------------------------------------
// [SECTION] TIMELINE_AXIS
//-------------------------------------------------------------------------

TIMELINE_AXIS::TIMELINE_AXIS() { Reset(1.0); }

// Units, mode and label table are left as they are, so Reset may come before or after SetUnits.
void TIMELINE_AXIS::Reset(double newScale)
{
    // The animation code in the timeline window acts on a target scale only when it is above 0, so
    // -1 means no target.
    targetScale = -1.0;
    scale = newScale;
    maximumScale = DBL_MAX;
    minimumScale = 0.0;
    reservedValue = 0.0;
    reservedWords[0] = reservedWords[1] = 0;
    enabled = 1;
}

void TIMELINE_AXIS::SetUnits(const TIMELINE_UNIT_t* table, int32_t count)
{
    if (!table || count < 0)
        count = 0;
    // The units array has a fixed size, so entries beyond it are dropped. Names are copied as
    // pointers, so the strings must outlive the axis.
    if (count > kTimelineAxisMaxUnits)
        count = kTimelineAxisMaxUnits;
    for (int32_t i = 0; i < count; ++i)
        units[i] = table[i];
    unitCount = count;
}

double TIMELINE_AXIS::ChooseUnit(double value, int32_t* unitIndex) const
{
    int32_t index = 0;
    double result = value;
    if (mode != TIMELINE_AXIS_MAGNITUDE) {
        // NaN and values beyond the int32 range are no index.
        const double t = std::trunc(value);
        // NaN fails both comparisons and falls through to index 0 and the value itself. The test
        // comes before the cast because converting an out-of-range double to int32 is undefined.
        if (t >= 0.0 && t < static_cast<double>(unitCount) && labels) {
            index = static_cast<int32_t>(t);
            result = static_cast<double>(labels[index]);
        }
    } else if (unitCount > 0) {
        const double magnitude = std::fabs(value);
        // 90 seconds gives 90 / 60 = 1.5, above 1, and 90 / 3600, which is not, so the result is
        // 1.5 min. Exactly 60 stays 60 s because the comparison is strict.
        while (index + 1 < unitCount && magnitude / units[index + 1].factor > 1.0)
            ++index;
        result = value / units[index].factor;
    }
    if (unitIndex)
        *unitIndex = index;
    return result;
}

const char* TIMELINE_AXIS::UnitName(int32_t i) const
{
    if (i < 0 || i >= unitCount || !units[i].name)
        return "";
    return units[i].name;
}

double TIMELINE_AXIS::UnitFactor(int32_t i) const
{
    if (i < 0 || i >= unitCount)
        return 1.0;
    return units[i].factor;
}

SI_PREFIX_FORMATTER::SI_PREFIX_FORMATTER() { SetUnits(SI_PREFIX_UNITS, kSiPrefixUnitCount); }

SI_PREFIX_FORMATTER* GetSiPrefixAxis()
{
    // Built on the first call and shared by every caller, so a scale change made through one track
    // shows on all tracks that use this axis.
    static SI_PREFIX_FORMATTER axis;
    return &axis;
}

//-------------------------------------------------------------------------
// [SECTION] Scale bar
//-------------------------------------------------------------------------

SCALE_BAR_STEP_t ComputeScaleBarStep(const TIMELINE_AXIS& axis)
{
    SCALE_BAR_STEP_t s;
    // At 0.001 s per pixel, 100 pixels cover 0.1 s, which becomes 100 ms. Then p is 0.1 pixels, g
    // climbs to 100 and the step is 10 pixels.
    s.valuePer100 = axis.ChooseUnit(axis.scale * 100.0, &s.unit);
    // Pixels per tenth of the unit. A zero, negative or non-finite scale has
    // no step: the search below would never end on it.
    const double p = (100.0 / s.valuePer100) * 0.1;
    if (!(p > 0.0) || !std::isfinite(p))
        return s;
    double m = 1.0, e = 1.0, g = 1.0;
    // g runs through 1 to 9, 10 to 90, 100 and so on until a step is at least 10 pixels wide,
    // which keeps the label to one leading digit.
    while (p * g < 10.0) {
        m += 1.0;
        if (m > 9.0) {
            m = 1.0;
            e *= 10.0;
        }
        g = m * e;
    }
    int32_t decimals = 0;
    // The opposite case, a step above 100 pixels: g drops by tens and each drop adds a decimal.
    // With p = 200, g goes from 1 to 0.1, the step is 20 pixels and the label has one decimal.
    while (p * g * 0.1 > 10.0) {
        g *= 0.1;
        ++decimals;
    }
    s.valid = 1;
    s.g = g;
    s.decimals = decimals;
    s.stepPixels = p * g;
    return s;
}

float ScaleBarTickHeight(int32_t i)
{
    static const float kHeights[10] = {3.0f, 9.0f, 3.0f, 3.0f, 3.0f, 3.0f, 5.0f, 3.0f, 3.0f, 3.0f};
    // The remainder of a negative i is negative in C++, hence the correction by 10 before the
    // table is read.
    const int32_t k = i % 10;
    return kHeights[k < 0 ? k + 10 : k];
}

namespace {

uint32_t AxisWithAlpha(uint32_t colour, uint32_t alpha) { return (colour & 0x00FFFFFFu) | (alpha << 24); }

} // namespace

float TIMELINE_AXIS::DrawScaleBar(ImGuiContext* ctx, float x0, float y0, float x1, float y1, uint32_t barColour,
                                  uint32_t textColour)
{
    if (!ctx || !ctx->CurrentWindow || !enabled)
        return y1 - y0;
    ImDrawList* dl = ctx->CurrentWindow->DrawList;
    dl->AddRectFilled(ImVec2(x0, y0), ImVec2(x1, y1), barColour);
    const SCALE_BAR_STEP_t s = ComputeScaleBarStep(*this);
    if (!s.valid)
        return y1 - y0;
    const float L = static_cast<float>(s.stepPixels);
    char label[512];
    snprintf(label, sizeof(label), "%.*f%s", s.decimals, s.g, UnitName(s.unit));
    // The box runs from tick 1 to tick 11, the tall ones, so its width is the ten steps that the
    // label names.
    DrawBoxedLabel(ctx, label, x0 + L, y0 + 3.0f, x0 + 11.0f * L, y1 - 2.0f, AxisWithAlpha(textColour, 0x0F),
                   AxisWithAlpha(textColour, 0x6B));
    const int32_t count = static_cast<int32_t>((x1 - x0) / L);
    for (int32_t i = 1; i <= count; ++i) {
        const float x = x0 + static_cast<float>(i) * L;
        const float h = ScaleBarTickHeight(i);
        // Taller ticks are also more opaque: 9 pixels gives alpha 128, 5 pixels gives 71.
        const uint32_t alpha = static_cast<uint32_t>(std::lround(h / 18.0f * 255.0f));
        dl->AddLine(ImVec2(x, y1), ImVec2(x, y1 - h), AxisWithAlpha(textColour, alpha), 1.0f);
    }
    return y1 - y0;
}

void DrawBoxedLabel(ImGuiContext* ctx, const char* text, float x0, float y0, float x1, float y1, uint32_t boxColour,
                    uint32_t textColour)
{
    if (!ctx || !ctx->CurrentWindow || !text)
        return;
    ImGuiContext& g = *ctx;
    const char* ui = UiText(text);
    const ImVec2 size = g.Font->CalcTextSizeA(g.FontSize, FLT_MAX, 0.0f, ui);
    // c is the missing width per side. A 50 pixel text in a 60 pixel box gives (50 + 20 - 60) / 2
    // = 5, so the box grows to 70 around the same centre.
    const float c = (size.x + 20.0f - (x1 - x0)) / 2.0f;
    if (c > 0.0f) {
        x0 -= c;
        x1 += c;
    }
    ImDrawList* dl = g.CurrentWindow->DrawList;
    dl->AddRectFilled(ImVec2(x0, y0), ImVec2(x1, y1), boxColour, 4.0f, ImDrawFlags_RoundCornersAll);
    const ImVec2 pos((x0 + x1 - size.x) * 0.5f, (y0 + y1 - size.y) * 0.5f);
    dl->AddText(g.Font, g.FontSize, pos, textColour, ui);
}
