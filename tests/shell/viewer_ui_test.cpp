// The UI pass inside a running viewer (under a display): the panel is drawn
// through the backend in the paints, the UI has the mouse before the
// interfaces while the pointer is over a panel, a panel whose content stands
// still causes no paint, and clicks that reach the window between two frames
// each press their button, and keys typed into a text field between two
// frames edit it in the order typed.
#include "viewer_test_helpers.h"

#include <cctype>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

using namespace viewer_test;

namespace {

// Counts the moves that reach the interfaces.
class MOVE_COUNTER : public VIEWER_INTERFACE {
public:
    std::atomic<int> moves{0};
    void GetHelpText(HELP_LINES* lines) override { (void)lines; }
    void OnMouseMove(GENERICVIEWER* window, uint32_t message, uint32_t keys, int32_t x, int32_t y,
                     int32_t* handled) override
    {
        (void)window; (void)message; (void)keys; (void)x; (void)y; (void)handled;
        moves.fetch_add(1);
    }
};

// A viewer whose UI is one panel at the top-left corner.
class PANEL_VIEWER : public TEST_VIEWER {
public:
    void DrawUI() override
    {
        TEST_VIEWER::DrawUI();
        ImGui::SetNextWindowPos(ImVec2(0, 0), ImGuiCond_Always);
        ImGui::SetNextWindowSize(ImVec2(200, 150), ImGuiCond_Always);
        ImGui::Begin("Votes", nullptr, ImGuiWindowFlags_NoSavedSettings);
        ImGui::TextUnformatted("panel");
        ImGui::End();
    }
};

platform::INPUT_EVENT Move(int32_t x, int32_t y)
{
    platform::INPUT_EVENT e;
    e.kind = platform::INPUT_MOUSE_MOVE;
    e.x = x;
    e.y = y;
    return e;
}

TEST(ViewerUi, ThePanelTakesTheMouseBeforeTheInterfaces)
{
    REQUIRE_VIDEO();
    PANEL_VIEWER v;
    MOVE_COUNTER counter;
    v.AddInterface(&counter);
    VIEWER_RUN run;
    ASSERT_TRUE(run.Start(&v));
    ASSERT_TRUE(run.Focus());
    ASSERT_TRUE(run.Settle());
    int32_t drawn = 0;
    ASSERT_TRUE(run.RunOnViewer([&] { drawn = v.gui.drawCount; }));
    EXPECT_GT(drawn, 0) << "the paints drew the panel through the backend";

    // Each step: a move, then a UI frame that sees where the pointer is.
    struct {
        const char* name;
        int32_t x, y;
        int movesReaching; // of this step's move
    } steps[] = {
        {"first move over the panel: the UI has not seen the pointer yet", 50, 50, 1},
        {"over the panel: the UI takes it", 60, 60, 0},
        {"still over the panel", 70, 80, 0},
        {"leaving the panel: the UI still held the pointer", 600, 400, 0},
        {"away from the panel: the interfaces get it", 610, 400, 1},
    };
    for (const auto& s : steps) {
        const int before = counter.moves.load();
        const int frames = v.uiFrames.load();
        ASSERT_TRUE(run.Inject(Move(s.x, s.y))) << s.name;
        ASSERT_TRUE(run.Sync()) << s.name;
        EXPECT_EQ(counter.moves.load() - before, s.movesReaching) << s.name;
        EXPECT_TRUE(WaitFor([&] { return v.uiFrames.load() > frames; }, 2000)) << s.name << ": no UI frame";
        ASSERT_TRUE(run.Settle(100)) << s.name;
    }
    // The panel stands still: moving over it asks for no paint.
    ASSERT_TRUE(run.Settle());
    const int paints = v.paints.load();
    ASSERT_TRUE(run.Inject(Move(20, 100)));
    ASSERT_TRUE(run.Sync());
    ASSERT_TRUE(run.Inject(Move(25, 100)));
    ASSERT_TRUE(run.Sync());
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(v.paints.load(), paints) << "moves over an unchanged panel painted";
    EXPECT_EQ(v.Close(0, 1), WAIT_OBJECT_0);
    v.RemoveInterface(&counter);
}

// A viewer whose UI is one panel with two buttons one under the other: "A"
// at (20, 40) and "B" at (20, 80), 120 x 30 each, counting their presses.
class TWO_BUTTON_VIEWER : public TEST_VIEWER {
public:
    std::atomic<int> a{0}, b{0};
    void DrawUI() override
    {
        TEST_VIEWER::DrawUI();
        ImGui::SetNextWindowPos(ImVec2(0, 0), ImGuiCond_Always);
        ImGui::SetNextWindowSize(ImVec2(200, 140), ImGuiCond_Always);
        ImGui::Begin("Buttons", nullptr, ImGuiWindowFlags_NoSavedSettings);
        ImGui::SetCursorPos(ImVec2(20, 40));
        if (ImGui::Button("A", ImVec2(120, 30)))
            a.fetch_add(1);
        ImGui::SetCursorPos(ImVec2(20, 80));
        if (ImGui::Button("B", ImVec2(120, 30)))
            b.fetch_add(1);
        ImGui::End();
    }
};

// Button changes that all reach the window's queue before its next frame (a
// slow frame, a quick hand): the window's thread is held while they are
// injected, so its loop hands them all to the UI before it builds a frame.
// Each row clicks A, then B: the clicks are not merged into one, nor lost.
TEST(ViewerUi, ClicksBetweenTwoFramesEachPressTheirButton)
{
    REQUIRE_VIDEO();
    TWO_BUTTON_VIEWER v;
    VIEWER_RUN run;
    ASSERT_TRUE(run.Start(&v));
    ASSERT_TRUE(run.Focus());
    ASSERT_TRUE(run.SettleFrames());
    struct {
        const char* name;
        bool pressShownFirst; // a frame shows A's press before the rest comes
    } rows[] = {
        {"a click on A and a click on B", false},
        {"A's press shown; its release and a click on B", true},
    };
    for (const auto& row : rows) {
        const int a = v.a.load(), b = v.b.load();
        ASSERT_TRUE(run.Inject(Move(60, 55))) << row.name;
        ASSERT_TRUE(run.Sync()) << row.name;
        ASSERT_TRUE(run.SettleFrames()) << row.name;
        std::vector<platform::INPUT_EVENT> hand;
        if (row.pressShownFirst) {
            const int frames = v.uiFrames.load();
            ASSERT_TRUE(run.Inject(LeftButtonEvent(true, 60, 55))) << row.name;
            ASSERT_TRUE(run.Sync()) << row.name;
            ASSERT_TRUE(WaitFor([&] { return v.uiFrames.load() > frames; }, 30000)) << row.name << ": no frame";
        } else {
            hand.push_back(LeftButtonEvent(true, 60, 55));
        }
        hand.push_back(LeftButtonEvent(false, 60, 55));
        hand.push_back(Move(60, 95));
        hand.push_back(LeftButtonEvent(true, 60, 95));
        hand.push_back(LeftButtonEvent(false, 60, 95));
        ASSERT_TRUE(run.InjectBetweenTwoFrames(hand)) << row.name << ": the events never reached the window's queue";
        EXPECT_TRUE(WaitFor([&] { return v.a.load() > a && v.b.load() > b; }, 30000)) << row.name;
        // Every change drawn, so that a press counted twice shows however
        // late its frame comes.
        ASSERT_TRUE(run.SettleFrames()) << row.name;
        EXPECT_EQ(v.a.load() - a, 1) << row.name;
        EXPECT_EQ(v.b.load() - b, 1) << row.name;
    }
    EXPECT_EQ(v.Close(0, 1), WAIT_OBJECT_0);
}

// A viewer whose UI is one text field, focused or left out on request; it
// keeps every text the field showed at a frame's end, in order.
class TEXT_FIELD_VIEWER : public TEST_VIEWER {
public:
    char text[32] = {};
    bool focus = false;
    bool left = false; // a frame without the field ends its editing
    std::vector<std::string> shown;
    void DrawUI() override
    {
        TEST_VIEWER::DrawUI();
        ImGui::SetNextWindowPos(ImVec2(0, 0), ImGuiCond_Always);
        ImGui::SetNextWindowSize(ImVec2(200, 100), ImGuiCond_Always);
        ImGui::Begin("Name", nullptr, ImGuiWindowFlags_NoSavedSettings);
        if (focus)
            ImGui::SetKeyboardFocusHere();
        focus = false;
        if (!left)
            ImGui::InputText("##name", text, sizeof(text));
        ImGui::End();
        if (shown.empty() || shown.back() != text)
            shown.emplace_back(text);
    }
};

platform::INPUT_EVENT TextEvent(char c)
{
    platform::INPUT_EVENT e;
    e.kind = platform::INPUT_TEXT;
    e.text[0] = c;
    return e;
}

// Keys typed into a focused one-line field while the window's thread is
// busy (a slow frame, a quick hand): they all reach the window's queue
// before its next frame, and the field shows what was typed, in its order.
TEST(ViewerUi, KeysTypedBetweenTwoFramesEditTheFieldInTheOrderTyped)
{
    REQUIRE_VIDEO();
    TEXT_FIELD_VIEWER v;
    VIEWER_RUN run;
    ASSERT_TRUE(run.Start(&v));
    ASSERT_TRUE(run.Focus());
    ASSERT_TRUE(run.SettleFrames());
    constexpr uint32_t kKey = 0x10000, kBack = 0x08 | kKey, kEnter = 0x0D | kKey, kLeft = 0x25 | kKey,
                       kEnd = 0x23 | kKey;
    // A character's key, the character, the key's release; a key's press and release.
    auto hand = [](const std::vector<uint32_t>& typed) {
        std::vector<platform::INPUT_EVENT> events;
        for (const uint32_t item : typed) {
            const uint32_t vk = (item & kKey) ? item & 0xFF : static_cast<uint32_t>(std::toupper(static_cast<int>(item)));
            events.push_back(KeyEvent(true, vk, 0));
            if (!(item & kKey))
                events.push_back(TextEvent(static_cast<char>(item)));
            events.push_back(KeyEvent(false, vk, 0));
        }
        return events;
    };
    // Injected while the window's thread is held: all of it is in the
    // window's queue before the thread builds its next frame.
    // The field's text set while no one edits it (the field keeps its own
    // copy while it is edited), then the field focused.
    auto restart = [&](const char* before) {
        return run.RunOnViewer([&] { v.left = true; }) && run.SettleFrames() && run.RunOnViewer([&] {
                   std::snprintf(v.text, sizeof(v.text), "%s", before);
                   v.left = false;
                   v.focus = true;
               }) &&
               run.SettleFrames();
    };
    auto typeBetweenTwoFrames = [&](const std::vector<uint32_t>& typed) {
        return run.InjectBetweenTwoFrames(hand(typed)) && run.SettleFrames();
    };
    struct ROW {
        const char* name;
        const char* before; // the field's text, the caret at its end
        std::vector<uint32_t> typed;
        const char* after;
    };
    const ROW rows[] = {
        {"a, b, Backspace, c", "", {'a', 'b', kBack, 'c'}, "ac"},
        {"two Lefts then x", "abc", {kLeft, kLeft, 'x'}, "axbc"},
        {"a, b, two Backspaces, c, d", "", {'a', 'b', kBack, kBack, 'c', 'd'}, "cd"},
        // Enter ends the editing of a one-line field: b has no field to go to.
        {"a, Enter, b", "", {'a', kEnter, 'b'}, "a"},
    };
    for (const ROW& row : rows) {
        ASSERT_TRUE(restart(row.before)) << row.name;
        ASSERT_TRUE(typeBetweenTwoFrames({kEnd})) << row.name << ": the caret to the end";
        ASSERT_TRUE(typeBetweenTwoFrames(row.typed)) << row.name;
        std::string text;
        ASSERT_TRUE(run.RunOnViewer([&] { text = v.text; })) << row.name;
        EXPECT_EQ(text, row.after) << row.name;
    }
    // Typing alone goes in whole at the next frame, not a part at a time.
    ASSERT_TRUE(restart(""));
    ASSERT_TRUE(run.RunOnViewer([&] { v.shown.clear(); }));
    ASSERT_TRUE(typeBetweenTwoFrames({'h', 'e', 'l', 'l', 'o'}));
    std::vector<std::string> shown;
    ASSERT_TRUE(run.RunOnViewer([&] { shown = v.shown; }));
    EXPECT_EQ(shown, (std::vector<std::string>{"hello"}));
    EXPECT_EQ(v.Close(0, 1), WAIT_OBJECT_0);
}

} // namespace
