// The fixture of the learning demo's UI tests: the demo panel fixture with
// the recogniser's sentence models (as the program's start makes them), the
// panel's body and the memory's learning state.
#pragma once

#include "demo_panel_fixture.h"

#include "demos/learning_demo.h"
#include "demos/learning_demo_state.h"

#include <functional>

class LEARNING_DEMO_UI_TEST : public DEMO_PANEL_UI_TEST {
protected:
    // The sentence models are the program's start's own: the fixture adds none.
    std::function<void()> LearningBody()
    {
        return [this] { GROW_YOUR_OWN_FAKE_CHILD_AT_HOME_Demo(memory.get()); };
    }
    LEARNING_DEMO_STATE& Learning()
    {
        MEMORY_LOCK lock(memory.get());
        return *GetLearningDemoState(memory.get());
    }
    // Clicks STOP: it sits 50 left of the window's right edge, 30 below its top.
    void ClickLearningStop()
    {
        Click(ImVec2(windowSize.x - 50.0f + 8.0f, 30.0f + 6.0f), [&] {
            MEMORY_LOCK lock(memory.get());
            GROW_YOUR_OWN_FAKE_CHILD_AT_HOME_Demo(memory.get());
            return false;
        });
        MoveMouse(ImVec2(-FLT_MAX, -FLT_MAX));
    }
};
