// The timeline window rendered through the UI backend on a GL context (run
// under Xvfb): a titled window with two tracks, then with every track hidden.
// Each frame is kept as a PNG screenshot under the test program's folder
// (artefacts/timeline/), and its pixels are checked.
#include "../../shell/gui_gl_test.h"

#include "two_track_window.h"

#include "imgui.h"

#include <GL/gl.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

class TimelineGl : public GUI_GL_TEST_SIZED<640, 400> {
protected:
    // One UI frame with the timeline as a titled window over the target,
    // drawn into the target and read back.
    void DrawFrame()
    {
        ASSERT_TRUE(gui.NewFrame(input, kWidth, kHeight));
        ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f), ImGuiCond_Once);
        ImGui::SetNextWindowSize(ImVec2(static_cast<float>(kWidth), static_cast<float>(kHeight)), ImGuiCond_Once);
        window.DrawWindow(gui.context, "Concepts timeline", ImGuiWindowFlags_NoSavedSettings, true, &open,
                          TWO_TRACK_WINDOW::kEnd, TWO_TRACK_WINDOW::kBegin);
        gui.EndFrame();
        DrawAndReadBack();
    }

    // Red, green and blue at UI position (x, y), as 0x00BBGGRR.
    uint32_t RgbAt(float fx, float fy) const
    {
        return RgbAtPixel(static_cast<int32_t>(std::floor(fx)), static_cast<int32_t>(std::floor(fy)));
    }

    TWO_TRACK_WINDOW window;
    bool open = true;
};

TEST_F(TimelineGl, TwoTracksThenNoneShownScreenshots)
{
    DrawFrame();
    window.ZoomTo(60.0, 100.0);
    for (int i = 0; i < window.style.smooth + 2; ++i)
        DrawFrame();
    ASSERT_NE(KeepScreenshot("timeline", "timeline_two_tracks.png"), "");
    const TIMELINE_TRACK& first = window.tracks[0];
    ASSERT_TRUE(window.IsTrackShown(first));
    // A corner of the track away from its data: the track background.
    EXPECT_EQ(RgbAt(first.timeline.Min.x + 3.0f, first.timeline.Min.y + 3.0f), 0x1A1A1Au);
    // The sine crosses the track's centre line at t = 20 pi (about 62.83 s).
    const float y = (first.content.Min.y + first.content.Max.y) * 0.5f;
    const uint32_t onLine = RgbAt(window.TimeToX(20.0 * M_PI), y);
    EXPECT_GT((onLine >> 8) & 0xFF, 0x80u) << "the green sine";
    EXPECT_EQ(device.gl11.glGetError(), GLenum(GL_NO_ERROR));

    for (TIMELINE_TRACK& t : window.tracks)
        t.flags |= TRACK_HIDDEN;
    DrawFrame();
    DrawFrame();
    ASSERT_NE(KeepScreenshot("timeline", "timeline_no_track.png"), "");
    const uint32_t empty = RgbAt(window.area.Min.x + 10.0f, window.area.Min.y + 10.0f);
    EXPECT_NE(empty, 0x1A1A1Au) << "no track background any more";
    EXPECT_EQ(empty & 0xFF, (empty >> 8) & 0xFF) << "the grey fill of the empty window";
    EXPECT_EQ(empty & 0xFF, (empty >> 16) & 0xFF);
    // The text's light pixels lie around the area's centre.
    int light = 0;
    const float cx = (window.area.Min.x + window.area.Max.x) * 0.5f;
    const float cy = (window.area.Min.y + window.area.Max.y) * 0.5f;
    for (float x = cx - 80.0f; x < cx + 80.0f; x += 1.0f)
        for (float yy = cy - 8.0f; yy < cy + 8.0f; yy += 1.0f)
            light += (RgbAt(x, yy) & 0xFF) > 0x90 ? 1 : 0;
    EXPECT_GT(light, 50) << "\"Select an Axis to display\" drawn in the middle";
}

} // namespace
