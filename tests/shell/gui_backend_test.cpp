// The UI backend without GL: set-up (key map, input timing), the new frame's
// time step and input (pen queues, lock keys, held keys), typed characters,
// the busy flag, the draw hash of frames, and text at the UI boundary.
#include "shell/ui/gui_backend.h"

#include "gui_backend_fixture.h"
#include "ui_lock_holder.h"

#include "core/exe_path.h"
#include "shell/ui/gui_draw_hash.h"

#include "imgui.h"
#include "imgui_internal.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cfloat>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

// A backend set up without a device: the font atlas is built, nothing is
// uploaded, frames can be run and hashed.
class GuiFrames : public GUI_BACKEND_TEST {
protected:
    ImGuiIO& Io() { return ImGui::GetIO(); }

    // One UI frame at the display size drawing ui; returns its draw hash.
    uint32_t Frame(const std::function<void()>& ui, int32_t width = 320, int32_t height = 200)
    {
        if (!gui.NewFrame(input, width, height, held)) {
            ADD_FAILURE() << "no frame started";
            return 0;
        }
        if (ui)
            ui();
        return gui.EndFrame();
    }

    // A small panel with a frame widget and a text.
    static void Panel(float x, float y, const char* text, uint32_t windowBg = 0)
    {
        if (windowBg)
            ImGui::PushStyleColor(ImGuiCol_WindowBg, windowBg);
        ImGui::SetNextWindowPos(ImVec2(x, y), ImGuiCond_Always);
        ImGui::SetNextWindowSize(ImVec2(160, 80), ImGuiCond_Always);
        ImGui::Begin("Panel", nullptr, ImGuiWindowFlags_NoSavedSettings);
        ImGui::TextUnformatted(text);
        bool on = false;
        ImGui::Checkbox("box", &on);
        ImGui::End();
        if (windowBg)
            ImGui::PopStyleColor();
    }

    // A panel with one button at (20, 40), 120 x 30 (the pointer at (60, 55)
    // rests on it); 1 when the button was pressed in this frame.
    static int ButtonPanel()
    {
        ImGui::SetNextWindowPos(ImVec2(0, 0), ImGuiCond_Always);
        ImGui::SetNextWindowSize(ImVec2(200, 100), ImGuiCond_Always);
        ImGui::Begin("Panel", nullptr, ImGuiWindowFlags_NoSavedSettings);
        ImGui::SetCursorPos(ImVec2(20, 40));
        const bool pressed = ImGui::Button("Re-do votes", ImVec2(120, 30));
        ImGui::End();
        return pressed ? 1 : 0;
    }

    const uint32_t* held = nullptr;
};

TEST_F(GuiFrames, SetupMapsTheKeysAndTheInputTiming)
{
    struct {
        const char* name;
        int key;
        int virtualKey;
    } cases[] = {
        {"Tab", ImGuiKey_Tab, 0x09},         {"Left", ImGuiKey_LeftArrow, 0x25}, {"Right", ImGuiKey_RightArrow, 0x27},
        {"Up", ImGuiKey_UpArrow, 0x26},      {"Down", ImGuiKey_DownArrow, 0x28}, {"Home", ImGuiKey_Home, 0x24},
        {"End", ImGuiKey_End, 0x23},         {"Insert", ImGuiKey_Insert, 0x2D},  {"Delete", ImGuiKey_Delete, 0x2E},
        {"Backspace", ImGuiKey_Backspace, 0x08}, {"Space", ImGuiKey_Space, 0x20}, {"Enter", ImGuiKey_Enter, 0x0D},
        {"Escape", ImGuiKey_Escape, 0x1B},   {"A", ImGuiKey_A, 0x41},            {"C", ImGuiKey_C, 0x43},
        {"V", ImGuiKey_V, 0x56},             {"X", ImGuiKey_X, 0x58},            {"Y", ImGuiKey_Y, 0x59},
        {"Z", ImGuiKey_Z, 0x5A},
        {"Page Up stays unmapped", ImGuiKey_PageUp, -1}, {"Page Down stays unmapped", ImGuiKey_PageDown, -1},
    };
    const ImGuiIO& io = Io();
    for (const auto& c : cases)
        EXPECT_EQ(io.KeyMap[c.key], c.virtualKey) << c.name;
    EXPECT_FLOAT_EQ(io.MouseDoubleClickTime, 0.25f) << "half the double-click time";
    EXPECT_EQ(io.MouseDoubleClickMaxDist, 6.0f);
    EXPECT_EQ(io.MouseDragThreshold, 6.0f);
    EXPECT_EQ(io.KeyRepeatDelay, 0.25f);
    EXPECT_EQ(io.KeyRepeatRate, 0.05f);
    EXPECT_EQ(io.IniFilename, nullptr) << "the backend reads and writes the window settings itself";
    const std::string log = io.LogFilename;
    EXPECT_EQ(log.substr(log.size() - 13), "imgui_log.txt");
    EXPECT_NE(io.BackendFlags & ImGuiBackendFlags_RendererHasVtxOffset, 0) << "large lists come with vertex offsets";
    EXPECT_NE(io.Fonts->Fonts.Size, 0) << "the default font went into the atlas";
    EXPECT_TRUE(io.Fonts->IsBuilt());
}

TEST_F(GuiFrames, TimeStepStartsNearZeroAndIsNeverZero)
{
    Frame(nullptr);
    EXPECT_EQ(Io().DeltaTime, GUI_MIN_TIME_STEP) << "the first step of a backend";
    for (int i = 0; i < 3; ++i) {
        Frame(nullptr);
        EXPECT_GE(Io().DeltaTime, GUI_MIN_TIME_STEP) << "frame " << i;
        EXPECT_LT(Io().DeltaTime, 5.0f) << "frame " << i;
    }
}

TEST_F(GuiFrames, NoFrameBeforeSetupOrInsideAFrame)
{
    GUI fresh;
    EXPECT_FALSE(fresh.NewFrame(input, 100, 100)) << "no context";
    ASSERT_TRUE(fresh.CreateContext());
    EXPECT_FALSE(fresh.NewFrame(input, 100, 100)) << "not set up";
    EXPECT_EQ(fresh.EndFrame(), 0u) << "no frame to end";
    ASSERT_TRUE(gui.NewFrame(input, 100, 100));
    EXPECT_FALSE(gui.NewFrame(input, 100, 100)) << "a frame is already running";
    gui.EndFrame();
}

TEST_F(GuiFrames, PenModeTakesQueuedButtonsLastInFirstOut)
{
    input.modifiers = INPUT_MOD_PEN;
    input.x = 10;
    input.y = 20;
    input.buttons = 0x4; // middle: kept from before in pen mode
    input.leftQueue[0] = 1;
    input.leftQueue[1] = 0;
    input.leftQueue[2] = 1;
    input.leftCount = 3;
    input.rightCount = 0;
    Io().MouseDown[2] = true;
    struct {
        bool left;
        int32_t countAfter;
    } steps[] = {{true, 2}, {false, 1}, {true, 0}, {false, 0}};
    for (size_t i = 0; i < std::size(steps); ++i) {
        Frame(nullptr);
        EXPECT_EQ(Io().MouseDown[0], steps[i].left) << "frame " << i;
        EXPECT_EQ(input.leftCount, steps[i].countAfter) << "frame " << i;
        EXPECT_FALSE(Io().MouseDown[1]) << "an empty right queue reads as up, frame " << i;
        EXPECT_TRUE(Io().MouseDown[2]) << "the middle button keeps its state, frame " << i;
    }
}

TEST_F(GuiFrames, PenReleaseCountdownHidesTheMouse)
{
    input.modifiers = INPUT_MOD_PEN;
    input.x = 30;
    input.y = 40;
    input.penReleaseCountdown = 2;
    Frame(nullptr);
    EXPECT_EQ(Io().MousePos.x, 30.0f) << "one frame still hovers";
    EXPECT_EQ(input.penReleaseCountdown, 1);
    Frame(nullptr);
    EXPECT_EQ(input.penReleaseCountdown, 0);
    EXPECT_EQ(Io().MousePos.x, -FLT_MAX) << "the mouse is gone after a pen tap";
    // Outside pen mode the countdown is not touched and buttons come from the word.
    input.modifiers = 0;
    input.penReleaseCountdown = 2;
    input.buttons = 0x1B;
    Frame(nullptr);
    EXPECT_EQ(input.penReleaseCountdown, 2);
    EXPECT_EQ(Io().MousePos.x, 30.0f);
    const bool expected[5] = {true, true, false, true, true};
    for (int b = 0; b < 5; ++b)
        EXPECT_EQ(Io().MouseDown[b], expected[b]) << "button " << b;
}

TEST_F(GuiFrames, ModifiersAndLockKeysComeFromTheModifierByte)
{
    struct {
        const char* name;
        uint32_t modifiers;
        bool ctrl, shift, alt;
        int32_t caps, num, scroll;
    } cases[] = {
        {"nothing", 0, false, false, false, 0, 0, 0},
        {"Ctrl", INPUT_MOD_CTRL, true, false, false, 0, 0, 0},
        {"Shift and Alt", INPUT_MOD_SHIFT | INPUT_MOD_ALT, false, true, true, 0, 0, 0},
        {"the Windows key is not passed", INPUT_MOD_WIN, false, false, false, 0, 0, 0},
        {"lock keys", INPUT_MOD_CAPS_LOCK | INPUT_MOD_NUM_LOCK | INPUT_MOD_SCROLL_LOCK, false, false, false, 1, 1, 1},
        {"Num Lock alone", INPUT_MOD_NUM_LOCK, false, false, false, 0, 1, 0},
    };
    for (const auto& c : cases) {
        input.modifiers = c.modifiers;
        Frame(nullptr);
        EXPECT_EQ(Io().KeyCtrl, c.ctrl) << c.name;
        EXPECT_EQ(Io().KeyShift, c.shift) << c.name;
        EXPECT_EQ(Io().KeyAlt, c.alt) << c.name;
        EXPECT_FALSE(Io().KeySuper) << c.name;
        EXPECT_EQ(gui.Data()->capsLock, c.caps) << c.name;
        EXPECT_EQ(gui.Data()->numLock, c.num) << c.name;
        EXPECT_EQ(gui.Data()->scrollLock, c.scroll) << c.name;
    }
}

// A UI of its own, fed keys as the viewer feeds them: the UI's key table and
// the viewer's record of the keys held.
struct KEYED_GUI {
    GUI gui;
    INPUT_STATE_t in;
    uint32_t keys[8] = {};
    KEYED_GUI()
    {
        in.Clear();
        if (gui.CreateContext())
            gui.Setup(nullptr, nullptr);
    }
    void Press(uint32_t vk, bool down)
    {
        if (down)
            keys[vk >> 5] |= 1u << (vk & 31);
        else
            keys[vk >> 5] &= ~(1u << (vk & 31));
        gui.SetKeyDown(vk, down);
    }
};

// CTRL held, then M tapped and CTRL let go before the next frame: that frame
// sees CTRL+M as typed, the one after sees neither.
TEST_F(GuiFrames, AChordTappedInsideOneFrameIsSeenWhole)
{
    KEYED_GUI keyed;
    GUI& chordGui = keyed.gui;
    ASSERT_TRUE(chordGui.HasContext());
    auto press = [&](uint32_t vk, bool down) { keyed.Press(vk, down); };
    auto frame = [&](bool* ctrl, bool* m) {
        ASSERT_TRUE(chordGui.NewFrame(keyed.in, 320, 200, keyed.keys));
        const ImGuiIO& io = ImGui::GetIO();
        *ctrl = io.KeysDown[0x11];
        *m = io.KeysDown[int{'M'}];
        chordGui.EndFrame();
    };
    bool ctrl = false, m = false;
    press(0x11, true);
    frame(&ctrl, &m);
    EXPECT_TRUE(ctrl);
    EXPECT_FALSE(m);
    press('M', true);
    press('M', false);
    press(0x11, false);
    frame(&ctrl, &m);
    EXPECT_TRUE(ctrl) << "CTRL was down when M was pressed";
    EXPECT_TRUE(m);
    EXPECT_TRUE(chordGui.InputCatchUpDue());
    frame(&ctrl, &m);
    EXPECT_FALSE(ctrl);
    EXPECT_FALSE(m);
    // A release with no press since the last frame is not held back.
    press(0x11, true);
    frame(&ctrl, &m);
    press(0x11, false);
    frame(&ctrl, &m);
    EXPECT_FALSE(ctrl);
}

// A frame whose panels could not read the keys (one gave up waiting for a
// lock) hands them on: CTRL+SHIFT+M, tapped before that frame or let go just
// after it, is seen whole by the next frame and let go by the one after.
TEST_F(GuiFrames, AChordAFrameCouldNotShowIsShownByTheNextFrame)
{
    constexpr uint32_t kCtrl = 0x11, kShift = 0x10, kM = 'M';
    struct CASE {
        const char* name;
        bool releasedBeforeTheFrame; // else released after it, before the next
    };
    const CASE cases[] = {{"tapped inside one frame", true}, {"let go after the frame", false}};
    for (const CASE& c : cases) {
        KEYED_GUI keyed;
        GUI& chordGui = keyed.gui;
        ASSERT_TRUE(chordGui.HasContext());
        auto press = [&](uint32_t vk, bool down) { keyed.Press(vk, down); };
        auto releaseAll = [&] {
            press(kShift, false);
            press(kCtrl, false);
            press(kM, false);
        };
        auto chordDown = [&] {
            EXPECT_TRUE(chordGui.NewFrame(keyed.in, 320, 200, keyed.keys));
            const ImGuiIO& io = ImGui::GetIO();
            const bool down = io.KeysDown[kCtrl] && io.KeysDown[kShift] && io.KeysDown[kM];
            const bool anyDown = io.KeysDown[kCtrl] || io.KeysDown[kShift] || io.KeysDown[kM];
            chordGui.EndFrame();
            return down ? 2 : anyDown ? 1 : 0;
        };
        ASSERT_EQ(chordDown(), 0) << c.name;
        press(kCtrl, true);
        press(kShift, true);
        press(kM, true);
        if (c.releasedBeforeTheFrame)
            releaseAll();
        EXPECT_EQ(chordDown(), 2) << c.name;
        chordGui.ShowKeysAgainNextFrame();
        if (!c.releasedBeforeTheFrame)
            releaseAll();
        EXPECT_EQ(chordDown(), 2) << c.name << ": the frame after the unseen one";
        EXPECT_EQ(chordDown(), 0) << c.name << ": then the keys are let go";
    }
}

TEST_F(GuiFrames, KeysNotHeldAnyMoreAreReleased)
{
    uint32_t keys[8] = {};
    held = keys;
    gui.SetKeyDown('S', true);
    gui.SetKeyDown(0x25, true);
    keys['S' >> 5] |= 1u << ('S' & 31);
    Frame(nullptr);
    EXPECT_TRUE(gui.IsKeyDown('S')) << "still held";
    EXPECT_FALSE(gui.IsKeyDown(0x25)) << "released while the window was away";
    EXPECT_FALSE(gui.IsKeyDown(300)) << "out of range";
    gui.SetKeyDown(300, true); // ignored
}

// Input that comes and goes between two frames still reaches the library: the
// press is shown for one frame, the release at the next, and the backend asks
// for that next frame.
TEST_F(GuiFrames, PressesShorterThanAFrameAreShownForOneFrame)
{
    enum { PRESS, RELEASE, FRAME };
    struct STEP {
        int what;
        bool down = false;    // FRAME: the library's down flag after the frame started
        bool catchUp = false; // FRAME: another frame is asked for
    };
    struct {
        const char* what;
        bool key; // else the left mouse button
        std::vector<STEP> steps;
    } cases[] = {
        {"a click inside one frame", false, {{PRESS}, {RELEASE}, {FRAME, true, true}, {FRAME, false, false}}},
        {"a held button", false, {{PRESS}, {FRAME, true, false}, {FRAME, true, false}, {RELEASE}, {FRAME, false, false}}},
        {"a tap inside one frame", true, {{PRESS}, {RELEASE}, {FRAME, true, true}, {FRAME, false, false}}},
        // Each press has a frame of its own, with a frame that shows the key
        // up between them: two presses are two for the library.
        {"tapped, then pressed again", true,
         {{PRESS}, {RELEASE}, {PRESS}, {FRAME, true, true}, {FRAME, false, true}, {FRAME, true, false}, {FRAME, true, false}}},
        {"a tap, and a second tap before the catch-up frame", true,
         {{PRESS}, {RELEASE}, {FRAME, true, true}, {PRESS}, {RELEASE}, {FRAME, false, true}, {FRAME, true, true},
          {FRAME, false, false}}},
        {"a held key", true, {{PRESS}, {FRAME, true, false}, {RELEASE}, {FRAME, false, false}}},
    };
    for (const auto& c : cases) {
        GUI fresh;
        ASSERT_TRUE(fresh.CreateContext());
        fresh.Setup(nullptr, nullptr);
        INPUT_STATE_t in;
        in.Clear();
        uint32_t keys[8] = {};
        constexpr uint32_t kKey = 'E';
        int frame = 0;
        for (const STEP& step : c.steps) {
            if (step.what == FRAME) {
                ASSERT_TRUE(fresh.NewFrame(in, 320, 200, keys)) << c.what;
                const ImGuiIO& io = ImGui::GetIO(); // the frame's context is current
                const bool down = c.key ? io.KeysDown[kKey] : io.MouseDown[0];
                fresh.EndFrame();
                EXPECT_EQ(down, step.down) << c.what << ", frame " << frame;
                EXPECT_EQ(fresh.InputCatchUpDue(), step.catchUp) << c.what << ", frame " << frame;
                ++frame;
            } else if (c.key) {
                // As the window procedure does: its key record, then the backend.
                if (step.what == PRESS)
                    keys[kKey >> 5] |= 1u << (kKey & 31);
                else
                    keys[kKey >> 5] &= ~(1u << (kKey & 31));
                fresh.SetKeyDown(kKey, step.what == PRESS);
            } else {
                const uint32_t now = step.what == PRESS ? 1u : 0u;
                fresh.NoteButtonsPressed(now & ~in.buttons);
                in.buttons = now;
            }
        }
    }
    ImGui::SetCurrentContext(gui.context);
}

// The click a user makes on a button the pointer rests on, press and release
// reaching the program between two frames, presses the button.
TEST_F(GuiFrames, AQuickClickPressesAButton)
{
    int clicks = 0;
    auto ui = [&] { clicks += ButtonPanel(); };
    input.x = 60;
    input.y = 55;
    Frame(ui);
    Frame(ui); // the pointer rests on the button
    gui.NoteButtonsPressed(1);
    input.buttons = 0; // released before the next frame
    for (int i = 0; i < 3 && (i < 2 || gui.InputCatchUpDue()); ++i)
        Frame(ui);
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(gui.InputCatchUpDue());
}

// A frame says when it shows new input, so that a panel that would skip the
// frame (a busy lock) waits for it instead: a quick click shows its press in
// one frame and its release in the next; a key shows in the frame after its
// press.
TEST_F(GuiFrames, AFrameSaysWhenItShowsNewInput)
{
    std::vector<bool> shown;
    auto ui = [&] { shown.push_back(gui.FrameShowsNewInput()); };
    input.x = 60;
    input.y = 55;
    Frame(ui);
    gui.NoteButtonsPressed(1);
    input.buttons = 0; // released before the next frame
    Frame(ui);
    Frame(ui);
    Frame(ui);
    gui.SetKeyDown('A', true);
    Frame(ui);
    Frame(ui);
    EXPECT_EQ(shown, (std::vector<bool>{false, true, true, false, true, false}));
    EXPECT_FALSE(gui.FrameShowsNewInput()) << "outside a frame";
}

// A frame is left alone when it shows no input, holds nothing down and
// releases nothing, and no frame did for the time asked: a panel may then
// only read. Each row's hand comes before the frames it names; the frames
// are left alone for no time at all from the first that shows nothing of
// it, and none is left alone for an hour once a hand was seen. A window
// never touched is left alone.
TEST_F(GuiFrames, AFrameIsLeftAloneOnceNothingOfTheHandShows)
{
    constexpr int64_t kHourMs = 3600000;
    std::vector<bool> hour;
    Frame([&] { hour.push_back(gui.FrameLeftAloneFor(kHourMs)); });
    EXPECT_EQ(hour, std::vector<bool>{true}) << "a window never touched";
    EXPECT_FALSE(gui.FrameLeftAloneFor(0)) << "outside a frame";

    struct ROW {
        const char* name;
        // Before frame i (0-3): what the hand does then.
        std::function<void(int)> hand;
        const char* leftAlone; // per frame, for no time at all: 'y' or 'n'
    };
    const ROW rows[] = {
        {"a quick click: its press, then its release",
         [&](int i) {
             if (i == 0) {
                 gui.NoteButtonsPressed(1);
                 input.buttons = 0;
             }
         },
         "nnyy"},
        {"a button held for two frames, then let go",
         [&](int i) {
             if (i == 0) {
                 gui.NoteButtonsPressed(1);
                 input.buttons = 1;
             } else if (i == 2) {
                 input.buttons = 0;
             }
         },
         "nnny"},
        {"a key tapped between two frames: shown down, then let go",
         [&](int i) {
             if (i == 0) {
                 gui.SetKeyDown('A', true);
                 gui.SetKeyDown('A', false);
             }
         },
         "nnyy"},
        {"a character typed",
         [&](int i) {
             if (i == 0)
                 gui.AddInputCharacter('z');
         },
         "nyyy"},
        {"the wheel turned",
         [&](int i) {
             if (i == 0)
                 gui.SetWheel(1.0f);
         },
         "nyyy"},
        {"Ctrl held for two frames, then let go",
         [&](int i) {
             if (i == 0)
                 input.modifiers = INPUT_MOD_CTRL;
             else if (i == 2)
                 input.modifiers = 0;
         },
         "nnny"},
    };
    input.x = 300; // over no window: the hand acts on nothing
    input.y = 190;
    for (const ROW& row : rows) {
        for (int i = 0; i < 4; ++i)
            Frame(nullptr); // the previous row's hand is long gone
        std::string leftAlone;
        hour.clear();
        for (int i = 0; i < 4; ++i) {
            row.hand(i);
            Frame([&] {
                leftAlone += gui.FrameLeftAloneFor(0) ? 'y' : 'n';
                hour.push_back(gui.FrameLeftAloneFor(kHourMs));
            });
        }
        EXPECT_EQ(leftAlone, row.leftAlone) << row.name;
        EXPECT_EQ(hour, std::vector<bool>(4, false)) << row.name;
    }
}

// A click on the button and a move away, all between two frames (a slow
// frame, a quick hand): the frames show the press and the release where they
// happened, so the button is pressed; a press there with the pointer resting
// elsewhere at the frame is a click there too, and a drag still follows the
// pointer after the press's frame.
TEST_F(GuiFrames, AClickShowsWhereItHappenedThoughThePointerMovedOn)
{
    int clicks = 0;
    auto ui = [&] { clicks += ButtonPanel(); };
    input.x = 300; // away from the panel
    input.y = 190;
    Frame(ui);
    Frame(ui);
    // As the window procedure does: the move onto the button, the press and
    // the release there, then the move away.
    input.x = 60;
    input.y = 55;
    gui.NoteButtonsPressedAt(1, 60, 55);
    input.buttons = 1;
    gui.NoteButtonsReleasedAt(1, 60, 55);
    input.buttons = 0;
    input.x = 300;
    input.y = 190;
    for (int i = 0; i < 4 && (i < 1 || gui.InputCatchUpDue()); ++i)
        Frame(ui);
    EXPECT_EQ(clicks, 1) << "the click landed where the pointer went after it";
    EXPECT_FALSE(gui.InputCatchUpDue());
    EXPECT_EQ(Io().MousePos.x, 300.0f) << "the frames catch up with the pointer";

    // Held and dragged: the press's frame shows the press point, the next
    // the pointer.
    gui.NoteButtonsPressedAt(1, 60, 55);
    input.buttons = 1;
    input.x = 180;
    input.y = 90;
    Frame(ui);
    EXPECT_EQ(Io().MousePos.x, 60.0f);
    Frame(ui);
    EXPECT_EQ(Io().MousePos.x, 180.0f);
    gui.NoteButtonsReleasedAt(1, 180, 90);
    input.buttons = 0;
    Frame(ui);
    EXPECT_EQ(Io().MousePos.x, 180.0f);
    EXPECT_EQ(clicks, 1) << "released off the button: no click";
}

// A frame that could not draw its windows (a panel gave up waiting for a
// lock) leaves the library finding no window under the pointer at the next
// frame: a press shown then would go to no widget. Each row skips one frame,
// the quiet one before a quick click or the one that shows its press, with
// nothing of it drawn or only some windows (another panel, or the button's
// panel when the frame shows the press); the click still presses the button
// once, and never as a double click. Each row clicks far enough from the last
// for the library not to pair them.
TEST_F(GuiFrames, AClickAfterOrInAFrameThatDrewNoWindowsStillCounts)
{
    struct ROW {
        const char* what;
        bool skipsThePress; // else the quiet frame before the click
        bool whole;         // nothing drawn; else some windows are
    };
    const ROW rows[] = {
        {"a frame before the click drew nothing", false, true},
        {"a frame before the click drew only another panel", false, false},
        {"the press's frame drew nothing", true, true},
        {"the press's frame drew the button but not all", true, false},
    };
    int32_t x = 24;
    for (const ROW& row : rows) {
        SCOPED_TRACE(row.what);
        int clicks = 0, mostClicksAtOnce = 0;
        auto ui = [&] {
            clicks += ButtonPanel();
            mostClicksAtOnce = std::max<int>(mostClicksAtOnce, Io().MouseClickedCount[0]);
        };
        auto skipped = [&] {
            if (!row.whole && row.skipsThePress)
                ui();
            else if (!row.whole)
                Panel(220, 100, "other");
            gui.NoteWindowsNotDrawn(row.whole);
        };
        input.x = x;
        input.y = 55;
        Frame(ui);
        Frame(ui); // the pointer rests on the button
        if (!row.skipsThePress)
            Frame(skipped);
        // Press and release between two frames, where the pointer rests.
        gui.NoteButtonsPressedAt(1, x, 55);
        input.buttons = 1;
        gui.NoteButtonsReleasedAt(1, x, 55);
        input.buttons = 0;
        if (row.skipsThePress)
            Frame(skipped);
        for (int i = 0; i < 6 && (i < 1 || gui.InputCatchUpDue()); ++i)
            Frame(ui);
        EXPECT_EQ(clicks, 1);
        EXPECT_EQ(mostClicksAtOnce, 1);
        EXPECT_FALSE(gui.InputCatchUpDue());
        x += 30;
    }
}

// Two buttons one under the other in one panel: "A" at (20, 40) and "B" at
// (20, 80), 120 x 30 each; the bits of those pressed in this frame (1 A, 2 B).
int TwoButtonPanel()
{
    ImGui::SetNextWindowPos(ImVec2(0, 0), ImGuiCond_Always);
    ImGui::SetNextWindowSize(ImVec2(200, 140), ImGuiCond_Always);
    ImGui::Begin("Panel", nullptr, ImGuiWindowFlags_NoSavedSettings);
    ImGui::SetCursorPos(ImVec2(20, 40));
    const bool a = ImGui::Button("A", ImVec2(120, 30));
    ImGui::SetCursorPos(ImVec2(20, 80));
    const bool b = ImGui::Button("B", ImVec2(120, 30));
    ImGui::End();
    return (a ? 1 : 0) | (b ? 2 : 0);
}

// What the window procedure hands the backend for one press or release, and
// for a move.
void PressAt(GUI& gui, INPUT_STATE_t& input, int32_t x, int32_t y)
{
    input.x = x;
    input.y = y;
    gui.NoteButtonsPressedAt(1u & ~input.buttons, x, y);
    input.buttons |= 1u;
}
void ReleaseAt(GUI& gui, INPUT_STATE_t& input, int32_t x, int32_t y)
{
    input.x = x;
    input.y = y;
    gui.NoteButtonsReleasedAt(input.buttons & 1u, x, y);
    input.buttons &= ~1u;
}

// Several button changes between two frames (a slow frame, a quick hand):
// each press and each release is shown by a frame of its own, where it
// happened, so that no click merges into another. Each row's hand comes
// after the pointer rested on A for two frames; the frames then run until
// none is asked for.
TEST_F(GuiFrames, EveryClickBetweenTwoFramesCounts)
{
    struct ROW {
        const char* what;
        bool pressShownFirst; // a frame shows A's press before the rest comes
        bool secondOnB;       // else the second click is on A again
        int a, b;             // clicks expected
    };
    const ROW rows[] = {
        {"a click on A, a click on B", false, true, 1, 1},
        {"A's press shown; its release, then a click on B", true, true, 1, 1},
        {"A's press shown; its release, then a click on A again", true, false, 2, 0},
        {"two clicks on A", false, false, 2, 0},
    };
    for (const ROW& row : rows) {
        SCOPED_TRACE(row.what);
        int a = 0, b = 0;
        auto ui = [&] {
            const int pressed = TwoButtonPanel();
            a += pressed & 1;
            b += (pressed >> 1) & 1;
        };
        input.x = 60;
        input.y = 55;
        Frame(ui);
        Frame(ui);
        PressAt(gui, input, 60, 55);
        if (row.pressShownFirst)
            Frame(ui);
        ReleaseAt(gui, input, 60, 55);
        const int32_t y = row.secondOnB ? 95 : 55;
        PressAt(gui, input, 60, y);
        ReleaseAt(gui, input, 60, y);
        for (int i = 0; i < 8 && (i < 1 || gui.InputCatchUpDue()); ++i)
            Frame(ui);
        EXPECT_EQ(a, row.a);
        EXPECT_EQ(b, row.b);
        EXPECT_FALSE(gui.InputCatchUpDue());
        EXPECT_FALSE(Io().MouseDown[0]);
        EXPECT_EQ(Io().MousePos.y, static_cast<float>(y)) << "the frames end where the pointer is";
    }
}

// The list of a combo picked from and a button clicked just after, both
// between two frames: the pick closes the list, and the click then reaches
// the button under it, as it would with a frame between them.
TEST_F(GuiFrames, AComboPickAndAClickBeforeTheNextFrameBothAct)
{
    static const char* const kRules[] = {"PLURAL", "BORDA"};
    int rule = 0, redone = 0;
    ImVec2 itemCentre[2] = {};
    auto ui = [&] {
        ImGui::SetNextWindowPos(ImVec2(0, 0), ImGuiCond_Always);
        ImGui::SetNextWindowSize(ImVec2(300, 200), ImGuiCond_Always);
        ImGui::Begin("Panel", nullptr, ImGuiWindowFlags_NoSavedSettings);
        ImGui::SetCursorPos(ImVec2(20, 30));
        ImGui::SetNextItemWidth(150.0f);
        if (ImGui::BeginCombo("##rule", kRules[rule])) {
            for (int i = 0; i < 2; ++i) {
                if (ImGui::Selectable(kRules[i], rule == i))
                    rule = i;
                const ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
                itemCentre[i] = ImVec2((min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f);
            }
            ImGui::EndCombo();
        }
        ImGui::SetCursorPos(ImVec2(20, 140));
        redone += ImGui::Button("Re-do votes", ImVec2(120, 30)) ? 1 : 0;
        ImGui::End();
    };
    auto frames = [&] {
        for (int i = 0; i < 8 && (i < 1 || gui.InputCatchUpDue()); ++i)
            Frame(ui);
    };
    input.x = 60;
    input.y = 40;
    Frame(ui);
    Frame(ui);
    // The combo opens at its click's release; its list shows a frame later.
    PressAt(gui, input, 60, 40);
    frames();
    ReleaseAt(gui, input, 60, 40);
    frames();
    Frame(ui);
    ASSERT_GT(itemCentre[1].y, 40.0f) << "the list shows";
    const int32_t x = static_cast<int32_t>(itemCentre[1].x), y = static_cast<int32_t>(itemCentre[1].y);
    PressAt(gui, input, x, y);
    ReleaseAt(gui, input, x, y);
    PressAt(gui, input, 60, 155);
    ReleaseAt(gui, input, 60, 155);
    frames();
    EXPECT_EQ(rule, 1) << "BORDA picked";
    EXPECT_EQ(redone, 1) << "the button pressed once";
    EXPECT_EQ(gui.context->OpenPopupStack.Size, 0) << "the list closed";
}

// Keys that arrive after the frame in which a button was released are not
// the UI's: the library's capture flag, computed before the release, would
// take them (Esc would never close the window), and another frame is asked
// for to bring the flags up to date.
TEST_F(GuiFrames, AReleasedButtonNoLongerTakesTheKeys)
{
    auto ui = [&] { ButtonPanel(); };
    input.x = 60;
    input.y = 55;
    struct {
        const char* what;
        uint32_t buttons;
        bool wantsKeys;
        bool catchUp;
    } steps[] = {
        {"resting on the button", 0, false, false},
        {"pressed: the button is active", 1, true, true},
        {"held", 1, true, false},
        {"released in this frame", 0, false, true},
        {"the frame after", 0, false, false},
    };
    for (const auto& step : steps) {
        gui.NoteButtonsPressed(step.buttons & ~input.buttons);
        input.buttons = step.buttons;
        Frame(ui);
        EXPECT_EQ(gui.WantsKeyboard(), step.wantsKeys) << step.what;
        EXPECT_EQ(gui.InputCatchUpDue(), step.catchUp) << step.what;
    }
}

TEST_F(GuiFrames, DisplaySizeChangeIsNoted)
{
    struct {
        int32_t w, h;
        int32_t changed;
    } steps[] = {{320, 200, 1}, {320, 200, 0}, {321, 200, 1}, {321, 201, 1}, {321, 201, 0}, {-5, 201, 1}};
    for (const auto& s : steps) {
        Frame(nullptr, s.w, s.h);
        EXPECT_EQ(gui.Data()->displaySizeChanged, s.changed) << s.w << " x " << s.h;
        EXPECT_GE(Io().DisplaySize.x, 0.0f) << "a negative size is 0";
    }
}

TEST_F(GuiFrames, TypedCharactersOutsideTheCodePageAreDropped)
{
    struct {
        const char* name;
        uint32_t character;
        bool kept;
    } cases[] = {
        {"ASCII", 'a', true},
        {"e acute", 0xE9, true},
        {"euro sign (byte 0x80)", 0x20AC, true},
        {"CJK character", 0x4E2D, false},
        {"emoji", 0x1F600, false},
        {"NUL", 0, false},
    };
    for (const auto& c : cases) {
        const int before = Io().InputQueueCharacters.Size;
        gui.AddInputCharacter(c.character);
        EXPECT_EQ(Io().InputQueueCharacters.Size - before, c.kept ? 1 : 0) << c.name;
    }
}

// Another thread's UI frame keeps the process-wide UI lock past the bounded
// wait: characters typed meanwhile are not dropped but join the queue, in
// order, at the context's next frame.
TEST_F(GuiFrames, CharactersTypedWhileAnotherThreadHoldsTheUiLockReachTheNextFrame)
{
    // This context's queue, taken while it is current: the other thread makes
    // its own context current.
    const ImVector<ImWchar>& queue = Io().InputQueueCharacters;
    UI_LOCK_HOLDER holder;
    ASSERT_TRUE(holder.Hold()) << "the other thread could not begin its UI frame";
    const int before = queue.Size;
    gui.AddInputCharacter('a'); // waits for the lock, in vain
    gui.AddInputCharacter('b'); // behind it
    EXPECT_EQ(queue.Size, before) << "the queue was touched without the lock";
    holder.Release();
    ImGui::SetCurrentContext(gui.context); // the other context's end left none current
    ASSERT_TRUE(gui.NewFrame(input, 320, 200, held));
    ASSERT_EQ(queue.Size, before + 2) << "typed characters were dropped";
    EXPECT_EQ(queue[before], 'a');
    EXPECT_EQ(queue[before + 1], 'b');
    gui.EndFrame();
}

// Characters a frame could not hand to its text fields (a panel gave up
// waiting for a lock) are typed again in the next frame, once.
TEST_F(GuiFrames, CharactersOfAFrameThatCouldNotShowThemReachTheNextFrame)
{
    const ImVector<ImWchar>& queue = Io().InputQueueCharacters;
    gui.AddInputCharacter('a');
    gui.AddInputCharacter('b');
    ASSERT_TRUE(gui.NewFrame(input, 320, 200, held));
    ASSERT_EQ(queue.Size, 2);
    gui.ShowKeysAgainNextFrame();
    gui.EndFrame();
    ASSERT_TRUE(gui.NewFrame(input, 320, 200, held));
    ASSERT_EQ(queue.Size, 2) << "the characters the skipped frame held";
    EXPECT_EQ(queue[0], 'a');
    EXPECT_EQ(queue[1], 'b');
    gui.EndFrame();
    ASSERT_TRUE(gui.NewFrame(input, 320, 200, held));
    EXPECT_EQ(queue.Size, 0) << "typed once only";
    gui.EndFrame();
}

// A click on a text field and the first keys typed, all before the next
// frame (a slow frame, a quick hand): the field takes the focus in the
// click's frame, and the characters typed after the click reach it.
TEST_F(GuiFrames, CharactersTypedRightAfterAClickOnAFieldReachIt)
{
    static char text[32];
    text[0] = 0;
    auto ui = [] {
        ImGui::SetNextWindowPos(ImVec2(0, 0), ImGuiCond_Always);
        ImGui::SetNextWindowSize(ImVec2(200, 100), ImGuiCond_Always);
        ImGui::Begin("Field", nullptr, ImGuiWindowFlags_NoSavedSettings);
        ImGui::SetCursorPos(ImVec2(20, 40));
        ImGui::SetNextItemWidth(120);
        ImGui::InputText("##t", text, sizeof(text));
        ImGui::End();
    };
    input.x = 60;
    input.y = 48;
    Frame(ui);
    Frame(ui); // the pointer rests on the field
    // As the window procedure does: the press and the release, then the keys.
    gui.NoteButtonsPressedAt(1, 60, 48);
    input.buttons = 1;
    gui.NoteButtonsReleasedAt(1, 60, 48);
    input.buttons = 0;
    for (const char c : std::string("abc"))
        gui.AddInputCharacter(static_cast<uint32_t>(c));
    for (int i = 0; i < 6 && (i < 1 || gui.InputCatchUpDue()); ++i)
        Frame(ui);
    EXPECT_STREQ(text, "abc");
    EXPECT_FALSE(gui.InputCatchUpDue());
    // Typed on once the field has the focus: each frame takes what came.
    gui.AddInputCharacter('d');
    Frame(ui);
    EXPECT_STREQ(text, "abcd");
}

// What a user types into a focused one-line text field between two frames (a
// slow frame, a quick hand), fed as the window procedure feeds it: a key's
// press, the character it types, its release. The field shows what the user
// typed, in the order typed; typing alone goes in at the next frame.
TEST_F(GuiFrames, KeysTypedBetweenTwoFramesEditTheFieldInTheOrderTyped)
{
    constexpr uint32_t kBack = 0x08, kEnter = 0x0D, kLeft = 0x25, kHome = 0x24, kEnd = 0x23, kDelete = 0x2E;
    struct ROW {
        const char* name;
        const char* before;       // the field's text, the caret at its end
        std::vector<uint32_t> typed; // a character (below 0x100, as its key) or a key | kKey
        const char* after;
    };
    constexpr uint32_t kKey = 0x10000;
    const ROW rows[] = {
        {"a, b, Backspace, c", "", {'a', 'b', kBack | kKey, 'c'}, "ac"},
        {"two Lefts then x", "abc", {kLeft | kKey, kLeft | kKey, 'x'}, "axbc"},
        {"a, b, two Backspaces, c, d", "", {'a', 'b', kBack | kKey, kBack | kKey, 'c', 'd'}, "cd"},
        {"Backspace then c", "ab", {kBack | kKey, 'c'}, "ac"},
        {"Home then Delete", "abc", {kHome | kKey, kDelete | kKey}, "bc"},
        // Enter ends the editing of a one-line field: what is typed after it
        // has no field to go to.
        {"a, Enter, b", "", {'a', kEnter | kKey, 'b'}, "a"},
    };
    static char text[32];
    static bool focus = false;
    auto ui = [] {
        ImGui::SetNextWindowPos(ImVec2(0, 0), ImGuiCond_Always);
        ImGui::SetNextWindowSize(ImVec2(200, 100), ImGuiCond_Always);
        ImGui::Begin("Field", nullptr, ImGuiWindowFlags_NoSavedSettings);
        if (focus)
            ImGui::SetKeyboardFocusHere();
        focus = false;
        ImGui::InputText("##t", text, sizeof(text));
        ImGui::End();
    };
    uint32_t keys[8] = {};
    held = keys;
    auto type = [&](uint32_t item) {
        // Letters' keys are their capitals' codes, as the window procedure gives them.
        const uint32_t vk = (item & kKey) ? item & 0xFF : static_cast<uint32_t>(std::toupper(static_cast<int>(item)));
        keys[vk >> 5] |= 1u << (vk & 31);
        gui.SetKeyDown(vk, true);
        if (!(item & kKey))
            gui.AddInputCharacter(item);
        keys[vk >> 5] &= ~(1u << (vk & 31));
        gui.SetKeyDown(vk, false);
    };
    for (const ROW& row : rows) {
        std::snprintf(text, sizeof(text), "%s", row.before);
        // Focused afresh: the caret goes to the end of the text.
        Frame([] {});
        focus = true;
        Frame(ui);
        Frame(ui);
        ASSERT_TRUE(ImGui::GetCurrentContext()->ActiveId != 0) << row.name << ": the field has no focus";
        // The caret to the end, out of any selection the focus made.
        type(kEnd | kKey);
        for (int i = 0; i < 40 && (i < 1 || gui.InputCatchUpDue()); ++i)
            Frame(ui);
        for (const uint32_t item : row.typed)
            type(item);
        Frame(ui);
        for (int i = 0; i < 40 && gui.InputCatchUpDue(); ++i)
            Frame(ui);
        EXPECT_FALSE(gui.InputCatchUpDue()) << row.name;
        EXPECT_STREQ(text, row.after) << row.name;
    }
    // Typing alone, quick as it may be, is in the field after the next frame.
    std::snprintf(text, sizeof(text), "%s", "");
    Frame([] {});
    focus = true;
    Frame(ui);
    Frame(ui);
    for (const char c : std::string("hello"))
        type(static_cast<uint32_t>(c));
    Frame(ui);
    EXPECT_STREQ(text, "hello");
}

// Typing held for later frames past the room kept for it (no frame for a
// long while): none of it is lost, every character reaches a frame once.
TEST_F(GuiFrames, TypingHeldPastItsRoomIsNotLost)
{
    uint32_t keys[8] = {};
    held = keys;
    constexpr int kTyped = GUI::kTypedHeldMost / 2;
    auto tap = [&](uint32_t vk, uint32_t character) {
        gui.SetKeyDown(vk, true);
        if (character)
            gui.AddInputCharacter(character);
        gui.SetKeyDown(vk, false);
    };
    tap('A', 'a');
    tap(0x08, 0); // Backspace: what follows waits for the frame after it
    for (int i = 0; i < kTyped; ++i)
        tap('B', 'b');
    int characters = 0, frames = 0;
    for (; frames < 2 * GUI::kTypedHeldMost && (frames < 1 || gui.InputCatchUpDue()); ++frames) {
        ASSERT_TRUE(gui.NewFrame(input, 320, 200, held));
        characters += Io().InputQueueCharacters.Size;
        gui.EndFrame();
    }
    EXPECT_FALSE(gui.InputCatchUpDue()) << "still typing after " << frames << " frames";
    EXPECT_EQ(characters, 1 + kTyped);
    EXPECT_GT(gui.typedForcedIn, 0u) << "the room was never full: the case shows nothing";
}

// An active text field asks for no frame but those of its caret's blinks:
// the library shows the caret for the first 0.8 s of every 1.2 s, and for
// 0.3 s more after a key, so the next blink is at most 1.1 s away.
TEST_F(GuiFrames, AnActiveTextFieldAsksOnlyForTheFramesOfItsCaretsBlinks)
{
    static char text[32] = "abc";
    auto field = [](bool focus) {
        return [focus] {
            ImGui::SetNextWindowPos(ImVec2(0, 0), ImGuiCond_Always);
            ImGui::Begin("Field", nullptr, ImGuiWindowFlags_NoSavedSettings);
            if (focus)
                ImGui::SetKeyboardFocusHere();
            ImGui::InputText("##t", text, sizeof(text));
            ImGui::End();
        };
    };
    Frame(field(false));
    Frame(field(false));
    EXPECT_EQ(gui.Data()->busy, 0) << "an idle panel is not busy";
    EXPECT_LT(gui.Data()->caretBlinkDue, 0.0f) << "no caret, no blink";
    Frame(field(true));
    Frame(field(false));
    Frame(field(false));
    EXPECT_EQ(gui.Data()->busy, 0) << "a caret alone keeps nothing busy";
    EXPECT_TRUE(gui.WantsKeyboard());
    EXPECT_GT(gui.Data()->caretBlinkDue, 0.0f);
    EXPECT_LE(gui.Data()->caretBlinkDue, 1.1f);
    // The library's caret clock set at and between the blinks' edges (the
    // frame then moves it on by its step, which the check takes back).
    struct {
        float clock, due;
    } cases[] = {{-0.3f, 1.1f}, {0.0f, 0.8f}, {0.5f, 0.3f}, {0.8f, 0.4f}, {1.0f, 0.2f}, {1.3f, 0.7f}, {2.1f, 0.3f}};
    for (const auto& c : cases) {
        ImGui::GetCurrentContext()->InputTextState.CursorAnim = c.clock;
        Frame(field(false));
        const float clock = ImGui::GetCurrentContext()->InputTextState.CursorAnim;
        EXPECT_NEAR(gui.Data()->caretBlinkDue + (clock - c.clock), c.due, 1e-3f) << "clock " << c.clock;
    }
}

TEST_F(GuiFrames, DrawHashFollowsWhatIsDrawn)
{
    auto hashOf = [&](const std::function<void()>& ui, int32_t w = 320, int32_t h = 200) {
        Frame(ui, w, h); // windows settle in their first frame
        return Frame(ui, w, h);
    };
    const uint32_t base = hashOf([] { Panel(20, 30, "votes"); });
    EXPECT_EQ(Frame([] { Panel(20, 30, "votes"); }), base) << "identical frames, identical hashes";
    EXPECT_EQ(gui.Data()->drawHash, base) << "kept with the context";
    struct {
        const char* name;
        std::function<void()> ui;
        int32_t w, h;
    } changed[] = {
        {"window moved one pixel right", [] { Panel(21, 30, "votes"); }, 320, 200},
        {"window moved one pixel down", [] { Panel(20, 31, "votes"); }, 320, 200},
        {"another background colour", [] { Panel(20, 30, "votes", 0xFF474646u); }, 320, 200},
        {"another text", [] { Panel(20, 30, "voter"); }, 320, 200},
        {"a longer text", [] { Panel(20, 30, "votes!"); }, 320, 200},
        {"another display height", [] { Panel(20, 30, "votes"); }, 320, 201},
        {"a textured image", [] {
             Panel(20, 30, "votes");
             ImGui::GetForegroundDrawList()->AddImage(reinterpret_cast<ImTextureID>(7), ImVec2(0, 0), ImVec2(4, 4));
         }, 320, 200},
    };
    for (const auto& c : changed)
        EXPECT_NE(hashOf(c.ui, c.w, c.h), base) << c.name;
    // Another texture alone, same geometry.
    auto image = [](intptr_t id) {
        return [id] {
            Panel(20, 30, "votes");
            ImGui::GetForegroundDrawList()->AddImage(reinterpret_cast<ImTextureID>(id), ImVec2(0, 0), ImVec2(4, 4));
        };
    };
    EXPECT_NE(hashOf(image(7)), hashOf(image(8))) << "only the texture differs";
    // What draws nothing changes nothing.
    struct {
        const char* name;
        std::function<void()> ui;
    } same[] = {
        {"text with alpha 0", [] {
             Panel(20, 30, "votes");
             ImGui::GetForegroundDrawList()->AddText(ImVec2(5, 5), 0x00FFFFFFu, "hidden");
         }},
        {"empty text", [] {
             Panel(20, 30, "votes");
             ImGui::GetForegroundDrawList()->AddText(ImVec2(5, 5), 0xFFFFFFFFu, "");
         }},
    };
    for (const auto& c : same)
        EXPECT_EQ(hashOf(c.ui), base) << c.name;
    EXPECT_EQ(hashOf([] { Panel(20, 30, "votes"); }), base) << "back to the first content";
}

TEST_F(GuiFrames, AFrameWithoutWindowsHasNoDrawLists)
{
    const uint32_t h = Frame(nullptr);
    ASSERT_NE(gui.drawData, nullptr);
    EXPECT_EQ(gui.drawData->CmdListsCount, 0);
    EXPECT_EQ(h, ComputeDrawHash(gui.drawData));
    EXPECT_EQ(Frame(nullptr), h);
    EXPECT_NE(Frame(nullptr, 321, 200), h) << "the display size is part of the hash";
    gui.Draw(nullptr); // no device, no lists: nothing, no crash
    EXPECT_EQ(gui.drawCount, 0);
}

TEST_F(GuiFrames, PanelHelpersLayColumnsAndReadContentSizes)
{
    float widths[3] = {};
    float x = 0.0f;
    Frame([&] {
        // 0.4 of 320 = 128; then 128 again; the third is cut by the right edge.
        for (int i = 0; i < 3; ++i) {
            widths[i] = SplitWidth(gui.context, &x, 0.4f, 1000.0f);
            char name[8] = {'C', char('0' + i), 0};
            ImGui::Begin(name, nullptr, ImGuiWindowFlags_NoSavedSettings);
            ImGui::End();
        }
    });
    EXPECT_FLOAT_EQ(widths[0], 128.0f);
    EXPECT_FLOAT_EQ(widths[1], 128.0f);
    EXPECT_FLOAT_EQ(widths[2], 64.0f) << "cut at the display's right edge";
    EXPECT_FLOAT_EQ(x, 320.0f);
    x = 0.0f;
    float capped = 0.0f;
    Frame([&] { capped = SplitWidth(gui.context, &x, 0.9f, 100.0f); });
    EXPECT_FLOAT_EQ(capped, 100.0f) << "cut to the maximum";

    float w = -1.0f, h = -1.0f;
    auto content = [&] {
        ImGui::SetNextWindowPos(ImVec2(0, 0), ImGuiCond_Always);
        ImGui::Begin("Sized", nullptr, ImGuiWindowFlags_NoSavedSettings);
        ImGui::Dummy(ImVec2(50, 30));
        GetWindowSizeOf(gui.context, &w, &h);
        ImGui::End();
    };
    Frame(content);
    Frame(content);
    EXPECT_FLOAT_EQ(w, 50.0f) << "the contents of the previous frame";
    EXPECT_FLOAT_EQ(h, 30.0f);
    float indentAfter = -1.0f, indentStart = -1.0f;
    Frame([&] {
        ImGui::Begin("Indent", nullptr, ImGuiWindowFlags_NoSavedSettings);
        indentStart = ImGui::GetCursorPosX();
        {
            ImGui::Indent(ImGui::GetStyle().IndentSpacing);
            SCOPED_INDENT scope;
        }
        ImGui::NewLine();
        indentAfter = ImGui::GetCursorPosX();
        ImGui::End();
    });
    EXPECT_EQ(indentAfter, indentStart) << "the guard ended the indentation";
}

TEST(GuiText, Windows1252EntersAsUtf8AndLeavesAsItCame)
{
    struct {
        const char* name;
        const char* ansi;
        const char* utf8;
    } cases[] = {
        {"ASCII", "votes", "votes"},
        {"e acute", "caf\xE9", "caf\xC3\xA9"},
        {"euro sign", "5 \x80", "5 \xE2\x82\xAC"},
        {"micro sign", "\xB5s", "\xC2\xB5s"},
        {"empty", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_STREQ(UiText(c.ansi), c.utf8) << c.name;
        char back[32];
        EXPECT_EQ(AnsiFromUiText(c.utf8, back, sizeof(back)), static_cast<int32_t>(std::strlen(c.ansi))) << c.name;
        EXPECT_STREQ(back, c.ansi) << c.name;
    }
    const char* ascii = "plain";
    EXPECT_EQ(UiText(ascii), ascii) << "ASCII is not copied";
    EXPECT_STREQ(UiText(nullptr), "");
    // Four results stay valid together.
    const char* a = UiText("\xE9");
    const char* b = UiText("\xE8");
    const char* c = UiText("\xE0");
    const char* d = UiText("\xF9");
    EXPECT_STREQ(a, "\xC3\xA9");
    EXPECT_STREQ(b, "\xC3\xA8");
    EXPECT_STREQ(c, "\xC3\xA0");
    EXPECT_STREQ(d, "\xC3\xB9");
    char small[4];
    EXPECT_EQ(AnsiFromUiText("caf\xC3\xA9s", small, sizeof(small)), 3) << "cut to the room";
    EXPECT_STREQ(small, "caf");
    EXPECT_EQ(AnsiFromUiText("x", small, 0), 0);
    EXPECT_EQ(AnsiFromUiText(nullptr, small, sizeof(small)), 0);
    EXPECT_STREQ(small, "");
}

} // namespace

// The library reads an empty settings file past its end: the backend reads
// the file itself and skips an empty one (the sanitizer tree checks the
// reading), and frames run as usual.
TEST(GuiSettings, AnEmptySettingsFileIsSkipped)
{
    char path[4096];
    MakeExePath(path, sizeof path, "%s", "imgui.ini");
    ASSERT_NE(path[0], 0);
    std::FILE* f = std::fopen(path, "wb");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    GUI gui;
    INPUT_STATE_t input;
    input.Clear();
    ASSERT_TRUE(gui.CreateContext());
    gui.Setup(nullptr, nullptr);
    ASSERT_TRUE(gui.NewFrame(input, 320, 200));
    ImGui::Begin("Kept");
    ImGui::End();
    EXPECT_NE(gui.EndFrame(), 0u);
    gui.Shutdown();
}

// A table section whose column count the library cannot hold (negative, past
// its columns, past any integer) is skipped whole; the rest of the file is
// read, and the tables it can hold are written again.
TEST(GuiSettings, TablesTheLibraryCannotHoldAreSkipped)
{
    char beside[4096];
    MakeExePath(beside, sizeof beside, "%s", "imgui.ini");
    ASSERT_NE(beside[0], 0);
    const std::string own =
        std::string(beside) + ".tables-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed());
    {
        // The library reads a section's type up to a NUL: "Table" there too.
        const std::string bytes = std::string("[Table][0x0000000B,-10]\nColumn 0  Width=1\n"
                                              "[Table]#[0x0000000C,65]\nColumn 2  Weight=1.0000\n"
                                              "[Table][0x0000000D,99999999999]\nColumn 1  Width=7\n") +
                                  std::string("[Table\0\0][0x0000000E,-3]\n", 25) +
                                  "[Table][0x8A1B2C3D,3]\nColumn 0  Width=120\nColumn 2  Weight=1.0000\n"
                                  "[Window][Kept]\nPos=123,45\nSize=200,100\nCollapsed=0\n";
        std::FILE* f = std::fopen(own.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
        std::fclose(f);
    }
    SetWindowSettingsPath(own.c_str());
    {
        GUI gui;
        INPUT_STATE_t input;
        input.Clear();
        ASSERT_TRUE(gui.CreateContext());
        gui.Setup(nullptr, nullptr);
        ASSERT_TRUE(gui.NewFrame(input, 640, 480));
        ImGui::Begin("Kept");
        EXPECT_EQ(ImGui::GetWindowPos().x, 123.0f) << "the window after the skipped sections is read";
        ImGui::End();
        gui.EndFrame();
        gui.Shutdown();
    }
    SetWindowSettingsPath(nullptr);
    std::FILE* f = std::fopen(own.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    char text[1024] = {};
    std::fread(text, 1, sizeof text - 1, f);
    std::fclose(f);
    EXPECT_NE(std::strstr(text, "[Table][0x8A1B2C3D,3]"), nullptr) << text;
    for (const char* skipped : {"0x0000000B", "0x0000000C", "0x0000000D", "0x0000000E"})
        EXPECT_EQ(std::strstr(text, skipped), nullptr) << skipped << " in\n" << text;
    std::remove(own.c_str());
}

// A settings file named by the caller is the one read at start and written
// at the end; with "" nothing is read.
TEST(GuiSettings, ACallersSettingsFileOrNone)
{
    char beside[4096];
    MakeExePath(beside, sizeof beside, "%s", "imgui.ini");
    ASSERT_NE(beside[0], 0);
    const std::string own = std::string(beside) + ".own-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed());
    {
        std::FILE* f = std::fopen(own.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("[Window][Kept]\nPos=123,45\nSize=200,100\nCollapsed=0\n", f);
        std::fclose(f);
    }
    const auto runOnce = [](float* x, float* y) {
        GUI gui;
        INPUT_STATE_t input;
        input.Clear();
        ASSERT_TRUE(gui.CreateContext());
        gui.Setup(nullptr, nullptr);
        ASSERT_TRUE(gui.NewFrame(input, 640, 480));
        ImGui::Begin("Kept");
        *x = ImGui::GetWindowPos().x;
        *y = ImGui::GetWindowPos().y;
        ImGui::End();
        gui.EndFrame();
        gui.Shutdown();
    };
    float x = 0, y = 0;
    SetWindowSettingsPath(own.c_str());
    runOnce(&x, &y);
    EXPECT_EQ(x, 123.0f) << "the window starts where the caller's file places it";
    EXPECT_EQ(y, 45.0f);
    SetWindowSettingsPath("");
    runOnce(&x, &y);
    EXPECT_NE(x, 123.0f) << "no file: the library's own place";
    SetWindowSettingsPath(nullptr);
    std::FILE* f = std::fopen(own.c_str(), "rb");
    ASSERT_NE(f, nullptr) << "the caller's file is kept";
    char text[256] = {};
    std::fread(text, 1, sizeof text - 1, f);
    std::fclose(f);
    EXPECT_NE(std::strstr(text, "[Window][Kept]"), nullptr) << text;
    std::remove(own.c_str());
}
