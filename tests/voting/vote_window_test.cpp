// Tests of the vote window's overrides: its window options and its keys.
#include "memory/engine/update_step.h"
#include "vote_panel_fixture.h"
#include "voting/vote_window.h"

#include <gtest/gtest.h>

namespace {

TEST(VoteWindow, OnlyTheUiPassRuns)
{
    PANEL_BENCH bench;
    VOTE_VIEWER& v = *bench.viewer;
    v.pixelFormatOptions = 3;
    int32_t rect[4] = {0, 0, 1280, 720};
    v.PreCreateWindow(rect);
    EXPECT_EQ(v.settings.passFlags, VIEWER_PASS_UI);
    EXPECT_EQ(v.pixelFormatOptions, 3u | 0x20u);
}

TEST(VoteWindow, EveryKeyAsksForARedraw)
{
    PANEL_BENCH bench;
    VOTE_VIEWER& v = *bench.viewer;
    struct {
        uint32_t message;
        uint32_t key;
    } cases[] = {{WM_KEYDOWN, 'A'}, {WM_KEYUP, 'A'}, {WM_KEYDOWN, 0x70 /* F1 */}};
    for (const auto& c : cases) {
        v.uiRedrawWanted = 0;
        int32_t handled = 0;
        v.OnKey(c.message, c.key, 0, c.key, &handled);
        EXPECT_EQ(v.uiRedrawWanted, 1) << "message " << c.message << ", key " << c.key;
    }
}

// The window pauses its memory: the memory's update step runs no pass over
// the voters while the window is open, until the plug-in interface resumes it.
TEST(VoteWindow, TheMemoryIsPausedWhileTheWindowRuns)
{
    PANEL_BENCH bench;
    MEMORY_INTERFACE* plugin = &bench.memory;
    struct {
        const char* what;
        int32_t resume; // -1: as the window left it; else SetPaused(!resume) first
        bool running;
    } cases[] = {
        {"as the window left it", -1, false},
        {"resumed through the plug-in interface", 1, true},
        {"paused again", 0, false},
    };
    for (const auto& c : cases) {
        if (c.resume >= 0)
            plugin->SetPaused(c.resume ? 0 : 1);
        EXPECT_EQ((bench.memory.internalFlags & kMemoryRunning) != 0, c.running) << c.what;
        const uint32_t frames = bench.memory.activity.FrameCount();
        MemoryUpdateStep(&bench.memory);
        EXPECT_EQ(bench.memory.activity.FrameCount() - frames, c.running ? 1u : 0u) << c.what;
    }
}

TEST(VoteWindow, DefaultsOfTheWorkbench)
{
    PANEL_BENCH bench;
    const VOTE_VIEWER& v = *bench.viewer;
    EXPECT_EQ(v.rule, kVoteRuleBorda);
    EXPECT_EQ(v.dataView, VOTE_VIEW_ACCUMULATION);
    EXPECT_EQ(v.numberOfSimulations, 125);
    EXPECT_FLOAT_EQ(v.sectionHeight, 110.0f);
    EXPECT_EQ(v.generationSwitch, 0);
    EXPECT_EQ(v.datasetStable, 1);
    EXPECT_EQ(v.voterCount, 7);
    EXPECT_EQ(v.optionCount, 3);
    EXPECT_STREQ(kVoteWindowTitle, "Brevanti");
}

} // namespace
