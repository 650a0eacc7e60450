// Plot drawing tests: screen mapping and the tick walker, the out-of-range
// greying one frame late, tick labels (numbering, subdivision, percent
// signs), the legend, point hover and the point menu, the range handles, and
// the bit array behind the out-of-range marks.
#include "voting/plots/plot_widget.h"

#include "plot_test_ui.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

//-------------------------------------------------------------------------
// Bit array
//-------------------------------------------------------------------------

TEST(PlotBitArray, GrowthKeepsTheBitsAlreadySet)
{
    BIT_ARRAY bits;
    bits.Set(3);
    bits.Set(40); // grows from one word to two
    bits.Set(31);
    // Bits 31 and 32 lie on either side of the border between the first and second word. Reading
    // past the end or at -1 yields false.
    struct {
        int32_t bit;
        bool set;
    } cases[] = {{3, true}, {40, true}, {31, true}, {0, false}, {32, false}, {41, false}, {5000, false}, {-1, false}};
    for (const auto& c : cases)
        EXPECT_EQ(bits.Test(c.bit), c.set) << "bit " << c.bit;
    bits.Clear(40);
    EXPECT_FALSE(bits.Test(40));
    EXPECT_TRUE(bits.Test(3));
    bits.Clear(200); // grows, keeps the rest
    EXPECT_TRUE(bits.Test(31));
    // Bit 200 lies in word 6, so at least seven words, or 224 bits, are needed to hold it.
    // Clearing a bit past the end grows the array just as setting one does.
    EXPECT_GE(bits.BitCount(), 201);
}

TEST(PlotBitArray, PreGrowthAppendsZeroWords)
{
    BIT_ARRAY bits;
    bits.Set(1);
    // The argument is a word index, not a bit count: index 3 must exist afterwards, which makes
    // four words. Bit 100 falls in that last word and reads as 0.
    bits.GrowWordsBeyond(3);
    EXPECT_EQ(bits.words.count, 4);
    EXPECT_TRUE(bits.Test(1));
    EXPECT_FALSE(bits.Test(100));
}

//-------------------------------------------------------------------------
// Screen mapping and tick walker
//-------------------------------------------------------------------------

TEST(PlotTickWalker, StartsAcrossTheAxisAndSteps)
{
    // One step per axis, in pixels; the axis number picks the entry. Two steps move the horizontal
    // marks from x = 10 to 110, and the vertical ones from the bottom edge at 300 up to 260.
    const float steps[2] = {50.0f, 20.0f};
    struct {
        int32_t axis;
        float c;
        ImVec2 p1, p2;       // at the start
        ImVec2 p1After;      // after two steps
    } cases[] = {
        // horizontal axis: marks run vertically at y = c -/+ 2 and move right
        {0, 300.0f, ImVec2(10.0f, 298.0f), ImVec2(10.0f, 302.0f), ImVec2(110.0f, 298.0f)},
        // vertical axis: marks run horizontally at x = c -/+ 2 and move up
        {1, 10.0f, ImVec2(8.0f, 300.0f), ImVec2(12.0f, 300.0f), ImVec2(8.0f, 260.0f)},
    };
    for (const auto& c : cases) {
        TICK_WALKER walker(ImVec2(10.0f, 0.0f), ImVec2(500.0f, 300.0f), steps, c.axis, c.c);
        EXPECT_EQ(walker.p1.x, c.p1.x) << "axis " << c.axis;
        EXPECT_EQ(walker.p1.y, c.p1.y) << "axis " << c.axis;
        EXPECT_EQ(walker.p2.x, c.p2.x) << "axis " << c.axis;
        EXPECT_EQ(walker.p2.y, c.p2.y) << "axis " << c.axis;
        walker.Next();
        walker.Next();
        EXPECT_EQ(walker.p1.x, c.p1After.x) << "axis " << c.axis;
        EXPECT_EQ(walker.p1.y, c.p1After.y) << "axis " << c.axis;
    }
}

using PlotDrawing = PLOT_UI_TEST;

TEST_F(PlotDrawing, ToScreenAppliesOffsetsScalesAndTransforms)
{
    XY_SERIES series = CornerSeries(0.0f, 0.0f, 10.0f, 100.0f);
    PLOT_STATE state(0x41, nullptr);
    // The visible span is 1.21 times the data: 12.1 for 10 units and 121 for 100. A width of 605
    // pixels therefore gives a round 50 pixels per unit, which keeps the expected positions
    // simple.
    state.width = 605.0f;
    PLOT_LAYOUT layout;
    Frame([&] { layout.Compute(context, state, series); });
    // Scale X = 605 / 12.1 = 50; scale Y = 300 / 121.
    struct {
        float x, y;
        float screenX, screenY; // relative to (x0, y1)
    } cases[] = {
        {0.0f, 0.0f, 0.0f, 0.0f},
        {2.0f, 0.0f, 100.0f, 0.0f},
        {0.0f, 121.0f, 0.0f, -300.0f},
        {-1.0f, 12.1f, -50.0f, -30.0f},
    };
    for (const auto& c : cases) {
        // Positions are measured from the lower left corner of the area. Screen y grows downwards,
        // so the top of the span, 121, lies at -300, and 12.1, a tenth of it, at -30.
        ImVec2 q = layout.ToScreen(c.x, c.y);
        EXPECT_NEAR(q.x - layout.origin.x, c.screenX, 1e-3f) << c.x << ", " << c.y;
        EXPECT_NEAR(q.y - layout.end.y, c.screenY, 1e-3f) << c.x << ", " << c.y;
    }
    state.logY = 1;
    Frame([&] { layout.Compute(context, state, series); });
    EXPECT_GT(layout.ToScreen(1.0f, 0.0f).y - layout.end.y, 1e6f) << "0 on a log axis lies far below the area";
}

//-------------------------------------------------------------------------
// Series
//-------------------------------------------------------------------------

TEST_F(PlotDrawing, ASeriesLeavingItsRangeGreysOnTheNextFrame)
{
    constexpr uint32_t kGrey = 0xFF555555u;
    XY_SERIES series;
    series.colour = 0xFF00FF00u;
    series.points = {{ImVec2(0.0f, 0.5f), ImVec2(1.0f, 0.5f), ImVec2(2.0f, 0.5f)}};
    series.ranges = {{0.0f, 1.0f}, {0.0f, 1.0f}, {0.0f, 1.0f}};
    PLOT_STATE state(0x41, &series);
    // The rows are one sequence and depend on their order. A frame picks its colour from the mark
    // left by the frame before, then tests the values and sets the mark for the next one. The last
    // two rows repeat this below the minimum, where the earlier ones went above the maximum.
    struct {
        float middle; // value of point 1
        bool grey;    // colour expected in this frame
    } frames[] = {
        {0.5f, false},
        {1.5f, false}, // leaves its range: still green in this frame
        {1.5f, true},
        {0.5f, true},  // back inside: grey once more
        {0.5f, false},
        {-0.5f, false},
        {-0.5f, true},
    };
    int index = 0;
    for (const auto& f : frames) {
        series.points[0][1].y = f.middle;
        Frame([&] { DrawPlot(context, series, state); });
        EXPECT_EQ(CountColour(kGrey) > 0, f.grey) << "frame " << index;
        EXPECT_EQ(CountColour(series.colour) > 0, !f.grey) << "frame " << index;
        ++index;
    }
}

// Point 0 has the value 5 in a range of 0 to 1, which would mark a line as out of range. Two
// frames are drawn because a wrong mark would change the colour one frame late.
TEST_F(PlotDrawing, DotsTakeNoPartInTheRangeTest)
{
    XY_SERIES series;
    series.asPoints = true;
    series.points = {{ImVec2(0.0f, 5.0f), ImVec2(1.0f, 0.5f)}};
    series.ranges = {{0.0f, 1.0f}, {0.0f, 1.0f}};
    PLOT_STATE state(0x41, &series);
    for (int frame = 0; frame < 2; ++frame)
        Frame([&] { DrawPlot(context, series, state); });
    EXPECT_FALSE(state.pointMenu.outOfRange.Test(0));
    EXPECT_GT(CountColour(series.colour), 0);
}

TEST_F(PlotDrawing, DotsLeftOfTheAreaAreSkipped)
{
    // Dots over [-50, 50]; a dot is hoverable while it is not left of the
    // area's left edge.
    struct {
        float offsetX;
        float x;
        bool hoverable;
    } cases[] = {
        {50.0f, -50.0f, true}, // fitted: the data's start is the left edge
        {50.0f, 0.0f, true},
        {40.0f, -45.0f, false}, // panned past it
        {40.0f, -40.0f, true},
    };
    for (const auto& c : cases) {
        XY_SERIES series;
        series.asPoints = true;
        series.points = {{ImVec2(-50.0f, 0.0f), ImVec2(-45.0f, 5.0f), ImVec2(-40.0f, 2.0f), ImVec2(0.0f, 3.0f),
                          ImVec2(50.0f, 10.0f)}};
        PLOT_STATE state(0x41, nullptr);
        state.width = 500.0f;
        // Without clearing this flag the layout would fit the offset to the data again and undo
        // the panning that the case sets up.
        state.flags &= ~PLOT_FIT_OFFSET_X;
        state.offsetX = c.offsetX;
        PLOT_LAYOUT layout;
        // A first layout pass finds where the dot lies on the screen, so the mouse can be put
        // there before the plot is drawn. The left edge is at minus the offset: an offset of 40
        // puts it at -40, which leaves out -45 but not -40.
        Frame([&] { layout.Compute(context, state, series); });
        float y = 0.0f;
        for (const ImVec2& point : series.points[0])
            if (point.x == c.x)
                y = point.y;
        ImVec2 q = layout.ToScreen(c.x, y);
        // Whole pixels are used, as the library reports mouse positions that way. The shift of
        // less than a pixel in each direction stays within the hover radius.
        MouseAt(ImVec2(std::floor(q.x), std::floor(q.y)));
        Frame([&] { DrawPlot(context, series, state); });
        EXPECT_EQ(state.pointMenu.hoveredSeries == 0, c.hoverable) << "offset " << c.offsetX << ", x " << c.x;
    }
}

TEST_F(PlotDrawing, DegenerateScalesDrawFiniteVertices)
{
    XY_SERIES zeros;
    // The first point is 0 on both axes and so has no finite logarithm. The last one keeps the
    // value range from being empty, so the zeros are what the test is about.
    zeros.points = {{ImVec2(0.0f, 0.0f), ImVec2(1.0f, 0.0f), ImVec2(2.0f, 10.0f)}};
    XY_SERIES empty;
    struct {
        const char* name;
        XY_SERIES* series;
        uint32_t flagWord;
    } cases[] = {
        {"zeros on two log axes", &zeros, 0x47},
        {"no data", &empty, 0x41},
        {"no data, log axes, exponent labels", &empty, 0x4F},
    };
    for (const auto& c : cases) {
        PLOT_STATE state(c.flagWord, nullptr);
        Frame([&] { DrawPlot(context, *c.series, state); });
        EXPECT_TRUE(AllFinite()) << c.name;
    }
}

//-------------------------------------------------------------------------
// Tick labels
//-------------------------------------------------------------------------

// Records the horizontal and vertical label values and ticks it was asked for.
struct LABEL_SERIES : XY_SERIES {
    // The vectors grow with each call and are not cleared when a frame starts, so a test needs a
    // new series for each plot it counts. xValues and xTicks run in parallel.
    std::vector<float> xValues, xTicks, yValues;
    const char* yText = nullptr; // when given, every vertical label
    int32_t FormatX(PLOT_LABEL& text, float value, float tick, const PLOT_STATE& state) override
    {
        xValues.push_back(value);
        xTicks.push_back(tick);
        return FormatXAuto(text, value, tick, state);
    }
    // The given text takes the place of the automatic label, and its length is returned as the
    // formatter's result.
    int32_t FormatY(PLOT_LABEL& text, float value, float tick, const PLOT_STATE& state) override
    {
        yValues.push_back(value);
        if (!yText)
            return FormatYAuto(text, value, tick, state);
        std::strcpy(text, yText);
        return static_cast<int32_t>(std::strlen(text));
    }
};

TEST_F(PlotDrawing, LabelsCountFromTheOffset)
{
    // The first label is the left edge, minus the offset, cut towards zero: 3.5 becomes 3 and -2.5
    // becomes -2. A span of 12.1 with tick 1 has 13 grid lines, 0 to 12.
    struct {
        const char* name;
        uint32_t flagWord;
        float offsetX;
        size_t count;
        float first;
    } cases[] = {
        // span 12.1 over 605 pixels: tick 1, 13 grid lines
        {"capped axis: one label per grid line", 0x41, 0.0f, 13, 0.0f},
        {"uncapped axis: one more", 0x51, 0.0f, 14, 0.0f},
        {"offset -3.5 starts the labels at 3", 0x41, -3.5f, 13, 3.0f},
        {"offset 2.5 starts the labels at -2", 0x41, 2.5f, 13, -2.0f},
    };
    for (const auto& c : cases) {
        LABEL_SERIES series;
        series.points = {{ImVec2(0.0f, 0.0f), ImVec2(10.0f, 100.0f)}};
        PLOT_STATE state(c.flagWord, nullptr);
        state.width = 605.0f;
        state.flags &= ~PLOT_FIT_OFFSET_X;
        state.offsetX = c.offsetX;
        Frame([&] { DrawPlot(context, series, state); });
        ASSERT_EQ(series.xValues.size(), c.count) << c.name;
        for (size_t k = 0; k < c.count; ++k) {
            EXPECT_EQ(series.xValues[k], c.first + static_cast<float>(k)) << c.name << ", label " << k;
            EXPECT_EQ(series.xTicks[k], 1.0f) << c.name << ", label " << k;
        }
    }
}

TEST_F(PlotDrawing, ASingleGridLineIsSubdividedInTenths)
{
    LABEL_SERIES series;
    series.points = {{ImVec2(0.0f, 0.0f), ImVec2(10.0f, 100.0f)}};
    PLOT_STATE state(0x41, nullptr);
    state.width = 605.0f;
    // The grid is overridden between Compute and DrawAxis, since Compute would set both values
    // again. With one line left, the axis asks for ten labels: the values count 0 to 9, and the
    // tick drops from 1 to 0.1.
    Frame([&] {
        PLOT_LAYOUT layout;
        layout.Compute(context, state, series);
        // One grid line over the whole width.
        layout.lineCount[0] = 1;
        layout.gridStep[0] = layout.width;
        layout.DrawAxis(0);
    });
    ASSERT_EQ(series.xValues.size(), 10u);
    for (size_t k = 0; k < series.xTicks.size(); ++k) {
        EXPECT_NEAR(series.xTicks[k], 0.1f, 1e-6f) << "label " << k;
        EXPECT_EQ(series.xValues[k], static_cast<float>(k)) << "label " << k;
    }
}

TEST_F(PlotDrawing, LabelsAreDrawnAsPlainText)
{
    // The same label with its percent sign doubled and single draws the same
    // glyphs; conversions in a label are never read.
    struct {
        const char* a;
        const char* b;
    } cases[] = {{"50%%", "50%"}, {"%s%n%%", "%s%n%"}, {"100%%", "100%"}};
    for (const auto& c : cases) {
        // The library draws each visible glyph with four vertices, so equal totals mean equally
        // many glyphs. Series, state and width are the same for both texts, which leaves the label
        // as the one difference.
        int vertices[2] = {0, 0};
        const char* texts[2] = {c.a, c.b};
        for (int i = 0; i < 2; ++i) {
            LABEL_SERIES series;
            series.points = {{ImVec2(0.0f, 0.0f), ImVec2(10.0f, 100.0f)}};
            series.yText = texts[i];
            PLOT_STATE state(0x41, nullptr);
            state.width = 605.0f;
            Frame([&] { DrawPlot(context, series, state); });
            vertices[i] = list->VtxBuffer.Size;
        }
        EXPECT_EQ(vertices[0], vertices[1]) << c.a << " against " << c.b;
    }
}

//-------------------------------------------------------------------------
// Legend
//-------------------------------------------------------------------------

TEST_F(PlotDrawing, LegendOnlyWithAFirstName)
{
    const char* named[] = {"first", "second"};
    const char* nullFirst[] = {nullptr, "second"};
    const char* emptyFirst[] = {"", "second"};
    const char* nullSecond[] = {"first", nullptr};
    struct {
        const char* name;
        // A pair such as {named, named + 2} is taken as an iterator range, because a pointer to
        // the array's elements does not convert to a const char* element. The strings are not
        // copied.
        std::vector<const char*> names;
        int32_t seriesCount;
        bool shown;
    } cases[] = {
        {"named series", {named, named + 2}, 2, true},
        {"second name null: \"Unnamed\"", {nullSecond, nullSecond + 2}, 2, true},
        {"first name null", {nullFirst, nullFirst + 2}, 2, false},
        {"first name empty", {emptyFirst, emptyFirst + 2}, 2, false},
        {"no series", {named, named + 2}, 0, false},
    };
    for (const auto& c : cases) {
        XY_SERIES series;
        series.names = c.names;
        for (int32_t s = 0; s < c.seriesCount; ++s)
            series.points.push_back({ImVec2(0.0f, 0.0f), ImVec2(10.0f, 0.0f)});
        PLOT_STATE state(0x41, nullptr);
        int added = 0;
        PLOT_LAYOUT layout;
        Frame([&] {
            // The legend has to be measured before it is drawn. Counting the vertices around
            // DrawLegend alone separates the legend from everything else in the list.
            layout.Compute(context, state, series);
            layout.MeasureLegend();
            int before = layout.drawList->VtxBuffer.Size;
            layout.DrawLegend();
            added = layout.drawList->VtxBuffer.Size - before;
        });
        float lineHeight = layout.legendLineHeight;
        float top = layout.origin.y + 10.0f;
        EXPECT_EQ(added > 0, c.shown) << c.name;
        EXPECT_EQ(layout.legendLeft, layout.end.x - (layout.legendWidth + 55.0f)) << c.name;
        // A shown legend takes one line more than it has series, so two series end three line
        // heights below its top. A hidden one still reserves one line, and its left edge is
        // computed in the same way.
        float bottom = c.shown ? top + static_cast<float>(c.seriesCount + 1) * lineHeight : top + lineHeight;
        EXPECT_EQ(layout.legendBottom, bottom) << c.name;
    }
}

TEST_F(PlotDrawing, LegendWidthFitsTheLongestName)
{
    std::string longName(30, 'w'); // 30 glyphs of 7 pixels
    const char* names[] = {"a", longName.c_str()};
    XY_SERIES series;
    series.names = {names, names + 2};
    series.points = {{ImVec2(0.0f, 0.0f)}, {ImVec2(1.0f, 1.0f)}};
    PLOT_STATE state(0x41, nullptr);
    PLOT_LAYOUT layout;
    Frame([&] {
        layout.Compute(context, state, series);
        layout.MeasureLegend();
    });
    // The width is the longest name plus 5 pixels: 30 * 7 + 5 = 215. With just \"a\" left, 7
    // pixels are raised to the minimum of 100, which gives 105.
    EXPECT_EQ(layout.legendWidth, 215.0f);
    series.names = {names, names + 1};
    series.points.pop_back();
    Frame([&] {
        layout.Compute(context, state, series);
        layout.MeasureLegend();
    });
    EXPECT_EQ(layout.legendWidth, 105.0f) << "at least 100";
}

TEST_F(PlotDrawing, NamesAreWindows1252)
{
    // "\xE9ab" is three characters; read as UTF-8 its first byte would
    // swallow the two letters after it.
    std::string name;
    // The literal is split after \\xE9 because a and b are hexadecimal digits and would otherwise
    // be read as part of the escape. Ten rounds of three characters make 30 glyphs.
    for (int i = 0; i < 10; ++i)
        name += "\xE9" "ab";
    const char* names[] = {name.c_str()};
    XY_SERIES series;
    series.names = {names, names + 1};
    series.points = {{ImVec2(0.0f, 0.0f)}};
    PLOT_STATE state(0x41, nullptr);
    PLOT_LAYOUT layout;
    Frame([&] {
        layout.Compute(context, state, series);
        layout.MeasureLegend();
    });
    EXPECT_EQ(layout.legendWidth, 30.0f * 7.0f + 5.0f);
}

//-------------------------------------------------------------------------
// Point hover and point menu
//-------------------------------------------------------------------------

class PlotPointMenu : public PLOT_UI_TEST {
protected:
    void SetUp() override
    {
        PLOT_UI_TEST::SetUp();
        // Scale X = 605 / 12.1 = 50 and scale Y = 300 / 121: point 1 of series 0
        // lands on a whole pixel, as the library's mouse positions do.
        series.points = {{ImVec2(0.0f, 0.0f), ImVec2(5.0f, 60.5f), ImVec2(10.0f, 100.0f)},
                         {ImVec2(0.0f, 100.0f), ImVec2(10.0f, 0.0f)}};
        state.width = 605.0f;
        PLOT_LAYOUT layout;
        // This extra frame serves to find the point on the screen: 5 * 50 = 250 pixels from the
        // left and 60.5 * 300 / 121 = 150 from the bottom.
        Frame([&] { layout.Compute(context, state, series); });
        middle = layout.ToScreen(5.0f, 60.5f);
        EXPECT_EQ(middle.x, std::floor(middle.x));
        EXPECT_EQ(middle.y, std::floor(middle.y));
    }

    void Draw()
    {
        Frame([&] { DrawPlot(context, series, state); });
    }

    XY_SERIES series;
    // The state lives as long as the test, as the open menu and the hovered point have to carry
    // over from one Draw to the next.
    PLOT_STATE state{0x41, nullptr};
    ImVec2 middle; // point 1 of series 0
};

TEST_F(PlotPointMenu, HoverWithinFourPixels)
{
    // The distance must be below 4, not equal to it: (2, -3) is about 3.6 pixels away and counts,
    // while (0, 4) does not.
    struct {
        float dx, dy;
        int32_t series, point;
    } cases[] = {
        {0.0f, 0.0f, 0, 1},
        {2.0f, -3.0f, 0, 1},
        {-3.0f, 2.0f, 0, 1},
        {3.0f, 3.0f, -1, -1}, // 4.2 pixels away
        {0.0f, 4.0f, -1, -1},
        {-4.0f, 0.0f, -1, -1},
    };
    for (const auto& c : cases) {
        // The point left over from the previous case is cleared, so that a hit has to come from
        // this frame.
        state.pointMenu.hoveredPoint = -1;
        MouseAt(ImVec2(middle.x + c.dx, middle.y + c.dy));
        Draw();
        EXPECT_EQ(state.pointMenu.hoveredSeries, c.series) << c.dx << ", " << c.dy;
        EXPECT_EQ(state.pointMenu.hoveredPoint, c.point) << c.dx << ", " << c.dy;
    }
}

TEST_F(PlotPointMenu, RightClickOpensLeftClickOutsideCloses)
{
    // One frame passes with the mouse resting on the point, one with the right button down, and
    // one after its release. The menu opens on the release, so it must still be closed after the
    // second.
    MouseAt(middle);
    Draw();
    MouseAt(middle, false, true);
    Draw();
    EXPECT_EQ(state.pointMenu.visible, 0);
    MouseAt(middle); // released near the point
    Draw();
    EXPECT_EQ(state.pointMenu.visible, 1);
    ASSERT_FALSE(series.menuCalls.empty());
    EXPECT_EQ(series.menuCalls.back(), std::make_pair(0, 1));

    // The menu stays open and keeps its point while the mouse moves away.
    ImVec2 away(middle.x + 200.0f, middle.y + 100.0f);
    MouseAt(away);
    Draw();
    EXPECT_EQ(state.pointMenu.visible, 1);
    EXPECT_EQ(state.pointMenu.hoveredSeries, 0);
    EXPECT_EQ(series.menuCalls.back(), std::make_pair(0, 1));

    // A left press away from the menu closes it and also drops the point it was holding; with no
    // point near the mouse, the hovered series goes back to -1.
    MouseAt(away, true);
    Draw();
    EXPECT_EQ(state.pointMenu.visible, 0);
    EXPECT_EQ(state.pointMenu.hoveredSeries, -1);
}

TEST_F(PlotPointMenu, ContentsReturningTrueCloseTheMenu)
{
    series.menuCloses = true;
    MouseAt(middle, false, true);
    Draw();
    MouseAt(middle);
    Draw();
    // The contents are drawn once, and their result takes effect in that same frame: the menu is
    // already closed when Draw returns.
    EXPECT_EQ(series.menuCalls.size(), 1u);
    EXPECT_EQ(state.pointMenu.visible, 0);
}

TEST_F(PlotPointMenu, APointGoneSinceTheMenuOpenedIsNotRead)
{
    MouseAt(middle, false, true);
    Draw();
    MouseAt(middle);
    Draw();
    ASSERT_EQ(state.pointMenu.visible, 1);
    size_t calls = series.menuCalls.size();
    series.points[0].resize(1); // point 1 is gone
    // The mouse is away from every point, so the menu is left with its remembered pair (0, 1).
    // That pair has to be checked against the current point count before the contents are asked
    // for; here the check fails and closes the menu.
    MouseAt(ImVec2(middle.x + 200.0f, middle.y));
    Draw();
    EXPECT_EQ(series.menuCalls.size(), calls) << "no menu for a point the series no longer holds";
    EXPECT_EQ(state.pointMenu.visible, 0);
}

//-------------------------------------------------------------------------
// Range handles
//-------------------------------------------------------------------------

TEST_F(PlotDrawing, RangeHandlesMoveTheSeriesRanges)
{
    XY_SERIES series;
    series.points = {{ImVec2(0.0f, 0.0f), ImVec2(1.0f, 4.0f), ImVec2(2.0f, 0.5f)}};
    series.ranges = {{0.0f, 2.0f}, {0.0f, 2.0f}, {0.0f, 2.0f}};
    PLOT_STATE state(0x41, nullptr);
    state.width = 500.0f;
    PLOT_LAYOUT layout;
    Frame([&] { layout.Compute(context, state, series); });
    // Scale Y = 300 / 4.84 pixels per unit; the maximum's handle of index 1
    // points down at its value from 10 pixels above.
    ImVec2 handle = layout.ToScreen(1.0f, 2.0f);
    // The grab point lies halfway up the 10 pixel handle, so it is on the handle and not just at
    // its tip. The drag works by distance moved, so this shift of 5 pixels does not enter the
    // values.
    ImVec2 grab(handle.x, handle.y - 5.0f);
    float unitsPerPixel = 4.84f / 300.0f;
    auto draw = [&] { Frame([&] { DrawPlot(context, series, state); }); };
    // The mouse rests on the handle for one frame before the button goes down, and the press gets
    // a frame of its own before the first move.
    MouseAt(grab);
    draw();
    MouseAt(grab, true);
    draw();
    // Each dy adds to the ones before: 10 pixels up, then 20 down in total, then 620 down. At 4.84
    // / 300 units per pixel, the maximum goes from 2 to about 2.16, 1.68 and -8.0.
    struct {
        float dy;
        float maximum;
    } moves[] = {
        {-10.0f, 2.0f + 10.0f * unitsPerPixel}, // up raises the value
        {30.0f, 2.0f - 20.0f * unitsPerPixel},
        {600.0f, 2.0f - 620.0f * unitsPerPixel}, // past the minimum: not reordered
    };
    float y = grab.y;
    for (const auto& m : moves) {
        y += m.dy;
        MouseAt(ImVec2(grab.x, y), true);
        draw();
        EXPECT_NEAR(series.ranges[1].maximum, m.maximum, 1e-4f) << "move " << m.dy;
        EXPECT_EQ(series.ranges[1].minimum, 0.0f) << "move " << m.dy;
    }
    // Dragged past the minimum, the maximum stays at about -8 while the minimum is still 0. The
    // two are not swapped, so code that reads a range may meet one that is upside down.
    EXPECT_LT(series.ranges[1].maximum, series.ranges[1].minimum);
    EXPECT_EQ(series.ranges[0].maximum, 2.0f) << "the other handles stay";
    // The button is released where the drag ended, so this frame adds no movement. The 50 pixels
    // moved afterwards would raise the maximum by about 0.8 if the drag were still active.
    MouseAt(ImVec2(grab.x, y));
    draw();
    MouseAt(ImVec2(grab.x, y - 50.0f));
    draw();
    EXPECT_NEAR(series.ranges[1].maximum, 2.0f - 620.0f * unitsPerPixel, 1e-4f) << "released: no drag";
}
