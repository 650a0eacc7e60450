// The "Behaviour debug" window: the dialog scenario player in a window of
// its own, for a host that wants one (nothing in the program opens it).
//
// The player is drawn by the dialog layer's DrawScenarioPlayer; another
// drawing function can take its place (null: the window opens empty).
#pragma once

#include "imgui.h"

struct MEMORY;

// Draws the scenario player of the memory in the current window.
using SCENARIO_PLAYER_DRAW = void (*)(ImGuiContext* ui, MEMORY* memory);
void SetScenarioPlayerDraw(SCENARIO_PLAYER_DRAW draw);
SCENARIO_PLAYER_DRAW GetScenarioPlayerDraw();

// The window at position with that size, or the whole display when either
// component of size is 0; it cannot be resized or moved and does not come to
// the front when focused. The memory is the one whose player it shows.
void DrawBehaviourDebug(ImGuiContext* ui, MEMORY* memory, ImVec2 size, ImVec2 position);
