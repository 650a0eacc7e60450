// The UI pass inside a running viewer (under a display): the panel is drawn
// through the backend in the paints, the UI has the mouse before the
// interfaces while the pointer is over a panel, a panel whose content stands
// still causes no paint, and clicks that reach the window between two frames
// each press their button.
#include "viewer_test_helpers.h"

#include <chrono>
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
        bool queued = false;
        ASSERT_TRUE(run.RunOnViewer([&] {
            const int before = platform::WindowEventCount(v.window);
            for (const platform::INPUT_EVENT& e : hand)
                if (!run.Inject(e))
                    return;
            queued = WaitFor(
                [&] { return platform::WindowEventCount(v.window) >= before + static_cast<int>(hand.size()); },
                10000);
        })) << row.name;
        ASSERT_TRUE(queued) << row.name << ": the events never reached the window's queue";
        EXPECT_TRUE(WaitFor([&] { return v.a.load() > a && v.b.load() > b; }, 30000)) << row.name;
        // Every change drawn, so that a press counted twice shows however
        // late its frame comes.
        ASSERT_TRUE(run.SettleFrames()) << row.name;
        EXPECT_EQ(v.a.load() - a, 1) << row.name;
        EXPECT_EQ(v.b.load() - b, 1) << row.name;
    }
    EXPECT_EQ(v.Close(0, 1), WAIT_OBJECT_0);
}

} // namespace
