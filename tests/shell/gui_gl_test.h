// Test fixture of the UI drawn on a GL context (run under Xvfb): a UI
// backend, a render target (256 x 128 unless a test asks for another size),
// and one drawn frame read back.
#pragma once

#include "gl_test_context.h"

#include "core/exe_path.h"
#include "shell/gl/render_target.h"
#include "shell/ui/gui_backend.h"
#include "shell/viewer/shader_program.h"
#include "shell/viewer/video_recorder.h"

#include <GL/gl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

template <int32_t Width, int32_t Height>
class GUI_GL_TEST_SIZED : public GL_TEST {
protected:
    static constexpr int32_t kWidth = Width;
    static constexpr int32_t kHeight = Height;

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
            // The thread's program belongs to this context: the next test
            // makes another one.
            GetThreadGuiShader()->Release(&device);
            target.Release(&device);
        }
        GL_TEST::TearDown();
    }

    // Draws the ended UI frame into the target cleared to blue; pixels
    // receives the target (rows from the bottom).
    void DrawAndReadBack()
    {
        GX_SCOPED_FRAMEBUFFER bind(&device, target.framebuffer);
        device.gl11.glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
        device.gl11.glClear(GL_COLOR_BUFFER_BIT);
        const GLenum previous = gui.ResetPolygonMode(&device);
        gui.DrawFrame(&device);
        device.renderState.SetPolygonMode(previous);
        pixels.assign(kWidth * kHeight * 4, 0);
        glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    }

    // Red, green and blue of the pixel at UI position (x, y), y growing
    // downwards, as 0x00BBGGRR.
    uint32_t RgbAtPixel(int32_t x, int32_t y) const
    {
        const uint8_t* p = pixels.data() + ((kHeight - 1 - y) * kWidth + x) * 4;
        return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
    }

    // The pixels read back with the top row first (as image files keep them).
    std::vector<uint8_t> TopRowFirst() const
    {
        std::vector<uint8_t> rows(pixels.size());
        const size_t stride = static_cast<size_t>(kWidth) * 4;
        for (int32_t y = 0; y < kHeight; ++y)
            std::copy_n(pixels.data() + (kHeight - 1 - y) * stride, stride, rows.data() + y * stride);
        return rows;
    }

    // Writes the last frame read back as artefacts/<folder>/<name> beside the
    // test program (the build's test artefacts); the path written, or "" on
    // failure.
    std::string KeepScreenshot(const char* folder, const char* name) const
    {
        char dir[kExeDirectoryCapacity];
        if (GetExeDirectory(sizeof(dir), dir) <= 0)
            return "";
        std::string path = std::string(dir) + "/artefacts";
        mkdir(path.c_str(), 0755);
        path += "/";
        path += folder;
        mkdir(path.c_str(), 0755);
        path += "/";
        path += name;
        const std::vector<uint8_t> rows = TopRowFirst();
        if (!WritePngFile(path.c_str(), rows.data(), kWidth, kHeight))
            return "";
        return path;
    }

    GUI gui;
    INPUT_STATE_t input;
    GX_RENDER_TARGET target;
    std::vector<uint8_t> pixels;
};

using GUI_GL_TEST = GUI_GL_TEST_SIZED<256, 128>;
