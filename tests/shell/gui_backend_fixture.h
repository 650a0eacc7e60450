// A UI context made by the program's backend without a device: the font atlas
// is built (with the UI icons), nothing is uploaded, the context is current
// and frames run from the input record.
#pragma once

#include "shell/ui/gui_backend.h"
#include "shell/viewer/input_state.h"

#include "imgui.h"

#include <gtest/gtest.h>

class GUI_BACKEND_TEST : public ::testing::Test {
protected:
    void SetUp() override
    {
        input.Clear();
        ASSERT_TRUE(gui.CreateContext());
        gui.Setup(nullptr, nullptr);
        ASSERT_TRUE(gui.IsInitialised());
        // The tests read the context's records between frames.
        ImGui::SetCurrentContext(gui.context);
    }

    GUI gui;
    INPUT_STATE_t input;
};
