// The plot rendered through the UI backend on a GL context (run under Xvfb):
// its dots, axes and the out-of-range greying reach the pixels.
#include "../shell/gui_gl_test.h"

#include "voting/plots/plot_widget.h"

#include "plot_test_ui.h"
#include "shell/gl/render_target.h"
#include "shell/ui/gui_backend.h"
#include "shell/viewer/shader_program.h"

#include "imgui.h"

#include <GL/gl.h>

#include <cmath>
#include <vector>

namespace {

class PlotGl : public GUI_GL_TEST {
protected:
    // One frame with the plot filling a window over the whole target, drawn
    // into the target cleared to blue; the layout of the frame is kept.
    void DrawFrame(PLOT_SERIES& series, PLOT_STATE& state)
    {
        ASSERT_TRUE(gui.NewFrame(input, kWidth, kHeight));
        ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
        ImGui::SetNextWindowSize(ImVec2(static_cast<float>(kWidth), static_cast<float>(kHeight)));
        ImGui::Begin("Plot", nullptr,
                     ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoScrollbar);
        ImVec2 cursor = ImGui::GetCursorPos();
        layout.Compute(gui.context, state, series);
        ImGui::SetCursorPos(cursor);
        DrawPlot(gui.context, series, state);
        ImGui::End();
        gui.EndFrame();
        DrawAndReadBack();
    }

    // The pixel at UI position q, y growing downwards, as 0x00BBGGRR.
    uint32_t RgbAt(ImVec2 q) const
    {
        return RgbAtPixel(static_cast<int32_t>(std::floor(q.x)), static_cast<int32_t>(std::floor(q.y)));
    }

    PLOT_LAYOUT layout;
};

TEST_F(PlotGl, DotsAndAxesReachThePixels)
{
    XY_SERIES series;
    series.asPoints = true;
    series.colour = 0xFF00FF00u;
    series.points = {{ImVec2(0.0f, 0.0f), ImVec2(4.0f, 3.0f), ImVec2(10.0f, 10.0f)}};
    PLOT_STATE state(0x41, nullptr);
    state.height = 90.0f;
    DrawFrame(series, state);
    DrawFrame(series, state);
    ImVec2 dot = layout.ToScreen(4.0f, 3.0f);
    ImVec2 axis(layout.origin.x + layout.width / 2.0f, layout.end.y);
    ASSERT_LT(dot.x, static_cast<float>(kWidth));
    ASSERT_LT(axis.y, static_cast<float>(kHeight));
    EXPECT_EQ(RgbAt(dot), 0x00FF00u) << "the dot's centre";
    EXPECT_EQ(RgbAt(axis), 0xFFFFFFu) << "the horizontal axis";
    EXPECT_EQ(device.gl11.glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(PlotGl, ASeriesOutOfItsRangeIsDrawnGrey)
{
    // A horizontal stretch, so that its pixels are not shared with a slope;
    // point 1 lies above its range.
    XY_SERIES series;
    series.colour = 0xFF00FF00u;
    series.points = {{ImVec2(0.0f, 0.0f), ImVec2(5.0f, 5.0f), ImVec2(10.0f, 5.0f)}};
    series.ranges = {{0.0f, 10.0f}, {0.0f, 1.0f}, {0.0f, 10.0f}};
    PLOT_STATE state(0x41, nullptr);
    state.height = 90.0f;
    DrawFrame(series, state);
    DrawFrame(series, state);
    ImVec2 onLine = layout.ToScreen(7.5f, 5.0f);
    ImVec2 beside(onLine.x, onLine.y + 6.0f);
    uint32_t grey = RgbAt(onLine);
    EXPECT_NE(grey, RgbAt(beside)) << "the line shows on the background";
    EXPECT_EQ(grey & 0xFF, (grey >> 8) & 0xFF) << "grey: red equals green";
    EXPECT_EQ(grey & 0xFF, (grey >> 16) & 0xFF) << "grey: red equals blue";

    series.ranges[1].maximum = 10.0f; // inside again
    DrawFrame(series, state);
    DrawFrame(series, state);
    uint32_t green = RgbAt(layout.ToScreen(7.5f, 5.0f));
    EXPECT_GT((green >> 8) & 0xFF, (green & 0xFF) + 0x10u) << "the series' green again";
    EXPECT_EQ(green & 0xFF, (green >> 16) & 0xFF);
}

} // namespace
