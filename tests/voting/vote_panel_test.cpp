// Tests of the vote workbench panel: the counts it takes, the template
// record and the data-set status, the elected-count callbacks, the series of
// the parallel-coordinates view, and whole panel frames in each view.
#include "memory/model/interfaceable.h"
#include "vote_panel_fixture.h"
#include "voting/grading_model.h"
#include "voting/vote_panel.h"

#include "imgui_internal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace {


// Checks the vote panel at three levels: the functions that take typed counts, the pure helpers
// for status, tooltips and plot series, and whole frames drawn by DrawUI. Most tests build a
// PANEL_BENCH, write into its viewer's public fields and then call it; the series test works on
// two hand-filled records instead. A test that changes a parameter and reads the grid without
// drawing must call PlanGrid first, while a drawn frame plans again by itself. Toasts and the last
// generated record live outside the viewer, so tests clear them before counting or comparing.
void FixAllGeneration(VOTE_VIEWER& v, float x)
{
    for (int i : {GRADES_MEAN, GRADES_ENTROPY, RANKING}) {
        v.parameters[i].mean.type = FIXED_VALUE;
        v.parameters[i].mean.fixedValue = x;
        v.parameters[i].entropy.type = FIXED_VALUE;
        v.parameters[i].entropy.fixedValue = x;
    }
}

//-------------------------------------------------------------------------
// Counts typed into the panel
//-------------------------------------------------------------------------

TEST(VotePanelCounts, OptionsAboveTwelveAreRefusedWithTheToast)
{
    PANEL_BENCH bench;
    VOTE_VIEWER& v = *bench.viewer;
    v.generationSwitch = 1;
    ASSERT_EQ(v.optionCount, 3);
    const VOTE_RECORD_t record = MakePanelTemplateRecord(v);
    // The cases run in order on one viewer, each starting from the count the former left. The
    // refused ones come first because they must keep the initial 3; then 12 grows the set, 2
    // shrinks it and -5 empties it.
    struct {
        int32_t typed;
        int32_t kept;
        int32_t toasts;
    } cases[] = {
        {13, 3, 1},  // refused: the count and the memory stay as they were
        {1000, 3, 1},
        {12, 12, 0}, // the largest accepted
        {2, 2, 0},
        {-5, 0, 0},  // below 0 taken as none
    };
    for (const auto& c : cases) {
        // Toasts pile up across calls, so without this the third case would still count those of
        // the first two.
        ClearToasts();
        EXPECT_EQ(v.TakeOptionCount(c.typed, record), c.kept) << "typed " << c.typed;
        EXPECT_EQ(v.optionCount, c.kept) << "typed " << c.typed;
        // The viewer's number and the instances in the memory are separate state; a refused or
        // clamped count must leave both in step.
        EXPECT_EQ(CountInstances(v.optionType, 0), c.kept) << "options in the memory, typed " << c.typed;
        ASSERT_EQ(ToastCount(), c.toasts) << "typed " << c.typed;
        TOAST_t toast;
        if (c.toasts && GetToast(0, &toast)) {
            EXPECT_STREQ(toast.text, "Maximal number of options : 12 (due to 32bits calculations)");
        }
    }
}

TEST(VotePanelCounts, SimulationsNeverBelowTheGridProduct)
{
    PANEL_BENCH bench;
    VOTE_VIEWER& v = *bench.viewer;
    v.parameters[RESEARCH].mean.type = EQUALY_DISTRIBUTED_VALUE;
    v.parameters[RESEARCH].mean.amount = 7;
    v.parameters[RESEARCH].entropy.type = EQUALY_DISTRIBUTED_VALUE;
    v.parameters[RESEARCH].entropy.amount = 5;
    // The product takes the amounts of the evenly distributed values, 7 x 5 = 35. The other
    // parameters keep their random type and add no factor.
    v.PlanGrid();
    ASSERT_EQ(v.gridProduct, 35);
    // 35 is the floor: 34 and -1 are raised to it with a toast, 35 itself passes silently. At the
    // other end 2000000000 is cut to the maximum without a toast.
    struct {
        int32_t typed;
        int32_t kept;
        bool toast;
    } cases[] = {
        {34, 35, true}, {-1, 35, true}, {35, 35, false}, {125, 125, false},
        {2000000000, kMaxVoteSimulations, false}, // a batch allocates its records at once
    };
    for (const auto& c : cases) {
        ClearToasts();
        EXPECT_EQ(v.TakeSimulationCount(c.typed), c.kept) << "typed " << c.typed;
        EXPECT_EQ(v.numberOfSimulations, c.kept) << "typed " << c.typed;
        ASSERT_EQ(ToastCount(), c.toast ? 1 : 0) << "typed " << c.typed;
        TOAST_t toast;
        if (c.toast && GetToast(0, &toast)) {
            EXPECT_STREQ(toast.text, "Quantity of vote simulations canno't be lower than 35 (due to equaly "
                                     "distributed variables)");
        }
    }
}

TEST(VotePanelCounts, VotersFollowTheTypedCount)
{
    PANEL_BENCH bench;
    VOTE_VIEWER& v = *bench.viewer;
    ASSERT_EQ(v.voterCount, 7);
    const VOTE_RECORD_t record = MakePanelTemplateRecord(v);
    // Each step starts from the former count: 7 to 9 adds voters, 9 to 4 removes some, -3 is taken
    // as 0, and the last case grows the electorate again from nothing.
    struct {
        int32_t typed;
        int32_t kept;
    } cases[] = {{9, 9}, {4, 4}, {-3, 0}, {2, 2}};
    for (const auto& c : cases) {
        EXPECT_EQ(v.TakeVoterCount(c.typed, record), c.kept) << "typed " << c.typed;
        EXPECT_EQ(CountInstances(v.participantType, 0), c.kept) << "voters in the memory, typed " << c.typed;
    }
}

//-------------------------------------------------------------------------
// Template record and data-set status
//-------------------------------------------------------------------------

TEST(VotePanelStatus, TemplateRecordTakesTheFixedValuesOfEnabledGenerationParameters)
{
    PANEL_BENCH bench;
    VOTE_VIEWER& v = *bench.viewer;
    v.generationSwitch = 1;
    FixAllGeneration(v, 0.5f);
    // Set after the helper, which would overwrite it with 0.5. A value of its own shows that this
    // mean lands in slot 0 and nowhere else.
    v.parameters[GRADES_MEAN].mean.fixedValue = 0.25f;
    v.parameters[SHOW].entropy.type = FIXED_VALUE;
    v.parameters[SHOW].entropy.fixedValue = 1.5f; // a vote-process value: not in the template
    VOTE_RECORD_t r = MakePanelTemplateRecord(v);
    // Slots 0 and 1 are the mean and entropy of the first parameter, 2 and 3 those of the second,
    // 4 the ranking entropy. Slots 5 to 7 belong to the vote process and stay 0, even though slot
    // 5 has a fixed 1.5 to offer.
    const float expected[8] = {0.25f, 0.5f, 0.5f, 0.5f, 0.5f, 0.0f, 0.0f, 0.0f};
    for (int i = 0; i < 8; ++i)
        EXPECT_FLOAT_EQ(r.slots[i], expected[i]) << "slot " << i;

    // Disabled "Grades differences" parameters leave slots 0-3 at 0, 1, 0, 1.
    v.parameters[GRADES_MEAN].disabled = 1;
    v.parameters[GRADES_ENTROPY].disabled = 1;
    r = MakePanelTemplateRecord(v);
    // Slot 4 keeps its 0.5 because the ranking parameter is still enabled; only the two disabled
    // parameters fall back.
    const float disabled[5] = {0.0f, 1.0f, 0.0f, 1.0f, 0.5f};
    for (int i = 0; i < 5; ++i)
        EXPECT_FLOAT_EQ(r.slots[i], disabled[i]) << "slot " << i << " with linear grading";
}

TEST(VotePanelStatus, StatusLines)
{
    PANEL_BENCH bench;
    VOTE_VIEWER& v = *bench.viewer;
    const char* const wont = "Dataset WON'T be regenerated.";
    const char* const each = "Dataset WILL be regen for EACH vote.";
    const char* const once = "Dataset WILL be regenerated ONCE";
    // The rows pin the precedence. A switch that is off wins over everything, then a random value
    // or the force flag means every vote, and only then does the comparison with the last record
    // decide. The forced row also matches the last record, to show that the match does not win.
    struct {
        const char* name;
        int32_t generationSwitch;
        bool fixAll;
        int32_t force;
        bool sameAsLast;
        const char* expected;
    } cases[] = {
        {"switch off, random values", 0, false, 0, false, wont},
        {"switch off, fixed values", 0, true, 0, false, wont},
        {"switch on, random values", 1, false, 0, false, each},
        {"switch on, forced regeneration", 1, true, 1, true, each},
        {"switch on, fixed, as last generated", 1, true, 0, true, wont},
        {"switch on, fixed, other than last generated", 1, true, 0, false, once},
    };
    for (const auto& c : cases) {
        // The record is shared by the whole process; a match set by one case would otherwise turn
        // a later "ONCE" into "WON'T".
        ResetLastGeneratedRecord();
        for (VOTE_PARAMETER& p : v.parameters) {
            p.mean.type = RANDOM_VALUE;
            p.entropy.type = RANDOM_VALUE;
        }
        v.generationSwitch = c.generationSwitch;
        v.forceRegeneration = c.force;
        // With 0.75 in slots 0 to 4 the template differs from the reset record, whose slots are 0,
        // 1, 0, 1, 0, so the last case reads as a data set still to be made.
        if (c.fixAll)
            FixAllGeneration(v, 0.75f);
        // Taken after the switches and values are set, since it copies them; the same record then
        // serves as the last generated one where a case wants a match.
        const VOTE_RECORD_t record = MakePanelTemplateRecord(v);
        if (c.sameAsLast)
            LastGeneratedRecord() = record;
        EXPECT_STREQ(DatasetStatusText(v, record), c.expected) << c.name;
    }
    ResetLastGeneratedRecord();
}

//-------------------------------------------------------------------------
// Elected counts and the parallel-coordinates series
//-------------------------------------------------------------------------

TEST(VotePanelElected, TooltipValueAndColourPerEntry)
{
    PANEL_BENCH bench;
    // One simulation elects one option; its name goes into the tooltip.
    bench.viewer->rule = kVoteRulePlural;
    // Fixing every value takes chance and grid dimensions out of the vote before the plan is made.
    for (VOTE_PARAMETER& p : bench.viewer->parameters) {
        p.mean.type = FIXED_VALUE;
        p.entropy.type = FIXED_VALUE;
        p.mean.fixedValue = 0.0f;
        p.entropy.fixedValue = 0.0f;
    }
    bench.viewer->parameters[RESEARCH].mean.fixedValue = 1.0f;
    bench.viewer->numberOfSimulations = 1;
    bench.viewer->PlanGrid();
    bench.viewer->RedoVotes();
    ASSERT_EQ(bench.viewer->electedCounts.count, 1);
    CONCEPT* elected = bench.viewer->electedCounts[0].option;
    ASSERT_NE(elected, nullptr);
    // The name is read from the elected concept because the batch decides who wins. The welfare in
    // the text is that of the hand-made entry below, not the batch's own.
    const std::string electedText =
        std::string("Elected : ") + INTERFACEABLE::GetName(reinterpret_cast<INTERFACEABLE*>(elected)) +
        "\nSocial welfare : 0.875";

    DYN_ARRAY<ELECTED_COUNT_t> counts;
    *counts.Push() = ELECTED_COUNT_t{nullptr, 4, 0.5f};
    *counts.Push() = ELECTED_COUNT_t{elected, 7, 0.875f};
    // Entry 0 has no elected option and shows as NULL. Indices 2 and -1 lie just outside the list
    // and must give an empty text and 0 rather than read past it.
    struct {
        int32_t index;
        const char* tooltip;
        float value;
    } cases[] = {
        {0, "Elected : NULL\nSocial welfare : 0.5", 4.0f},
        {1, electedText.c_str(), 7.0f},
        {2, "", 0.0f},
        {-1, "", 0.0f},
    };
    for (const auto& c : cases) {
        EXPECT_STREQ(ElectedTooltip(&counts, c.index, 0.0f), c.tooltip) << "entry " << c.index;
        EXPECT_EQ(ElectedCountValue(&counts, c.index), c.value) << "entry " << c.index;
        uint32_t colour = 0;
        // The callback writes the colour through the first argument and returns that same pointer.
        // It colours by index alone, so the out-of-range entries get one too.
        EXPECT_EQ(ElectedCountColour(&colour, &counts, c.index), &colour);
        EXPECT_EQ(colour, VoteSeriesColour(c.index)) << "entry " << c.index;
        // The mask holds the full alpha byte and the top bit of each colour byte, so each channel
        // must be at least 0x80, or 128 of 255.
        EXPECT_EQ(colour & 0xFF808080u, 0xFF808080u) << "opaque and no darker than mid-grey";
    }
}

TEST(VotePanelSeries, ValuesRangesAndAxisLabels)
{
    VOTE_RECORD_t records[2];
    // Record 0 runs from 0.0 to 0.7 and record 1 from 1.0 to 1.7, so a mixed-up record or axis
    // shows in the value.
    for (int i = 0; i < 8; ++i) {
        records[0].slots[i] = 0.1f * static_cast<float>(i);
        records[1].slots[i] = 1.0f + 0.1f * static_cast<float>(i);
    }
    records[0].welfare = 0.75f;
    records[1].welfare = 0.25f;
    float ranges[9][2];
    for (auto& r : ranges) {
        r[0] = 0.0f;
        r[1] = 2.0f;
    }
    VOTE_SERIES series;
    series.records = records;
    series.recordCount = 2;
    series.axisRanges = ranges;
    EXPECT_EQ(series.GetSeriesCount(), 2);
    EXPECT_EQ(series.GetPointCount(0), 9);
    // Axes 0 to 7 read the slots and axis 8 the welfare, which makes nine points. Axis 9, record 2
    // and record -1 are out of range and give 0.
    struct {
        int32_t s, p;
        float value;
    } values[] = {{0, 0, 0.0f}, {0, 7, 0.7f}, {0, 8, 0.75f}, {1, 3, 1.3f}, {1, 8, 0.25f},
                  {1, 9, 0.0f}, {2, 0, 0.0f}, {-1, 0, 0.0f}};
    for (const auto& c : values)
        EXPECT_FLOAT_EQ(series.GetValue(c.s, c.p), c.value) << "record " << c.s << ", axis " << c.p;

    // Compared by address: the series hands out a pointer into the caller's array, not a copy, so
    // that array must outlive its use.
    EXPECT_EQ(series.GetPointRange(0), reinterpret_cast<PLOT_RANGE_t*>(ranges[0]));
    EXPECT_EQ(series.GetPointRange(8), reinterpret_cast<PLOT_RANGE_t*>(ranges[8]));
    EXPECT_EQ(series.GetPointRange(9), nullptr);
    EXPECT_EQ(series.GetPointRange(-1), nullptr);
    EXPECT_EQ(series.GetColour(1), VoteSeriesColour(1));

    PLOT_STATE state;
    // The axis is the tick value times the tick size: 4 x 1 names slot 4, while 4 x 2 = 8 names
    // the welfare axis. Products outside 0 to 8 and a NaN give an empty label.
    struct {
        float value, tick;
        const char* label;
    } labels[] = {
        {0.0f, 1.0f, "Grades Differences\nMean Mean"}, {4.0f, 1.0f, "Ranking\nOrders Entropy"},
        {7.0f, 1.0f, "Research\nEnergy AVG"},          {8.0f, 1.0f, "Social welfare\n(RESULT)"},
        {4.0f, 2.0f, "Social welfare\n(RESULT)"},      {9.0f, 1.0f, ""},
        {-1.0f, 1.0f, ""},                             {NAN, 1.0f, ""},
    };
    for (const auto& c : labels) {
        PLOT_LABEL text;
        const int32_t n = series.FormatX(text, c.value, c.tick, state);
        EXPECT_STREQ(text, c.label) << "tick value " << c.value << " x " << c.tick;
        EXPECT_EQ(n, static_cast<int32_t>(std::strlen(c.label)));
    }
}

//-------------------------------------------------------------------------
// Whole panel frames
//-------------------------------------------------------------------------

TEST(VotePanelFrame, EveryViewDrawsFiniteGeometryBeforeAndAfterABatch)
{
    PANEL_BENCH bench;
    PANEL_UI ui;
    VOTE_VIEWER& v = *bench.viewer;
    v.numberOfSimulations = 10;
    // The first pass draws the views while no votes have been taken, the second after one batch.
    // The RedoVotes that ends the second pass is not drawn; it only brings the graph count to 2.
    for (int batch = 0; batch < 2; ++batch) {
        for (int32_t view : {VOTE_VIEW_DISTRIBUTION, VOTE_VIEW_PARALLEL, VOTE_VIEW_ACCUMULATION}) {
            v.dataView = view;
            // The first frame after a change of view lays the new content out; the finite check
            // reads the second.
            for (int frame = 0; frame < 2; ++frame)
                ui.Frame([&] { v.DrawUI(); });
            EXPECT_TRUE(ui.AllFinite()) << "view " << view << ", batch " << batch;
            EXPECT_EQ(v.uiContext, ui.context) << "the panel keeps the frame's UI context";
        }
        v.RedoVotes();
    }
    EXPECT_EQ(v.accumulations.shown.count, 2) << "each batch shows its graph";
}

TEST(VotePanelFrame, LinearGradingDisablesTheGradesCellsInTheSameFrame)
{
    PANEL_BENCH bench;
    PANEL_UI ui;
    VOTE_VIEWER& v = *bench.viewer;
    v.generationSwitch = 1;
    v.linearGrading = 1;
    v.parameters[GRADES_MEAN].mean.type = EQUALY_DISTRIBUTED_VALUE;
    v.parameters[GRADES_MEAN].mean.amount = 3;
    v.PlanGrid();
    // Still 3 although linear grading is already on: PlanGrid goes by the disabled flags, and
    // those are set only when the panel is drawn.
    ASSERT_EQ(v.gridProduct, 3);
    ui.Frame([&] { v.DrawUI(); });
    const int expected[5] = {1, 1, 0, 0, 0};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(v.parameters[i].disabled, expected[i]) << v.parameters[i].name;
    // The disabled values left the plan in the same frame.
    EXPECT_EQ(v.gridProduct, 1);
    // The list ends with a null entry, so a count of 1 means that no grid dimension is left.
    EXPECT_EQ(v.gridValues.count, 1) << "only the null end";
    // The enabled parameters still model four values: the ranking entropy, the show entropy, and
    // the entropy and mean of the research.
    EXPECT_EQ(v.leafValues.count, 4);

    // Turned off again: the cells and their grid dimension come back.
    v.linearGrading = 0;
    ui.Frame([&] { v.DrawUI(); });
    EXPECT_EQ(v.parameters[GRADES_MEAN].disabled, 0);
    EXPECT_EQ(v.parameters[GRADES_ENTROPY].disabled, 0);
    // Disabling leaves the type and the amount of 3 in the parameter, so enabling it is enough to
    // restore the dimension.
    EXPECT_EQ(v.gridProduct, 3);
}

// "Save" that could not write the cache keeps the old file and says so with
// a toast naming the file and the reason; a save that worked says nothing.
TEST(VotePanelFrame, AFailedSaveShowsItsToast)
{
    struct {
        const char* what;
        bool writable;
        const char* toast; // null: none
    } cases[] = {
        {"a folder that does not exist", false,
         "\"/nonexistent-brevanta-folder/Res/VotingCache.hjon\" not saved: the file cannot be written (No such file "
         "or directory)"},
        {"the cache beside the test", true, nullptr},
    };
    for (const auto& c : cases) {
        PANEL_BENCH bench;
        PANEL_UI ui;
        VOTE_VIEWER& v = *bench.viewer;
        // The viewer is built with a good path and only then redirected, so the failure happens at
        // the save and not while the bench is set up.
        if (!c.writable)
            std::snprintf(v.cachePath, sizeof(v.cachePath), "%s", "/nonexistent-brevanta-folder/Res/VotingCache.hjon");
        // A fixed pixel position: a change to the panel's top row can move the button away from
        // it. Both cases would then fail, one without its toast and the other without its file.
        const ImVec2 save(862.0f, 18.0f); // "Save", right of the rule at the top
        ui.Mouse(save, false);
        for (int frame = 0; frame < 3; ++frame)
            ui.Frame([&] { v.DrawUI(); });
        ClearToasts();
        // Press and release need a frame each, because an ImGui button fires when the mouse is
        // released over the item it was pressed on.
        ui.Mouse(save, true);
        ui.Frame([&] { v.DrawUI(); });
        ui.Mouse(save, false);
        ui.Frame([&] { v.DrawUI(); });
        ASSERT_EQ(ToastCount(), c.toast ? 1 : 0) << c.what;
        TOAST_t toast{};
        if (c.toast) {
            ASSERT_TRUE(GetToast(0, &toast)) << c.what;
            EXPECT_STREQ(toast.text, c.toast) << c.what;
        } else {
            // A good save shows no toast, so the file itself is the proof that the click reached
            // the button.
            std::FILE* saved = std::fopen(v.cachePath, "rb");
            EXPECT_NE(saved, nullptr) << "the click saved: " << c.what;
            if (saved)
                std::fclose(saved);
        }
    }
}

TEST(VotePanelFrame, ToastsKeepFramesComingUntilTheyExpire)
{
    PANEL_BENCH bench;
    PANEL_UI ui;
    VOTE_VIEWER& v = *bench.viewer;
    // Two frames first: a frame draws nothing new once every window is laid out.
    ui.Frame([&] { v.DrawUI(); });
    ui.Frame([&] { v.DrawUI(); });
    // Cleared by hand, so that a 1 read afterwards can only come from the frame drawn in between.
    v.uiRedrawWanted = 0;
    ui.Frame([&] { v.DrawUI(); });
    EXPECT_EQ(v.uiRedrawWanted, 0) << "an idle panel asks for no frame";

    // The toasts are drawn through the UI layer's slot: a drawer that tells
    // how many it drew, and which context the panel handed it.
    static ImGuiContext* drawnInto = nullptr;
    drawnInto = nullptr;
    SetToastDrawer([](ImGuiContext* ctx) {
        drawnInto = ctx;
        return ToastCount();
    });
    PushToast(kTooManyOptionsToast, nullptr);
    ui.Frame([&] { v.DrawUI(); });
    // Taken out before the checks, so the drawer does not stay installed for later tests.
    SetToastDrawer(nullptr);
    EXPECT_EQ(v.uiRedrawWanted, 1) << "a toast on screen asks for the next frame";
    EXPECT_EQ(drawnInto, ui.context) << "the panel draws the toasts into its own frame";
}

} // namespace

namespace {

// A pop-up that opens in a frame is measured hidden and drawn only in the
// next one: the panel asks for that frame, or the pop-up would wait for the
// next mouse move to show.
TEST(VotePanelFrame, AnOpeningPopupAsksForTheNextFrame)
{
    PANEL_BENCH bench;
    PANEL_UI ui;
    VOTE_VIEWER& v = *bench.viewer;
    const ImVec2 ruleCombo(100.0f, 16.0f); // the panel's first item
    ui.Mouse(ruleCombo, false);
    for (int frame = 0; frame < 3; ++frame)
        ui.Frame([&] { v.DrawUI(); });
    // Cleared before the press, once the windows have settled, so the request seen below belongs
    // to the click and not to the first layout.
    v.uiRedrawWanted = 0;
    ui.Mouse(ruleCombo, true);
    ui.Frame([&] { v.DrawUI(); });
    ui.Mouse(ruleCombo, false);
    ui.Frame([&] { v.DrawUI(); });
    EXPECT_EQ(v.uiRedrawWanted, 1) << "the rule's pop-up opened hidden; its first visible frame must follow";
    ui.Frame([&] { v.DrawUI(); });
    // The frame just drawn is the one that first shows the pop-up. The flag is cleared after it,
    // so the last check covers a frame in which the pop-up is merely open.
    v.uiRedrawWanted = 0;
    ui.Frame([&] { v.DrawUI(); });
    EXPECT_EQ(v.uiRedrawWanted, 0) << "once shown, an open pop-up asks for nothing more";
}

} // namespace
