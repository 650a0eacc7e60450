// The fixture of the scene renderer's viewer tests: the scene hooks
// installed for the test, message boxes answered by a hook that records them
// (nothing blocks), and the back buffer read after one frame.
#pragma once

#include "../../shell/viewer_test_helpers.h"

#include "core/matrix.h"
#include "core/vector.h"
#include "render/scene/postprocess_chain.h"
#include "render/scene/scene_hooks.h"
#include "render/scene/viewer_scene.h"
#include "shell/viewer/message_box.h"
#include "shell/viewer/render_hooks.h"

#include <mutex>
#include <string>
#include <vector>

namespace scene_test {

// The back buffer's pixels after one OnRender (RGBA, bottom row first).
inline std::vector<uint8_t> RenderAndReadBack(GENERICVIEWER& viewer, int32_t width, int32_t height)
{
    viewer.OnRender();
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
    viewer.device.gl11.glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

// Window coordinates (origin bottom-left) of a world point seen through the
// matrices; false behind the eye.
inline bool ProjectToWindow(const MAT4D& projection, const MAT4D& view, int32_t width, int32_t height,
                            const VEC3D& p, double* px, double* py)
{
    MAT4D m;
    MAT4D::Multiply(projection, view, m);
    const double* a = m.m;
    const double x = a[0] * p.x + a[4] * p.y + a[8] * p.z + a[12];
    const double y = a[1] * p.x + a[5] * p.y + a[9] * p.z + a[13];
    const double w = a[3] * p.x + a[7] * p.y + a[11] * p.z + a[15];
    if (w <= 0.0)
        return false;
    *px = (x / w * 0.5 + 0.5) * width;
    *py = (y / w * 0.5 + 0.5) * height;
    return true;
}

// Replaces the level-0 texels of a target's colour texture (bottom row
// first), in the given client format and type.
inline void WriteTexels(GX_DEVICE& device, const GX_RENDER_TARGET& target, GLenum format, GLenum type,
                        const void* texels)
{
    GX_SCOPED_TEXTURE bind(&device, GL_TEXTURE0, target.colorTexture, GL_TEXTURE_2D);
    device.gl11.glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, target.width, target.height, format, type, texels);
}

// Returns once the GL has carried out every command given so far.
inline void FinishGl()
{
    auto finish = reinterpret_cast<void (*)()>(platform::GetProcAddress("glFinish"));
    if (finish)
        finish();
}

// Sizes the viewer, gives it its passes (when not 0) and starts it on its
// own thread; false when it did not start.
inline bool StartViewer(viewer_test::VIEWER_RUN& run, GENERICVIEWER& viewer, int32_t width, int32_t height,
                        uint32_t passes = 0)
{
    viewer.placeWidth = width;
    viewer.placeHeight = height;
    if (passes)
        viewer.settings.passFlags = passes;
    return run.Start(&viewer);
}

// Closes the viewer and waits for its thread.
inline void StopViewer(viewer_test::VIEWER_RUN& run, GENERICVIEWER& viewer)
{
    EXPECT_EQ(viewer.Close(0, 1), WAIT_OBJECT_0);
    EXPECT_TRUE(run.Join());
}

// Boxes the viewers asked for (the test hook answers them: nothing blocks).
inline std::mutex g_boxLock;
inline std::vector<std::string> g_boxes;

inline int32_t AnswerBox(const MESSAGE_BOX_REQUEST& request)
{
    std::lock_guard<std::mutex> guard(g_boxLock);
    g_boxes.push_back(std::string(request.caption) + ": " + request.text);
    return 1;
}

// The environment of the viewers these tests make: the program's sizes, or
// (the default of the fixture) small cubes and table, which a software
// rasteriser builds in a fraction of the time. The small prefiltered cube
// has six roughness levels (0 to 5/8): rougher surfaces read the last.
inline bool g_programEnvironment = false;
inline VIEWER_OWNED* (*g_installedCreateScene)(GENERICVIEWER*) = nullptr;
inline RENDER_HOOKS g_smallEnvironmentHooks;

inline void UseSmallEnvironment(TAV::POSTPROCESS::ENV_MAP::DATA& env)
{
    env.Size = env.PrefilteredSize = env.BRDFLutSize = 64;
    env.IrradianceSize = 8;
}

inline VIEWER_OWNED* CreateSceneOfTest(GENERICVIEWER* viewer)
{
    VIEWER_OWNED* owned = g_installedCreateScene ? g_installedCreateScene(viewer) : nullptr;
    auto* scene = dynamic_cast<VIEWER_SCENE*>(owned);
    if (scene && !g_programEnvironment)
        UseSmallEnvironment(scene->postprocess.ENV_MAP);
    return owned;
}

class SceneFrame : public ::testing::Test {
protected:
    // Viewers made after this call build the program's environment.
    static void KeepProgramEnvironment() { g_programEnvironment = true; }

    void SetUp() override
    {
        REQUIRE_VIDEO();
        InstallSceneHooks();
        g_programEnvironment = false;
        g_smallEnvironmentHooks = GetRenderHooks();
        g_installedCreateScene = g_smallEnvironmentHooks.createScene;
        g_smallEnvironmentHooks.createScene = CreateSceneOfTest;
        SetRenderHooks(&g_smallEnvironmentHooks);
        SetMessageBoxTestHook(AnswerBox);
        std::lock_guard<std::mutex> guard(g_boxLock);
        g_boxes.clear();
    }
    void TearDown() override
    {
        SetMessageBoxTestHook(nullptr);
        SetRenderHooks(nullptr);
    }
};

} // namespace scene_test
