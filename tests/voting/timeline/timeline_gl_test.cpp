// The timeline window rendered through the UI backend on a GL context (run
// under Xvfb): a titled window with two tracks, then with every track hidden.
// Each frame is kept as a PNG screenshot under the test program's folder
// (artefacts/timeline/), and its pixels are checked.
#include "../../shell/gl_test_context.h"

#include "two_track_window.h"

#include "core/exe_path.h"
#include "shell/gl/render_target.h"
#include "shell/ui/gui_backend.h"
#include "shell/viewer/shader_program.h"

#include "imgui.h"

#include <GL/gl.h>
#include <png.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

class TimelineGl : public GL_TEST {
protected:
    static constexpr int32_t kWidth = 640;
    static constexpr int32_t kHeight = 400;

    void SetUp() override
    {
        GL_TEST::SetUp();
        if (HasFatalFailure())
            return;
        input.Clear();
        target.Create(&device, kWidth, kHeight);
        ASSERT_NE(target.framebuffer, -1);
        const int32_t viewport[4] = {0, 0, kWidth, kHeight};
        device.SetViewport(viewport);
        ASSERT_TRUE(gui.CreateContext());
        gui.Setup(nullptr, &device);
        ASSERT_TRUE(gui.IsInitialised());
    }

    void TearDown() override
    {
        gui.Shutdown();
        if (device.context) {
            GetThreadGuiShader()->Release(&device);
            target.Release(&device);
        }
        GL_TEST::TearDown();
    }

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
        GX_SCOPED_FRAMEBUFFER bind(&device, target.framebuffer);
        device.gl11.glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
        device.gl11.glClear(GL_COLOR_BUFFER_BIT);
        const GLenum previous = gui.ResetPolygonMode(&device);
        gui.DrawFrame(&device);
        device.renderState.SetPolygonMode(previous);
        pixels.assign(kWidth * kHeight * 4, 0);
        glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    }

    // Red, green and blue at UI position (x, y), as 0x00BBGGRR.
    uint32_t RgbAt(float fx, float fy) const
    {
        const int32_t x = static_cast<int32_t>(std::floor(fx)), y = static_cast<int32_t>(std::floor(fy));
        const uint8_t* p = pixels.data() + ((kHeight - 1 - y) * kWidth + x) * 4;
        return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
    }

    // Writes the last frame read back as artefacts/timeline/<name> beside the
    // test program; the path written, or "" on failure.
    std::string KeepScreenshot(const char* name) const
    {
        char dir[kExeDirectoryCapacity];
        if (GetExeDirectory(sizeof(dir), dir) <= 0)
            return "";
        std::string path = std::string(dir) + "/artefacts";
        mkdir(path.c_str(), 0755);
        path += "/timeline";
        mkdir(path.c_str(), 0755);
        path += "/";
        path += name;
        FILE* f = fopen(path.c_str(), "wb");
        if (!f)
            return "";
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png ? png_create_info_struct(png) : nullptr;
        if (!png || !info || setjmp(png_jmpbuf(png))) {
            png_destroy_write_struct(&png, &info);
            fclose(f);
            return "";
        }
        png_init_io(png, f);
        png_set_IHDR(png, info, kWidth, kHeight, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        // GL rows run from the bottom.
        for (int32_t y = 0; y < kHeight; ++y)
            png_write_row(png, const_cast<png_bytep>(pixels.data() + (kHeight - 1 - y) * kWidth * 4));
        png_write_end(png, nullptr);
        png_destroy_write_struct(&png, &info);
        fclose(f);
        return path;
    }

    GUI gui;
    INPUT_STATE_t input;
    GX_RENDER_TARGET target;
    std::vector<uint8_t> pixels;
    TWO_TRACK_WINDOW window;
    bool open = true;
};

TEST_F(TimelineGl, TwoTracksThenNoneShownScreenshots)
{
    DrawFrame();
    window.ZoomTo(60.0, 100.0);
    for (int i = 0; i < window.style.smooth + 2; ++i)
        DrawFrame();
    ASSERT_NE(KeepScreenshot("timeline_two_tracks.png"), "");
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
    ASSERT_NE(KeepScreenshot("timeline_no_track.png"), "");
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
