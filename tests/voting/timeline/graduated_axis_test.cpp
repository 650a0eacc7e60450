// Graduated axis: the unit, decimals and multiplier chosen for a range, the
// label format and its 64-character limit, label placement beside the ticks,
// tick lengths, and the drawn axis' width.
#include "voting/timeline/graduated_axis.h"

#include "timeline_ui_test.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace {

// Tests, mostly as tables of cases, how a value range over a pixel length becomes a labelled axis.
// The planning tests check the unit, decimals, multiplier and first label returned by
// PlanGraduatedAxis. The helper tests then check label formatting, value-to-pixel mapping, label
// placement and tick lengths without a UI. The last two tests draw inside a UI frame, keep the
// returned widths, and afterwards count vertices of a marker colour in the draw list, so the
// counts must be read after Frame returns.
TEST(GraduatedAxis, MultiplierUnitAndDecimalsForRanges)
{
    SI_PREFIX_FORMATTER si;
    TIMELINE_AXIS durations;
    durations.SetUnits(DURATION_UNITS, kDurationUnitCount);
    const GRADUATED_AXIS_STYLE style;
    struct {
        const char* name;
        const TIMELINE_AXIS* axis;
        float length;
        double lo, hi;
        int32_t drawable;
        const char* unit;
        int32_t decimals;
        double multiplier;
        double first;
    } cases[] = {
        {"0..100 over 200 px: tens", &si, 200.0f, 0.0, 100.0, 1, "", 0, 10.0, 0.0},
        {"0..1: the next unit with a decimal", &si, 200.0f, 0.0, 1.0, 1, "", 1, 1.0, 0.0},
        {"0..0.1: two decimals", &si, 200.0f, 0.0, 0.1, 1, "", 2, 1.0, 0.0},
        {"0..2000: 250", &si, 200.0f, 0.0, 2000.0, 1, "", 0, 250.0, 0.0},
        {"0..5000 over 400 px: kilo", &si, 400.0f, 0.0, 5000.0, 1, "k", 0, 1.0, 0.0},
        {"first label at or below lo", &si, 200.0f, 13.0, 113.0, 1, "", 0, 10.0, 10.0},
        {"negative range", &si, 200.0f, -100.0, -20.0, 1, "", 0, 10.0, -100.0},
        {"seconds over 300 px", &durations, 300.0f, 0.0, 60.0, 1, "s", 0, 10.0, 0.0},
        {"no multiplier long enough", &durations, 200.0f, 0.0, 1e12, 0, "w", 0, 0.0, 0.0},
        {"equal zero values stay degenerate", &si, 200.0f, 0.0, 0.0, 0, "", 0, 0.0, 0.0},
        {"reversed range", &si, 200.0f, 10.0, 0.0, 0, "", 0, 0.0, 0.0},
        {"too short for a label", &si, 5.0f, 0.0, 10.0, 0, "", 0, 0.0, 0.0},
        {"infinite bound", &si, 200.0f, 0.0, std::numeric_limits<double>::infinity(), 0, "", 0, 0.0, 0.0},
    };
    for (const auto& c : cases) {
        const GRADUATED_AXIS_PLAN_t p = PlanGraduatedAxis(style, c.length, c.lo, c.hi, *c.axis);
        EXPECT_EQ(p.drawable, c.drawable) << c.name;
        // A plan that cannot be drawn must report 0. The unit, decimals, multiplier and first
        // label of such rows are not compared, so their values in the table are placeholders.
        if (!c.drawable) {
            EXPECT_EQ(p.result, 0) << c.name;
            continue;
        }
        EXPECT_STREQ(c.axis->UnitName(p.unit), c.unit) << c.name;
        EXPECT_EQ(p.decimals, c.decimals) << c.name;
        EXPECT_EQ(p.multiplier, c.multiplier) << c.name;
        EXPECT_DOUBLE_EQ(p.first, c.first) << c.name;
        // The first label is a multiple of the step at or below lo, so it may lie before the
        // range: with lo = 13 and a step of 10 it is 10, and with lo = -100 it is -100 itself.
        EXPECT_LE(p.first, c.lo) << c.name;
        // length / (hi - lo) turns the step from value units into pixels. For 0..2000 over 200 px
        // a step of 250 gives 250 * 200 / 2000 = 25 px between labels, which must not be less than
        // the spacing the plan asks for.
        EXPECT_GE(p.step * c.length / (c.hi - c.lo), p.spacing) << c.name << ": labels at least S pixels apart";
    }
}

TEST(GraduatedAxis, ZeroLengthAndEqualValues)
{
    SI_PREFIX_FORMATTER si;
    const GRADUATED_AXIS_STYLE style;
    // Zero length has its own result, -1, which callers can tell from the 0 of a range that cannot
    // be drawn.
    EXPECT_EQ(PlanGraduatedAxis(style, 0.0f, 0.0, 1.0, si).result, -1);
    // Equal values are widened by 1 % each way, on either side of zero.
    struct {
        // The widening goes by magnitude: 1 % of 5 is 0.05, giving 4.95..5.05. For -5 the factors
        // have to swap ends so that lo stays the smaller bound. 1 % of zero is zero, so that range
        // stays empty.
        double v, lo, hi;
    } cases[] = {{5.0, 4.95, 5.05}, {-5.0, -5.05, -4.95}, {0.0, 0.0, 0.0}};
    for (const auto& c : cases) {
        const GRADUATED_AXIS_PLAN_t p = PlanGraduatedAxis(style, 200.0f, c.v, c.v, si);
        EXPECT_DOUBLE_EQ(p.lo, c.lo) << "value " << c.v;
        EXPECT_DOUBLE_EQ(p.hi, c.hi) << "value " << c.v;
        EXPECT_LE(p.lo, p.hi) << "value " << c.v;
    }
}

TEST(GraduatedAxis, LabelFormats)
{
    // The result is itself used as a printf format, so a percent sign in the unit has to be
    // doubled. Left single, the unit "a%s" would make the printing read a string argument that was
    // not passed. An empty unit still leaves the blank after the number. 12.25 is exact in binary
    // and lies halfway, so one decimal rounds to the even digit, 12.2.
    struct {
        int32_t decimals;
        const char* unit;
        double value;
        const char* format;
        const char* printed;
    } cases[] = {
        {2, "ms", 1.5, "%0.2f ms", "1.50 ms"},
        {0, "", 3.0, "%0.0f ", "3 "},
        {1, "%", 12.25, "%0.1f %%", "12.2 %"},
        {0, "a%s", 7.0, "%0.0f a%%s", "7 a%s"},
    };
    for (const auto& c : cases) {
        char format[96];
        MakeAxisLabelFormat(format, sizeof(format), c.decimals, c.unit);
        EXPECT_STREQ(format, c.format) << c.unit;
        char label[64];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
        FormatAxisLabel(label, format, c.value);
#pragma GCC diagnostic pop
        EXPECT_STREQ(label, c.printed) << c.unit;
    }
}

TEST(GraduatedAxis, LabelsNeverExceed63Characters)
{
    const std::string longText(100, 'x');
    // 63 characters and the terminator fill the buffer exactly. Longer text is cut to 63 and the
    // result is 64, whether the text had 64 or 100 characters, so unlike snprintf the result is
    // not the full untruncated length.
    struct {
        std::string text;
        int32_t result;
        size_t length;
    } cases[] = {{"short", 5, 5}, {std::string(63, 'y'), 63, 63}, {std::string(64, 'z'), 64, 63}, {longText, 64, 63}};
    for (const auto& c : cases) {
        char label[64];
        EXPECT_EQ(FormatAxisLabel(label, "%s", c.text.c_str()), c.result) << c.text.size() << " characters";
        EXPECT_EQ(strlen(label), c.length) << c.text.size() << " characters";
    }
}

TEST(GraduatedAxis, ValueToPixel)
{
    // Screen y grows downwards, so a vertical axis subtracts from the origin: the value 10 of
    // 0..10 lands at 300 - 200 = 100. A horizontal axis adds to x: 50 + 200 = 250.
    struct {
        int32_t vertical;
        double value;
        float expected;
    } cases[] = {{1, 0.0, 300.0f}, {1, 10.0, 100.0f}, {1, 5.0, 200.0f}, {0, 0.0, 50.0f}, {0, 10.0, 250.0f}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(AxisValueToPixel(c.vertical, c.value, ImVec2(50.0f, 300.0f), 200.0f, 0.0, 10.0), c.expected)
            << (c.vertical ? "vertical " : "horizontal ") << c.value;
}

TEST(GraduatedAxis, LabelPlacementBesideTheTick)
{
    const GRADUATED_AXIS_STYLE style; // o = 1.2, plus 13 when the side flags are equal
    const ImVec2 q(100.0f, 200.0f);
    // The label is 20 by 10 px and is centred on the tick across the label's side: y = 200 - 10 /
    // 2 = 195, or x = 100 - 20 / 2 = 90. To the left or above, the label's own size is subtracted
    // as well: 100 - 20 - 1.2 = 78.8. With both flags set the first side wins, but at the larger
    // offset of 14.2.
    struct {
        const char* name;
        int32_t vertical;
        uint32_t sides;
        ImVec2 expected;
    } cases[] = {
        {"vertical, left", 1, AXIS_SIDE_FIRST, ImVec2(100.0f - 21.2f, 195.0f)},
        {"vertical, right", 1, AXIS_SIDE_SECOND, ImVec2(101.2f, 195.0f)},
        {"vertical, equal flags: farther right", 1, 0, ImVec2(114.2f, 195.0f)},
        {"vertical, both flags: farther left", 1, AXIS_SIDE_FIRST | AXIS_SIDE_SECOND, ImVec2(100.0f - 34.2f, 195.0f)},
        {"horizontal, below", 0, AXIS_SIDE_FIRST, ImVec2(90.0f, 201.2f)},
        {"horizontal, above", 0, AXIS_SIDE_SECOND, ImVec2(90.0f, 200.0f - 11.2f)},
    };
    for (const auto& c : cases) {
        const ImVec2 p = AxisLabelPosition(style, q, 20.0f, 10.0f, c.vertical, c.sides);
        EXPECT_NEAR(p.x, c.expected.x, 1e-4) << c.name;
        EXPECT_NEAR(p.y, c.expected.y, 1e-4) << c.name;
    }
}

TEST(GraduatedAxis, TickLengths)
{
    GRADUATED_AXIS_STYLE style;
    style.tickLength = 6.0f;
    // Sub-tick 0 is 3 px longer than the style's length, sub-tick 5 has that length, and the
    // others are 3 px shorter: 9, 6 and 3 for a length of 6.
    struct {
        int32_t i;
        float length;
    } cases[] = {{0, 9.0f}, {5, 6.0f}, {1, 3.0f}, {9, 3.0f}};
    for (const auto& c : cases)
        EXPECT_EQ(AxisTickLength(style, c.i), c.length) << "sub-tick " << c.i;
    // The default tick is shorter than the extension: minor ticks keep 1 px
    // and point the same way as the others.
    const GRADUATED_AXIS_STYLE defaults;
    EXPECT_EQ(AxisTickLength(defaults, 3), 1.0f);
    // The default length is 1, so the long tick is 1 + 3 = 4, while a minor tick would come to 1 -
    // 3 = -2 without the lower limit.
    EXPECT_EQ(AxisTickLength(defaults, 0), 4.0f);
}

class GraduatedAxisDrawing : public TIMELINE_UI_TEST {};

TEST_F(GraduatedAxisDrawing, WidthIsTheWidestLabelPlusGapAndMargins)
{
    SI_PREFIX_FORMATTER si;
    GRADUATED_AXIS_STYLE style;
    // A colour used for nothing else here lets the label vertices be picked out of the shared draw
    // list.
    style.labelColour = 0xFF00FF01u;
    // Starting at 7 shows that the -1 and 0 checked below were really returned by the calls.
    int32_t width = 0, zero = 7, none = 7;
    Frame([&] {
        ImDrawList* dl = ImGui::GetWindowDrawList();
        width = DrawGraduatedAxis(style, ctx, dl, ImVec2(50.0f, 350.0f), 300.0f, 0.0, 5000.0, si, 1, AXIS_SIDE_FIRST);
        zero = DrawGraduatedAxis(style, ctx, dl, ImVec2(50.0f, 350.0f), 0.0f, 0.0, 1.0, si, 1, 0);
        none = DrawGraduatedAxis(style, ctx, dl, ImVec2(50.0f, 350.0f), 300.0f, 0.0, 0.0, si, 1, 0);
    });
    // 0..5000 over 300 px: S = 30, kilo, step 1000: labels "0 k" .. "4 k".
    const float widest = ctx->Font->CalcTextSizeA(style.textSize, FLT_MAX, 0.0f, "0 k").x;
    EXPECT_EQ(width, static_cast<int32_t>(widest + 10 + 8));
    EXPECT_EQ(zero, -1);
    EXPECT_EQ(none, 0);
    // The upper bound gets no label: a sixth one, "5 k", would raise the count from 40 to 48. The
    // two calls that draw no axis must not add vertices of this colour either.
    int labelVertices = 0;
    for (const ImDrawVert& v : ListOf("Timeline test")->VtxBuffer)
        labelVertices += v.col == 0xFF00FF01u ? 1 : 0;
    // Five labels of three glyphs (the blank has none): 2 glyphs x 4 vertices.
    EXPECT_EQ(labelVertices, 5 * 2 * 4);
}

TEST_F(GraduatedAxisDrawing, IndexModeLabelsStopAtTheUnitTable)
{
    TIMELINE_AXIS axis;
    // The factors can all be zero because mode 1 picks a name by its index instead of dividing by
    // a factor.
    static const TIMELINE_UNIT_t names[3] = {{0.0, "a", 0}, {0.0, "b", 0}, {0.0, "c", 0}};
    axis.SetUnits(names, 3);
    axis.mode = 1;
    GRADUATED_AXIS_STYLE style;
    style.labelColour = 0xFF00FF02u;
    int32_t width = 0, negative = 7;
    Frame([&] {
        ImDrawList* dl = ImGui::GetWindowDrawList();
        // Indices 0..39 asked for: only the table's three have names.
        width = DrawGraduatedAxis(style, ctx, dl, ImVec2(50.0f, 350.0f), 300.0f, 0.0, 40.0, axis, 1, 0);
        // A negative lower bound would index before the table, so the whole axis is refused with 0
        // and adds no labels to the count.
        negative = DrawGraduatedAxis(style, ctx, dl, ImVec2(50.0f, 350.0f), 300.0f, -1.0, 4.0, axis, 1, 0);
    });
    int labelVertices = 0;
    for (const ImDrawVert& v : ListOf("Timeline test")->VtxBuffer)
        labelVertices += v.col == 0xFF00FF02u ? 1 : 0;
    EXPECT_EQ(labelVertices, 3 * 4) << "one glyph per label";
    // The blank before the name counts towards the width although it has no glyph, hence " a" is
    // measured here while one glyph per label is counted above.
    EXPECT_EQ(width, static_cast<int32_t>(ImGui::CalcTextSize(" a").x + 18.0f));
    EXPECT_EQ(negative, 0);
}

} // namespace
