// Plot widget tests: axis functions and labels, the plot state's flag word
// and bounds scan, the layout (fit, tick exponent, margin, clip, scroll bar),
// Ctrl + wheel zoom, Ctrl + drag pan with its clamping, the scale caps and
// the resize grip.
#include "voting/plots/plot_widget.h"

#include "plot_test_ui.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

//-------------------------------------------------------------------------
// Axis functions and labels
//-------------------------------------------------------------------------

TEST(PlotAxisFunctions, TransformsRatiosAndSign)
{
    struct {
        const char* name;
        float got;
        // One table checks functions of different shapes. PlotLogRatio takes the decades between
        // two plain values, log10(1000 / 10) = 2, while PlotRatio simply divides, 600 / 200 = 3,
        // because values on a log axis are already logarithms.
        float expected;
    } cases[] = {
        {"identity", PlotAxisIdentity(-2.5f), -2.5f},
        {"log10 of 1000", PlotAxisLog10(1000.0f), 3.0f},
        {"log10 of 0 lands far below", PlotAxisLog10(0.0f), -100000.0f},
        {"log10 of a negative value lands far below", PlotAxisLog10(-3.0f), -100000.0f},
        {"minor line 5 of a linear step", PlotAxisDiv10(5.0f), 0.5f},
        {"minor line 1 of a log step", kPlotMinorPositions[1](1.0f), 0.0f},
        {"decades of a linear span", PlotLogRatio(1000.0f, 10.0f), 2.0f},
        {"decades of a log span", PlotRatio(600.0f, 200.0f), 3.0f},
        {"vertical sign", PlotAxisSign(1), -1.0f},
        {"horizontal sign", PlotAxisSign(0), 1.0f},
    };
    // Around -100000 neighbouring floats lie about 0.008 apart, so for the two rows without a
    // logarithm this tolerance amounts to exact equality.
    for (const auto& c : cases)
        EXPECT_NEAR(c.got, c.expected, 1e-5f) << c.name;
}

TEST(PlotAxisFunctions, TickLabels)
{
    struct {
        PLOT_LABEL_FORMAT format;
        float value;
        float tick;
        const char* expected;
    } cases[] = {
        {PlotLabelTrimmed, 2.0f, 1.0f, "2"},
        {PlotLabelTrimmed, 25.0f, 10.0f, "250"},
        {PlotLabelTrimmed, 3.0f, 0.1f, "0.3"}, // a tick below 1 keeps its decimals
        {PlotLabelTrimmed, -1.0f, 0.5f, "-0.5"},
        {PlotLabelTrimmed, 0.0f, 1.0f, "0"},
        {PlotLabelTrimmed, 100000.0f, 1.0f, "100000"},
        {PlotLabelTrimmed, 12.0f, 0.01f, "0.12"},
        {PlotLabelG, 3.0f, 100.0f, "3"},
        {PlotLabelG, 1234567.0f, 1.0f, "1.23457e+06"},
        {PlotLabelPow10, 2.0f, 1.0f, "10^2"},
        {PlotLabelPow10, -1.0f, 1.0f, "10^-1"},
    };
    for (const auto& c : cases) {
        PLOT_LABEL text;
        int32_t n = c.format(text, c.value, c.tick);
        EXPECT_STREQ(text, c.expected) << c.value << " x " << c.tick;
        // The formatter returns the number of characters written without the terminating zero, and
        // it has to agree with the text itself.
        EXPECT_EQ(n, static_cast<int32_t>(std::strlen(c.expected))) << c.expected;
    }
}

TEST(PlotAxisFunctions, AutoFormatsFollowLogFlagAndExponentBit)
{
    // It reports no series and no points, since FormatX and FormatY need just an object to be
    // called on; the choice of format comes from the state.
    struct CONSTANT_SERIES : PLOT_SERIES {
        float GetValue(int32_t, int32_t) override { return 0.0f; }
        int32_t GetSeriesCount() override { return 0; }
        int32_t GetPointCount(int32_t) override { return 0; }
    } series;
    // Bit 0x08 switches both axes from the trimmed product to the bare value, 0x04 makes X
    // logarithmic and 0x02 makes Y logarithmic. The last row sets all three and shows that the
    // power-of-ten form wins over 0x08.
    struct {
        uint32_t flagWord;
        const char* expectedX; // of value 3, tick 0.1
        const char* expectedY;
    } cases[] = {
        {0x00, "0.3", "0.3"},
        {0x08, "3", "3"},
        {0x04, "10^3", "0.3"},
        {0x02, "0.3", "10^3"},
        {0x0E, "10^3", "10^3"},
    };
    for (const auto& c : cases) {
        PLOT_STATE state(c.flagWord, nullptr);
        PLOT_LABEL x, y;
        series.FormatX(x, 3.0f, 0.1f, state);
        series.FormatY(y, 3.0f, 0.1f, state);
        EXPECT_STREQ(x, c.expectedX) << "flag word " << c.flagWord;
        EXPECT_STREQ(y, c.expectedY) << "flag word " << c.flagWord;
    }
}

TEST(PlotAxisFunctions, DoubledPercentCollapses)
{
    // Each pair of percent signs becomes one in a single pass: "%%%%" ends as "%%" and is not
    // reduced again to "%". A lone sign, or one followed by a letter, is left as it stands.
    struct {
        const char* input;
        const char* expected;
    } cases[] = {
        {"50%%", "50%"}, {"%%%%", "%%"}, {"%", "%"}, {"%s%n", "%s%n"}, {"a%%b%%", "a%b%"}, {"", ""},
    };
    for (const auto& c : cases) {
        // The text is shortened in place, so a literal cannot be passed; each input is first
        // copied into a writable buffer, which has ample room for the longest one, six characters
        // and the terminator.
        char text[32];
        std::strcpy(text, c.input);
        int32_t n = PlotCollapsePercent(text);
        EXPECT_STREQ(text, c.expected) << c.input;
        EXPECT_EQ(n, static_cast<int32_t>(std::strlen(c.expected))) << c.input;
    }
}

//-------------------------------------------------------------------------
// Plot state
//-------------------------------------------------------------------------

TEST(PlotState, FlagWordMapsToTheState)
{
    // The flag word given to the constructor and the state's own flags are two different
    // encodings: a word of 0 already yields 0xF4. The log and cap settings land in separate
    // integers, and the caps are on unless the word turns them off, as 0x3E does for both axes.
    struct {
        uint32_t flagWord;
        uint32_t flags;
        int32_t logX, logY, capX, capY;
    } cases[] = {
        {0x00, 0xF4, 0, 0, 1, 1},
        {0x41, 0xF1, 0, 0, 1, 1}, // the workbench's plots
        {0x81, 0xFD, 0, 0, 1, 1}, // the memory panel's plot
        {0x3E, 0xF6, 1, 1, 0, 0},
    };
    for (const auto& c : cases) {
        PLOT_STATE state(c.flagWord, nullptr);
        EXPECT_EQ(state.flags, c.flags) << "flag word " << c.flagWord;
        EXPECT_EQ(state.logX, c.logX) << "flag word " << c.flagWord;
        EXPECT_EQ(state.logY, c.logY) << "flag word " << c.flagWord;
        EXPECT_EQ(state.capX, c.capX) << "flag word " << c.flagWord;
        EXPECT_EQ(state.capY, c.capY) << "flag word " << c.flagWord;
        EXPECT_EQ(std::strncmp(state.optionsLabel, "Options##", 9), 0) << state.optionsLabel;
        // A span of -1 means that no layout has computed one yet. Resetting the view from the
        // options section puts the same value back.
        EXPECT_EQ(state.spanX, -1.0f);
        EXPECT_EQ(state.height, 300.0f);
    }
}

TEST(PlotState, BoundsScan)
{
    XY_SERIES empty;
    XY_SERIES two = CornerSeries(-1.0f, 2.0f, 10.0f, 50.0f);
    XY_SERIES withNonFinite = CornerSeries(0.0f, 1.0f, 5.0f, 4.0f);
    // The infinite y would become maxY if the scan let it through, so this point shows the filter
    // at work. The next one pairs a finite x with a NaN y; its x of 3 lies inside 0 to 5 and
    // leaves the expected bounds the same either way.
    withNonFinite.points[0].push_back(ImVec2(NAN, INFINITY));
    withNonFinite.points[0].push_back(ImVec2(3.0f, NAN));
    struct {
        const char* name;
        XY_SERIES* series;
        float minX, minY, maxX, maxY;
    } cases[] = {
        {"no data keeps the empty bounds", &empty, PLOT_EMPTY_MIN, PLOT_EMPTY_MIN, PLOT_EMPTY_MAX, PLOT_EMPTY_MAX},
        {"two corners", &two, -1.0f, 2.0f, 10.0f, 50.0f},
        {"values that are not finite are left out", &withNonFinite, 0.0f, 1.0f, 5.0f, 4.0f},
    };
    for (const auto& c : cases) {
        // A series handed to the constructor is scanned at once. The layout tests pass nullptr
        // instead and leave the scan to the first Compute.
        PLOT_STATE state(0x41, c.series);
        EXPECT_EQ(state.minX, c.minX) << c.name;
        EXPECT_EQ(state.minY, c.minY) << c.name;
        EXPECT_EQ(state.maxX, c.maxX) << c.name;
        EXPECT_EQ(state.maxY, c.maxY) << c.name;
    }
}

TEST(PlotState, BoundsFollowTheDataOnlyOnRescanOrANewType)
{
    // The type adds nothing to its base, so that the concrete type is the one thing that differs
    // from the series scanned before.
    struct OTHER_SERIES : XY_SERIES {};
    XY_SERIES small = CornerSeries(0.0f, 0.0f, 10.0f, 1.0f);
    XY_SERIES large = CornerSeries(0.0f, 0.0f, 50.0f, 1.0f);
    OTHER_SERIES other;
    other.points = large.points;

    PLOT_STATE kept(0x41, &small);
    // The second argument forces a scan. Without it the state keeps the bounds of the earlier
    // scan, here a maximum of 10 although the series passed now reaches 50.
    kept.ScanBounds(large, false);
    EXPECT_EQ(kept.maxX, 10.0f) << "same type, no rescan bit: the bounds stay";
    kept.ScanBounds(other, false);
    EXPECT_EQ(kept.maxX, 50.0f) << "another concrete type is scanned";

    PLOT_STATE rescanned(0x81, &small);
    rescanned.ScanBounds(large, false);
    EXPECT_EQ(rescanned.maxX, 50.0f) << "rescan bit";

    PLOT_STATE forced(0x41, &small);
    forced.ScanBounds(large, true);
    EXPECT_EQ(forced.maxX, 50.0f) << "forced";
}

TEST(PlotState, ScaleCapsCompareDecadesAndNeedAPositiveMinimum)
{
    // With the cap on, the exponent becomes the smaller of itself and log10 of the data minimum:
    // for a minimum of 100 that is min(2.3, 2) = 2, for 1000 it is min(2.3, 3) = 2.3. Zero and
    // negative minimums have no decade and must be skipped, or the exponent would drop to a huge
    // negative value.
    struct {
        const char* name;
        int32_t cap;
        float minimum;
        float exponent;
        float expected;
    } cases[] = {
        {"data minimum 0 leaves the exponent", 1, 0.0f, 2.3f, 2.3f},
        {"negative minimum leaves the exponent", 1, -5.0f, 2.3f, 2.3f},
        {"exponent above the minimum's decade is capped", 1, 100.0f, 2.3f, 2.0f},
        {"exponent below the minimum's decade stays", 1, 1000.0f, 2.3f, 2.3f},
        {"no cap", 0, 100.0f, 2.3f, 2.3f},
    };
    for (const auto& c : cases) {
        PLOT_STATE state(0x41, nullptr);
        // The fields are set directly after construction, so each row tests the cap rule alone,
        // independent of the flag word and of any scan.
        state.capX = state.capY = c.cap;
        state.minX = state.minY = c.minimum;
        state.scaleExponentX = state.scaleExponentY = c.exponent;
        state.CapScaleExponents();
        EXPECT_NEAR(state.scaleExponentX, c.expected, 1e-5f) << c.name;
        EXPECT_NEAR(state.scaleExponentY, c.expected, 1e-5f) << c.name;
        EXPECT_TRUE(std::isfinite(state.scaleExponentY)) << c.name;
    }
}

//-------------------------------------------------------------------------
// Layout
//-------------------------------------------------------------------------

using PlotLayout = PLOT_UI_TEST;

TEST_F(PlotLayout, FitExponentTickAndGridLines)
{
    // The tick exponent is the whole part of d = log10(span), less one when d exceeds it by under
    // 0.17. A span of 121 has d = 2.083, giving exponent 1, tick 10 and 12.1 ticks, hence 13 grid
    // lines counting the one at the start. With cap Y off, spanY still holds the fitted 121, while
    // the tick follows 10^2.3, about 199.5, and becomes 100.
    struct {
        const char* name;
        uint32_t flagWord;
        float maxX, maxY; // data from (0, 0)
        float width, height;
        float spanX, spanY;
        float exponentX, tickX, exponentY, tickY;
        int32_t linesX;
    } cases[] = {
        // span 12.1: d = 1.083, within 0.17 of 1, so one decade lower
        {"fit 1.21 x range", 0x41, 10.0f, 100.0f, 605.0f, 300.0f, 12.1f, 121.0f, 0.0f, 1.0f, 1.0f, 10.0f, 13},
        {"span 121", 0x41, 100.0f, 100.0f, 605.0f, 300.0f, 121.0f, 121.0f, 1.0f, 10.0f, 1.0f, 10.0f, 13},
        // span 150: d = 2.176, more than 0.17 above 2
        {"just past the 0.17 rule", 0x41, 150.0f / 1.21f, 100.0f, 600.0f, 300.0f, 150.0f, 121.0f, 2.0f, 100.0f, 1.0f,
         10.0f, 2},
        // span 145: d = 2.161
        {"just inside the 0.17 rule", 0x41, 145.0f / 1.21f, 100.0f, 580.0f, 300.0f, 145.0f, 121.0f, 1.0f, 10.0f, 1.0f,
         10.0f, 15},
        // cap Y off: the vertical span is 10^2.3
        {"vertical span from the exponent", 0x61, 10.0f, 100.0f, 605.0f, 300.0f, 12.1f, 121.0f, 0.0f, 1.0f, 2.0f,
         100.0f, 13},
        // log X over a span of 500: 2.7 decades, one grid line per decade
        {"log axis", 0x45, 500.0f / 1.21f, 100.0f, 600.0f, 300.0f, 500.0f, 121.0f, 2.0f, 100.0f, 1.0f, 10.0f, 3},
    };
    for (const auto& c : cases) {
        XY_SERIES series = CornerSeries(0.0f, 0.0f, c.maxX, c.maxY);
        // No series is passed here, so Compute has to scan the bounds itself before it can fit the
        // span.
        PLOT_STATE state(c.flagWord, nullptr);
        state.width = c.width;
        state.height = c.height;
        PLOT_LAYOUT layout;
        Frame([&] { layout.Compute(context, state, series); });
        EXPECT_NEAR(state.spanX, c.spanX, c.spanX * 1e-4f) << c.name;
        EXPECT_NEAR(state.spanY, c.spanY, c.spanY * 1e-4f) << c.name;
        EXPECT_EQ(layout.exponent[0], c.exponentX) << c.name;
        EXPECT_NEAR(layout.tick[0], c.tickX, c.tickX * 1e-5f) << c.name;
        EXPECT_EQ(layout.exponent[1], c.exponentY) << c.name;
        EXPECT_NEAR(layout.tick[1], c.tickY, c.tickY * 1e-5f) << c.name;
        EXPECT_EQ(layout.lineCount[0], c.linesX) << c.name;
        // The scale is pixels per unit after the axis function. The first row gives 605 / 12.1 =
        // 50; the log row divides by log10(500) = 2.699 and gives about 222 pixels per decade.
        float transformed = state.logX ? std::log10(c.spanX) : c.spanX;
        EXPECT_NEAR(layout.scale[0], c.width / transformed, 1e-2f) << c.name;
        EXPECT_EQ(layout.end.x - layout.origin.x, c.width) << c.name;
        EXPECT_EQ(layout.end.y - layout.origin.y, c.height) << c.name;
    }
}

TEST_F(PlotLayout, DegenerateDataKeepsAPositiveSpan)
{
    XY_SERIES empty;
    // Both corners coincide, so the range is 0, and 1.21 times that is still 0. A span of 0 would
    // make the scale a division by zero; the layout falls back to a span of 1, as it does for a
    // series without data.
    XY_SERIES single = CornerSeries(4.0f, 4.0f, 4.0f, 4.0f);
    XY_SERIES* cases[] = {&empty, &single};
    for (XY_SERIES* series : cases) {
        PLOT_STATE state(0x41, nullptr);
        PLOT_LAYOUT layout;
        Frame([&] {
            // DrawPlot runs after Compute on the same state, so the finite check further down
            // covers the vertices really produced and not just the layout's numbers.
            layout.Compute(context, state, *series);
            DrawPlot(context, *series, state);
        });
        EXPECT_EQ(state.spanX, 1.0f) << series->GetSeriesCount() << " series";
        EXPECT_EQ(state.spanY, 1.0f) << series->GetSeriesCount() << " series";
        EXPECT_GT(layout.scale[0], 0.0f);
        EXPECT_TRUE(std::isfinite(layout.scale[1]));
        EXPECT_TRUE(AllFinite()) << "vertices of a plot over degenerate data";
    }
}

TEST_F(PlotLayout, LeftMarginFitsTheWidestVerticalLabel)
{
    // The default font's glyphs are 7 pixels wide; the window's padding is 8.
    struct {
        // The margin is the label's width, at least 10, plus 10 pixels. "12345" takes 5 x 7 = 35
        // and gives 45; the exponent label has 11 characters, 77 pixels, and gives 87.
        uint32_t flagWord;
        float maxY;
        float margin;
    } cases[] = {
        {0x41, 5.0f, 20.0f},          // "5": 7 pixels, held to 10
        {0x41, 12345.6f, 45.0f},      // "12345"
        {0x41, 123456.0f, 52.0f},     // "123456"
        {0x49, 1234567.0f, 87.0f},    // exponent labels: "1.23457e+06"
    };
    for (const auto& c : cases) {
        XY_SERIES series = CornerSeries(0.0f, 0.0f, 10.0f, c.maxY);
        PLOT_STATE state(c.flagWord, nullptr);
        PLOT_LAYOUT layout;
        Frame([&] { layout.Compute(context, state, series); });
        EXPECT_EQ(layout.origin.x, 8.0f + c.margin) << c.maxY;
        // With no width set, the plot fills the window less the margin and 30 pixels: a margin of
        // 20 leaves 750 of the 800.
        EXPECT_EQ(layout.width, 800.0f - (c.margin + 30.0f)) << "width filling the window, " << c.maxY;
    }
}

TEST_F(PlotLayout, ClipIsTheVisiblePartOfTheArea)
{
    // The window is lower than the default plot height of 300, so its bottom edge cuts the area.
    // From y = 8 there remain 192 visible pixels, from y = 100 there remain 100.
    windowSize = ImVec2(800.0f, 200.0f);
    XY_SERIES series = CornerSeries(0.0f, 0.0f, 10.0f, 5.0f);
    struct {
        float width;
        float cursorY;
        float clipRight; // relative to x0
        float clipBottom; // relative to y0
    } cases[] = {
        {605.0f, 8.0f, 605.0f, 192.0f},  // 300 high in a 200 window
        {1000.0f, 8.0f, 792.0f, 192.0f}, // wider than the window
        {605.0f, 100.0f, 605.0f, 100.0f},
    };
    for (const auto& c : cases) {
        PLOT_STATE state(0x41, nullptr);
        state.width = c.width;
        PLOT_LAYOUT layout;
        Frame([&] {
            ImGui::SetCursorPosY(c.cursorY);
            layout.Compute(context, state, series);
        });
        // The left and top edges are not cut in these cases; just the right and bottom ones depend
        // on the window's size.
        EXPECT_EQ(layout.clip.x, layout.origin.x);
        EXPECT_EQ(layout.clip.y, layout.origin.y);
        EXPECT_EQ(layout.clip.z - layout.origin.x, c.clipRight) << c.width << ", " << c.cursorY;
        EXPECT_EQ(layout.clip.w - layout.origin.y, c.clipBottom) << c.width << ", " << c.cursorY;
    }
}

TEST_F(PlotLayout, RoomForAScrollBarCosts30Pixels)
{
    XY_SERIES series = CornerSeries(0.0f, 0.0f, 10.0f, 5.0f);
    // The width is left unset, because a plot that fills the window is the one that has to give
    // way to a scroll bar.
    PLOT_STATE state(0x41, nullptr);
    PLOT_LAYOUT plain, scrolled;
    Frame([&] { plain.Compute(context, state, series); });
    // Content taller than the window gives it a scroll bar from the next frame.
    Frame([&] { ImGui::Dummy(ImVec2(10.0f, 2000.0f)); });
    Frame([&] {
        // This is where the cursor of the first frame started by default, so the scroll bar is the
        // one difference between the two layouts.
        ImGui::SetCursorPos(ImVec2(8.0f, 8.0f));
        scrolled.Compute(context, state, series);
        ImGui::Dummy(ImVec2(10.0f, 2000.0f));
    });
    EXPECT_EQ(plain.width - scrolled.width, 30.0f);
}

//-------------------------------------------------------------------------
// Zoom and pan
//-------------------------------------------------------------------------

class PlotMouse : public PLOT_UI_TEST {
protected:
    // Data over [0, 10] x [0, 100]; the horizontal span no longer fitted.
    void SetUp() override
    {
        // The base creates the ImGui context that every frame needs. The state and series members
        // are older: they are constructed with the fixture, before any context exists.
        PLOT_UI_TEST::SetUp();
        series = CornerSeries(0.0f, 0.0f, 10.0f, 100.0f);
        state.width = 500.0f;
        // With the fit bit still set, the next layout would replace the span of 5 by the fitted
        // 12.1. Together with the width of 500 a span of 5 gives 100 pixels per unit, the number
        // behind the expected pan offsets.
        state.flags &= ~PLOT_FIT_SPAN_X;
        state.spanX = 5.0f;
    }

    // The plot's area, from its layout.
    ImVec4 Area()
    {
        PLOT_LAYOUT layout;
        // This runs a whole frame, with lasting effects: it scans the bounds, fits the vertical
        // span and, through Frame, sets the mouse wheel back to 0. Call it before setting the
        // wheel.
        Frame([&] { layout.Compute(context, state, series); });
        return layout.clip;
    }

    void Draw()
    {
        Frame([&] { DrawPlot(context, series, state); });
    }

    XY_SERIES series;
    PLOT_STATE state{0x41, nullptr};
};

TEST_F(PlotMouse, CtrlWheelZoomsTheHorizontalSpan)
{
    // Each notch takes a tenth of the current span: 5 x (1 - 0.1 x 2) = 4. The factor is held at
    // 0.1 or more, so 10 and 30 notches both end at 0.5 and the span cannot reach 0 or turn
    // negative.
    struct {
        float wheel;
        bool ctrl;
        float span;
    } cases[] = {
        {1.0f, true, 4.5f},
        {-1.0f, true, 5.5f},
        {2.0f, true, 4.0f},
        {10.0f, true, 0.5f}, // ten notches would give 0: a zoom keeps a tenth
        {30.0f, true, 0.5f},
        {1.0f, false, 5.0f}, // no Ctrl, no zoom
    };
    for (const auto& c : cases) {
        // A zoom changes the state for good, so each row starts again from 5 and not from the
        // previous row's result.
        state.spanX = 5.0f;
        ImVec4 area = Area();
        MouseAt(ImVec2((area.x + area.z) / 2.0f, (area.y + area.w) / 2.0f));
        ImGui::GetIO().KeyCtrl = c.ctrl;
        ImGui::GetIO().MouseWheel = c.wheel;
        Draw();
        EXPECT_NEAR(state.spanX, c.span, 1e-5f) << "wheel " << c.wheel << (c.ctrl ? " with Ctrl" : " without Ctrl");
        EXPECT_GT(state.spanX, 0.0f);
    }
    ImGui::GetIO().KeyCtrl = false;
}

TEST_F(PlotMouse, ZoomClearsTheFitBitAndTheVerticalSpanStays)
{
    state.flags |= PLOT_FIT_SPAN_X;
    ImVec4 area = Area();
    // Read after Area has run, since the vertical span is -1 until a layout computes it.
    float spanY = state.spanY;
    MouseAt(ImVec2(area.x + 10.0f, area.y + 10.0f));
    ImGui::GetIO().KeyCtrl = true;
    ImGui::GetIO().MouseWheel = 1.0f;
    Draw();
    // If the bit stayed set, the next layout would fit the span again and undo the zoom.
    EXPECT_EQ(state.flags & PLOT_FIT_SPAN_X, 0u);
    EXPECT_EQ(state.spanY, spanY);
}

TEST_F(PlotMouse, CtrlDragPansInsideTheData)
{
    ImVec4 area = Area();
    ImVec2 centre((area.x + area.z) / 2.0f, (area.y + area.w) / 2.0f);
    // Scale X = 500 / 5 = 100 pixels per unit; the slack is 10 - 5 = 5 units,
    // so the offset stays in [-5, 0]. The vertical span (121) covers the data,
    // so the vertical offset stays at 0.
    struct {
        float offsetX; // before the drag
        float dx, dy;
        float expected;
    } cases[] = {
        {0.0f, 20.0f, 0.0f, 0.0f}, // before the data's start: held at 0
        {-2.0f, -100.0f, 30.0f, -3.0f},
        {-4.5f, -100.0f, 0.0f, -5.0f}, // past the data's end: held at -5
        {-4.5f, 100.0f, -40.0f, -3.5f},
    };
    ImGui::GetIO().KeyCtrl = true;
    for (const auto& c : cases) {
        // A frame with the button up ends the drag of the previous row. Without it the jump back
        // to the centre would count as part of that drag.
        MouseAt(centre);
        Draw();
        // While these bits are set the layout chooses the offsets itself and would overwrite the
        // starting offset given by the row.
        state.flags &= ~(PLOT_FIT_OFFSET_X | PLOT_FIT_OFFSET_Y);
        state.offsetX = c.offsetX;
        // The press gets a frame of its own without movement. The pan then comes wholly from the
        // next frame's move: -100 pixels at 100 per unit shift the offset from -2 to -3.
        MouseAt(centre, true);
        Draw();
        MouseAt(ImVec2(centre.x + c.dx, centre.y + c.dy), true);
        Draw();
        EXPECT_NEAR(state.offsetX, c.expected, 1e-4f) << "from " << c.offsetX << ", move " << c.dx;
        EXPECT_EQ(state.offsetY, 0.0f) << "from " << c.offsetX << ", move " << c.dx;
    }
    ImGui::GetIO().KeyCtrl = false;
}

TEST_F(PlotMouse, PanClearsTheOffsetFitBits)
{
    ImVec4 area = Area();
    ImVec2 centre((area.x + area.z) / 2.0f, (area.y + area.w) / 2.0f);
    ImGui::GetIO().KeyCtrl = true;
    // Until now the mouse was at -FLT_MAX, which ImGui takes as no mouse at all. Its arrival at
    // the centre therefore gives no movement, and the pan below is exactly -100 pixels, or -1
    // unit.
    MouseAt(centre, true);
    Draw();
    MouseAt(ImVec2(centre.x - 100.0f, centre.y), true);
    Draw();
    ImGui::GetIO().KeyCtrl = false;
    EXPECT_EQ(state.flags & (PLOT_FIT_OFFSET_X | PLOT_FIT_OFFSET_Y), 0u);
    EXPECT_NEAR(state.offsetX, -1.0f, 1e-4f);
}

TEST_F(PlotMouse, DragWithoutCtrlChangesNothing)
{
    ImVec4 area = Area();
    ImVec2 mouse((area.x + area.z) / 2.0f, (area.y + area.w) / 2.0f);
    MouseAt(mouse, true);
    Draw();
    MouseAt(ImVec2(mouse.x - 200.0f, mouse.y), true);
    // Set after the first Draw, because each frame ends by clearing the wheel. With Ctrl held this
    // frame would both zoom and pan by -2 units.
    ImGui::GetIO().MouseWheel = 2.0f;
    Draw();
    EXPECT_EQ(state.offsetX, 0.0f);
    EXPECT_EQ(state.spanX, 5.0f);
    EXPECT_NE(state.flags & PLOT_FIT_OFFSET_X, 0u);
}

TEST_F(PlotMouse, EveryPlotOfAFrameCanBePanned)
{
    PLOT_STATE second(0x41, nullptr);
    second.width = 500.0f;
    // Both plots are made 100 high so that the first ends well above y = 300, where the second
    // begins, and the mouse is over one of them at a time.
    second.height = 100.0f;
    state.height = 100.0f;
    second.flags &= ~PLOT_FIT_SPAN_X;
    second.spanX = 5.0f;
    ImVec4 secondArea;
    auto both = [&] {
        Frame([&] {
            DrawPlot(context, series, state);
            ImGui::SetCursorPos(ImVec2(8.0f, 300.0f));
            // DrawPlot returns the visible part of the plot's area, which is how the test learns
            // where to put the mouse.
            secondArea = DrawPlot(context, series, second);
        });
    };
    // The first frame runs before the mouse is placed; it fills secondArea, which the mouse
    // position is taken from.
    both();
    ImVec2 mouse((secondArea.x + secondArea.z) / 2.0f, (secondArea.y + secondArea.w) / 2.0f);
    ImGui::GetIO().KeyCtrl = true;
    MouseAt(mouse, true);
    both();
    MouseAt(ImVec2(mouse.x - 200.0f, mouse.y), true);
    both();
    ImGui::GetIO().KeyCtrl = false;
    EXPECT_NEAR(second.offsetX, -2.0f, 1e-4f) << "the second plot sees the mouse move";
    EXPECT_EQ(state.offsetX, 0.0f) << "the first plot was not under the mouse";
}

TEST_F(PlotMouse, APlotOutsideTheVisibleClipDrawsAndHandlesNothing)
{
    windowSize = ImVec2(800.0f, 200.0f);
    ImGui::GetIO().KeyCtrl = true;
    MouseAt(ImVec2(300.0f, 100.0f));
    ImGui::GetIO().MouseWheel = 1.0f;
    ImVec4 clip;
    size_t before = 0;
    Frame([&] {
        // Counted inside the frame, since Begin may already have put the window's own background
        // into the list.
        before = static_cast<size_t>(ImGui::GetWindowDrawList()->VtxBuffer.Size);
        // The plot starts at y = 400 in a window that ends at 200, so the clip's top lies below
        // its bottom. The mouse is inside the window with Ctrl and the wheel active, yet the span
        // has to stay at 5.
        ImGui::SetCursorPosY(400.0f);
        clip = DrawPlot(context, series, state);
    });
    ImGui::GetIO().KeyCtrl = false;
    EXPECT_TRUE(clip.y > clip.w) << "an inverted rectangle";
    EXPECT_EQ(static_cast<size_t>(list->VtxBuffer.Size), before) << "nothing drawn";
    EXPECT_EQ(state.spanX, 5.0f) << "no zoom";
}

//-------------------------------------------------------------------------
// Resize grip
//-------------------------------------------------------------------------

TEST_F(PlotMouse, GripDragResizesAndKeepsAHeight)
{
    PLOT_STATE grip(0x01, nullptr);
    grip.width = 500.0f;
    PLOT_LAYOUT layout;
    Frame([&] { layout.Compute(context, grip, series); });
    ImVec2 centre(layout.origin.x + layout.width / 2.0f, layout.end.y);
    // The point lies under the plot, one text line and 1 pixel below its bottom edge, where the
    // grip begins, and 4 pixels further into it.
    ImVec2 onGrip(centre.x, centre.y + ImGui::GetFontSize() + 1.0f + 4.0f);
    auto draw = [&] { Frame([&] { DrawPlot(context, series, grip); }); };
    MouseAt(onGrip);
    draw();
    MouseAt(onGrip, true);
    draw();
    // The moves add up while the button stays down, each row starting from the height the previous
    // one left: 300 + 20 = 320, then 320 - 50 = 270, then 270 - 1000, which is held at 10.
    struct {
        float dy;
        float height;
    } cases[] = {
        {20.0f, 320.0f},
        {-50.0f, 270.0f},
        {-1000.0f, 10.0f}, // a plot dragged to nothing keeps 10 pixels
    };
    float y = onGrip.y;
    for (const auto& c : cases) {
        y += c.dy;
        MouseAt(ImVec2(onGrip.x, y), true);
        draw();
        EXPECT_EQ(grip.height, c.height) << "drag " << c.dy;
    }
    // Releasing the button takes effect in the next drawn frame, so a last draw is needed before
    // the dragging flag is checked.
    MouseAt(ImVec2(onGrip.x, y));
    draw();
    EXPECT_EQ(grip.gripDragging, 0);
}

//-------------------------------------------------------------------------
// Options section
//-------------------------------------------------------------------------

TEST_F(PlotLayout, OpenOptionsCapTheScaleExponents)
{
    XY_SERIES series = CornerSeries(0.0f, 100.0f, 10.0f, 1000.0f);
    struct {
        bool open;
        float exponentY;
    } cases[] = {
        {false, 2.3f}, // a closed section changes nothing
        {true, 2.0f},  // the data minimum's decade
    };
    for (const auto& c : cases) {
        PLOT_STATE state(0x41, nullptr);
        Frame([&] {
            // ImGui keeps the open state of a collapsible section in the window's storage under
            // the label's ID, so writing it there opens the section without a click. The ID
            // depends on the current window, and the call has to stay inside the frame's body.
            ImGui::GetStateStorage()->SetInt(ImGui::GetID(state.optionsLabel), c.open ? 1 : 0);
            DrawPlot(context, series, state);
        });
        EXPECT_NEAR(state.scaleExponentY, c.exponentY, 1e-5f) << (c.open ? "open" : "closed");
        // The X data starts at 0, which has no decade, so the default exponent of 5 survives even
        // with the section open. Y starts at 100, and its 2.3 comes down to log10(100) = 2.
        EXPECT_EQ(state.scaleExponentX, 5.0f) << "no positive decade cap for X: minimum 0";
    }
}

TEST_F(PlotLayout, ResetOffsetsFitsTheViewAgain)
{
    XY_SERIES series = CornerSeries(2.0f, 3.0f, 10.0f, 100.0f);
    PLOT_STATE state(0x41, nullptr);
    // The fit bits are cleared so that the zoomed and shifted view below survives the layouts
    // until the button is pressed.
    state.flags &= ~(PLOT_FIT_SPAN_X | PLOT_FIT_OFFSET_X | PLOT_FIT_OFFSET_Y);
    state.spanX = 4.0f;
    state.offsetX = -5.0f;
    state.offsetY = -40.0f;
    PLOT_LAYOUT layout;
    Frame([&] { layout.Compute(context, state, series); });
    // Rows of 15 pixels from 5 below the (empty) legend: the section's header,
    // "Show grid", "Axis X", "Axis Y", an empty row, "Window size", then the
    // button.
    float legendBottom = layout.origin.y + 10.0f + ImGui::GetFontSize();
    // The button is the seventh row, so six rows of 15 pixels lie above it, and the last 6 pixels
    // move the mouse into the row. Changing the options section's rows means changing this
    // position too.
    ImVec2 button(layout.end.x - (100.0f + 55.0f) + 10.0f, legendBottom + 5.0f + 6.0f * 15.0f + 6.0f);
    auto draw = [&] {
        Frame([&] {
            ImGui::GetStateStorage()->SetInt(ImGui::GetID(state.optionsLabel), 1);
            DrawPlot(context, series, state);
        });
    };
    // The click takes three frames, hover, press and release, and the reset happens in the third.
    MouseAt(button);
    draw();
    MouseAt(button, true);
    draw();
    EXPECT_EQ(state.offsetX, -5.0f) << "pressed on release";
    MouseAt(button);
    draw();
    // The options are handled after that frame's layout, so the plain reset values, offset 0 and
    // span -1, can still be seen here.
    EXPECT_EQ(state.offsetX, 0.0f);
    EXPECT_EQ(state.offsetY, 0.0f);
    EXPECT_EQ(state.spanX, -1.0f);
    EXPECT_EQ(state.flags & (PLOT_FIT_OFFSET_X | PLOT_FIT_OFFSET_Y), PLOT_FIT_OFFSET_X | PLOT_FIT_OFFSET_Y);
    draw();
    // The fitted offset is the negated data minimum, -2, and the span is 1.21 x (10 - 2) = 9.68.
    EXPECT_EQ(state.offsetX, -2.0f) << "the next layout puts the offset at the data minimum";
    EXPECT_NEAR(state.spanX, 9.68f, 1e-4f) << "and fits the span";
}
