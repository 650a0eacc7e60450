// The "Behaviour debug" window: its place and size (the whole display for a
// size with a zero component), its fixed flags, and the scenario player of
// the given memory drawn inside it.
#include "../memory_ui/memory_ui_fixture.h"

#include "behaviour/behaviour_debug.h"
#include "language/generation/scenario_player.h"

#include <string>

namespace {

// Filled by RecordDebugPlayer: calls adds up over a test, while memory and window keep the values
// of the latest call.
struct DEBUG_PLAYER_CALL {
    int32_t calls = 0;
    MEMORY* memory = nullptr;
    std::string window;
};
DEBUG_PLAYER_CALL g_debugPlayerCall;

void RecordDebugPlayer(ImGuiContext* ui, MEMORY* memory)
{
    g_debugPlayerCall.calls += 1;
    g_debugPlayerCall.memory = memory;
    // The name is read when ui is the current context; otherwise it stays empty, so a player
    // called under another context fails the window name check.
    g_debugPlayerCall.window = ImGui::GetCurrentContext() == ui ? ImGui::GetCurrentWindow()->Name : "";
}

} // namespace

class BEHAVIOUR_DEBUG_TEST : public MEMORY_UI_TEST {
protected:
    void SetUp() override
    {
        MEMORY_UI_TEST::SetUp();
        // The player's drawer is a global setting that outlives the fixture. Without the restore
        // in TearDown, the last test could find RecordDebugPlayer or null instead of the default,
        // depending on the order of the tests.
        saved = GetScenarioPlayerDraw();
        g_debugPlayerCall = DEBUG_PLAYER_CALL{};
    }
    void TearDown() override
    {
        SetScenarioPlayerDraw(saved);
        MEMORY_UI_TEST::TearDown();
    }
    SCENARIO_PLAYER_DRAW saved = nullptr;
};

TEST_F(BEHAVIOUR_DEBUG_TEST, TheWindowTakesItsSizeOrTheWholeDisplay)
{
    SetScenarioPlayerDraw(RecordDebugPlayer);
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    // One zero component is enough to give up both: {0, 200} expects the whole display, not the
    // display's width by 200. The position is kept in either case, so {300, 0} at (5, 5) expects
    // the display's size at (5, 5).
    struct {
        ImVec2 size;
        ImVec2 position;
        ImVec2 expected;
    } cases[] = {
        {{300.0f, 200.0f}, {10.0f, 20.0f}, {300.0f, 200.0f}},
        {{0.0f, 200.0f}, {0.0f, 0.0f}, display},
        {{300.0f, 0.0f}, {5.0f, 5.0f}, display},
        {{0.0f, 0.0f}, {0.0f, 0.0f}, display},
    };
    for (const auto& k : cases) {
        Frame([&] { DrawBehaviourDebug(ctx, memory.get(), k.size, k.position); });
        ImGuiWindow* window = ImGui::FindWindowByName("Behaviour debug");
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->Size.x, k.expected.x) << k.size.x << "x" << k.size.y;
        EXPECT_EQ(window->Size.y, k.expected.y) << k.size.x << "x" << k.size.y;
        EXPECT_EQ(window->Pos.x, k.position.x) << k.size.x << "x" << k.size.y;
        EXPECT_EQ(window->Pos.y, k.position.y) << k.size.x << "x" << k.size.y;
        const ImGuiWindowFlags fixed =
            ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoBringToFrontOnFocus;
        // Masked, so the window may carry other flags, but all three of these must be set.
        EXPECT_EQ(window->Flags & fixed, fixed);
    }
    // The record is not cleared between the cases, so four frames that draw the player once each
    // add up to 4.
    EXPECT_EQ(g_debugPlayerCall.calls, 4);
    EXPECT_EQ(g_debugPlayerCall.memory, memory.get());
    EXPECT_EQ(g_debugPlayerCall.window, "Behaviour debug");
}

TEST_F(BEHAVIOUR_DEBUG_TEST, WithoutAPlayerTheWindowOpensEmpty)
{
    SetScenarioPlayerDraw(nullptr);
    Frame([&] { DrawBehaviourDebug(ctx, memory.get(), ImVec2(200.0f, 100.0f), ImVec2(0.0f, 0.0f)); });
    EXPECT_NE(ImGui::FindWindowByName("Behaviour debug"), nullptr);
    // The zero comes from the reset in SetUp. It shows that clearing the drawer really took the
    // recorder's place and that the window opens without it.
    EXPECT_EQ(g_debugPlayerCall.calls, 0);
}

TEST_F(BEHAVIOUR_DEBUG_TEST, TheDialogLayersPlayerIsDrawnUnlessReplaced)
{
    EXPECT_EQ(GetScenarioPlayerDraw(), &DrawScenarioPlayer) << "the window shows the player with no set-up";
}
