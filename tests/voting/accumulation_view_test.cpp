// Tests of the accumulation view: its labels, its series, the list box with
// drawn labels and the growable text input.
#include "core/text.h"
#include "vote_panel_fixture.h"
#include "voting/accumulation_view.h"

#include "imgui_internal.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

namespace {

TEST(AccumulationViewLabels, PercentLabelShowsOnePercentSign)
{
    struct {
        // The label shows the product of the two: 0.5 x 10 gives "5%%".
        float value, tick;
        const char* written;
        const char* shown;
    } cases[] = {
        {50.0f, 1.0f, "50%%", "50%"},
        {0.5f, 10.0f, "5%%", "5%"},
        {0.0f, 20.0f, "0%%", "0%"},
        {12.5f, 1.0f, "12.5%%", "12.5%"},
    };
    for (const auto& c : cases) {
        PLOT_LABEL text;
        // The length is that of the doubled form, 4 for "50%%", so it must be compared before the
        // collapse below shortens the text in place.
        const int32_t n = PercentLabel(text, c.value, c.tick);
        EXPECT_STREQ(text, c.written) << c.value << " x " << c.tick;
        EXPECT_EQ(n, static_cast<int32_t>(std::strlen(c.written)));
        PlotCollapsePercent(text);
        EXPECT_STREQ(text, c.shown) << c.value << " x " << c.tick;
    }
}

TEST(AccumulationViewLabels, TimeAndRule)
{
    const char* savedTz = std::getenv("TZ");
    // A copy, because the pointer from getenv may become invalid once setenv changes the variable.
    const std::string saved = savedTz ? savedTz : "";
    // Fixes the time zone so the expected texts hold on any machine. The checks up to the restore
    // are EXPECTs, which do not leave the test with the zone changed.
    setenv("TZ", "UTC", 1);
    tzset();
    struct {
        // The text for -1 is what an all-zero calendar time prints: day 0, month 0 + 1, year 0 +
        // 1900.
        int32_t stamp;
        const char* text;
    } cases[] = {
        {0, "- 01/01/1970 - 00h00m00s"},
        {1700000000, "- 14/11/2023 - 22h13m20s"},
        {-1, "- 00/01/1900 - 00h00m00s"},
    };
    for (const auto& c : cases) {
        char text[64];
        FormatGraphTime(text, sizeof(text), c.stamp);
        EXPECT_STREQ(text, c.text) << "time stamp " << c.stamp;
    }
    // A variable that was unset is removed again and not set to an empty string, which is a
    // different state.
    if (savedTz)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();

    struct {
        int32_t rule;
        const char* text;
    } rules[] = {{0, "- BEST"}, {1, "- SUM"}, {2, "- "}, {-1, "- "}};
    for (const auto& c : rules)
        EXPECT_STREQ(GraphRuleText(c.rule), c.text) << "rule " << c.rule;
}

ACCUMULATION_GRAPH* Graph(std::initializer_list<float> points)
{
    auto* graph = new ACCUMULATION_GRAPH;
    for (float p : points)
        *graph->points.Push() = p;
    return graph;
}

// Values are percentages of a graph's first point: 150 of 200 is 75 and 50 of 200 is 25. Graph 1
// is shown before graph 0, so series 0 is graph 1 and a mix-up of the two orders would show.
TEST(AccumulationViewSeries, PercentagesOfTheShownGraphs)
{
    ACCUMULATION_LISTS lists;
    AppendAccumulation(&lists, Graph({200.0f, 150.0f, 50.0f}));
    AppendAccumulation(&lists, Graph({0.0f, 0.0f}));       // a batch of no simulation
    AppendAccumulation(&lists, Graph({8.0f, 4.0f, 2.0f})); // hidden
    ToggleAccumulationShown(&lists, 1);
    ToggleAccumulationShown(&lists, 0);
    ACCUMULATION_SERIES series;
    series.lists = &lists;
    ASSERT_EQ(series.GetSeriesCount(), 2);
    struct {
        int32_t s, p;
        float value;
    } cases[] = {
        {1, 0, 100.0f}, {1, 1, 75.0f}, {1, 2, 25.0f}, // shown second: graph 0
        {0, 1, 0.0f},                                 // 0 of 0: no division by zero
        {1, 3, 0.0f}, {2, 0, 0.0f}, {-1, 0, 0.0f},    // outside
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(series.GetValue(c.s, c.p), c.value) << "series " << c.s << ", point " << c.p;
    EXPECT_EQ(series.GetPointCount(1), 3);
    EXPECT_EQ(series.GetPointCount(5), 0);
    // The colour comes from the graph's serial and not from its place among the series, so it
    // stays the same when other graphs are hidden.
    EXPECT_EQ(series.GetColour(1), VoteSeriesColour(lists.graphs[0]->serial));
    EXPECT_EQ(series.GetColour(0), VoteSeriesColour(lists.graphs[1]->serial));
}

// The sizes start at 10, also from a negative capacity, and grow by half until they suffice: 10,
// 15, 22, 33 for a need of 30. A capacity that is already enough is kept.
TEST(AccumulationViewWidgets, GrowTextCapacity)
{
    struct {
        int32_t capacity, needed, expected;
    } cases[] = {{0, 1, 10}, {0, 10, 10}, {10, 11, 15}, {10, 30, 33}, {15, 5, 15}, {-4, 12, 15}};
    for (const auto& c : cases)
        EXPECT_EQ(GrowTextCapacity(c.capacity, c.needed), c.expected) << c.capacity << " for " << c.needed;
}

TEST(AccumulationViewWidgets, InputTextGrowingTakesTextLongerThanItsBuffer)
{
    PANEL_UI ui;
    STRING text;
    text.Assign("ab", -1);
    bool changed = false;
    const auto frame = [&] { ui.WindowFrame([&] { changed |= InputTextGrowing(ui.context, "##Name", &text, 0); }); };
    frame();
    // Click into the input (the window's first item) after its text, then
    // type 40 characters.
    ui.Mouse(ImVec2(200.0f, 14.0f), true);
    frame();
    ui.Mouse(ImVec2(200.0f, 14.0f), false);
    frame();
    // The literal is split because a hex escape takes all the hex digits that follow it, and the
    // "e" of "end" is one.
    const std::string typed = "0123456789abcdefghijklmnopqrstuvwxyz\xE9" "end";
    // Unsigned, since 0xE9 would be negative as a signed char and would not arrive as character
    // 233.
    for (unsigned char c : typed)
        ImGui::GetIO().AddInputCharacter(c);
    changed = false;
    frame();
    frame();
    EXPECT_TRUE(changed);
    EXPECT_EQ(std::string(text.c_str()), "ab" + typed) << "the text grew past its first buffer, Windows-1252 kept";
}

struct LIST_PROBE {
    int calls = 0;
    int32_t last = -1;
};

bool ProbeLabel(void* data, int32_t index, const char** label)
{
    auto* probe = static_cast<LIST_PROBE*>(data);
    ++probe->calls;
    probe->last = index;
    *label = "";
    return true;
}

TEST(AccumulationViewWidgets, ListBoxClickAndClipping)
{
    // With -1 the list is as high as its rows, but at least 1 and at most 7; a given height of 4
    // is used as it is.
    EXPECT_EQ(ListBoxVisibleCount(0, -1), 1);
    EXPECT_EQ(ListBoxVisibleCount(3, -1), 3);
    EXPECT_EQ(ListBoxVisibleCount(30, -1), 7);
    EXPECT_EQ(ListBoxVisibleCount(30, 4), 4);

    PANEL_UI ui;
    LIST_PROBE probe;
    int32_t current = -1;
    bool changed = false;
    const auto frame = [&](int32_t count, int32_t skip) {
        ui.WindowFrame([&] {
            // Assigned and not accumulated, so after a frame it holds the answer of that frame
            // alone.
            changed = ListBoxWithLabels(ui.context, "##list", &current, ProbeLabel, &probe, count, -1, 300.0f, skip);
        });
    };
    frame(3, 0);
    EXPECT_EQ(probe.calls, 3);
    // A click on the second row.
    const float row = ImGui::GetTextLineHeightWithSpacing();
    // One and a half row heights below the first row's top is the middle of the second row, index
    // 1.
    const ImVec2 at(40.0f, 8.0f + ImGui::GetStyle().FramePadding.y + row * 1.5f);
    ui.Mouse(at, true);
    frame(3, 0);
    ui.Mouse(at, false);
    frame(3, 0);
    EXPECT_TRUE(changed);
    EXPECT_EQ(current, 1);

    // With skip, a long list labels only the rows it shows.
    probe = LIST_PROBE();
    // Moves the mouse to the library's position for no mouse, so hovering does not affect the
    // count.
    ui.Mouse(ImVec2(-FLT_MAX, -FLT_MAX), false);
    frame(1000, 1);
    frame(1000, 1);
    EXPECT_GT(probe.calls, 0);
    EXPECT_LT(probe.calls, 60) << "rows out of sight are not labelled";
}

TEST(AccumulationViewLabels, ItemLabelOutsideTheList)
{
    PANEL_BENCH bench;
    // Starts as something other than the expected empty text, so the check shows that the call
    // replaced it.
    const char* label = "x";
    EXPECT_FALSE(VOTE_VIEWER::DrawAccumulationItemLabel(bench.viewer.get(), 0, &label));
    EXPECT_STREQ(label, "");
    EXPECT_FALSE(VOTE_VIEWER::DrawAccumulationItemLabel(nullptr, 0, &label));
}

} // namespace
