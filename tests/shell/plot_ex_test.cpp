// Plot with labels: hover and tooltip texts (labels with '%', the last point
// and beyond), scale and bar heights, shown range, ring offset, colours,
// marker, overlay, label width and click callbacks.
#include "shell/ui/plot_ex.h"

#include "ui_widget_test_context.h"

#include <memory>
#include <string>
#include <vector>

namespace {

// An empty part is found in any text, so a case that expects no tooltip can't be checked by
// passing its empty string here; it looks for a missing ':' instead.
bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// The names hold printf conversions such as %s and %n, so a label passed on as a format string
// would come out changed. They are static, so the returned pointer stays valid after the call. The
// index has to be 0 or more, because a negative remainder would read before the array.
const char* PercentLabel(void* user, int32_t index, float)
{
    static const char* names[] = {"50%d%s%n", "100%", "%x%%"};
    (void)user;
    return names[index % 3];
}

float Squares(void*, int32_t index)
{
    return static_cast<float>(index * index);
}

float XTimesTen(void*, int32_t index)
{
    return index * 10.0f;
}

// Receives the clicks through the description's user pointer, so it has to outlive the draws that
// use it.
struct CLICKS {
    std::vector<std::pair<int32_t, int32_t>> calls; // (index, double click)
};

void RecordClick(void* user, int32_t index, int32_t doubleClick)
{
    static_cast<CLICKS*>(user)->calls.push_back({index, doubleClick});
}

// Shows both answers a colour callback can give: null leaves the bar in the style's colour, and a
// pointer to the filled-in value replaces it. With four bars, 1 and 3 turn red while 0 and 2 keep
// the default.
const uint32_t* RedOddBars(uint32_t* out, void*, int32_t index)
{
    if (index % 2 == 0)
        return nullptr;
    *out = 0xFF0000FF;
    return out;
}

} // namespace

// Tests fill in a description, draw it and then examine what that left behind: the logged text for
// labels and tooltips, or the vertices of one colour for shapes. Where shapes are checked, the
// style colour is first set to an unusual value so that its vertices can be told from the rest.
class PlotExTest : public UI_WIDGET_TEST {
protected:
    // Draws desc in a frame (graph 200 x 60 unless given) and keeps the frame
    // rectangle.
    void Draw(PLOT_BAR_DESC_t desc)
    {
        // The description is taken by value, so the default size filled in here doesn't reach the
        // caller's copy.
        if (desc.graphWidth == 0)
            desc.graphWidth = 200.0f;
        if (desc.graphHeight == 0)
            desc.graphHeight = 60.0f;
        Frame([&] {
            // Has to be read before PlotEx, since submitting an item moves the cursor.
            const float before = ImGui::GetCursorScreenPos().x;
            PlotEx(nullptr, desc);
            item = GImGui->LastItemData.Rect;
            // The item's rectangle can be wider than the graph, as it includes a label at the
            // side. The frame is therefore built from the graph size, so that shares of its width
            // map to points.
            frame = ImRect(ImVec2(before, item.Min.y), ImVec2(before + desc.graphWidth, item.Min.y + desc.graphHeight));
        });
    }

    // Hovers the frame at a share of its inner width (the style's frame
    // padding is 0) and returns the text logged (the tooltip).
    std::string HoverAt(const PLOT_BAR_DESC_t& desc, float share, float extraX = 0.0f)
    {
        // The first draw is needed to know the frame before the mouse can be placed in it. The
        // draws after the move let the new position take effect, and the text returned is what the
        // last one left.
        Draw(desc);
        // The right edge itself counts as outside an ImGui rectangle. Callers that want the last
        // point therefore pass share 1 with extraX -0.5, which is x = 199.5 in a graph 200 wide.
        MoveMouse(ImVec2(frame.Min.x + share * frame.GetWidth() + extraX, frame.GetCenter().y));
        Draw(desc);
        Draw(desc);
        return logged;
    }

    // Both are overwritten by the next Draw; frame is the graph alone, item is all that PlotEx
    // submitted.
    ImRect frame, item;
};

// The fields are given values unlike the defaults first, so the test shows that Init resets them
// and leaves count alone. FLT_MIN and FLT_MAX as bounds mean that the scale is taken from the
// values.
TEST_F(PlotExTest, InitKeepsTheValueCount)
{
    PLOT_BAR_DESC_t desc;
    desc.count = 12;
    desc.kind = PLOT_BARS;
    desc.stride = 8;
    desc.scaleMin = 3.0f;
    desc.marker = 2;
    desc.Init();
    EXPECT_EQ(desc.count, 12);
    EXPECT_EQ(desc.kind, PLOT_POLYLINE);
    EXPECT_EQ(desc.stride, 4);
    EXPECT_EQ(desc.scaleMin, FLT_MIN);
    EXPECT_EQ(desc.scaleMax, FLT_MAX);
    EXPECT_EQ(desc.marker, 0);
}

// With three bars, share 0.5 gives 0.5 * 3 = 1.5 and so bar 1. A polyline of three points has two
// segments: share 0.1 gives 0.2, segment 0, and the tooltip names both of its ends. The numbers
// are right-aligned in eight columns, so the spaces in the expected texts matter.
TEST_F(PlotExTest, LabelsWithPercentAreShownAsTheyAre)
{
    const float values[3] = {1.0f, 2.0f, 3.0f};
    struct {
        int32_t kind;
        float share;
        std::string expected;
    } cases[] = {
        {PLOT_BARS, 0.1f, "50%d%s%n:        1"},
        {PLOT_BARS, 0.5f, "100%:        2"},
        {PLOT_BARS, 0.9f, "%x%%:        3"},
        {PLOT_POLYLINE, 0.1f, "50%d%s%n:        1\n100%:        2"},
    };
    for (const auto& c : cases) {
        PLOT_BAR_DESC_t desc;
        desc.Init();
        desc.kind = c.kind;
        desc.values = values;
        desc.count = 3;
        desc.labelCallback = PercentLabel;
        desc.label = "Share %s %d";
        // The mouse stays where the previous case hovered. Moving it away keeps a tooltip out of
        // the text in which the plot's own label is looked for.
        MoveMouse(ImVec2(-FLT_MAX, -FLT_MAX));
        Draw(desc);
        EXPECT_TRUE(Contains(logged, "Share %s %d")) << "the plot's label: " << logged;
        EXPECT_TRUE(Contains(HoverAt(desc, c.share), c.expected)) << c.expected << " in: " << logged;
    }
    // The overlay is a text as well.
    PLOT_BAR_DESC_t desc;
    desc.Init();
    desc.values = values;
    desc.count = 3;
    desc.overlay = "%s%s%s 100%";
    MoveMouse(ImVec2(-FLT_MAX, -FLT_MAX));
    Draw(desc);
    EXPECT_TRUE(Contains(logged, "%s%s%s 100%")) << logged;
}

TEST_F(PlotExTest, Windows1252LabelsAreShownAsUtf8)
{
    const float values[2] = {1.0f, 2.0f};
    PLOT_BAR_DESC_t desc;
    desc.Init();
    desc.kind = PLOT_BARS;
    desc.values = values;
    desc.count = 2;
    // The hex escape ends at 'l', which is no hex digit. Byte C9 is a capital E with acute accent
    // in Windows-1252 and becomes the two bytes C3 89 in UTF-8; E0 in the label becomes C3 A0 in
    // the same way.
    desc.labelCallback = [](void*, int32_t, float) -> const char* { return "\xC9lu"; };
    desc.label = "Scrutin \xE0 un tour";
    Draw(desc);
    EXPECT_TRUE(Contains(logged, "Scrutin \xC3\xA0 un tour")) << logged;
    EXPECT_TRUE(Contains(HoverAt(desc, 0.25f), "\xC3\x89lu:        1")) << logged;
}

// Half a pixel before the right edge, the share is 199.5 / 200 = 0.9975. Four bars give 3.99, so
// bar 3 with value 9; four line points have three segments and give 2.99, so segment 2 from 4 to
// 9. A polyline of one value has no segment, and its tooltip takes the form for a single point.
TEST_F(PlotExTest, HoverAtAndBeyondTheLastPointNeverReadsPastIt)
{
    // Exactly as many values as the count, on the heap, so that a read past
    // the end is caught by the address sanitiser.
    struct {
        int32_t kind;
        int32_t count;
        float share;
        float extraX;
        std::string expected; // "" for no tooltip
    } cases[] = {
        {PLOT_POLYLINE, 1, 0.5f, 0.0f, "0:        0"},
        {PLOT_POLYLINE, 1, 1.0f, -0.5f, "0:        0"},
        {PLOT_BARS, 1, 0.99f, 0.0f, "0:        0"},
        {PLOT_BARS, 4, 1.0f, -0.5f, "3:        9"},
        {PLOT_POLYLINE, 4, 1.0f, -0.5f, "[2, 3]: [       4,        9]"},
        {PLOT_BARS, 4, 1.0f, 5.0f, ""},     // beyond the right edge: outside
        {PLOT_POLYLINE, 4, 1.0f, 5.0f, ""},
    };
    for (const auto& c : cases) {
        std::unique_ptr<float[]> values(new float[c.count]);
        for (int32_t i = 0; i < c.count; ++i)
            values[i] = static_cast<float>(i * i);
        PLOT_BAR_DESC_t desc;
        desc.Init();
        desc.kind = c.kind;
        desc.values = values.get();
        desc.count = c.count;
        ImGui::GetStyle().Colors[ImGuiCol_PlotLines] = ImGui::ColorConvertU32ToFloat4(0xFF445566);
        const std::string text = HoverAt(desc, c.share, c.extraX);
        if (c.kind == PLOT_POLYLINE && c.count == 1) {
            EXPECT_TRUE(VerticesOf(0xFF445566).empty()) << "one value: no segment";
        }
        // The tooltip texts expected here all contain a ':', and no label is set that could add
        // one, so its absence means that no tooltip was shown.
        if (c.expected.empty())
            EXPECT_FALSE(Contains(text, ":")) << "kind " << c.kind << " count " << c.count << ": " << text;
        else
            EXPECT_TRUE(Contains(text, c.expected)) << "kind " << c.kind << " count " << c.count << ": " << text;
    }
}

// Points are found by their x value, not by equal shares of the count. Five points span 0 to 40,
// so share 0.6 is about x = 24 and hits the bar that starts at 20. With a second series the range
// grows to 90, and share 0.7 is about x = 63, past the first series.
TEST_F(PlotExTest, HoverWithXValues)
{
    struct {
        int32_t kind;
        int32_t extraSeries;
        float share;
        std::string expected;
    } cases[] = {
        {PLOT_POLYLINE, 0, 0.0f, "[0.00, 10.00]: [       0,        1]"},
        {PLOT_POLYLINE, 0, 0.5f, "[20.00, 30.00]: [       4,        9]"},
        {PLOT_POLYLINE, 0, 1.0f, "[30.00, 40.00]: [       9,       16]"},
        {PLOT_BARS, 0, 0.6f, "20.00:        4"},
        {PLOT_BARS, 0, 1.0f, "30.00:        9"}, // the last x is the range's end
        // The second series' x run to 90: past x = 40 the hovered point is
        // the first series' last one, which has no next point.
        {PLOT_POLYLINE, 1, 1.0f, "40.00:       16"},
        {PLOT_POLYLINE, 1, 0.7f, "40.00:       16"},
    };
    for (const auto& c : cases) {
        PLOT_BAR_DESC_t desc;
        desc.Init();
        desc.kind = c.kind;
        desc.valueGetter = Squares;
        desc.xGetter = XTimesTen;
        desc.count = 5;
        desc.extraSeries = c.extraSeries;
        // Half a pixel inwards keeps the mouse inside the frame at share 1 and just past a point's
        // x at the other shares, so rounding can't pick the neighbour.
        EXPECT_TRUE(Contains(HoverAt(desc, c.share, c.share >= 1.0f ? -0.5f : 0.5f), c.expected))
            << c.expected << " in: " << logged;
    }
}

// The offset changes which value is read but not the index shown: with offset 2, index 5 reads
// value (5 + 2) mod 6 = 1, which is 11. The largest int32 offset has to be reduced before an index
// is added, as the sum would overflow from index 1 on. A visible count of 2 keeps the original
// indices 4 and 5.
TEST_F(PlotExTest, ShownRangeAndRingOffset)
{
    const float values[6] = {10, 11, 12, 13, 14, 15};
    struct {
        int32_t visible;
        int32_t offset;
        float share;
        std::string expected;
    } cases[] = {
        {0, 0, 0.0f, "0:       10"},
        {10, 0, 0.0f, "0:       10"}, // more than the count: all shown
        {2, 0, 0.0f, "4:       14"},  // the last two
        {2, 0, 1.0f, "5:       15"},
        {0, 2, 0.0f, "0:       12"},  // the ring starts at the offset
        {0, 2, 1.0f, "5:       11"},
        {0, -1, 0.0f, "0:       15"},          // a negative offset counts back
        {0, 2147483647, 0.0f, "0:       11"},  // 2147483647 mod 6 = 1
    };
    for (const auto& c : cases) {
        PLOT_BAR_DESC_t desc;
        desc.Init();
        desc.kind = PLOT_BARS;
        desc.values = values;
        desc.count = 6;
        desc.visibleCount = c.visible;
        desc.offset = c.offset;
        EXPECT_TRUE(Contains(HoverAt(desc, c.share, c.share >= 1.0f ? -0.5f : 0.5f), c.expected))
            << "visible " << c.visible << " offset " << c.offset << ": " << logged;
    }
}

// The stride is in bytes: 8 skips the second float of each pair, so index 2 reads 3. Tightly
// packed reading would give 2 there.
TEST_F(PlotExTest, StrideReadsEveryOtherFloat)
{
    const float pairs[6] = {1, 100, 2, 200, 3, 300};
    PLOT_BAR_DESC_t desc;
    desc.Init();
    desc.kind = PLOT_BARS;
    desc.values = pairs;
    desc.stride = 2 * sizeof(float);
    desc.count = 3;
    EXPECT_TRUE(Contains(HoverAt(desc, 0.9f), "2:        3")) << logged;
}

// Equal bounds leave a range of zero, which can't be divided by. Bound 4 lies between the values,
// so those above it have to end up at the bottom as well as those below.
TEST_F(PlotExTest, EqualBoundsPutEveryValueAtTheBottom)
{
    ImGui::GetStyle().Colors[ImGuiCol_PlotHistogram] = ImGui::ColorConvertU32ToFloat4(0xFF112233);
    ImGui::GetStyle().Colors[ImGuiCol_PlotLines] = ImGui::ColorConvertU32ToFloat4(0xFF445566);
    const float values[4] = {1, 5, 3, 8};
    struct {
        float bound;
    } cases[] = {{0.0f}, {4.0f}};
    for (const auto& c : cases) {
        PLOT_BAR_DESC_t desc;
        desc.Init();
        desc.kind = PLOT_BARS;
        desc.values = values;
        desc.count = 4;
        desc.scaleMin = desc.scaleMax = c.bound;
        Draw(desc);
        EXPECT_TRUE(VerticesOf(0xFF112233).empty()) << "bars have no height, bound " << c.bound;
        desc.kind = PLOT_POLYLINE;
        Draw(desc);
        const std::vector<ImVec2> line = VerticesOf(0xFF445566);
        ASSERT_FALSE(line.empty());
        for (const ImVec2& p : line)
            EXPECT_NEAR(p.y, frame.Max.y, 1.0f) << "bound " << c.bound;
    }
}

// Either bound can be automatic while the other is fixed. With a minimum of 2 from the values and
// a fixed maximum of 10, the value 6 lies at (6 - 2) / (10 - 2) = 0.5 of the height.
TEST_F(PlotExTest, AutomaticScaleSpansTheShownValues)
{
    ImGui::GetStyle().Colors[ImGuiCol_PlotHistogram] = ImGui::ColorConvertU32ToFloat4(0xFF112233);
    const float values[3] = {2, 4, 6};
    struct {
        float scaleMin, scaleMax;
        float topShare; // of the tallest bar, from the top
    } cases[] = {
        {FLT_MIN, FLT_MAX, 0.0f},
        {0.0f, FLT_MAX, 0.0f},
        {0.0f, 12.0f, 0.5f},
        {FLT_MIN, 10.0f, 0.5f}, // automatic minimum 2: 6 is half-way up
    };
    for (const auto& c : cases) {
        PLOT_BAR_DESC_t desc;
        desc.Init();
        desc.kind = PLOT_BARS;
        desc.values = values;
        desc.count = 3;
        desc.scaleMin = c.scaleMin;
        desc.scaleMax = c.scaleMax;
        Draw(desc);
        const std::vector<ImVec2> bars = VerticesOf(0xFF112233);
        ASSERT_FALSE(bars.empty());
        float top = FLT_MAX, bottom = -FLT_MAX;
        for (const ImVec2& p : bars) {
            top = ImMin(top, p.y);
            bottom = ImMax(bottom, p.y);
        }
        EXPECT_NEAR(top, frame.Min.y + c.topShare * frame.GetHeight(), 0.51f) << c.scaleMin << " .. " << c.scaleMax;
        EXPECT_NEAR(bottom, frame.Max.y, 0.51f) << "bars stand on the bottom: " << c.scaleMin << " .. " << c.scaleMax;
    }
}

// On a scale from -10 to 10 zero is at mid-height. In a frame 60 high, the bar for 5 rises 15
// pixels from there and the one for -5 hangs down 15.
TEST_F(PlotExTest, BarsStandOnTheZeroLine)
{
    ImGui::GetStyle().Colors[ImGuiCol_PlotHistogram] = ImGui::ColorConvertU32ToFloat4(0xFF112233);
    const float values[2] = {-5, 5};
    PLOT_BAR_DESC_t desc;
    desc.Init();
    desc.kind = PLOT_BARS;
    desc.values = values;
    desc.count = 2;
    desc.scaleMin = -10;
    desc.scaleMax = 10;
    Draw(desc);
    const float zero = frame.GetCenter().y;
    float top = FLT_MAX, bottom = -FLT_MAX;
    for (const ImVec2& p : VerticesOf(0xFF112233)) {
        top = ImMin(top, p.y);
        bottom = ImMax(bottom, p.y);
    }
    EXPECT_NEAR(top, zero - frame.GetHeight() / 4, 0.51f);
    EXPECT_NEAR(bottom, zero + frame.GetHeight() / 4, 0.51f);
}

TEST_F(PlotExTest, ColourCallbackAndHoveredColour)
{
    ImGui::GetStyle().Colors[ImGuiCol_PlotHistogram] = ImGui::ColorConvertU32ToFloat4(0xFF112233);
    ImGui::GetStyle().Colors[ImGuiCol_PlotHistogramHovered] = ImGui::ColorConvertU32ToFloat4(0xFF998877);
    const float values[4] = {1, 2, 3, 4};
    PLOT_BAR_DESC_t desc;
    desc.Init();
    desc.kind = PLOT_BARS;
    desc.values = values;
    desc.count = 4;
    desc.scaleMin = 0;
    desc.colourCallback = RedOddBars;
    Draw(desc);
    EXPECT_EQ(VerticesOf(0xFF0000FF).size(), 2u * 4u) << "two red bars";
    EXPECT_EQ(VerticesOf(0xFF112233).size(), 2u * 4u) << "two bars in the default colour";
    HoverAt(desc, 0.1f);
    EXPECT_EQ(VerticesOf(0xFF998877).size(), 4u) << "the hovered bar";
    EXPECT_EQ(VerticesOf(0xFF112233).size(), 4u);
}

// The second series follows the first directly in the array, so its three values are 4, 5 and 6.
// The automatic maximum has to cover both series and is 6, not 3.
TEST_F(PlotExTest, AdditionalSeriesAreDrawnWithTheSameScale)
{
    ImGui::GetStyle().Colors[ImGuiCol_PlotHistogram] = ImGui::ColorConvertU32ToFloat4(0xFF112233);
    const float values[6] = {1, 2, 3, 4, 5, 6}; // two series of three
    PLOT_BAR_DESC_t desc;
    desc.Init();
    desc.kind = PLOT_BARS;
    desc.values = values;
    desc.count = 3;
    desc.extraSeries = 1;
    desc.scaleMin = 0;
    Draw(desc);
    const std::vector<ImVec2> bars = VerticesOf(0xFF112233);
    EXPECT_EQ(bars.size(), 6u * 4u);
    float top = FLT_MAX;
    for (const ImVec2& p : bars)
        top = ImMin(top, p.y);
    EXPECT_NEAR(top, frame.Min.y, 0.51f) << "6, the largest of both series, reaches the top";
}

// The marker counts from the end, starting at 1: with five values, 5 is still a point and 6 is
// beyond them. Zero and negative numbers draw none. The marker uses the text colour, and no label
// or overlay is set that would add vertices in it.
TEST_F(PlotExTest, MarkerAtThePointFromTheEnd)
{
    ImGui::GetStyle().Colors[ImGuiCol_Text] = ImGui::ColorConvertU32ToFloat4(0xFF0F0E0D);
    const float values[5] = {1, 2, 3, 4, 5};
    struct {
        int32_t kind;
        int32_t marker;
        bool drawn;
    } cases[] = {
        {PLOT_POLYLINE, 0, false}, {PLOT_POLYLINE, 1, true}, {PLOT_POLYLINE, 5, true},
        {PLOT_POLYLINE, 6, false}, {PLOT_BARS, 2, true},     {PLOT_BARS, -1, false},
    };
    for (const auto& c : cases) {
        PLOT_BAR_DESC_t desc;
        desc.Init();
        desc.kind = c.kind;
        desc.values = values;
        desc.count = 5;
        desc.marker = c.marker;
        Draw(desc);
        EXPECT_EQ(!VerticesOf(0xFF0F0E0D).empty(), c.drawn) << "kind " << c.kind << " marker " << c.marker;
    }
}

// Empty strings have to act like null, with neither outline nor extra width. The seven glyphs of
// "Caption" at four vertices each, drawn four times, give 112 vertices, well over the limit of 40.
TEST_F(PlotExTest, OverlayIsOutlinedAndLabelAddsWidth)
{
    ImGui::GetStyle().Colors[ImGuiCol_FrameBg] = ImGui::ColorConvertU32ToFloat4(0xFF202122);
    const float values[2] = {1, 2};
    struct {
        const char* overlay;
        const char* label;
        bool outlined;
        bool wider;
    } cases[] = {
        {nullptr, nullptr, false, false},
        {"", "", false, false},
        {"Caption", nullptr, true, false},
        {nullptr, "Votes", false, true},
    };
    for (const auto& c : cases) {
        PLOT_BAR_DESC_t desc;
        desc.Init();
        desc.values = values;
        desc.count = 2;
        desc.overlay = c.overlay;
        desc.label = c.label;
        Draw(desc);
        // The frame is a few vertices of FrameBg; the outline adds the glyphs
        // of the caption four times.
        EXPECT_EQ(VerticesOf(0xFF202122).size() > 40, c.outlined) << (c.overlay ? c.overlay : "(none)");
        EXPECT_EQ(item.GetWidth() > 200.0f, c.wider) << (c.label ? c.label : "(none)");
        if (c.wider) {
            // The 4 is the gap between the graph and its label.
            EXPECT_EQ(item.GetWidth(), 200.0f + 4.0f + ImGui::CalcTextSize(c.label).x);
        }
    }
}

// Share 0.6 of four bars gives 2.4, so bar 2. A double click is reported as two calls, a plain one
// and then one with the flag set, so a handler sees the single click first.
TEST_F(PlotExTest, ClickAndDoubleClickOnTheHoveredPoint)
{
    const float values[4] = {1, 2, 3, 4};
    CLICKS clicks;
    PLOT_BAR_DESC_t desc;
    desc.Init();
    desc.kind = PLOT_BARS;
    desc.values = values;
    desc.count = 4;
    desc.user = &clicks;
    desc.clickCallback = RecordClick;
    Draw(desc);
    ImGuiIO& io = ImGui::GetIO();
    MoveMouse(ImVec2(frame.Min.x + frame.GetWidth() * 0.6f, frame.GetCenter().y));
    Draw(desc);
    // Each button state gets a frame of its own, because ImGui detects presses and releases by
    // comparing one frame with the next. The mouse stays in place, which the double click also
    // needs.
    for (bool down : {true, false, true, false}) {
        io.MouseDown[0] = down;
        Draw(desc);
    }
    const std::vector<std::pair<int32_t, int32_t>> expected = {{2, 0}, {2, 1}};
    EXPECT_EQ(clicks.calls, expected);
}

// The string is just a pointer that isn't null, so that the count alone decides in those cases.
// The plot still takes up its full width, which keeps a layout around it from shifting when there
// is no data.
TEST_F(PlotExTest, NothingToPlotStillDrawsTheFrame)
{
    struct {
        const char* name;
        const void* values;
        int32_t count;
    } cases[] = {
        {"no values", nullptr, 5},
        {"count 0", "abcd", 0},
        {"negative count", "abcd", -3},
    };
    for (const auto& c : cases) {
        PLOT_BAR_DESC_t desc;
        desc.Init();
        desc.values = c.values;
        desc.count = c.count;
        const std::string text = HoverAt(desc, 0.5f);
        EXPECT_FALSE(Contains(text, ":")) << c.name;
        EXPECT_EQ(item.GetWidth(), 200.0f) << c.name;
    }
}

TEST_F(PlotExTest, OutsideAFrameNothingIsDrawn)
{
    const float values[2] = {1, 2};
    PLOT_BAR_DESC_t desc;
    desc.Init();
    desc.values = values;
    desc.count = 2;
    // An empty frame creates the window, so that it can be found by name below, and leaves no
    // current window once it has ended.
    Frame([] {});
    ImDrawList* drawList = ImGui::FindWindowByName(kWindowName)->DrawList;
    const int vertices = drawList->VtxBuffer.Size;
    PlotEx(nullptr, desc); // no window to draw in: returns at once
    PlotEx(ctx, desc);
    EXPECT_EQ(drawList->VtxBuffer.Size, vertices);
    EXPECT_EQ(GImGui->CurrentWindow, nullptr);
}
