// Fog under Xvfb (llvmpipe), on depths written into the chain's depth copy
// over a black picture: each pixel gains the fixed fog colour with the alpha
// of a CPU evaluation of the distance term, pixels nearer than the range's
// start are unchanged, pixels whose stencil has bit 7 get no fog, and the
// stencil write mask is left as it was; fog coloured by an environment of
// one colour gives the picture of that fixed colour.
#include "scene_viewer_fixture.h"

#include "render/scene/postprocess_chain.h"
#include "render/scene/viewer_scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using namespace viewer_test;
using namespace scene_test;

class PostprocessFog : public SceneFrame {};

// Cubic ease from 0 at e0 to 1 at e1, clamped outside the edges. For the edges 10 and 40, x = 25
// gives t = 0.5 and a result of 0.5, while x = 10 or less gives 0. The edges must differ, as their
// difference is the divisor.
double SmoothStep(double e0, double e1, double x)
{
    const double t = std::clamp((x - e0) / (e1 - e0), 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}

TEST_F(PostprocessFog, FixedColourByDistanceOutsideTheStencilMask)
{
    TEST_VIEWER viewer;
    VIEWER_RUN run;
    ASSERT_TRUE(StartViewer(run, viewer, 64, 48, VIEWER_PASS_3D));
    const double n = 1.0, f = 100.0;
    const float colour[3] = {1.0f, 0.5f, 0.25f};
    int32_t width = 0, height = 0, reversed = 0;
    // Two different start values, so the final comparison can't pass on values that were not read
    // back.
    GLint maskBefore = -1, maskAfter = -2;
    std::vector<uint8_t> out;
    ASSERT_TRUE(run.RunOnViewer([&] {
        // One frame is rendered before the chain's targets are measured and written to.
        viewer.OnRender();
        TAV::POSTPROCESS::DATA& chain = SceneOf(&viewer)->postprocess;
        GX_DEVICE& device = viewer.device;
        width = chain.Composite.width;
        height = chain.Composite.height;
        reversed = device.reversedZ;
        // The clip range has to be the n and f used to encode the depths below; with another pair
        // the same depth value would stand for another distance.
        device.clipNear = float(n);
        device.clipFar = float(f);
        // Column x at the linear distance 2 + x.
        std::vector<float> depths(size_t(width) * size_t(height));
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x) {
                const double z = 2.0 + x;
                // Standard perspective depth moved from -1..1 to 0..1: z = 1 gives 0, z = 2 gives
                // about 0.505 and z = 100 gives 1. The reversed convention stores the complement.
                const double d = ((f + n - 2.0 * n * f / z) / (f - n) + 1.0) * 0.5;
                depths[size_t(y) * size_t(width) + size_t(x)] = float(reversed ? 1.0 - d : d);
            }
        WriteTexels(device, chain.DepthCopy, GL_RED, GL_FLOAT, depths.data());
        // A black picture; stencil 128 on the rows below 16, 0 above.
        GX_SCOPED_FRAMEBUFFER bind(&device, chain.Composite.framebuffer);
        device.SetClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        // The whole stencil is cleared to 0 before the scissor test is enabled, since glClear
        // respects the scissor rectangle. The second clear then reaches just the 16 bottom rows.
        glClearStencil(0);
        device.gl11.glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        // The result is kept so that the test is disabled afterwards only if it was this call that
        // enabled it.
        const int scissorChanged = device.Enable(GL_SCISSOR_TEST);
        const int32_t rows[4] = {0, 0, width, 16};
        device.SetScissor(rows);
        glClearStencil(128);
        device.gl11.glClear(GL_STENCIL_BUFFER_BIT);
        // The clear value is context state; left at 128 it would mark every pixel at the next
        // stencil clear that doesn't set its own.
        glClearStencil(0);
        if (scissorChanged)
            device.Disable(GL_SCISSOR_TEST);

        TAV::POSTPROCESS::ENV_MAP::DATA& env = chain.ENV_MAP;
        // The record belongs to the live chain, so it is copied whole and put back after the read,
        // undoing the fog settings made here.
        const TAV::POSTPROCESS::ENV_MAP::DATA saved = env;
        env.bFogFromEnvironment = 0;
        std::copy(colour, colour + 3, env.FogColor);
        // A layer far above anything: the height term stays 1.
        const float range[3] = {10.0f, 40.0f, 1.0e6f};
        std::copy(range, range + 3, env.FogRange);
        device.gl11.glGetIntegerv(GL_STENCIL_WRITEMASK, &maskBefore);
        env.ApplyFog(&device);
        device.gl11.glGetIntegerv(GL_STENCIL_WRITEMASK, &maskAfter);
        out.resize(size_t(width) * size_t(height) * 4);
        device.gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(chain.Composite.framebuffer));
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
        env = saved;
    }));
    int off = 0, nearChanged = 0, maskedChanged = 0, fogged = 0;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            const uint8_t* p = &out[(size_t(y) * size_t(width) + size_t(x)) * 4];
            const double z = 2.0 + x;
            // glReadPixels returns the bottom row first, so y < 16 is the scissored band. These
            // rows are counted apart because the fog formula doesn't hold for them.
            if (y < 16) {
                maskedChanged += p[0] != 0 || p[1] != 0 || p[2] != 0;
                continue;
            }
            // Up to the start of the range the distance term is 0, so the black picture must stay
            // exactly black. With z = 2 + x these are columns 0 to 8.
            if (z <= 10.0) {
                nearChanged += p[0] != 0 || p[1] != 0 || p[2] != 0;
                continue;
            }
            // At z = 25 the smooth step is 0.5 and alpha is 1 - exp(-0.495), about 0.390. Over
            // black that leaves about 99.6, 49.8 and 24.9 in the three channels. From z = 40 on,
            // alpha stays at about 0.628, so the fog doesn't become opaque.
            const double alpha = 1.0 - std::exp(-SmoothStep(10.0, 40.0, z) * 0.99);
            for (int c = 0; c < 3; ++c)
                off += std::abs(p[c] - 255.0 * colour[c] * alpha) > 1.5;
            fogged += p[0] > 0;
        }
    EXPECT_EQ(off, 0) << "fog colour x the distance term";
    EXPECT_EQ(nearChanged, 0) << "pixels nearer than the range's start";
    EXPECT_EQ(maskedChanged, 0) << "pixels with stencil bit 7";
    // At a width of 64, 55 columns lie beyond the start of the range, comfortably more than the
    // half asked for here.
    EXPECT_GT(fogged, width * (height - 16) / 2);
    EXPECT_EQ(maskAfter, maskBefore) << "the stencil write mask is left as it was";
    StopViewer(run, viewer);
}

TEST_F(PostprocessFog, EnvironmentColourIsThePrefilteredMapInTheViewDirection)
{
    TEST_VIEWER viewer;
    VIEWER_RUN run;
    ASSERT_TRUE(StartViewer(run, viewer, 64, 48, VIEWER_PASS_3D));
    const float colour[4] = {0.2f, 0.6f, 0.9f, 1.0f};
    std::vector<uint8_t> fixed, environment;
    ASSERT_TRUE(run.RunOnViewer([&] {
        viewer.OnRender();
        TAV::POSTPROCESS::DATA& chain = SceneOf(&viewer)->postprocess;
        GX_DEVICE& device = viewer.device;
        TAV::POSTPROCESS::ENV_MAP::DATA& env = chain.ENV_MAP;
        const TAV::POSTPROCESS::ENV_MAP::DATA saved = env;
        // An environment of one colour: every prefiltered level is that colour.
        {
            GX_SCOPED_FRAMEBUFFER keep(&device, -1);
            for (int32_t i = 0; i < 6; ++i) {
                device.gl.glBindFramebuffer(GL_FRAMEBUFFER, GLuint(env.CaptureFramebuffers[i]));
                // glClearBufferfv takes the colour as an argument, so the context's own clear
                // colour is left alone.
                device.gl.glClearBufferfv(GL_COLOR, 0, colour);
            }
        }
        {
            GX_SCOPED_TEXTURE bind(&device, GL_TEXTURE0, env.CaptureCubeMap, GL_TEXTURE_CUBE_MAP);
            device.textureUnits.ActivateUnit(GL_TEXTURE0); // a kept binding activates no unit
            // Rebuilds the smaller levels from the freshly cleared base level; without it they
            // would keep what they held before. It has to follow the clears and come before the
            // filtering.
            device.gl.glGenerateMipmap(GL_TEXTURE_CUBE_MAP);
        }
        // Averaging a single colour gives that colour for any set of samples, so the coarse
        // settings are enough here.
        env.RenderFilteredMaps(env.SampleDeltaCoarse, env.SampleCountCoarse);
        chain.BindLightingTextures(&viewer);
        const int32_t width = chain.Composite.width, height = chain.Composite.height;
        // Depths from the near to the far end of the range, column by column.
        std::vector<float> depths(size_t(width) * size_t(height));
        // The values run from 0 to just under 1 whichever depth convention is in force. Both
        // pictures use the same depths, so the comparison doesn't depend on the direction.
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                depths[size_t(y) * size_t(width) + size_t(x)] = float(x) / float(width);
        WriteTexels(device, chain.DepthCopy, GL_RED, GL_FLOAT, depths.data());
        const float range[3] = {0.0f, 1.0f, 1.0e6f};
        std::copy(range, range + 3, env.FogRange);
        // Clearing before each draw keeps the second picture from blending over the first, and
        // stencil 0 leaves no pixel masked. The two calls differ in the flag alone.
        auto fogged = [&](int32_t fromEnvironment) {
            GX_SCOPED_FRAMEBUFFER bind(&device, chain.Composite.framebuffer);
            device.SetClearColor(0.0f, 0.0f, 0.0f, 1.0f);
            device.gl11.glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
            env.bFogFromEnvironment = fromEnvironment;
            std::copy(colour, colour + 3, env.FogColor);
            env.ApplyFog(&device);
            std::vector<uint8_t> out(size_t(width) * size_t(height) * 4);
            device.gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(chain.Composite.framebuffer));
            glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
            return out;
        };
        fixed = fogged(0);
        environment = fogged(1);
        env = saved;
    }));
    ASSERT_EQ(fixed.size(), environment.size());
    int off = 0, lit = 0;
    for (size_t i = 0; i < fixed.size(); i += 4) {
        for (int c = 0; c < 3; ++c)
            off += std::abs(int(fixed[i + c]) - int(environment[i + c])) > 1;
        // Blue at the full distance term is about 0.9 * 0.628 * 255 = 144, so a threshold of 16
        // separates fogged pixels from black ones. At least a quarter of the picture must pass it,
        // or two black pictures would count as a match.
        lit += environment[i + 2] > 16;
    }
    EXPECT_EQ(off, 0) << "fog of the environment's one colour against the fixed colour";
    EXPECT_GT(lit, int(fixed.size() / 4 / 4)) << "fogged pixels";
    StopViewer(run, viewer);
}

} // namespace
