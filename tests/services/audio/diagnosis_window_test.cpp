// The diagnosis window in a bare UI context: its message without a recorder,
// its own window outside any other, the history entries and their colours
// (the pre-roll stretch green, never wrapping), and the pause on Space.
#include "../../shell/ui_widget_test_context.h"

#include "services/audio/diagnosis_window.h"
#include "services/audio/recorder.h"
#include "platform/clock.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using AUDIO::DIAGNOSIS_ENTRY;

// Each Draw call puts levels and the recording flag into a recorder, renders one UI frame, and
// leaves the result in the logged text and in the diagnosis state that the tests inspect. That
// state is not a member of the fixture but is reached through DriverDiagnosisState, so it is reset
// before and after each test to keep history and pause from leaking into the next one. Where age
// matters, the tests do not wait: they draw frames first, then overwrite the entries' times, then
// draw the frame that starts a recording.
class DiagnosisWindowTest : public UI_WIDGET_TEST {
protected:
    void SetUp() override
    {
        UI_WIDGET_TEST::SetUp();
        AUDIO::ResetDriverDiagnosisState();
        ASSERT_EQ(recorder.Init(0), 1);
        // ImGui looks keys up through KeyMap, whose entries start out unassigned. Slot 0x20 of
        // KeysDown is the one the pause test sets, so without this mapping its Space press would
        // go unseen.
        ImGui::GetIO().KeyMap[ImGuiKey_Space] = 0x20;
    }
    void TearDown() override
    {
        AUDIO::ResetDriverDiagnosisState();
        UI_WIDGET_TEST::TearDown();
    }

    // One panel frame with these levels and recording state.
    void Draw(int16_t band, int16_t mean, bool recording)
    {
        recorder.bandLevel.store(band);
        recorder.meanLevel.store(mean);
        // Only the recording bit is changed, so the other flags set by Init stay as they are.
        if (recording)
            recorder.flags.fetch_or(AUDIO::RECORDER_RECORDING);
        else
            recorder.flags.fetch_and(~uint32_t(AUDIO::RECORDER_RECORDING));
        Frame([&] { AUDIO::DrawDriverDiagnosisWindow(ctx, &recorder); });
    }

    AUDIO::DIAGNOSIS_STATE& State() { return AUDIO::DriverDiagnosisState(); }

    AUDIO::RECORDER recorder;
};

TEST_F(DiagnosisWindowTest, WithoutARecorderOnlyItsMessage)
{
    Frame([&] { AUDIO::DrawDriverDiagnosisWindow(ctx, nullptr); });
    EXPECT_NE(logged.find("Pas de driver audio autoris\xC3\xA9..."), std::string::npos) << logged;
    EXPECT_EQ(logged.find("Puissance RMS"), std::string::npos) << "no plot";
    // The history is made by the first draw that has a recorder. A draw without one leaves the
    // pointer null and the index at 0, so code reading the history must allow for null.
    EXPECT_EQ(State().history, nullptr) << "no history made";
    EXPECT_EQ(State().writeIndex, 0);

    Draw(5, 5, false);
    EXPECT_NE(logged.find("Puissance RMS"), std::string::npos) << logged;
    EXPECT_NE(logged.find("Signal Buffer"), std::string::npos) << logged;
    EXPECT_NE(logged.find("Signal FFT"), std::string::npos) << logged;
    EXPECT_NE(State().history, nullptr);
}

TEST_F(DiagnosisWindowTest, OutsideAnyWindowItOpensItsOwn)
{
    struct { const char* name; bool insideWindow; bool ownWindow; } cases[] = {
        {"inside the caller's window", true, false},
        {"outside any window", false, true},
    };
    for (const auto& c : cases) {
        // The old context has to go first: CreateContext makes its result current only when no
        // context is current. A new context for each case also means that a window made by the
        // previous case cannot be found by name in this one.
        ImGui::DestroyContext(ctx);
        ctx = ImGui::CreateContext();
        ImGui::GetIO().DisplaySize = ImVec2(800.0f, 600.0f);
        // Without an ini file no saved window layout is read or written, so an earlier run cannot
        // influence this one.
        ImGui::GetIO().IniFilename = nullptr;
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        // The pixels are not used. The call builds the font atlas, which NewFrame requires.
        ImGui::GetIO().Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
        ImGui::NewFrame();
        if (c.insideWindow)
            ImGui::Begin("Caller");
        AUDIO::DrawDriverDiagnosisWindow(ctx, nullptr);
        if (c.insideWindow)
            ImGui::End();
        ImGui::Render();
        // ImGui registers a window at its first Begin, so finding the name shows that the panel
        // began a window of its own.
        EXPECT_EQ(ImGui::FindWindowByName("AUDIO::Driver Diagnosis Window") != nullptr, c.ownWindow) << c.name;
    }
}

TEST_F(DiagnosisWindowTest, ItsOwnWindowKeepsAUsableSize)
{
    // Drawn outside any window, as the memory window's audio switch draws it.
    std::vector<float> widths;
    // Several frames are drawn because a width computed from the previous frame's content would
    // drift step by step, which a single frame cannot show.
    for (int frame = 0; frame < 12; ++frame) {
        ImGui::NewFrame();
        AUDIO::DrawDriverDiagnosisWindow(ctx, &recorder);
        ImGui::Render();
        const ImGuiWindow* window = ImGui::FindWindowByName("AUDIO::Driver Diagnosis Window");
        ASSERT_NE(window, nullptr);
        widths.push_back(window->Size.x);
    }
    const ImGuiWindow* window = ImGui::FindWindowByName("AUDIO::Driver Diagnosis Window");
    // The level plot has a bar per history entry: a pixel each at least,
    // beside the plots' margin of 20 and the window's padding.
    const float plotWidth = window->ContentRegionRect.GetWidth() - 20.0f;
    EXPECT_GE(plotWidth, static_cast<float>(AUDIO::kDiagnosisHistoryEntries)) << "window " << window->Size.x;
    EXPECT_EQ(widths.front(), widths.back()) << "the window does not shrink from frame to frame";
    EXPECT_GE(window->Size.y, 300.0f) << "a whole plot is seen (its height is 300)";
}

TEST_F(DiagnosisWindowTest, EntriesCopyTheLevelsAndColourTheRecording)
{
    for (int16_t i = 0; i < 6; ++i)
        Draw(static_cast<int16_t>(10 + i), static_cast<int16_t>(100 + i), false);
    DIAGNOSIS_ENTRY* h = State().history;
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(State().writeIndex, 6);
    // Entries 0 and 1 lie more than the pre-roll time before the start,
    // entries 2 to 5 just before it.
    const int64_t now = platform::PerformanceCounter();
    // Times are counter ticks, not seconds. Ten times the frequency is 10 s back, far outside the
    // 0.4 s pre-roll whatever the counter's rate.
    h[0].time = h[1].time = now - 10 * platform::PerformanceFrequency();
    for (int i = 2; i < 6; ++i)
        h[i].time = now;
    // The change to recording triggers the walk back: entries 5 to 2 turn green and the walk stops
    // at entry 1, which is too old. The frame itself becomes entry 6, in red.
    Draw(700, 90, true);
    Draw(800, 80, true);

    const uint32_t grey = AUDIO::kDiagnosisGrey, green = AUDIO::kDiagnosisGreen, red = AUDIO::kDiagnosisRed;
    // The ninth colour belongs to entry 8, which no frame has written: unused entries are grey
    // with level 0.
    const uint32_t colours[] = {grey, grey, green, green, green, green, red, red, grey};
    const int16_t bands[] = {10, 11, 12, 13, 14, 15, 700, 800, 0};
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(h[i].colour, colours[i]) << "entry " << i;
        EXPECT_EQ(h[i].bandLevel, bands[i]) << "entry " << i;
    }
    EXPECT_EQ(h[3].meanLevel, 103);
    EXPECT_FLOAT_EQ(h[3].preRollTime, 0.4f);
    EXPECT_EQ(h[3].analysisWindow, 4096u);
    // This is the highest mean so far, from entry 5. The later means of 90 and 80 do not lower it.
    EXPECT_FLOAT_EQ(State().largestMean, 105.0f);
    EXPECT_EQ(State().writeIndex, 8);
}

TEST_F(DiagnosisWindowTest, ThePreRollWalkStopsAtTheFirstEntry)
{
    // A recording starting within 0.4 s of the panel's first frames: the
    // entries at the end of the block are never coloured, however recent.
    Draw(10, 10, false);
    DIAGNOSIS_ENTRY* h = State().history;
    const int64_t now = platform::PerformanceCounter();
    h[0].time = now;
    // This is the slot a walk wrapping round from entry 0 would reach next. Its recent time would
    // let it turn green, so a grey slot shows that the walk stopped.
    h[AUDIO::kDiagnosisHistoryEntries - 1].time = now;
    Draw(500, 10, true);
    EXPECT_EQ(h[0].colour, AUDIO::kDiagnosisGreen);
    EXPECT_EQ(h[1].colour, AUDIO::kDiagnosisRed);
    EXPECT_EQ(h[AUDIO::kDiagnosisHistoryEntries - 1].colour, AUDIO::kDiagnosisGrey);
}

TEST_F(DiagnosisWindowTest, PauseFreezesTheHistoryWhileTheIndexMoves)
{
    Draw(10, 10, false);
    Draw(20, 20, false);
    ImGuiIO& io = ImGui::GetIO();
    io.KeysDown[0x20] = true; // Space, for one frame
    Draw(30, 30, false);
    io.KeysDown[0x20] = false;
    ASSERT_EQ(State().paused, 1);
    ASSERT_EQ(State().writeIndex, 3);
    // The copy is taken after the frame that paused, so the test does not settle whether that
    // frame still wrote its own entry.
    const std::vector<DIAGNOSIS_ENTRY> before(State().history, State().history + AUDIO::kDiagnosisHistoryEntries);

    for (int i = 0; i < 4; ++i)
        Draw(400, 400, true);
    EXPECT_EQ(State().writeIndex, 7) << "the index moves on each drawn frame";
    for (int i = 0; i < AUDIO::kDiagnosisHistoryEntries; ++i) {
        ASSERT_EQ(State().history[i].bandLevel, before[i].bandLevel) << "entry " << i;
        ASSERT_EQ(State().history[i].colour, before[i].colour) << "entry " << i;
        ASSERT_EQ(State().history[i].time, before[i].time) << "entry " << i;
    }

    io.KeysDown[0x20] = true;
    // Seven frames are drawn by now, so the frame that lifts the pause moves the index from 7 to 8
    // and the next one writes entry 8.
    Draw(400, 400, true);
    io.KeysDown[0x20] = false;
    EXPECT_EQ(State().paused, 0);
    Draw(500, 400, true);
    EXPECT_EQ(State().history[8].bandLevel, 500) << "updates again";
    EXPECT_EQ(State().history[8].colour, AUDIO::kDiagnosisRed);
}

} // namespace
