// Glow halos under Xvfb (llvmpipe): a frame with the glow switch on against
// the same frame with it off. The glow object keeps its own pixels, a halo
// tinted with its glow colour appears just outside it (also where a nearer
// object hides it), far pixels stay as they were, and no glow object means
// no glow targets; reversed depth clears the glow target's depth to 0.
#include "scene_viewer_fixture.h"

#include "render/scene/viewer_scene.h"
#include "render/shaders/shader_library.h"
#include "shell/gl/gx_immediate.h"

#include <gtest/gtest.h>

namespace {

using namespace viewer_test;
using namespace scene_test;

class Glow : public SceneFrame {};

// A blue square (the glow object, x and y in [-0.5, 0.5], depth 0.5) and a
// grey bar in front of its right half (x in [0.1, 0.9], y in [-0.2, 0.2],
// depth 0.2), drawn with identity matrices.
class GLOW_VIEWER : public TEST_VIEWER {
public:
    void Quad(float x0, float y0, float x1, float y1, float z, const float colour[4])
    {
        std::copy(colour, colour + 4, device.renderState.currentColor);
        GX_SCOPED_PRIMITIVE triangles(&device, GL_TRIANGLES, GX_IM_POSITIONS | GX_IM_COLORS);
        GX_IMMEDIATE_BATCH& b = device.immediateBatch;
        b.Vertex3f(x1, y0, z);
        b.Vertex3f(x1, y1, z);
        b.Vertex3f(x0, y0, z);
        b.Vertex3f(x0, y0, z);
        b.Vertex3f(x1, y1, z);
        b.Vertex3f(x0, y1, z);
    }
    void Draw3DLighted(int32_t kind) override
    {
        GX_SCOPED_MATRICES keep(&device);
        device.projection.Identity();
        device.view.Identity();
        device.model.Identity();
        device.drawing2D = 1;
        GX_SCOPED_DISABLE cull(&device, GL_CULL_FACE);
        static const float blue[4] = {0.1f, 0.2f, 0.9f, 1.0f}, grey[4] = {0.6f, 0.6f, 0.6f, 1.0f};
        if (kind == 2) {
            // The silhouette of the current glow object, with the pass's program.
            if (SceneOf(this)->currentGlow == 0)
                Quad(-0.5f, -0.5f, 0.5f, 0.5f, 0.5f, blue);
            return;
        }
        if (kind != 4)
            return;
        GX_SCOPED_PROGRAM program(&device, &GetShaderLibrary()->ColorVertex_Unlighted, "test");
        GX_SCOPED_ENABLE depth(&device, GL_DEPTH_TEST);
        device.SetDepthFunc(GL_LEQUAL);
        Quad(-0.5f, -0.5f, 0.5f, 0.5f, 0.5f, blue);
        Quad(0.1f, -0.2f, 0.9f, 0.2f, 0.2f, grey);
    }
};

TEST_F(Glow, HaloAroundTheObjectInItsColour)
{
    GLOW_VIEWER viewer;
    VIEWER_RUN run;
    ASSERT_TRUE(StartViewer(run, viewer, 128, 128, VIEWER_PASS_3D));
    std::vector<uint8_t> plain, glowing, noObjects;
    int32_t w = 0, h = 0, targetsWithoutObjects = 0, targetsWithObjects = 0;
    float reversedGlowDepth = -1.0f;
    ASSERT_TRUE(run.RunOnViewer([&] {
        VIEWER_SCENE* scene = SceneOf(&viewer);
        // The 3D pass draws the reference grid over the pixels checked here.
        scene->currentCamera.flags &= ~CAMERA_SHOW_GRID;
        platform::NativeWindowDrawableSize(viewer.window, &w, &h);
        plain = RenderAndReadBack(viewer, w, h);
        scene->glow = 1;
        noObjects = RenderAndReadBack(viewer, w, h);
        targetsWithoutObjects = scene->glowTargets.framebuffer;
        scene->glowColours = {{1.0f, 1.0f, 0.0f, 1.0f}}; // yellow
        glowing = RenderAndReadBack(viewer, w, h);
        targetsWithObjects = scene->glowTargets.framebuffer;
        // Reversed depth clears the glow target's depth to 0.
        scene->reversedDepth = 1;
        viewer.OnRender();
        GX_SCOPED_FRAMEBUFFER bind(&viewer.device, scene->glowTargets.framebuffer);
        glReadPixels(4, 4, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &reversedGlowDepth);
        scene->reversedDepth = 0;
    }));
    ASSERT_EQ(w, 128);
    ASSERT_EQ(h, 128);
    EXPECT_EQ(targetsWithoutObjects, -1) << "no glow objects: no glow targets";
    EXPECT_NE(targetsWithObjects, -1);
    EXPECT_EQ(noObjects, plain) << "the switch alone changes nothing";
    EXPECT_EQ(reversedGlowDepth, 0.0f);
    auto at = [&](const std::vector<uint8_t>& p, int x, int y) { return &p[(size_t(y) * 128 + size_t(x)) * 4]; };
    // The square spans pixels 32..95; the bar 70..121 x 51..76.
    struct {
        const char* name;
        int x, y;
        bool halo; // else: unchanged
    } cases[] = {
        {"inside the glow object", 50, 50, false},
        {"centre of the glow object", 64, 85, false},
        {"on the bar over the object", 80, 64, false},
        {"far corner", 4, 4, false},
        {"just left of the object", 30, 64, true},
        {"just below the object", 50, 30, true},
        {"just above the object, under the bar's end", 80, 97, true},
    };
    for (const auto& c : cases) {
        const uint8_t* before = at(plain, c.x, c.y);
        const uint8_t* after = at(glowing, c.x, c.y);
        if (!c.halo) {
            EXPECT_NEAR(after[0], before[0], 1) << c.name;
            EXPECT_NEAR(after[1], before[1], 1) << c.name;
            EXPECT_NEAR(after[2], before[2], 1) << c.name;
            continue;
        }
        // Yellow over the background: red and green up, blue down.
        EXPECT_GT(after[0], before[0] + 8) << c.name;
        EXPECT_GT(after[1], before[1] + 8) << c.name;
        EXPECT_LT(after[2], before[2] - 8) << c.name;
    }
    StopViewer(run, viewer);
}

} // namespace
