// The reactivation monitor's timeline rendered on a GL context (run under
// Xvfb): one wave of three recorded reactivations of a concept, the strongest
// drawn red. The frame is kept as a screenshot (artefacts/memory_ui/ beside
// the test program) and its pixels are checked.
#include "../shell/gui_gl_test.h"

#include "memory/model/concept.h"
#include "memory/model/memory.h"
#include "memory/model/relation.h"
#include "memory_ui/memory_filter_window.h"
#include "memory_ui/memory_gui.h"
#include "memory_ui/reactivation_monitor.h"
#include "private_config_path.h"

#include "imgui.h"

#include <cmath>
#include <memory>
#include <string>

namespace {

// Records one wave of three events, draws the monitor's window into a frame of 640 by 400 and
// checks the colour where two of the events lie. SetUp makes the memory, a viewer on it and then
// the changes; the viewer must exist before the flushes, or its monitor would record nothing.
// DrawFrame builds a frame, draws it and reads the pixels back, and the test asks the monitor for
// an event's position to find its pixel. The viewer is destroyed before the memory it was given.
class ReactivationTimelineGl : public GUI_GL_TEST_SIZED<640, 400> {
protected:
    void SetUp() override
    {
        GUI_GL_TEST_SIZED::SetUp();
        // A fatal failure in the base's SetUp returns only from that function, so it is asked for
        // here before going on.
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(config.Made());
        // Set before the viewer is made, so that the viewer works with the test's own settings
        // file from the start.
        SetMemConfigPath(config.Path());
        memory.reset(new MEMORY());
        viewer.reset(new MEMORYGUI(memory.get(), nullptr));
        monitor = viewer->reactivationMonitor;
        owner = memory->CreateConcept(nullptr, "owner", 0, 1.0f);
        CONCEPT* has = memory->CreateConcept(nullptr, "has", 0, 1.0f);
        const int64_t energies[3] = {10, 40, 20};
        for (int i = 0; i < 3; ++i) {
            CONCEPT* target = memory->CreateConcept(nullptr, ("t" + std::to_string(i)).c_str(), 0, 1.0f);
            RELATION* relation = CONCEPT::CreateRelation(owner, has, target, nullptr, 1.0f, 0);
            ASSERT_NE(relation, nullptr);
            memory->changeContext[0] = 0;
            // All three events are in wave 0 and differ by their index, which sets them side by
            // side when the axis goes by wave.
            memory->changeContext[1] = i;
            memory->QueueRelationChange(
                RELATION_CHANGE_t(relation->FindEndEntryOf(owner), 1, 0, energies[i], -1, -1));
            memory->FlushDeferredChanges(0, -1, 1);
        }
        // The maximum is a global and would carry over from an earlier test in the process.
        // Drawing brings it up to the strongest energy.
        g_ReactivationEnergyMaximum = 0;
        monitor->style.timeAxis.Reset(0.01); // 100 px per event
    }
    void TearDown() override
    {
        // The viewer holds a pointer to the memory, so it goes first; the settings path is given
        // up only when both are gone.
        viewer.reset();
        memory.reset();
        SetMemConfigPath(nullptr);
        GUI_GL_TEST_SIZED::TearDown();
    }

    void DrawFrame()
    {
        ASSERT_TRUE(gui.NewFrame(input, kWidth, kHeight));
        ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f), ImGuiCond_Once);
        ImGui::SetNextWindowSize(ImVec2(static_cast<float>(kWidth), static_cast<float>(kHeight)), ImGuiCond_Once);
        // The range passed reaches half a unit past the recording at both ends, which keeps the
        // first and last dots off the border.
        monitor->DrawWindow(gui.context, "Reactivations", ImGuiWindowFlags_NoSavedSettings, true, &open,
                            monitor->XLength() + 0.5, -0.5);
        gui.EndFrame();
        DrawAndReadBack();
    }

    PRIVATE_CONFIG_PATH config;
    std::unique_ptr<MEMORY> memory;
    std::unique_ptr<MEMORYGUI> viewer;
    REACTIVATION_MONITOR* monitor = nullptr;
    CONCEPT* owner = nullptr;
    bool open = true;
};

TEST_F(ReactivationTimelineGl, TheStrongestEventIsRedScreenshot)
{
    DrawFrame();
    // The first frame settles the layout and the energy maximum; the second is the one kept and
    // read.
    DrawFrame();
    ASSERT_NE(KeepScreenshot("memory_ui", "reactivation_timeline.png"), "");
    const REACTIVATION_EVENT_t& strongest = monitor->live.waves[0].events[1];
    const float x = monitor->TimeToX(REACTIVATION_RECORDER::EventX(monitor->live, strongest, kReactivationXByWave));
    // Two pixels above the dots' centres: the wave's joining lines pass through them.
    const float y = monitor->ConceptRowY(owner) - 2.0f;
    // The pixel has red in its lowest byte, then green, then blue. The limits leave room for
    // blending at the dot's edge.
    const uint32_t centre = RgbAtPixel(static_cast<int32_t>(std::floor(x)), static_cast<int32_t>(std::floor(y)));
    EXPECT_GT(centre & 0xFF, 0xC0u) << "red";
    EXPECT_LT((centre >> 8) & 0xFF, 0x40u);
    EXPECT_LT((centre >> 16) & 0xFF, 0x40u);
    // Energy 10 against the maximum of 40, so its colour lies well away from red.
    const REACTIVATION_EVENT_t& weakest = monitor->live.waves[0].events[0];
    const float xw = monitor->TimeToX(REACTIVATION_RECORDER::EventX(monitor->live, weakest, kReactivationXByWave));
    const uint32_t weak = RgbAtPixel(static_cast<int32_t>(std::floor(xw)), static_cast<int32_t>(std::floor(y)));
    EXPECT_GT((weak >> 16) & 0xFF, 0x80u) << "the weakest event towards blue";
}

} // namespace
