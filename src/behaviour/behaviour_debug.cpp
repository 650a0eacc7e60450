// The "Behaviour debug" window around the dialog scenario player.
#include "behaviour/behaviour_debug.h"

#include "language/generation/scenario_player.h"

#include <atomic>

namespace {

// Starts at DrawScenarioPlayer, so the window has content without SetScenarioPlayerDraw being
// called first.
std::atomic<SCENARIO_PLAYER_DRAW> g_ScenarioPlayerDraw{&DrawScenarioPlayer};

} // namespace

void SetScenarioPlayerDraw(SCENARIO_PLAYER_DRAW draw)
{
    g_ScenarioPlayerDraw.store(draw, std::memory_order_release);
}

SCENARIO_PLAYER_DRAW GetScenarioPlayerDraw()
{
    return g_ScenarioPlayerDraw.load(std::memory_order_acquire);
}

void DrawBehaviourDebug(ImGuiContext* ui, MEMORY* memory, ImVec2 size, ImVec2 position)
{
    if (!ui)
        return;
    ImGui::SetCurrentContext(ui);
    // One zero component replaces both: a size of (800, 0) gives the whole display, not a window
    // 800 wide.
    if (size.x == 0.0f || size.y == 0.0f)
        size = ImGui::GetIO().DisplaySize;
    ImGui::SetNextWindowPos(position);
    ImGui::SetNextWindowSize(size);
    const ImGuiWindowFlags flags =
        ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoBringToFrontOnFocus;
    if (ImGui::Begin("Behaviour debug", nullptr, flags)) {
        // Loaded once into a local, so a null stored meanwhile cannot come between the test and
        // the call.
        if (SCENARIO_PLAYER_DRAW draw = GetScenarioPlayerDraw())
            draw(ui, memory);
    }
    // ImGui wants End after Begin even when Begin returned false.
    ImGui::End();
}
