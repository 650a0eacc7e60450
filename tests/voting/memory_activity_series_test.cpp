// Tests of FRAME_TIME_SERIES: the nine series over a memory's activity
// history (names, colours, durations, points and frames), the empty history,
// and the event tooltip with live, not plain, destroyed and reused relations.
#include "memory/model/activity_history.h"
#include "memory/model/concept.h"
#include "memory/model/memory.h"
#include "voting/plots/memory_activity_series.h"

#include "../memory/model/graph_fixture.h"
#include "plot_test_ui.h"

#include "imgui_internal.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(MemoryActivitySeries, NamesColoursKindsAndDurations)
{
    MEMORY_ACTIVITY_HISTORY history;
    history.periodMs = 40;
    FRAME_TIME_SERIES series(&history);
    EXPECT_EQ(series.GetSeriesCount(), 9);
    // The six activity columns come first and are drawn as lines; the three event series follow as
    // dots. Durations are 1 ms for the automatic checks and merges, the history's period for the
    // two loop activities, and -1 for events, which have no duration.
    struct {
        const char* name;
        uint32_t colour;
        bool dots;
        int32_t duration;
    } cases[] = {
        {"fRedundancyCheckActivity", 0xFF9F005Fu, false, 1},
        {"fWordAutoMergeActivity", 0xFF00FF00u, false, 1},
        {"fPowerAutoCheckActivity", 0xFF000FFFu, false, 1},
        {"fBehaviourActivity", 0xFF008FFFu, false, 40},
        {"fPostCreationActivity", 0xFFFFFF00u, false, 40},
        {"fAutoMerge", 0xFF888800u, false, 1},
        {"Decisions", 0xFF00FFFFu, true, -1},
        {"Desires", 0xFFFF405Fu, true, -1},
        {"Sensor inputs", 0xFFFF00FFu, true, -1},
    };
    for (int32_t s = 0; s < 9; ++s) {
        const auto& c = cases[s];
        EXPECT_STREQ(series.GetName(s), c.name) << "series " << s;
        EXPECT_EQ(series.GetColour(s), c.colour) << c.name;
        EXPECT_EQ(series.DrawAsPoints(s), c.dots) << c.name;
        EXPECT_EQ(series.GetDurationMs(s), c.duration) << c.name;
        EXPECT_EQ(FRAME_TIME_SERIES::GetSetting(&history, s), c.duration) << c.name;
    }
    // Out of range and without a history: nothing to read.
    EXPECT_EQ(series.GetDurationMs(9), -1);
    EXPECT_EQ(series.GetPointCount(9), 0);
    EXPECT_EQ(series.GetPointCount(-1), 0);
    EXPECT_EQ(FRAME_TIME_SERIES::GetSetting(nullptr, 3), 0) << "no period without a history";
    FRAME_TIME_SERIES none(nullptr);
    for (int32_t s = 0; s < 9; ++s)
        EXPECT_EQ(none.GetPointCount(s), 0) << "series " << s;
}

TEST(MemoryActivitySeries, RowsAndEventsAgainstTheirFrames)
{
    MEMORY_ACTIVITY_HISTORY history;
    history.rowLimit = 4;
    for (int frame = 0; frame < 6; ++frame) {
        ACTIVITY_ROW_t* row = history.AppendFrame();
        // The value spells out its origin: 53 is frame 5, column 3. A mix-up of rows or columns
        // would show in the number itself.
        for (int column = 0; column < AC_COUNT; ++column)
            row->values[column] = static_cast<float>(frame * 10 + column);
        // An event takes the number of the frame appended last, so it has to be added after
        // AppendFrame. The event of frame 1 outlives its row.
        if (frame == 1 || frame == 5)
            history.AddEvent(AE_DESIRES, nullptr, 0.5f * frame);
    }
    history.AddEvent(AE_SENSOR_INPUTS, nullptr, 7.0f);
    FRAME_TIME_SERIES series(&history);
    // Six frames with room for four: frames 0 and 1 were dropped at the fifth.
    ASSERT_EQ(history.rows.count, 4);
    ASSERT_EQ(history.firstFrame, 2u);
    // Point numbers count from the oldest row kept, so point 0 of a column is frame 2 and point 3
    // is frame 5. Events have their own numbering and store their frame: the first desire still
    // reports x = 1 although the rows now begin at 2.
    struct {
        int32_t s, p;
        int32_t count;
        float x, value;
    } cases[] = {
        {0, 0, 4, 2.0f, 20.0f},  {5, 0, 4, 2.0f, 25.0f}, {3, 3, 4, 5.0f, 53.0f},
        {6, 0, 0, 0.0f, 0.0f},   // no decisions
        {7, 0, 2, 1.0f, 0.5f},   {7, 1, 2, 5.0f, 2.5f},  // desires keep their frames
        {8, 0, 1, 5.0f, 7.0f},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(series.GetPointCount(c.s), c.count) << "series " << c.s;
        if (c.count == 0)
            continue;
        EXPECT_FLOAT_EQ(series.GetX(c.s, c.p), c.x) << "series " << c.s << " point " << c.p;
        EXPECT_FLOAT_EQ(series.GetValue(c.s, c.p), c.value) << "series " << c.s << " point " << c.p;
    }
    EXPECT_EQ(series.GetValue(0, 4), 0.0f) << "past the rows";
    EXPECT_EQ(series.GetValue(7, 2), 0.0f) << "past the events";
}

TEST(MemoryActivitySeries, AnEmptyHistoryKeepsTheEmptyBounds)
{
    MEMORY_ACTIVITY_HISTORY history;
    FRAME_TIME_SERIES series(&history);
    PLOT_STATE state(kActivityPlotFlags);
    EXPECT_TRUE(state.flags & PLOT_RESCAN_BOUNDS);
    EXPECT_TRUE(state.flags & PLOT_SHOW_GRID);
    // With no points in any series the scan has nothing to compare, so both axes keep their
    // starting limits instead of shrinking to 0.
    state.ScanBounds(series, true);
    EXPECT_EQ(state.minX, PLOT_EMPTY_MIN);
    EXPECT_EQ(state.maxX, PLOT_EMPTY_MAX);
    EXPECT_EQ(state.minY, PLOT_EMPTY_MIN);
    EXPECT_EQ(state.maxY, PLOT_EMPTY_MAX);
}

// The tooltip's text is captured through the UI library's log.
class MemoryActivityTooltip : public PLOT_UI_TEST {
protected:
    std::string Tooltip(FRAME_TIME_SERIES& series, int32_t s, int32_t p)
    {
        std::string text;
        Frame([&] {
            ImGui::LogToBuffer();
            ImGui::Text("head");
            series.DrawTooltip(ImGui::GetCurrentContext(), s, p);
            // The text is copied before LogFinish, which empties the library's log buffer.
            text = GImGui->LogBuffer.c_str();
            ImGui::LogFinish();
        });
        return text;
    }
    static bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }
};

TEST_F(MemoryActivityTooltip, ValueDurationFrameAndRelation)
{
    GRAPH g;
    CONCEPT* cat = g.Make("cat", 1);
    CONCEPT* animal = g.Make("animal", 1);
    CONCEPT* mouse = g.Make("mouse", 1);
    RELATION* plain = g.Raw(cat, g.inherit, animal, 1.0f);
    RELATION* imagined = g.Raw(mouse, g.inherit, animal, 1.0f);
    imagined->data.flags |= 0x40; // not plain: it did not happen
    RELATION* destroyed = g.Raw(mouse, g.inherit, cat, 1.0f);
    MEMORY_ACTIVITY_HISTORY& h = g.memory.activity;
    h.periodMs = 0;
    // Three frames are appended before any event, so all the decisions below belong to frame 2.
    // Their order here gives the point numbers 0 to 3 used in the table.
    for (int frame = 0; frame < 3; ++frame)
        h.AppendFrame()->values[AC_BEHAVIOUR] = 0.25f;
    h.AddEvent(AE_DECISIONS, plain, 1.0f);
    h.AddEvent(AE_DECISIONS, imagined, 0.5f);
    h.AddEvent(AE_DECISIONS, destroyed, 0.75f);
    h.AddEvent(AE_DECISIONS, plain, 2.0f)->relationId += 1; // its cell now holds another element
    // The relation is deleted after its event was recorded. The event keeps its value and frame,
    // but the tooltip must not print the relation any more.
    g.memory.DeleteRelation(destroyed);
    FRAME_TIME_SERIES series(&h);
    // The expected texts come from the relations' own Print, so the test does not depend on its
    // format. The destroyed relation has no such text; its row checks that no \"<\" appears
    // instead.
    char plainText[512];
    plain->data.Print(plainText, sizeof plainText);
    char imaginedText[512];
    imagined->data.Print(imaginedText, sizeof imaginedText);

    struct {
        const char* name;
        int32_t s, p;
        std::vector<std::string> present;
        std::vector<std::string> absent;
        bool red;
    } cases[] = {
        {"activity with 1 ms", 0, 1, {"0 (0/1 ms)"}, {"[Frame"}, false},
        {"loop activity while the period is 0", 3, 1, {"0.25"}, {"ms)", "[Frame"}, false},
        {"plain decision", 6, 0, {"1 [Frame : 2]", plainText}, {"ms)", "Did not actually happen!"}, false},
        {"decision that did not happen", 6, 1, {"0.5 [Frame : 2]", "Did not actually happen!", imaginedText}, {}, true},
        {"destroyed relation", 6, 2, {"0.75 [Frame : 2]"}, {"<", "Did not actually happen!"}, false},
        {"reused cell", 6, 3, {"2 [Frame : 2]"}, {"<", "Did not actually happen!"}, false},
    };
    for (const auto& c : cases) {
        const std::string text = Tooltip(series, c.s, c.p);
        for (const std::string& part : c.present)
            EXPECT_TRUE(Has(text, part)) << c.name << ": \"" << part << "\" in \"" << text << "\"";
        for (const std::string& part : c.absent)
            EXPECT_FALSE(Has(text, part)) << c.name << ": no \"" << part << "\" in \"" << text << "\"";
        // 0xFF0000FF is opaque red in the library's default colour packing. The count refers to
        // the frame that Tooltip has just drawn, so it must come before the next call.
        EXPECT_EQ(CountColour(0xFF0000FFu) > 0, c.red) << c.name;
    }

    // Once the loops' period is known, their series show it.
    h.periodMs = 40;
    // The milliseconds are the value times the duration: 0.25 * 40 = 10. The same series object
    // shows the new period, because it reads the history at each call and keeps no copy.
    EXPECT_TRUE(Has(Tooltip(series, 3, 1), "0.25 (10/40 ms)")) << Tooltip(series, 3, 1);
}

} // namespace
