// The reactivation monitor drawn as a timeline window in the viewer's UI
// context (frames built, not rendered): the colours its events take, the
// selected concept's track and the texts of a relation stack.
#include "memory_ui_fixture.h"

#include "memory/model/relation.h"
#include "memory_ui/reactivation_monitor.h"

#include <unistd.h>

#include <cstdio>
#include <set>
#include <string>

namespace {

// Draws the monitor's window into UI draw lists and judges it by the vertex colours and the state
// the monitor keeps, so no graphics device is needed. SetUp records one wave of three events
// through real flushes, and DrawFrame turns a whole frame into the set of colours used in it.
// Mouse input is set before a frame and takes effect in it, and positions are known only once a
// frame has been laid out, which is why the tests draw before they look or click.
constexpr uint32_t kRed = 0xFF0000FFu;
constexpr uint32_t kGrey = 0xFF555555u;
// Colours are packed with alpha in the highest byte, then blue, green and red. This one is
// therefore opaque yellow and the next one magenta.
constexpr uint32_t kLive = 0xFF00FFFFu;
constexpr uint32_t kLoaded = 0xFFFF00FFu;

class ReactivationTimelineTest : public MEMORY_UI_TEST {
protected:
    void SetUp() override
    {
        MEMORY_UI_TEST::SetUp();
        monitor = viewer->reactivationMonitor;
        ASSERT_NE(monitor, nullptr);
        // Cleared so that the 40 expected after drawing can come only from this test's events, not
        // from a global left by another test.
        g_ReactivationEnergyMaximum = 0;
        owner = Concept("owner");
        CONCEPT* has = Concept("has");
        for (int i = 0; i < 3; ++i)
            relations[i] = CONCEPT::CreateRelation(owner, has, Concept(("t" + std::to_string(i)).c_str()), nullptr,
                                                   1.0f, 0);
        // One wave of three events; the second is the strongest.
        const int64_t energies[3] = {10, 40, 20};
        for (int i = 0; i < 3; ++i) {
            memory->changeContext[0] = 0;
            // The index keeps the three events of the wave apart; events[1] is thus the one with
            // energy 40.
            memory->changeContext[1] = i;
            memory->QueueRelationChange(
                RELATION_CHANGE_t(relations[i]->FindEndEntryOf(owner), 1, 0, energies[i], -1, -1));
            memory->FlushDeferredChanges(0, -1, 1);
        }
        monitor->style.timeAxis.Reset(0.01); // 100 px per event
    }
    void TearDown() override
    {
        if (!tracePath.empty())
            std::remove(tracePath.c_str());
        MEMORY_UI_TEST::TearDown();
    }

    // One frame of the monitor in a window of 700 x 400 at (0, 0); the
    // colours of every vertex drawn.
    std::set<uint32_t> DrawFrame()
    {
        // A set tells whether a colour was used at all, not where or how often.
        std::set<uint32_t> colours;
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
        ImGui::SetNextWindowSize(ImVec2(700.0f, 400.0f));
        monitor->DrawWindow(ctx, "Reactivations", ImGuiWindowFlags_NoSavedSettings, true, nullptr,
                            monitor->XLength() + 0.5, -0.5);
        ImGui::Render();
        // The draw data belong to the UI and last only until the next frame begins, so the colours
        // are copied out.
        const ImDrawData* data = ImGui::GetDrawData();
        for (int i = 0; i < data->CmdListsCount; ++i)
            for (const ImDrawVert& v : data->CmdLists[i]->VtxBuffer)
                colours.insert(v.col);
        return colours;
    }

    REACTIVATION_MONITOR* monitor = nullptr;
    CONCEPT* owner = nullptr;
    RELATION* relations[3] = {};
    std::string tracePath;
};

TEST_F(ReactivationTimelineTest, WithoutALoadedRecordingTheStrongestEventIsRed)
{
    // Far outside the window, so that nothing is hovered and no highlight adds its colours.
    SetMouse(ImVec2(-1000.0f, -1000.0f));
    DrawFrame();
    const std::set<uint32_t> colours = DrawFrame();
    EXPECT_EQ(g_ReactivationEnergyMaximum, 40);
    EXPECT_TRUE(colours.count(kRed)) << "the event of energy 40";
    const REACTIVATION_EVENT_t& weakest = monitor->live.waves[0].events[0];
    // Asked for after drawing, when the maximum is 40; the same event could take another colour
    // against another maximum.
    const uint32_t weak = REACTIVATION_EVENT_t::WaveColour(weakest);
    EXPECT_NE(weak, kRed);
    EXPECT_TRUE(colours.count(weak)) << "the event of energy 10, towards blue";
    EXPECT_FALSE(colours.count(kGrey));
}

TEST_F(ReactivationTimelineTest, ARecordingLoadedBackDrawsEveryPairGrey)
{
    tracePath = ::testing::TempDir() + "timeline_" + std::to_string(getpid()) + ".reac.hjson";
    // The live recording stays as it is, so after the load both recorders hold the same three
    // events and each event has its equal.
    ASSERT_TRUE(monitor->SaveTracesTo(tracePath.c_str(), monitor->live));
    ASSERT_EQ(monitor->LoadTraces(tracePath.c_str(), 0, 1), 1);
    ASSERT_EQ(monitor->loaded.EventCount(), 3);
    SetMouse(ImVec2(-1000.0f, -1000.0f));
    DrawFrame();
    const std::set<uint32_t> colours = DrawFrame();
    EXPECT_TRUE(colours.count(kGrey));
    // Neither recording's own colour may show, since no event is without its partner.
    EXPECT_FALSE(colours.count(kLive));
    EXPECT_FALSE(colours.count(kLoaded));
    EXPECT_FALSE(colours.count(kRed)) << "no event is coloured by its energy";
}

TEST_F(ReactivationTimelineTest, ClickingAConceptNameSelectsItAndAgainHidesItsTrack)
{
    SetMouse(ImVec2(-1000.0f, -1000.0f));
    // The legend's rectangle and the rows read below are filled in by a drawn frame.
    DrawFrame();
    EXPECT_STREQ(monitor->selectedLabel, "No Selected Concept");
    // The second track belongs to the selected concept and starts hidden, as nothing is selected.
    EXPECT_TRUE(monitor->tracks[1].flags & TRACK_HIDDEN);
    // Three pixels inside the legend's right edge, at the height of the owner's row.
    const ImVec2 name(monitor->tracks[0].legend.Max.x - 3.0f, monitor->RowY(monitor->ConceptRow(owner)));
    struct {
        const char* what;
        const char* label;
        bool hidden;
    } steps[] = {
        {"first click", "owner", false},
        {"second click", "No Selected Concept", true},
    };
    // The steps build on each other: the second click undoes the first, at the same place.
    for (const auto& step : steps) {
        // The button goes down in one frame and up in the next, because the UI finds a click by
        // comparing the button between frames.
        SetMouse(name, 0, true);
        DrawFrame();
        SetMouse(name, 0, false);
        DrawFrame();
        EXPECT_STREQ(monitor->selectedLabel, step.label) << step.what;
        EXPECT_EQ((monitor->tracks[1].flags & TRACK_HIDDEN) != 0, step.hidden) << step.what;
        // The pointer, the label and the hidden flag have to change together; a hidden track goes
        // with a null concept.
        EXPECT_EQ(monitor->selectedConcept, step.hidden ? nullptr : owner) << step.what;
    }
}

TEST_F(ReactivationTimelineTest, ANarrowColumnShowsNoTexts)
{
    const REACTIVATION_EVENT_t& event = monitor->live.waves[0].events[1];
    struct {
        float width;
        bool texts;
    } cases[] = {{340.0f, false}, {200.0f, false}, {342.0f, true}};
    // The rows close in on the limit from both sides: 340 pixels give no texts and 342 do.
    for (const auto& c : cases) {
        // Starts as false, so a callback that never ran would fail the widest row.
        bool texts = false;
        // The window's draw list exists only while a window is being built, so the call is made
        // inside the frame and its result checked afterwards.
        WindowFrame([&] {
            texts = monitor->DrawRelations(monitor->tracks[1], ImGui::GetWindowDrawList(), monitor->live,
                                           kReactivationXByWave, event, 10.0f, 10.0f + c.width);
        });
        EXPECT_EQ(texts, c.texts) << "column of " << c.width << " px";
    }
}

} // namespace
