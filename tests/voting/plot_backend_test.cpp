// The plot through the program's UI backend (no GL): frames of an unchanged
// plot hash the same, so nothing is repainted; a zoom, and the greying of a
// series the frame after it leaves its range, change the frame's hash.
#include "voting/plots/plot_widget.h"

#include "../shell/gui_backend_fixture.h"
#include "plot_test_ui.h"

#include "imgui.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

class PlotBackend : public GUI_BACKEND_TEST {
protected:
    void SetUp() override
    {
        GUI_BACKEND_TEST::SetUp();
        if (HasFatalFailure())
            return;
        series.points = {{ImVec2(0.0f, 0.2f), ImVec2(1.0f, 0.5f), ImVec2(2.0f, 0.8f)}};
        series.ranges = {{0.0f, 1.0f}, {0.0f, 1.0f}, {0.0f, 1.0f}};
        state.width = 500.0f;
    }

    // One UI frame with the plot in a fixed window; returns the draw hash.
    uint32_t Frame()
    {
        if (!gui.NewFrame(input, 800, 600)) {
            ADD_FAILURE() << "no frame started";
            return 0;
        }
        ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
        ImGui::SetNextWindowSize(ImVec2(700.0f, 500.0f));
        ImGui::Begin("Plot", nullptr, ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoTitleBar);
        area = DrawPlot(gui.context, series, state);
        ImGui::End();
        return gui.EndFrame();
    }

    XY_SERIES series;
    PLOT_STATE state{0x41, nullptr};
    ImVec4 area{0.0f, 0.0f, 0.0f, 0.0f};
};

TEST_F(PlotBackend, AnUnchangedPlotSettles)
{
    Frame();
    uint32_t first = Frame();
    uint32_t second = Frame();
    EXPECT_NE(first, 0u);
    EXPECT_EQ(first, second);
}

TEST_F(PlotBackend, CtrlWheelChangesTheFrame)
{
    Frame();
    uint32_t before = Frame();
    input.x = static_cast<int32_t>((area.x + area.z) / 2.0f);
    input.y = static_cast<int32_t>((area.y + area.w) / 2.0f);
    input.modifiers = INPUT_MOD_CTRL;
    Frame(); // the mouse arrives
    float span = state.spanX;
    gui.SetWheel(1.0f);
    Frame(); // the zoom is handled after the series are drawn
    EXPECT_NEAR(state.spanX, 0.9f * span, 1e-5f);
    uint32_t zoomed = Frame();
    EXPECT_NE(zoomed, before);
    EXPECT_EQ(Frame(), zoomed) << "one notch zooms once";
}

TEST_F(PlotBackend, GreyingShowsInTheFrameAfter)
{
    Frame();
    uint32_t inside = Frame();
    series.points[0][1].y = 1.5f; // bounds stay: same series type, no rescan
    uint32_t leaving = Frame();
    uint32_t grey = Frame();
    uint32_t stillGrey = Frame();
    EXPECT_NE(leaving, inside);
    EXPECT_NE(grey, leaving) << "the colour changes one frame later";
    EXPECT_EQ(stillGrey, grey);
    series.points[0][1].y = 0.5f;
    Frame();
    EXPECT_EQ(Frame(), inside) << "back inside its range, the series has its colour again";
}

} // namespace
