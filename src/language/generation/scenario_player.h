// The scenario player: the memory's clock, its dialog scenarios with their
// situations, steps and expected results, and the controls that play a
// scenario one situation at a time. Viewer thread, under the memory lock.
//
// Each memory has its own player, beside the situation running in it: the
// viewers of two memories play their scenarios apart.
#pragma once

#include <cstdint>

struct ImGuiContext;
struct MEMORY;

namespace DIALOG {
struct SCENARIO;
struct SITUATION;
}

struct SCENARIO_PLAYER {
    DIALOG::SCENARIO* playing = nullptr;   // null when nothing plays
    int32_t nextIndex = 0;                 // of the next situation to apply
    DIALOG::SITUATION* selected = nullptr; // whose details are open
    int32_t lastStepTime = 0;              // memory clock (s) at the last step
    int32_t clockStarted = 0;              // 1 once the first idle frame set lastStepTime
};

// The memory's player, made on first use and freed with the memory (null
// for no memory). A scenario or situation that left the memory is forgotten
// by it.
SCENARIO_PLAYER* GetScenarioPlayer(MEMORY* memory);

// True when every element of the memory's pipeline has an empty work queue.
bool IsPipelineIdle(MEMORY* memory);

// One frame of playback: on an idle pipeline, once the memory clock is past
// the last step, the running situation's waiting results are marked missed
// and the next situation runs; after the last one the player stops.
void StepScenarioPlayer(MEMORY* memory);

// The clock, "SITUATIONS : ", each scenario with its controls, then one
// frame of playback.
void DrawScenarioPlayer(ImGuiContext* ui, MEMORY* memory);
