// The UI pass inside a running viewer (under a display): the panel is drawn
// through the backend in the paints, the UI has the mouse before the
// interfaces while the pointer is over a panel, and a panel whose content
// stands still causes no paint.
#include "viewer_test_helpers.h"

#include <chrono>
#include <thread>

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

} // namespace
