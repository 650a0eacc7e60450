// A hidden window with a device context made current, for the GL tests, and a
// capture of the device's error boxes. The test command always runs under
// Xvfb: a missing display fails the test with the reason, it never skips.
#pragma once

#include "shell/gl/gx_device.h"
#include "shell/viewer/shader_program.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// A descriptor of a vertex and a fragment stage (either may be null).
inline SHADER_DESC_t VertexFragmentDesc(const char* name, const char* vertex, const char* fragment)
{
    SHADER_DESC_t desc = {};
    desc.name = name;
    desc.vertex = vertex;
    desc.fragment = fragment;
    return desc;
}

struct CAPTURED_BOX {
    std::string text;
    std::string caption;
};

// Boxes shown through the device's hook since the last Clear.
inline std::vector<CAPTURED_BOX>& CapturedBoxes()
{
    static std::vector<CAPTURED_BOX> boxes;
    return boxes;
}

inline void CaptureBox(const char* text, const char* caption, uint32_t, uint32_t)
{
    CapturedBoxes().push_back({text ? text : "", caption ? caption : ""});
}

class GL_TEST : public ::testing::Test {
protected:
    void SetUp() override
    {
        CapturedBoxes().clear();
        SetGlMessageBoxHook(CaptureBox);
        ASSERT_TRUE(platform::InitVideo())
            << "no display for the GL tests (they run under xvfb-run): " << platform::LastVideoError();
        platform::WINDOW_DESC desc;
        desc.title = "shell_tests";
        desc.width = 256;
        desc.height = 128;
        desc.pixelFormat = PixelFormatFromFlags(GX_PF_DOUBLE_BUFFER | GX_PF_DEPTH32 | GX_PF_STENCIL);
        window = platform::CreateNativeWindow(desc);
        ASSERT_NE(window, nullptr) << platform::LastVideoError();
        device.CreateContextOnWindow(window, GX_PF_DOUBLE_BUFFER | GX_PF_DEPTH32 | GX_PF_STENCIL, false, true);
        ASSERT_NE(device.context, nullptr) << "no OpenGL context: " << platform::LastVideoError();
    }

    void TearDown() override
    {
        if (device.context)
            device.DeleteContext(device.context);
        platform::DestroyNativeWindow(window);
        SetGlMessageBoxHook(nullptr);
    }

    platform::NATIVE_WINDOW* window = nullptr;
    GX_DEVICE device;
};
