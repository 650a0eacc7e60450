// Volumetric light under Xvfb (llvmpipe), with identity camera and light
// matrices over a constant scene depth and a shadow map whose left half
// shadows each ray beyond its first few steps and whose right half lights everything: the light
// target equals a CPU evaluation of the march (dither, sub-steps at a change,
// phase, gamma), the lit half of the picture is brighter than the shadowed
// one, and with bApply 0 the light is computed but the picture unchanged. A
// block whose depths lie over 5 apart gets one ray per pixel.
#include "scene_viewer_fixture.h"

#include "render/scene/postprocess_chain.h"
#include "render/scene/viewer_scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace {

using namespace viewer_test;
using namespace scene_test;

class PostprocessVolumetric : public SceneFrame {};

struct POINT3 {
    double x, y, z;
};

// The march of one ray as the compute program does it, in double.
struct MARCH {
    int32_t width, height;
    bool reversed;
    double g;
    POINT3 spot;
    double scale; // the inverse projection's: world = scale x NDC

    POINT3 Unproject(double wx, double wy, double depth) const
    {
        const double hx = width * 0.5, hy = height * 0.5;
        return {scale * (wx - hx) / hx, scale * (wy - hy) / hy, scale * (reversed ? depth : 2.0 * depth - 1.0)};
    }
    // Left half of the map stores 0.1, right half 1.
    double Shadow(const POINT3& world) const
    {
        const POINT3 p = {world.x / scale, world.y / scale, world.z / scale};
        double z = p.z - 0.00001;
        if (reversed)
            z = 2.0 * z - 1.0;
        z = z * 0.5 + 0.5;
        if (z >= 1.0)
            return 1.0;
        const double stored = p.x * 0.5 + 0.5 < 0.5 ? 0.1 : 1.0;
        return stored + 0.000001 < z ? 0.0 : 1.0;
    }
    // The ray of invocation (idX, idY) through the window position (wx, wy).
    double Value(int32_t idX, int32_t idY, double wx, double wy, double depth) const
    {
        const POINT3 o = Unproject(wx, wy, reversed ? 1.0 : 0.0), e = Unproject(wx, wy, depth);
        const POINT3 ray = {e.x - o.x, e.y - o.y, e.z - o.z};
        const double len = std::sqrt(ray.x * ray.x + ray.y * ray.y + ray.z * ray.z);
        const POINT3 r = {ray.x / len, ray.y / len, ray.z / len};
        const double step = len / 8.0;
        static const double kDither[2][2] = {{0.0, 0.125}, {0.1875, 0.0625}}; // [x odd][y odd]
        double t = step * kDither[idX & 1][idY & 1];
        auto at = [&](double s) { return POINT3{o.x + r.x * s, o.y + r.y * s, o.z + r.z * s}; };
        double sum = 0.0, previous = 0.0;
        for (int i = 0; i < 8; ++i, t += step) {
            const double lit = Shadow(at(t));
            if (i > 0 && lit != previous) {
                double fraction = 0.0;
                for (int j = 0; j < 8; ++j)
                    fraction += Shadow(at(t - step * j / 8.0));
                sum += fraction / 8.0;
            } else {
                sum += lit;
            }
            previous = lit;
        }
        const double cosTheta = r.x * spot.x + r.y * spot.y + r.z * spot.z;
        const double phase = (1.0 - g * g) / (4.0 * M_PI * std::pow(1.0 + g * g - 2.0 * g * cosTheta, 1.5));
        return std::pow(sum * phase / 8.0, 1.0 / 2.2);
    }
};

struct VOLUMETRIC_FRAME {
    int32_t width = 0, height = 0, reversed = 0;
    std::vector<uint8_t> light[2], picture[2]; // [bApply]
};

// One render of the viewer, then the pass twice (bApply 1, then 0) over a
// black picture, with identity view and light matrices, the projection
// scaled by 1 / scale, the spot direction, diffuse white, the scene depth
// depthAt(x, y) on the far-is-1 scale and the 8 x 8 shadow map above.
bool RunVolumetric(VIEWER_RUN& run, TEST_VIEWER& viewer, double scale, const POINT3& spot,
                   double (*depthAt)(int32_t, int32_t), VOLUMETRIC_FRAME& frame)
{
    return run.RunOnViewer([&] {
        viewer.OnRender();
        TAV::POSTPROCESS::DATA& chain = SceneOf(&viewer)->postprocess;
        GX_DEVICE& device = viewer.device;
        const int32_t width = frame.width = chain.Composite.width;
        const int32_t height = frame.height = chain.Composite.height;
        frame.reversed = device.reversedZ;
        const double k = 1.0 / scale;
        const MAT4D shrink{{k, 0, 0, 0, 0, k, 0, 0, 0, 0, k, 0, 0, 0, 0, 1}};
        GX_SCOPED_MATRICES keepMatrices(&device);
        device.projection = shrink;
        device.view.Identity();
        const MAT4D keepShadowMatrix = device.shadowTextureMatrix;
        const double keepTrapezoid = device.trapezoidFactor;
        device.shadowTextureMatrix = shrink;
        device.trapezoidFactor = 0.0;
        GX_LIGHT& light0 = device.renderState.lights[0];
        const GX_LIGHT keepLight = light0;
        light0.normalizedDirection[0] = float(spot.x);
        light0.normalizedDirection[1] = float(spot.y);
        light0.normalizedDirection[2] = float(spot.z);
        for (float& c : light0.diffuse)
            c = 1.0f;
        // An 8 x 8 map: 0.1 in columns 0-3, 1 in columns 4-7.
        GLuint map = 0;
        device.gl11.glGenTextures(1, &map);
        std::vector<float> texels(64);
        for (int i = 0; i < 64; ++i)
            texels[size_t(i)] = (i % 8) < 4 ? 0.1f : 1.0f;
        {
            GX_SCOPED_TEXTURE bind(&device, GL_TEXTURE0, int32_t(map), GL_TEXTURE_2D);
            device.gl11.glTexImage2D(GL_TEXTURE_2D, 0, GL_R32F, 8, 8, 0, GL_RED, GL_FLOAT, texels.data());
            device.gl11.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            device.gl11.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        }
        GX_SHADOW_MAPPING_DATA& shadow = device.shadowMap;
        const int32_t keepMap = shadow.depthTexture;
        GX_DEVICE* keepDevice = shadow.device;
        shadow.depthTexture = int32_t(map);
        shadow.device = &device;
        // The scene depth as depth-stencil texels (float, then stencil 0).
        struct DEPTH_STENCIL {
            float depth;
            uint32_t stencil;
        };
        std::vector<DEPTH_STENCIL> depths(size_t(width) * size_t(height));
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x) {
                const double d = depthAt(x, y);
                depths[size_t(y) * size_t(width) + size_t(x)] = {float(frame.reversed ? 1.0 - d : d), 0u};
            }
        {
            GX_SCOPED_TEXTURE bind(&device, GL_TEXTURE0, chain.SceneCopy.depthTexture, GL_TEXTURE_2D);
            device.gl11.glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_DEPTH_STENCIL,
                                        GL_FLOAT_32_UNSIGNED_INT_24_8_REV, depths.data());
        }

        const int32_t rect[4] = {0, 0, width, height};
        device.SetViewport(rect);
        TAV::POSTPROCESS::VOLUMETRIC_LIGHTING::DATA& record = chain.VOLUMETRIC_LIGHTING;
        for (int applied = 1; applied >= 0; --applied) {
            {
                GX_SCOPED_FRAMEBUFFER bind(&device, chain.Composite.framebuffer);
                device.SetClearColor(0.0f, 0.0f, 0.0f, 1.0f);
                device.gl11.glClear(GL_COLOR_BUFFER_BIT);
            }
            record.bApply = applied;
            TAV::POSTPROCESS::VOLUMETRIC_LIGHTING::Apply(&device, record);
            for (auto [out, framebuffer] : {std::pair{&frame.light[applied], record.LightTarget.framebuffer},
                                            std::pair{&frame.picture[applied], chain.Composite.framebuffer}}) {
                out->resize(size_t(width) * size_t(height) * 4);
                device.gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(framebuffer));
                glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, out->data());
            }
        }
        record.bApply = 1;
        shadow.depthTexture = keepMap;
        shadow.device = keepDevice;
        device.gl11.glDeleteTextures(1, &map);
        light0 = keepLight;
        device.shadowTextureMatrix = keepShadowMatrix;
        device.trapezoidFactor = keepTrapezoid;
    });
}

const POINT3 kSpot = {0.0, 0.6, 0.8};

// On the far-is-1 scale.
double ConstantDepth(int32_t, int32_t) { return 0.75; }

TEST_F(PostprocessVolumetric, MarchMatchesTheCpuAndAddsOnlyWhenApplied)
{
    TEST_VIEWER viewer;
    VIEWER_RUN run;
    ASSERT_TRUE(StartViewer(run, viewer, 64, 48, VIEWER_PASS_3D));
    const double sceneDepth = ConstantDepth(0, 0);
    VOLUMETRIC_FRAME frame;
    ASSERT_TRUE(RunVolumetric(run, viewer, 1.0, kSpot, ConstantDepth, frame));
    const int32_t width = frame.width, height = frame.height, reversed = frame.reversed;
    const auto& light = frame.light;
    const auto& picture = frame.picture;
    ASSERT_EQ(width, 64);
    const MARCH march{width, height, reversed != 0, 0.6, kSpot, 1.0};
    const double depth = reversed ? 1.0 - sceneDepth : sceneDepth;
    // Tolerance 2/255: one for the 8-bit rounding, one for float against double.
    int compared = 0, off = 0;
    double litValue = 0.0, shadowedMax = 0.0;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            const int32_t idX = x / 2, idY = y / 2;
            if (std::abs(2.0 * idX / width - 0.5) <= 2.0 / width)
                continue; // the map's middle column: filtering, not the march
            const double v = march.Value(idX, idY, 2.0 * idX, 2.0 * idY, depth);
            if (x > width / 2)
                litValue = v;
            else
                shadowedMax = std::max(shadowedMax, v);
            for (int applied = 0; applied < 2; ++applied) {
                const uint8_t* p = &light[applied][(size_t(y) * size_t(width) + size_t(x)) * 4];
                off += std::abs(p[0] - 255.0 * v) > 2.0 || p[3] != 255;
            }
            ++compared;
        }
    EXPECT_EQ(off, 0) << "light target against the CPU march, of " << compared;
    EXPECT_GT(compared, width * height * 3 / 4);
    EXPECT_GT(litValue, shadowedMax + 0.03) << "the lit half scatters more than the shadowed one";
    // The picture: black plus the 4 x 4 mean, constant where every texel is lit.
    int litOff = 0, shadowedOff = 0, unapplied = 0;
    for (int32_t y = 4; y < height - 4; ++y)
        for (int32_t x = 4; x < width - 4; ++x) {
            const uint8_t* p = &picture[1][(size_t(y) * size_t(width) + size_t(x)) * 4];
            if (x >= width / 2 + 8)
                litOff += std::abs(p[0] - 255.0 * litValue) > 2.0;
            else if (x < width / 2 - 8)
                shadowedOff += p[0] > 255.0 * shadowedMax + 2.0;
        }
    for (size_t i = 0; i < picture[0].size(); i += 4)
        unapplied += picture[0][i] != 0 || picture[0][i + 1] != 0 || picture[0][i + 2] != 0;
    EXPECT_EQ(litOff, 0) << "lit columns gain the lit value";
    EXPECT_EQ(shadowedOff, 0) << "shadowed columns gain no more than their brightest texel";
    EXPECT_EQ(unapplied, 0) << "bApply 0 leaves the picture as it was";
    StopViewer(run, viewer);
}

// Columns alternate between 0.3 and 0.9: at scale 10 every block spans 12
// world units in depth.
double AlternatingDepth(int32_t x, int32_t) { return (x & 1) ? 0.9 : 0.3; }

TEST_F(PostprocessVolumetric, ABlockAcrossADepthEdgeMarchesEachPixel)
{
    TEST_VIEWER viewer;
    VIEWER_RUN run;
    ASSERT_TRUE(StartViewer(run, viewer, 64, 48, VIEWER_PASS_3D));
    VOLUMETRIC_FRAME frame;
    ASSERT_TRUE(RunVolumetric(run, viewer, 10.0, kSpot, AlternatingDepth, frame));
    const int32_t width = frame.width, height = frame.height;
    const MARCH march{width, height, frame.reversed != 0, 0.6, kSpot, 10.0};
    int compared = 0, off = 0, columnsDiffer = 0;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            const int32_t idX = x / 2, idY = y / 2;
            if (std::abs(2.0 * idX / width - 0.5) <= 2.0 / width)
                continue;
            const double d = AlternatingDepth(x, y);
            const double raw = frame.reversed ? 1.0 - d : d;
            const double v = march.Value(idX, idY, double(x), double(y), raw);
            const uint8_t* p = &frame.light[1][(size_t(y) * size_t(width) + size_t(x)) * 4];
            off += std::abs(p[0] - 255.0 * v) > 2.0;
            if (x & 1) {
                const double nearer = march.Value(idX, idY, double(x - 1), double(y), frame.reversed ? 0.7 : 0.3);
                columnsDiffer += std::abs(v - nearer) * 255.0 > 4.0;
            }
            ++compared;
        }
    EXPECT_EQ(off, 0) << "each pixel's own ray, of " << compared;
    EXPECT_GT(columnsDiffer, 0) << "the two depths of a block give different light";
    StopViewer(run, viewer);
}

} // namespace
