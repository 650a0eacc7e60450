// The reference grid drawn under Xvfb (llvmpipe) from straight above, two
// pixels per grid unit: axes and majors black, minor lines grey, nothing
// between them, the depth buffer and the depth-write switch as they were, and
// nothing drawn with another program.
#include "../shaders/shader_library_gl_fixture.h"

#include "render/scene/camera_matrices.h"
#include "render/scene/grid_xz.h"

#include <vector>

namespace {

class GridXZGl : public SHADER_LIBRARY_GL_TEST {
protected:
    void SetUp() override
    {
        SHADER_LIBRARY_GL_TEST::SetUp();
        if (HasFatalFailure())
            return;
        const int32_t viewport[4] = {0, 0, 256, 128};
        device.SetViewport(viewport);
        device.Disable(GL_CULL_FACE);
        device.Enable(GL_DEPTH_TEST);
        device.SetDepthFunc(GL_LEQUAL);
        // Looking down -y, x to the right; the half-pixel shift puts grid
        // coordinate v on the centre of column 128 + 2v.
        SetOrtho(device.projection, -64.25, 63.75, -32.25, 31.75, -200.0, 200.0, 0);
        device.view.Identity();
        MAT4D::LookAt({0.0, 100.0, 0.0}, {0.0, 0.0, 0.0}, {0.0, 0.0, -1.0}, device.view);
        device.model.Identity();
        device.SetClearColor(0.3f, 0.4f, 0.5f, 1.0f);
        device.SetClearDepth(1.0);
        device.gl11.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    void TearDown() override
    {
        if (device.context)
            ReleaseGridXZBuffers(&device, &grid);
        SHADER_LIBRARY_GL_TEST::TearDown();
    }
    std::vector<uint8_t> ReadColour()
    {
        std::vector<uint8_t> pixels(256 * 128 * 4);
        glReadPixels(0, 0, 256, 128, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }

    GRID_XZ_t grid;
};

TEST_F(GridXZGl, LinesAxesAndDepth)
{
    for (int depthWrites : {1, 0}) {
        if (depthWrites)
            device.EnableDepthWrite();
        else
            device.DisableDepthWrite();
        {
            GX_SCOPED_PROGRAM program(&device, &library->ColorVertex_GL4, "test");
            ASSERT_TRUE(RenderMayaGridXZ(&device, &grid, 1.0f));
        }
        GLboolean mask = GL_FALSE;
        glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
        EXPECT_EQ(mask == GL_TRUE, depthWrites == 1) << "depth writes as before, " << depthWrites;
        EXPECT_EQ(device.depthWrite, depthWrites) << "the device's record as before";
    }
    EXPECT_NE(grid.vertexBuffer, 0u);
    const std::vector<uint8_t> pixels = ReadColour();
    // Row 64 + 51 = 115 is grid z = +-25.5: no line along it.
    auto at = [&](int column) { return &pixels[(size_t(115) * 256 + size_t(column)) * 4]; };
    struct {
        const char* name;
        int v2; // twice the grid coordinate: column 128 + v2
        int r, g, b;
    } cases[] = {
        {"axis x = 0", 0, 0, 0, 0},
        {"minor line x = 1", 2, 179, 179, 179},
        {"minor line x = -7", -14, 179, 179, 179},
        {"between lines x = 1.5", 3, 77, 102, 128},
        {"between lines x = -5.5", -11, 77, 102, 128},
        {"major line x = 10", 20, 0, 0, 0},
        {"major line x = -40", -80, 0, 0, 0},
        {"minor line x = 11", 22, 179, 179, 179},
    };
    for (const auto& c : cases) {
        const uint8_t* p = at(128 + c.v2);
        EXPECT_NEAR(p[0], c.r, 2) << c.name;
        EXPECT_NEAR(p[1], c.g, 2) << c.name;
        EXPECT_NEAR(p[2], c.b, 2) << c.name;
    }
    // The depth buffer is untouched under the lines.
    float depth = 0.0f;
    glReadPixels(128 + 2, 115, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    EXPECT_EQ(depth, 1.0f);
}

TEST_F(GridXZGl, AnotherProgramDrawsNothing)
{
    GX_SCOPED_PROGRAM program(&device, &library->ColorVertex_Unlighted, "test");
    EXPECT_FALSE(RenderMayaGridXZ(&device, &grid, 1.0f));
    EXPECT_EQ(grid.vertexBuffer, 0u);
    const std::vector<uint8_t> pixels = ReadColour();
    const uint8_t* axis = &pixels[(size_t(115) * 256 + 128) * 4];
    EXPECT_NEAR(axis[0], 77, 2) << "the clear colour where the axis would be";
}

} // namespace
