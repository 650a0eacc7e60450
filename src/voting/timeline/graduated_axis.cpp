// Graduated axis: step planning, labels and ticks (see graduated_axis.h).
//
// Index of this file:
// [SECTION] Step planning
// [SECTION] Drawing
#include "voting/timeline/graduated_axis.h"

#include "shell/ui/gui_backend.h"

#include "imgui.h"
#include "imgui_internal.h"

#include <cfloat>
#include <cmath>
#include <cstdarg>
#include <cstdio>

//-------------------------------------------------------------------------
// [SECTION] Step planning
//-------------------------------------------------------------------------

const double kAxisMultipliers[kAxisMultiplierCount] = {1, 2, 5, 10, 25, 50, 100, 250, 500, 1000, 2000, 5000};

namespace {

// An empty range is widened by 1 % each way. The widening takes |lo|: with
// lo x 0.01 a negative value would come out with lo above hi.
void WidenEmptyRange(double* lo, double* hi)
{
    if (*lo == *hi) {
        const double d = std::fabs(*lo) * 0.01;
        *lo -= d;
        *hi += d;
    }
}

} // namespace

GRADUATED_AXIS_PLAN_t PlanGraduatedAxis(const GRADUATED_AXIS_STYLE& style, float length, double lo, double hi,
                                        const TIMELINE_AXIS& axis)
{
    GRADUATED_AXIS_PLAN_t plan;
    WidenEmptyRange(&lo, &hi);
    plan.lo = lo;
    plan.hi = hi;
    if (length == 0.0f) {
        plan.result = -1;
        return plan;
    }
    // A range with no extent left, or not finite, has no step.
    if (!(hi > lo) || !std::isfinite(lo) || !std::isfinite(hi) || !std::isfinite(length))
        return plan;
    plan.spacing = std::fmin(static_cast<double>(style.maxLabelSpacing), std::floor(length * 0.1));
    const double n = std::floor(length / (style.minPixelsPerLabel + 0.1));
    // Below 10 pixels no label fits (and a spacing of 0 would label every
    // unit step).
    if (n < plan.spacing || plan.spacing < 1.0)
        return plan;

    // The unit: the largest whose factor is at most d, or a larger one with
    // decimals when d is below 1.
    const double d = n * (hi - lo) / length;
    int32_t u = 0;
    for (int32_t i = 0; i < axis.unitCount; ++i)
        if (axis.units[i].factor <= d)
            u = i;
    int32_t decimals = 0;
    if (u < axis.unitCount - 2 && style.decimalSearchDepth >= 2 && d < 1.0) {
        double power = 1.0;
        for (int32_t k = 1; k <= style.decimalSearchDepth; ++k) {
            power *= 10.0;
            if (axis.units[u + 1].factor <= d * power) {
                ++u;
                decimals = k;
                break;
            }
        }
    }
    plan.unit = u;
    plan.decimals = decimals;

    const double base = axis.UnitFactor(u) / std::pow(10.0, decimals);
    const double pixelsPerValue = length / (hi - lo);
    for (double m : kAxisMultipliers) {
        if (m * base * pixelsPerValue >= plan.spacing) {
            plan.multiplier = m;
            break;
        }
    }
    if (plan.multiplier == 0.0)
        return plan;
    plan.step = plan.multiplier * base;
    plan.first = plan.step * std::floor(lo / plan.step);
    if (plan.first == hi)
        return plan;
    plan.drawable = 1;
    return plan;
}

void MakeAxisLabelFormat(char* format, int32_t size, int32_t decimals, const char* unitName)
{
    if (!format || size <= 0)
        return;
    // The unit's name goes into a format: a percent sign in it would be read
    // as a conversion, so each one is doubled (a unit named "%" prints "%").
    char escaped[64];
    int32_t n = 0;
    for (const char* c = unitName ? unitName : ""; *c && n < static_cast<int32_t>(sizeof(escaped)) - 2; ++c) {
        escaped[n++] = *c;
        if (*c == '%')
            escaped[n++] = '%';
    }
    escaped[n] = 0;
    snprintf(format, static_cast<size_t>(size), "%%0.%df %s", decimals, escaped);
}

//-------------------------------------------------------------------------
// [SECTION] Drawing
//-------------------------------------------------------------------------

float AxisValueToPixel(int32_t vertical, double value, ImVec2 origin, float length, double lo, double hi)
{
    const double along = length / (hi - lo) * (value - lo);
    return vertical ? static_cast<float>(origin.y - along) : static_cast<float>(origin.x + along);
}

int32_t FormatAxisLabel(char* text, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const int n = vsnprintf(text, 64, format, args);
    va_end(args);
    if (n < 0 || n >= 64) {
        text[63] = 0;
        return 64;
    }
    return n;
}

ImVec2 AxisLabelPosition(const GRADUATED_AXIS_STYLE& style, ImVec2 q, float w, float h, int32_t vertical,
                         uint32_t sideFlags)
{
    const bool first = (sideFlags & AXIS_SIDE_FIRST) != 0;
    const bool second = (sideFlags & AXIS_SIDE_SECOND) != 0;
    float o = 1.2f * style.tickLength;
    if (first == second)
        o += static_cast<float>(style.tickExtension + style.labelGap);
    if (vertical)
        return ImVec2(first ? q.x - (w + o) : q.x + o, q.y - h / 2.0f);
    return ImVec2(q.x - w / 2.0f, first ? q.y + o : q.y - (h + o));
}

float AxisTickLength(const GRADUATED_AXIS_STYLE& style, int32_t i)
{
    const float ext = static_cast<float>(style.tickExtension);
    if (i == 0)
        return style.tickLength + ext;
    if (i == 5)
        return style.tickLength;
    // Shorter by the extension, but never reversed nor gone: the default tick
    // length is below the extension.
    return std::fmax(style.tickLength - ext, 1.0f);
}

void DrawAxisTicks(const GRADUATED_AXIS_STYLE& style, ImDrawList* dl, ImVec2 q, float stepPixels, int32_t vertical,
                   uint32_t sideFlags, int32_t subTicks)
{
    if (!dl || !(stepPixels > 30.0f))
        return;
    // Ticks reach from the axis towards the labels' side.
    const float towards = (sideFlags & AXIS_SIDE_FIRST) ? -1.0f : 1.0f;
    const int32_t last = subTicks ? 9 : 0;
    for (int32_t i = 0; i <= last; ++i) {
        const float along = static_cast<float>(i) * stepPixels / 10.0f;
        const float len = AxisTickLength(style, i) * towards;
        const uint32_t col = (i == 0 || i == 5) ? style.majorTickColour : style.minorTickColour;
        if (vertical) {
            const float y = q.y - along;
            dl->AddLine(ImVec2(q.x, y), ImVec2(q.x + len, y), col, 1.0f);
        } else {
            const float x = q.x + along;
            dl->AddLine(ImVec2(x, q.y), ImVec2(x, q.y - len), col, 1.0f);
        }
    }
}

float PlaceAxisTitle(const GRADUATED_AXIS_STYLE& style, ImGuiContext* ctx, ImDrawList* dl, const char* label,
                     ImVec2 q, int32_t vertical, uint32_t sideFlags, float stepPixels, int32_t subTicks)
{
    if (!ctx || !dl || !label)
        return 0.0f;
    const char* ui = UiText(label);
    const ImVec2 size = ctx->Font->CalcTextSizeA(style.textSize, FLT_MAX, 0.0f, ui);
    const ImVec2 pos = AxisLabelPosition(style, q, size.x, size.y, vertical, sideFlags);
    dl->AddText(ctx->Font, style.textSize, pos, style.labelColour, ui);
    DrawAxisTicks(style, dl, q, stepPixels, vertical, sideFlags, subTicks);
    return vertical ? size.x : size.y;
}

int32_t DrawGraduatedAxis(const GRADUATED_AXIS_STYLE& style, ImGuiContext* ctx, ImDrawList* dl, ImVec2 origin,
                          float length, double lo, double hi, const TIMELINE_AXIS& axis, int32_t vertical,
                          uint32_t sideFlags)
{
    if (!ctx || !dl)
        return 0;
    double widest = 0.0;
    if (axis.mode != TIMELINE_AXIS_MAGNITUDE) {
        WidenEmptyRange(&lo, &hi);
        if (length == 0.0f)
            return -1;
        const double spacing = std::fmin(static_cast<double>(style.maxLabelSpacing), std::floor(length * 0.1));
        if (std::floor(length / (style.minPixelsPerLabel + 0.1)) < spacing || spacing < 1.0)
            return 0;
        if (!std::isfinite(lo) || !std::isfinite(hi) || std::fabs(lo) > 2e9 || std::fabs(hi) > 2e9)
            return 0;
        const int32_t i0 = static_cast<int32_t>(lo), i1 = static_cast<int32_t>(hi);
        if (i0 < 0 || i0 == i1)
            return 0;
        const bool named = axis.reservedWords[0] == 0 && axis.reservedWords[1] == 0;
        const float stepPixels = static_cast<float>(length / (hi - lo));
        // Labels are the unit entries' names: an index past the table has none.
        for (int32_t i = i0; i < i1 && i < axis.unitCount; ++i) {
            char label[64];
            FormatAxisLabel(label, " %s", named ? axis.UnitName(i) : "");
            const float p = AxisValueToPixel(vertical, i, origin, length, lo, hi);
            const ImVec2 q = vertical ? ImVec2(origin.x, p) : ImVec2(p, origin.y);
            widest = std::fmax(widest, PlaceAxisTitle(style, ctx, dl, label, q, vertical, sideFlags, stepPixels, 0));
        }
    } else {
        const GRADUATED_AXIS_PLAN_t plan = PlanGraduatedAxis(style, length, lo, hi, axis);
        if (!plan.drawable)
            return plan.result;
        char format[96];
        MakeAxisLabelFormat(format, sizeof(format), plan.decimals, axis.UnitName(plan.unit));
        const double factor = axis.UnitFactor(plan.unit);
        const float stepPixels = static_cast<float>(plan.step * length / (plan.hi - plan.lo));
        // Bounded by the labels the length can hold: a step below the
        // precision of the values would never move t.
        const int32_t maxLabels = static_cast<int32_t>(std::fabs(length) / plan.spacing) + 2;
        int32_t drawn = 0;
        for (double t = plan.first; t < plan.hi && drawn < maxLabels; t += plan.step, ++drawn) {
            char label[64];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
            FormatAxisLabel(label, format, t / factor);
#pragma GCC diagnostic pop
            const float p = AxisValueToPixel(vertical, t, origin, length, plan.lo, plan.hi);
            const ImVec2 q = vertical ? ImVec2(origin.x, p) : ImVec2(p, origin.y);
            widest = std::fmax(widest, PlaceAxisTitle(style, ctx, dl, label, q, vertical, sideFlags, stepPixels, 1));
        }
    }
    return static_cast<int32_t>(std::trunc(widest + style.labelGap + 2.0 * style.margin));
}
