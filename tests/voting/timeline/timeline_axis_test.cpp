// Timeline axis: the unit chosen for a value, the ruler's step and tick
// heights, the boxed label, and the micro sign reaching the UI as UTF-8.
#include "voting/timeline/timeline_axis.h"

#include "timeline_ui_test.h"

#include "shell/ui/gui_backend.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

// Tests the axis that turns seconds into readable units and draws a ruler from its scale. The
// first tests check defaults, unit choice, index mode, the unit tables, ruler steps and tick
// heights as plain values. The drawing tests run calls inside Frame and then search the window's
// vertex buffer by colour, since each tick height, box and text has a colour of its own. This
// helper supplies most of them with an axis in duration units, where scale is seconds per pixel
// and defaults to 1 ms.
TIMELINE_AXIS DurationAxis(double scale = 0.001)
{
    TIMELINE_AXIS axis;
    axis.SetUnits(DURATION_UNITS, kDurationUnitCount);
    axis.scale = scale;
    return axis;
}

TEST(TimelineAxis, NewAxisHasNoUnitsAndScaleOne)
{
    TIMELINE_AXIS axis;
    EXPECT_EQ(axis.unitCount, 0);
    EXPECT_EQ(axis.mode, TIMELINE_AXIS_MAGNITUDE);
    EXPECT_EQ(axis.scale, 1.0);
    EXPECT_EQ(axis.targetScale, -1.0);
    EXPECT_EQ(axis.maximumScale, DBL_MAX);
    EXPECT_EQ(axis.minimumScale, 0.0);
    EXPECT_EQ(axis.enabled, 1);
    // The odd starting value proves that ChooseUnit writes the unit index even when the axis has
    // no units.
    int32_t unit = 7;
    EXPECT_EQ(axis.ChooseUnit(3.5, &unit), 3.5) << "no units: the value as it is";
    EXPECT_EQ(unit, 0);
}

TEST(TimelineAxis, ChooseUnitTakesTheLargestFactorStrictlyBelowTheValue)
{
    const TIMELINE_AXIS durations = DurationAxis();
    SI_PREFIX_FORMATTER si;
    // The comparison is strict, so exactly 1 s is not above the factor of "s" and shows as 1000
    // ms, while 1.5 stays in seconds. The magnitude selects the unit and the sign is kept. Values
    // with no factor below them, such as 0 or 5e-10, use the first unit: 5e-10 / 1e-9 = 0.5 ns.
    // Past the last factor the number simply grows: 3e12 / 1e9 = 3000 G.
    struct {
        const char* name;
        const TIMELINE_AXIS* axis;
        double value;
        double expected;
        const char* unit;
    } cases[] = {
        {"1 s exactly shows in ms", &durations, 1.0, 1000.0, "ms"},
        {"1.5 s", &durations, 1.5, 1.5, "s"},
        {"1 us exactly shows in ns", &durations, 1e-6, 1000.0, "ns"},
        {"2 minutes", &durations, 120.0, 2.0, "min"},
        {"negative by magnitude", &durations, -2.0, -2.0, "s"},
        {"beyond the last unit", &durations, 1.2096e6, 2.0, "w"},
        {"zero in the first unit", &durations, 0.0, 0.0, "ns"},
        {"below the first unit", &durations, 5e-10, 0.5, "ns"},
        {"micro", &durations, 5e-6, 5.0, "\xB5s"},
        {"SI kilo", &si, 1500.0, 1.5, "k"},
        {"SI centi", &si, 0.05, 5.0, "c"},
        {"SI none", &si, 2.0, 2.0, ""},
        {"SI giga past the table", &si, 3e12, 3000.0, "G"},
    };
    for (const auto& c : cases) {
        int32_t unit = -1;
        const double v = c.axis->ChooseUnit(c.value, &unit);
        EXPECT_DOUBLE_EQ(v, c.expected) << c.name;
        EXPECT_STREQ(c.axis->UnitName(unit), c.unit) << c.name;
    }
}

TEST(TimelineAxis, IndexModeReadsTheLabelTable)
{
    static const int32_t labels[3] = {10, 20, 30};
    TIMELINE_AXIS axis;
    axis.SetUnits(SI_PREFIX_UNITS, 3);
    axis.mode = 1;
    axis.labels = labels;
    // The value is cut to an integer index: 1.9 reads entry 1, which is 20. Outside the three
    // entries the value comes back unchanged with unit 0. NaN and 1e300 have to be caught before
    // the conversion, because turning them into an integer is undefined in C++.
    struct {
        double value;
        double expected;
        int32_t unit;
    } cases[] = {
        {0.0, 10.0, 0}, {1.9, 20.0, 1}, {2.0, 30.0, 2}, {3.0, 3.0, 0}, {-1.0, -1.0, 0},
        {std::numeric_limits<double>::quiet_NaN(), -1.0, 0}, {1e300, 1e300, 0},
    };
    for (const auto& c : cases) {
        int32_t unit = -1;
        const double v = axis.ChooseUnit(c.value, &unit);
        // NaN is not equal to itself, so EXPECT_EQ would fail even on the right result; the -1.0
        // in that row is a placeholder.
        if (std::isnan(c.value))
            EXPECT_TRUE(std::isnan(v)) << "NaN";
        else
            EXPECT_EQ(v, c.expected) << "value " << c.value;
        EXPECT_EQ(unit, c.unit) << "value " << c.value;
    }
}

TEST(TimelineAxis, UnitTablesHoldTheirFactorsInOrder)
{
    const TIMELINE_UNIT_t* tables[2] = {DURATION_UNITS, SI_PREFIX_UNITS};
    // ChooseUnit depends on rising factors to find the largest one below a value. The loop
    // compares neighbours among the first eight entries of each table.
    for (const TIMELINE_UNIT_t* t : tables)
        for (int i = 1; i < 8; ++i)
            EXPECT_LT(t[i - 1].factor, t[i].factor) << "unit " << i;
    // The tables hold the micro sign as the single Windows-1252 byte B5, so their names need
    // UiText before they are drawn.
    EXPECT_STREQ(DURATION_UNITS[1].name, "\xB5s");
    EXPECT_STREQ(SI_PREFIX_UNITS[1].name, "\xB5");
    // The micro sign reaches the UI as UTF-8 (C2 B5).
    EXPECT_STREQ(UiText(DURATION_UNITS[1].name), "\xC2\xB5s");
}

TEST(TimelineAxis, ScaleBarStepsForScales)
{
    // Ten steps together span g. At 0.0123 s per pixel, 100 px cover 1.23 s, which goes up to g =
    // 2; 2 / 0.0123 is about 162.6 px, so one step is about 16.26 px. At 1e-13 the same 100 px are
    // 0.01 ns, but g is 0.1 with one decimal, which makes a step 100 px long.
    struct {
        const char* name;
        double scale;
        int32_t valid;
        const char* unit;
        double g;
        int32_t decimals;
        double stepPixels;
    } cases[] = {
        {"default 1 ms per pixel", 0.001, 1, "ms", 100.0, 0, 10.0},
        {"10 us per pixel", 1e-5, 1, "\xB5s", 1000.0, 0, 10.0},
        {"50 ms per pixel", 0.05, 1, "s", 5.0, 0, 10.0},
        {"12.3 ms per pixel", 0.0123, 1, "s", 2.0, 0, 200.0 / 12.3},
        {"below a nanosecond per 100 px: decimals", 1e-13, 1, "ns", 0.1, 1, 100.0},
        {"zero scale", 0.0, 0, "ns", 0.0, 0, 0.0},
        {"negative scale", -0.001, 0, "ms", 0.0, 0, 0.0},
        {"NaN scale", std::numeric_limits<double>::quiet_NaN(), 0, "ns", 0.0, 0, 0.0},
    };
    for (const auto& c : cases) {
        const TIMELINE_AXIS axis = DurationAxis(c.scale);
        const SCALE_BAR_STEP_t s = ComputeScaleBarStep(axis);
        EXPECT_EQ(s.valid, c.valid) << c.name;
        // Without a valid step the other fields are not compared. Zero, negative and NaN scales
        // all have to end here, since a step in pixels comes from dividing by the scale.
        if (!c.valid)
            continue;
        EXPECT_STREQ(axis.UnitName(s.unit), c.unit) << c.name;
        // The tolerance is relative to g, so it is as strict for 0.1 as for 1000.
        EXPECT_NEAR(s.g, c.g, c.g * 1e-9) << c.name;
        EXPECT_EQ(s.decimals, c.decimals) << c.name;
        EXPECT_NEAR(s.stepPixels, c.stepPixels, 1e-6) << c.name;
        EXPECT_GE(s.stepPixels, 10.0 - 1e-9) << c.name << ": a step is at least 10 px";
        EXPECT_LE(s.stepPixels, 100.0 + 1e-9) << c.name;
    }
}

TEST(TimelineAxis, ScaleBarTickHeightsRepeatEveryTen)
{
    // The tall tick comes at 1, 11, 21 and the middle one at 6, 16, so ticks 10 and 20 are short
    // ones. Numbering starts the pattern at 1, not at 0.
    struct {
        int32_t i;
        float height;
    } cases[] = {{1, 9}, {2, 3}, {5, 3}, {6, 5}, {7, 3}, {10, 3}, {11, 9}, {16, 5}, {20, 3}, {21, 9}, {101, 9}};
    for (const auto& c : cases)
        EXPECT_EQ(ScaleBarTickHeight(c.i), c.height) << "tick " << c.i;
}

class TimelineAxisDrawing : public TIMELINE_UI_TEST {
protected:
    // x of the drawn vertices of one colour.
    std::vector<float> XsOf(ImU32 colour) const
    {
        // Buffer order is kept, so with two vertices per tick, entries 0 and 2 belong to
        // neighbouring ticks of the same colour.
        std::vector<float> xs;
        for (const ImDrawVert& v : ListOf("Timeline test")->VtxBuffer)
            if (v.col == colour)
                xs.push_back(v.pos.x);
        return xs;
    }
};

TEST_F(TimelineAxisDrawing, ScaleBarTicksHaveTheirHeightsAndAlphas)
{
    TIMELINE_AXIS axis = DurationAxis(0.001); // a step of 10 px
    float height = 0.0f;
    Frame([&] { height = axis.DrawScaleBar(ctx, 0.0f, 0.0f, 400.0f, 19.0f, 0xFF1A1A1Au, 0xFFFFFFFFu); });
    // The height returned is that of the band, 19 - 0, not that of a tick.
    EXPECT_EQ(height, 19.0f);
    // Each height has its own alpha, which makes counting by colour a count by height. Steps of 10
    // px give 40 ticks in 400 px, and each ten hold one tall, one middle and eight short ticks: 4,
    // 4 and 32.
    struct {
        float tickHeight;
        uint32_t alpha;
        int count; // ticks in 400 px
    } cases[] = {{9.0f, 128, 4}, {5.0f, 71, 4}, {3.0f, 43, 32}};
    for (const auto& c : cases) {
        // An anti-aliased 1-px line has two vertices of its own colour.
        const std::vector<float> xs = XsOf(0x00FFFFFFu | (c.alpha << 24));
        EXPECT_EQ(static_cast<int>(xs.size()), 2 * c.count) << "ticks of height " << c.tickHeight;
    }
    const std::vector<float> tall = XsOf(0x80FFFFFFu);
    // The indexing below needs these entries, so a wrong count must stop the test here.
    ASSERT_EQ(tall.size(), 8u);
    // The library draws lines through pixel centres (+0.5).
    EXPECT_FLOAT_EQ(tall[0], 10.5f) << "tick 1 is a tall one";
    EXPECT_FLOAT_EQ(tall[2], 110.5f) << "tick 11";
    // The tall tick rises 9 px from the bottom (19).
    float top = FLT_MAX;
    // Screen y grows downwards, so the smallest y is the top of the tick: 19 - 9 = 10, plus the
    // half pixel.
    for (const ImDrawVert& v : ListOf("Timeline test")->VtxBuffer)
        if (v.col == 0x80FFFFFFu)
            top = std::fmin(top, v.pos.y);
    EXPECT_FLOAT_EQ(top, 10.5f);
    EXPECT_FALSE(XsOf(0x0FFFFFFFu).empty()) << "the label box";
}

TEST_F(TimelineAxisDrawing, NarrowScaleBarShowsOnlyItsLabelBox)
{
    TIMELINE_AXIS axis = DurationAxis(0.001);
    // The band is 8 px wide and the step is 10 px, so not even the first tick fits.
    Frame([&] { axis.DrawScaleBar(ctx, 0.0f, 0.0f, 8.0f, 19.0f, 0xFF1A1A1Au, 0xFFFFFFFFu); });
    const uint32_t tickAlphas[3] = {128, 71, 43};
    for (uint32_t a : tickAlphas)
        EXPECT_TRUE(XsOf(0x00FFFFFFu | (a << 24)).empty()) << "no tick of alpha " << a;
    EXPECT_FALSE(XsOf(0x0FFFFFFFu).empty()) << "the label box";
    EXPECT_FALSE(XsOf(0x6BFFFFFFu).empty()) << "the label text";
}

TEST_F(TimelineAxisDrawing, DisabledOrDegenerateAxisDrawsNoTicks)
{
    TIMELINE_AXIS disabled = DurationAxis(0.001);
    disabled.enabled = 0;
    // A zero scale has no valid step, yet the axis is still enabled. That is the difference tested
    // here: disabled skips the background too, while a missing step leaves out the ticks.
    TIMELINE_AXIS zero = DurationAxis(0.0);
    Frame([&] {
        disabled.DrawScaleBar(ctx, 0.0f, 0.0f, 400.0f, 19.0f, 0xFF1A1A1Au, 0xFFFFFFFFu);
        // A separate band and another background colour keep the two axes apart in the one vertex
        // buffer.
        zero.DrawScaleBar(ctx, 0.0f, 30.0f, 400.0f, 49.0f, 0xFF2A2A2Au, 0xFFFFFFFFu);
    });
    EXPECT_TRUE(XsOf(0xFF1A1A1Au).empty()) << "a disabled axis draws nothing";
    EXPECT_FALSE(XsOf(0xFF2A2A2Au).empty()) << "a zero scale still fills its band";
    EXPECT_TRUE(XsOf(0x80FFFFFFu).empty()) << "but has no tick";
}

TEST_F(TimelineAxisDrawing, BoxedLabelWidensAroundItsText)
{
    Frame([&] {
        DrawBoxedLabel(ctx, "1000ms", 100.0f, 0.0f, 102.0f, 19.0f, 0xFF00FF00u, 0xFFFFFFFFu);
        DrawBoxedLabel(ctx, "x", 200.0f, 0.0f, 300.0f, 19.0f, 0xFF0000FFu, 0xFFFFFFFFu);
    });
    const float text = ImGui::CalcTextSize("1000ms").x;
    const std::vector<float> narrow = XsOf(0xFF00FF00u);
    ASSERT_FALSE(narrow.empty());
    // The box needs the text width plus 20 px. What its own 2 px lack is split evenly between both
    // sides: for a text 42 px wide, (42 + 20 - 2) / 2 = 30, so the box runs from 70 to 132.
    const float c = (text + 20.0f - 2.0f) / 2.0f;
    EXPECT_NEAR(*std::min_element(narrow.begin(), narrow.end()), 100.0f - c, 1.0f);
    EXPECT_NEAR(*std::max_element(narrow.begin(), narrow.end()), 102.0f + c, 1.0f);
    const std::vector<float> wide = XsOf(0xFF0000FFu);
    ASSERT_FALSE(wide.empty());
    EXPECT_NEAR(*std::min_element(wide.begin(), wide.end()), 200.0f, 1.0f) << "a wide box keeps its size";
    EXPECT_NEAR(*std::max_element(wide.begin(), wide.end()), 300.0f, 1.0f);
}

TEST_F(TimelineAxisDrawing, MicroSignIsDrawnAsItsGlyph)
{
    // The label converted to UTF-8 draws the same glyphs as the UTF-8 text;
    // the raw Windows-1252 byte would be an invalid sequence.
    std::vector<ImVec2> converted, reference;
    Frame([&] { DrawBoxedLabel(ctx, "5\xB5s", 0.0f, 0.0f, 100.0f, 19.0f, 0xFF000001u, 0xFF0000FEu); });
    for (const ImDrawVert& v : ListOf("Timeline test")->VtxBuffer)
        if (v.col == 0xFF0000FEu)
            converted.push_back(v.uv);
    // The first frame's vertices must be copied before this call, because a new frame refills the
    // window's draw list.
    Frame([&] {
        ImGui::GetWindowDrawList()->AddText(ImGui::GetFont(), ImGui::GetFontSize(), ImVec2(0, 0), 0xFF0000FEu,
                                            "5\xC2\xB5s");
    });
    for (const ImDrawVert& v : ListOf("Timeline test")->VtxBuffer)
        if (v.col == 0xFF0000FEu)
            reference.push_back(v.uv);
    // The loop reads both lists with one index, so a different glyph count has to stop the test
    // before it.
    ASSERT_EQ(converted.size(), reference.size());
    for (size_t i = 0; i < converted.size(); ++i) {
        EXPECT_EQ(converted[i].x, reference[i].x) << "vertex " << i;
        EXPECT_EQ(converted[i].y, reference[i].y) << "vertex " << i;
    }
}

} // namespace
