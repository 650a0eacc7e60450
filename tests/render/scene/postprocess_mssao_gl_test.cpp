// Ambient occlusion under Xvfb (llvmpipe). Depths of a small fixture (a
// floor, a wall facing the camera and a box on the floor) are written into
// the chain's `SceneCopy` and the pass's "ResultSSAO" is compared with a CPU
// evaluation of the same rules (mssao_cpu_model.h); far-plane depths,
// the target sizes of an odd viewport, the apply step, and the redraw a
// moved camera asks for are checked on their own.
#include "scene_viewer_fixture.h"
#include "mssao_cpu_model.h"
#include "shadow_test_scene.h"

#include "render/scene/postprocess_chain.h"
#include "render/scene/viewer_scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

using namespace viewer_test;
using namespace scene_test;
namespace MSSAO = TAV::POSTPROCESS::MSSAO;

class PostprocessMssao : public SceneFrame {};

// Fixture geometry in view space (camera at the origin looking down -z):
// floor y = -1, wall z = -6 and a box on the floor.
constexpr double kMssaoNear = 0.5, kMssaoFar = 100.0, kMssaoTanHalfFov = 0.57735026918962573;
// Minimum and maximum per axis, so entries 2 * a and 2 * a + 1 bound axis a. The bottom equals the
// floor's height, and the face towards the camera is at z = -3.4, in front of the wall.
constexpr double kMssaoBox[6] = {-2.2, -0.8, -1.0, 0.2, -4.6, -3.4}; // x0, x1, y0, y1, z0, z1

// Distance along the view axis of the first surface hit through the
// window position (px, py) of a width x height view.
double MssaoFixtureDistance(double px, double py, int32_t width, int32_t height)
{
    const double aspect = double(width) / double(height);
    // The window position is mapped to -1..1 and scaled by the half-angle tangent, with the aspect
    // ratio applied to x. Fixing z at -1 makes the ray parameter equal to the depth along the
    // axis, so no normalisation may be added.
    const double dir[3] = {(px / width * 2.0 - 1.0) * kMssaoTanHalfFov * aspect,
                           (py / height * 2.0 - 1.0) * kMssaoTanHalfFov, -1.0};
    double t = 6.0; // the wall
    // A ray that is level or points up doesn't meet the floor, and the test also keeps the
    // division away from zero. At the bottom edge dir[1] is -0.577, which puts the floor at a
    // distance of about 1.73.
    if (dir[1] < 0.0)
        t = std::min(t, -1.0 / dir[1]);
    // Slab test: the ray is inside the box where its intervals for the three axes overlap.
    // Starting enter at 0 leaves out what lies behind the camera.
    double enter = 0.0, leave = 1e30;
    for (int a = 0; a < 3; ++a) {
        // A negative direction yields the two bounds in the wrong order: on z, -4.6 and -3.4
        // become 4.6 and 3.4, and the swap turns them into the interval 3.4 to 4.6.
        double t0 = kMssaoBox[2 * a] / dir[a], t1 = kMssaoBox[2 * a + 1] / dir[a];
        if (t0 > t1)
            std::swap(t0, t1);
        enter = std::max(enter, t0);
        leave = std::min(leave, t1);
    }
    // An empty overlap is a miss. On a hit the minimum still matters, because the floor or the
    // wall may be nearer.
    if (enter <= leave)
        t = std::min(t, enter);
    return t; // dir.z is -1: the parameter is the distance along the axis
}

// The depth buffer value of a distance, in the device's convention.
float MssaoWindowDepth(double z, int32_t reversed)
{
    // Gives 0 at the near plane and 1 at the far plane; the wall at 6 gives 550 / 597, about
    // 0.921, or 0.079 reversed. The complement is taken in double, before rounding to float, so
    // small reversed depths keep their precision.
    const double d = kMssaoFar * (z - kMssaoNear) / (z * (kMssaoFar - kMssaoNear));
    return float(reversed ? 1.0 - d : d);
}

// Replaces SceneCopy's depth (stencil 0).
void WriteSceneDepth(GX_DEVICE& device, const GX_RENDER_TARGET& target, const std::vector<float>& depths)
{
    // Matches the memory layout of GL_FLOAT_32_UNSIGNED_INT_24_8_REV: a float depth, then a 32-bit
    // word whose low 8 bits are the stencil. Changing the order or size of the fields would garble
    // the upload.
    struct TEXEL { float depth; uint32_t stencil; };
    std::vector<TEXEL> texels(depths.size());
    for (size_t i = 0; i < depths.size(); ++i)
        texels[i] = {depths[i], 0u};
    GX_SCOPED_TEXTURE bind(&device, GL_TEXTURE0, target.depthTexture, GL_TEXTURE_2D);
    // Replaces the contents in place without reallocating the texture. The upload reads width *
    // height texels, so depths must have that many entries.
    device.gl11.glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, target.width, target.height, GL_DEPTH_STENCIL,
                                GL_FLOAT_32_UNSIGNED_INT_24_8_REV, texels.data());
}

// Reads the whole of level 0, bottom row first, so texel (x, y) is at y * width + x. Normalised
// 8-bit formats come back as value / 255, which is why the tests compare against fractions of 255.
std::vector<float> ReadRed(GX_DEVICE& device, const GX_RENDER_TARGET& target)
{
    std::vector<float> texels(size_t(target.width) * size_t(target.height));
    GX_SCOPED_TEXTURE bind(&device, GL_TEXTURE0, target.colorTexture, GL_TEXTURE_2D);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RED, GL_FLOAT, texels.data());
    return texels;
}

// The device's matrices and clip range for the fixture.
void PlaceMssaoCamera(GX_DEVICE& device, int32_t width, int32_t height, int32_t reversed)
{
    device.reversedZ = reversed;
    device.clipNear = float(kMssaoNear);
    device.clipFar = float(kMssaoFar);
    device.view.Identity();
    device.projection.Identity();
    // The inverse of the scaling in MssaoFixtureDistance, so that a pixel maps back to the ray its
    // depth was computed for. At 250 x 130 the entries are about 0.901 and 1.732. The depths are
    // written directly and not rasterised, so the z entries stay as in the identity.
    device.projection.m[0] = 1.0 / (kMssaoTanHalfFov * double(width) / double(height));
    device.projection.m[5] = 1.0 / kMssaoTanHalfFov;
}

// A viewer started at 250 x 130 (not a multiple of 16 or 64) with the
// chain built; its chain's occlusion record.
struct MSSAO_RUN {
    // Members are destroyed in reverse order, so run goes before the viewer it was started with;
    // keep this order.
    TEST_VIEWER viewer;
    VIEWER_RUN run;
    int32_t width = 0, height = 0;
    // Must succeed before the other members are used: width and height stay 0 until a frame has
    // been rendered and SceneCopy can be measured.
    bool Start()
    {
        if (!StartViewer(run, viewer, 250, 130, VIEWER_PASS_3D))
            return false;
        return run.RunOnViewer([&] {
            viewer.OnRender();
            width = SceneOf(&viewer)->postprocess.SceneCopy.width;
            height = SceneOf(&viewer)->postprocess.SceneCopy.height;
        });
    }
    // Refers to the live chain and not to a copy. The tests call it inside RunOnViewer, where the
    // GL work is done.
    TAV::POSTPROCESS::DATA& Chain() { return SceneOf(&viewer)->postprocess; }
};

//-------------------------------------------------------------------------
// Occlusion against the CPU evaluation
//-------------------------------------------------------------------------

TEST_F(PostprocessMssao, OcclusionMatchesTheCpuEvaluation)
{
    MSSAO_RUN r;
    ASSERT_TRUE(r.Start());
    const int32_t w = r.width, h = r.height;
    // The target sizes are rounded up from these numbers, so the test insists on a size that
    // doesn't divide evenly.
    ASSERT_EQ(w, 250);
    ASSERT_EQ(h, 130);
    // The bare wall is the control case: a flat surface facing the camera must come out nearly
    // unoccluded. Each geometry runs in both depth conventions.
    const struct { const char* name; bool wallOnly; int32_t reversed; } cases[] = {
        {"a wall facing the camera", true, 0},
        {"a wall facing the camera", true, 1},
        {"floor, wall and box", false, 0},
        {"floor, wall and box", false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.reversed ? ", reversed depth" : ", standard depth"));
        std::vector<double> distance(size_t(w) * size_t(h));
        // The same floats are uploaded to the pass and given to the CPU model, so rounding in the
        // depth encoding affects both sides alike.
        mssao_model::PLANE depthBuffer(w, h);
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                const size_t i = size_t(y) * size_t(w) + size_t(x);
                // The half-pixel offset takes the ray through the pixel's centre.
                distance[i] = c.wallOnly ? 6.0 : MssaoFixtureDistance(x + 0.5, y + 0.5, w, h);
                depthBuffer.v[i] = MssaoWindowDepth(distance[i], c.reversed);
            }
        std::vector<float> result, linear;
        ASSERT_TRUE(r.run.RunOnViewer([&] {
            GX_DEVICE& device = r.viewer.device;
            TAV::POSTPROCESS::DATA& chain = r.Chain();
            PlaceMssaoCamera(device, w, h, c.reversed);
            WriteSceneDepth(device, chain.SceneCopy, depthBuffer.v);
            // Run once so that the targets exist before they are cleared. Without the clear, this
            // run's result would still be there and hide any texel the second run misses.
            chain.MSSAO.Apply(&device, -1);
            // Every output zeroed, then computed again: a texel the
            // dispatches miss stays 0.
            static const uint8_t kZero[4] = {};
            for (int32_t t = MSSAO::AO2x; t <= MSSAO::ResultSSAO; ++t)
                chain.MSSAO.targets[t].Clear(&device, kZero, 0, nullptr);
            chain.MSSAO.Apply(&device, -1);
            FinishGl();
            result = ReadRed(device, chain.MSSAO.targets[MSSAO::ResultSSAO]);
            linear = ReadRed(device, chain.MSSAO.targets[MSSAO::LinearZ]);
        }));
        mssao_model::SETTINGS settings;
        settings.nearPlane = kMssaoNear;
        settings.farPlane = kMssaoFar;
        settings.reversed = c.reversed;
        settings.tanHalfFov = float(kMssaoTanHalfFov);
        // The thickness and weight tables are the pass's own, so both sides work from one set of
        // numbers and the comparison covers how they are applied.
        const mssao_model::PLANE expected =
            mssao_model::ResultSSAO(depthBuffer, settings, MSSAO::SampleThickness(), MSSAO::SampleWeights());
        // The loop below indexes both arrays with one counter, so unequal sizes must stop the test
        // first.
        ASSERT_EQ(result.size(), expected.v.size());
        // 8-bit levels feed each other: a rounding that lands the other way
        // at one level moves the result by a level or two.
        const float tolerance = 2.5f / 255.0f;
        int off = 0, linearOff = 0;
        float worst = 0.0f;
        for (size_t i = 0; i < result.size(); ++i) {
            const float e = std::fabs(result[i] - expected.v[i]);
            worst = std::max(worst, e);
            off += e > tolerance;
            // The tolerance scales with the distance: at the wall it is 6e-5.
            linearOff += std::fabs(linear[i] - mssao_model::Linear(depthBuffer.v[i], settings)) > 1e-5 * distance[i];
        }
        EXPECT_EQ(off, 0) << "texels off the CPU evaluation by more than 2.5/255 (worst " << worst * 255.0f << "/255)";
        EXPECT_EQ(linearOff, 0) << "linear depths off by more than 1e-5 of the distance";

        auto at = [&](int32_t x, int32_t y) { return result[size_t(y) * size_t(w) + size_t(x)]; };
        if (c.wallOnly) {
            const auto below = std::count_if(result.begin(), result.end(), [](float v) { return v < 0.95f; });
            EXPECT_EQ(below, 0) << "texels of the wall under 0.95";
            continue;
        }
        // Open floor is unoccluded; along a column of the right half the
        // floor darkens towards the wall's crease, and so does the wall
        // from the top of the view down to it.
        const int32_t column = w * 3 / 4;
        // The column is 187 at this width, where rays point to the right and so miss the box.
        // Floor distances stay under 6 and the wall is at 6, so the scan stops at row 45, whose
        // distance is about 5.77.
        int32_t crease = 0; // the last floor row below the wall
        while (crease + 1 < h && distance[size_t(crease + 1) * size_t(w) + size_t(column)] < 5.999)
            ++crease;
        // The checks below read up to 30 rows under the crease, so a smaller value would index
        // before the column's start.
        ASSERT_GT(crease, 30);
        EXPECT_GE(at(column, crease - 30), 0.95f) << "open floor";
        EXPECT_GE(at(w * 4 / 5, 4), 0.95f) << "open floor near the camera";
        EXPECT_LT(at(column, crease), 0.7f) << "the floor at the crease";
        int rising = 0;
        // Both loops count steps towards the crease that get brighter by more than one 8-bit
        // level, which leaves room for rounding. This one climbs the floor, from row 15 to row 45.
        for (int32_t y = crease - 30; y < crease; ++y)
            rising += at(column, y + 1) > at(column, y) + 1.0f / 255.0f;
        // On the wall the crease lies below, so here the lower row is the nearer one. The rows
        // directly above the crease are left out.
        for (int32_t y = crease + 5; y + 1 < h; ++y)
            rising += at(column, y) > at(column, y + 1) + 1.0f / 255.0f;
        EXPECT_EQ(rising, 0) << "steps that brighten towards the crease";
    }
    StopViewer(r.run, r.viewer);
}

TEST_F(PostprocessMssao, FarPlaneIsAtDistance100000InBothConventions)
{
    MSSAO_RUN r;
    ASSERT_TRUE(r.Start());
    // 0.99999995f is the largest float below 1. With this clip range it would convert to a
    // distance of just under 100, yet it must be treated as the far plane, as must 1e-8 in the
    // reversed convention.
    const struct { int32_t reversed; float depth; } cases[] = {
        {0, 1.0f}, {0, 0.99999995f}, {1, 0.0f}, {1, 1e-8f},
    };
    for (const auto& c : cases) {
        std::vector<float> linear, result;
        ASSERT_TRUE(r.run.RunOnViewer([&] {
            GX_DEVICE& device = r.viewer.device;
            TAV::POSTPROCESS::DATA& chain = r.Chain();
            PlaceMssaoCamera(device, r.width, r.height, c.reversed);
            WriteSceneDepth(device, chain.SceneCopy, std::vector<float>(size_t(r.width) * size_t(r.height), c.depth));
            chain.MSSAO.Apply(&device, -1);
            FinishGl();
            linear = ReadRed(device, chain.MSSAO.targets[MSSAO::LinearZ]);
            result = ReadRed(device, chain.MSSAO.targets[MSSAO::ResultSSAO]);
        }));
        // Exact comparison is sound here: 100000 has an exact float representation, and a full
        // 8-bit texel reads back as exactly 1.
        const auto wrongLinear = std::count_if(linear.begin(), linear.end(), [](float v) { return v != 100000.0f; });
        const auto occluded = std::count_if(result.begin(), result.end(), [](float v) { return v != 1.0f; });
        EXPECT_EQ(wrongLinear, 0) << "reversed " << c.reversed << ", depth " << c.depth;
        EXPECT_EQ(occluded, 0) << "reversed " << c.reversed << ", depth " << c.depth;
    }
    StopViewer(r.run, r.viewer);
}

//-------------------------------------------------------------------------
// Targets
//-------------------------------------------------------------------------

TEST_F(PostprocessMssao, TargetsFollowTheViewportAndTheNeutralResultStaysAlone)
{
    MSSAO_RUN r;
    ASSERT_TRUE(r.Start());
    ASSERT_TRUE(r.run.RunOnViewer([&] {
        GX_DEVICE& device = r.viewer.device;
        // A record separate from the chain's, so resizing it leaves the viewer's own targets
        // alone. It must be released before the lambda ends, while GL calls can still be made.
        MSSAO::DATA record;
        GX_SCOPED_VIEWPORT keep(&device);
        const int32_t odd[4] = {0, 0, 250, 130};
        device.SetViewport(odd);
        record.InitTargets(&device, 0);
        for (int32_t i = 0; i < MSSAO::TARGET_COUNT; ++i) {
            const MSSAO::TARGET_LAYOUT& layout = MSSAO::TargetLayout(i);
            const GX_RENDER_TARGET& t = record.targets[i];
            // Division by a power of two, rounded up so that the last partial block gets a texel.
            // For a shift of 4, 250 becomes 265 >> 4 = 16 and 130 becomes 145 >> 4 = 9.
            EXPECT_EQ(t.width, (250 + (1 << layout.shift) - 1) >> layout.shift) << "target " << i;
            EXPECT_EQ(t.height, (130 + (1 << layout.shift) - 1) >> layout.shift) << "target " << i;
            EXPECT_EQ(t.colorFormat, layout.format) << "target " << i;
            EXPECT_EQ(t.layered, layout.layered) << "target " << i;
        }
        // The loop takes the shift from the layout table itself; these literal sizes pin it down.
        // They are (250 + 63) >> 6 = 4 and (130 + 63) >> 6 = 3.
        EXPECT_EQ(record.targets[MSSAO::DS16xAtlas].width, 4);
        EXPECT_EQ(record.targets[MSSAO::DS16xAtlas].height, 3);
        const int32_t result = record.targets[MSSAO::ResultSSAO].colorTexture;
        std::vector<float> texels = ReadRed(device, record.targets[MSSAO::ResultSSAO]);
        EXPECT_TRUE(std::all_of(texels.begin(), texels.end(), [](float v) { return v == 1.0f; })) << "built neutral";

        // Turned off at the same size: the last result stays.
        static const uint8_t kHalf = 128;
        // A value that differs from the neutral 1, so that a rebuilt or cleared texture would show
        // in the read below. The unchanged texture name shows that nothing was created anew.
        record.targets[MSSAO::ResultSSAO].Clear(&device, &kHalf, 0, nullptr);
        record.InitTargets(&device, 1);
        EXPECT_EQ(record.targets[MSSAO::ResultSSAO].colorTexture, result);
        texels = ReadRed(device, record.targets[MSSAO::ResultSSAO]);
        EXPECT_NEAR(texels[0], 128.0f / 255.0f, 1e-6f) << "kept while off at an unchanged size";

        // Resized while off: the neutral result alone at the new size ...
        const int32_t smaller[4] = {0, 0, 80, 40};
        device.SetViewport(smaller);
        record.InitTargets(&device, 1);
        EXPECT_EQ(record.targets[MSSAO::ResultSSAO].width, 80);
        texels = ReadRed(device, record.targets[MSSAO::ResultSSAO]);
        EXPECT_EQ(texels[0], 1.0f) << "neutral again after the size changed";
        EXPECT_EQ(record.targets[MSSAO::SourceColor].colorTexture, -1) << "the old size's targets are dropped";
        // ... and on again: every target at the new size.
        record.InitTargets(&device, 0);
        EXPECT_EQ(record.targets[MSSAO::LinearZ].width, 80);
        // The rounding again, at 80 x 40: (80 + 63) >> 6 = 2 for the atlas width, and (40 + 15) >>
        // 4 = 3 for the height checked next.
        EXPECT_EQ(record.targets[MSSAO::DS16xAtlas].width, 2);
        EXPECT_EQ(record.targets[MSSAO::AO16x].height, 3);
        record.Release(&device);
    }));
    StopViewer(r.run, r.viewer);
}

//-------------------------------------------------------------------------
// Apply step
//-------------------------------------------------------------------------

// The multi-bounce factor of the apply step for one channel.
double MssaoMultiBounce(double ao, double albedo)
{
    // A cubic in the occlusion whose coefficients depend on the albedo, so bright surfaces darken
    // less. For ao = 0.5, an albedo of 200/255 gives about 0.80 and one of 40/255 about 0.53. The
    // maximum keeps the factor from falling below ao; at ao = 1 the fitted cubic alone can end
    // slightly under 1.
    const double a = 2.0404 * albedo - 0.3324, b = -4.7951 * albedo + 0.6417, c = 2.7552 * albedo + 0.6903;
    return std::max(ao, ((ao * a + b) * ao + c) * ao);
}

TEST_F(PostprocessMssao, ApplyStepDarkensCompositeOnlyWhenOn)
{
    MSSAO_RUN r;
    ASSERT_TRUE(r.Start());
    const int32_t w = r.width, h = r.height;
    std::vector<float> depths(size_t(w) * size_t(h));
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            depths[size_t(y) * size_t(w) + size_t(x)] = MssaoWindowDepth(MssaoFixtureDistance(x + 0.5, y + 0.5, w, h), 0);
    // Every channel has a different value in each picture, so a swapped channel or the wrong
    // source shows up. The alpha of 77 must survive the apply step.
    const uint8_t picture[4] = {200, 120, 40, 77}, composite[4] = {10, 20, 30, 40};
    for (int32_t apply : {0, 1}) {
        std::vector<uint8_t> out(size_t(w) * size_t(h) * 4);
        std::vector<float> ao;
        ASSERT_TRUE(r.run.RunOnViewer([&] {
            GX_DEVICE& device = r.viewer.device;
            TAV::POSTPROCESS::DATA& chain = r.Chain();
            PlaceMssaoCamera(device, w, h, 0);
            WriteSceneDepth(device, chain.SceneCopy, depths);
            {
                GX_SCOPED_FRAMEBUFFER bind(&device, chain.SceneCopy.framebuffer);
                device.SetClearColor(picture[0] / 255.0f, picture[1] / 255.0f, picture[2] / 255.0f, picture[3] / 255.0f);
                // Clears colour alone, because the depths just written are in this same target and
                // a depth clear would wipe them.
                device.gl11.glClear(GL_COLOR_BUFFER_BIT);
                device.gl.glBindFramebuffer(GL_FRAMEBUFFER, GLuint(chain.Composite.framebuffer));
                device.SetClearColor(composite[0] / 255.0f, composite[1] / 255.0f, composite[2] / 255.0f,
                                     composite[3] / 255.0f);
                device.gl11.glClear(GL_COLOR_BUFFER_BIT);
            }
            // An additive blend in force: the apply step replaces anyway.
            GX_SCOPED_BLEND keepBlend(&device);
            GX_SCOPED_ENABLE blend(&device, GL_BLEND);
            // If this blend took part, an unoccluded red texel would come out as 200 + 10 = 210
            // instead of 200.
            device.renderState.SetBlendFuncSeparate(GL_ONE, GL_ONE, GL_ONE, GL_ONE);
            chain.MSSAO.bApply = apply;
            chain.MSSAO.Apply(&device, -1);
            // The record is the chain's own, so the flag is put back to 0 for whatever runs on it
            // next.
            chain.MSSAO.bApply = 0;
            FinishGl();
            // The expected colours are built from the occlusion the pass itself produced, so this
            // test judges the apply step apart from the occlusion values.
            ao = ReadRed(device, chain.MSSAO.targets[MSSAO::ResultSSAO]);
            GX_SCOPED_FRAMEBUFFER keep(&device, -1);
            device.gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(chain.Composite.framebuffer));
            glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
        }));
        int off = 0, darkened = 0;
        for (size_t i = 0; i < ao.size(); ++i) {
            const uint8_t* p = &out[i * 4];
            for (int c = 0; c < 4; ++c) {
                double expected = composite[c];
                if (apply)
                    expected = c == 3 ? picture[3] : 255.0 * (picture[c] / 255.0) * MssaoMultiBounce(ao[i], picture[c] / 255.0);
                // With the step off, Composite must hold exactly the cleared bytes. With it on,
                // 1.5 levels allow for 8-bit rounding.
                off += std::fabs(p[c] - expected) > (apply ? 1.5 : 0.0);
            }
            darkened += apply && p[0] < picture[0] - 2;
        }
        EXPECT_EQ(off, 0) << (apply ? "picture x multi-bounce factor, alpha kept" : "Composite untouched");
        if (apply) {
            EXPECT_GT(darkened, 0) << "the creases darken the picture";
        }
    }
    StopViewer(r.run, r.viewer);
}

// A framebuffer of its own (as the environment capture passes it): read at
// the device viewport's origin and darkened in place, nothing outside the
// viewport touched.
TEST_F(PostprocessMssao, AFramebufferSourceIsReadAndDarkenedAtTheViewport)
{
    MSSAO_RUN r;
    ASSERT_TRUE(r.Start());
    const int32_t fw = 300, fh = 160, vx = 20, vy = 10, w = 250, h = 130;
    mssao_model::PLANE inside(w, h);
    // Texels outside the viewport stay at depth 1, the far plane in the standard convention.
    std::vector<float> depths(size_t(fw) * size_t(fh), 1.0f);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            // The same depth is stored twice: relative to the viewport for the CPU model, and
            // shifted by (20, 10) in the frame. Viewport texel (0, 0) lands at index 10 * 300 + 20
            // = 3020. The model sees nothing outside the viewport, so the pass must match it up to
            // the edges.
            inside.at(x, y) = MssaoWindowDepth(MssaoFixtureDistance(x + 0.5, y + 0.5, w, h), 0);
            depths[size_t(y + vy) * size_t(fw) + size_t(x + vx)] = inside.at(x, y);
        }
    const uint8_t grey = 200;
    std::vector<float> result;
    std::vector<uint8_t> out(size_t(fw) * size_t(fh) * 4);
    ASSERT_TRUE(r.run.RunOnViewer([&] {
        GX_DEVICE& device = r.viewer.device;
        GX_RENDER_TARGET frame;
        // The depth format is the one WriteSceneDepth uploads, and it is set before Create
        // allocates the textures.
        frame.depthFormat = GL_DEPTH32F_STENCIL8;
        frame.depthAttachment = GL_DEPTH_STENCIL_ATTACHMENT;
        frame.Create(&device, fw, fh);
        WriteSceneDepth(device, frame, depths);
        {
            GX_SCOPED_FRAMEBUFFER bind(&device, frame.framebuffer);
            device.SetClearColor(grey / 255.0f, grey / 255.0f, grey / 255.0f, 1.0f);
            device.gl11.glClear(GL_COLOR_BUFFER_BIT);
        }
        GX_SCOPED_VIEWPORT keep(&device);
        const int32_t rect[4] = {vx, vy, w, h};
        device.SetViewport(rect);
        PlaceMssaoCamera(device, w, h, 0);
        MSSAO::DATA record;
        record.bApply = 1;
        // Passes a framebuffer where the other tests pass -1 and work on the chain's SceneCopy and
        // Composite.
        record.Apply(&device, frame.framebuffer);
        FinishGl();
        result = ReadRed(device, record.targets[MSSAO::ResultSSAO]);
        GX_SCOPED_FRAMEBUFFER read(&device, -1);
        device.gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(frame.framebuffer));
        glReadPixels(0, 0, fw, fh, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
        record.Release(&device);
        frame.Release(&device);
    }));
    mssao_model::SETTINGS settings;
    settings.nearPlane = kMssaoNear;
    settings.farPlane = kMssaoFar;
    settings.tanHalfFov = float(kMssaoTanHalfFov);
    const mssao_model::PLANE expected =
        mssao_model::ResultSSAO(inside, settings, MSSAO::SampleThickness(), MSSAO::SampleWeights());
    ASSERT_EQ(result.size(), expected.v.size());
    int off = 0, wrongColour = 0, outsideTouched = 0;
    for (size_t i = 0; i < result.size(); ++i)
        off += std::fabs(result[i] - expected.v[i]) > 2.5f / 255.0f;
    for (int32_t y = 0; y < fh; ++y)
        for (int32_t x = 0; x < fw; ++x) {
            const uint8_t* p = &out[(size_t(y) * size_t(fw) + size_t(x)) * 4];
            const bool in = x >= vx && x < vx + w && y >= vy && y < vy + h;
            if (!in) {
                // The frame was cleared to a grey, so red stands for the other channels.
                outsideTouched += p[0] != grey;
                continue;
            }
            // The result has the viewport's size, so its index is taken from the viewport's corner
            // and not from the frame's.
            const double ao = result[size_t(y - vy) * size_t(w) + size_t(x - vx)];
            wrongColour += std::fabs(p[0] - grey * MssaoMultiBounce(ao, grey / 255.0)) > 1.5;
        }
    EXPECT_EQ(off, 0) << "the occlusion of the viewport's depths";
    EXPECT_EQ(wrongColour, 0) << "the viewport darkened in place";
    EXPECT_EQ(outsideTouched, 0) << "pixels outside the viewport";
    StopViewer(r.run, r.viewer);
}

//-------------------------------------------------------------------------
// Chain
//-------------------------------------------------------------------------

class REDRAW_COUNTING_VIEWER : public TEST_VIEWER {
public:
    std::atomic<int> redrawRequests{0};
    // Counts the request and then forwards it, so the base class behaves as it would without the
    // counter.
    int32_t RequestRedraw() override
    {
        redrawRequests.fetch_add(1);
        return TEST_VIEWER::RequestRedraw();
    }
    void Draw3DLighted(int32_t kind) override
    {
        // The scene is drawn for this one kind; other calls draw nothing.
        if (kind == 4)
            shadow_scene::DrawScene(*this);
    }
};

TEST_F(PostprocessMssao, AMovedCameraAsksForExactlyOneMoreFrame)
{
    REDRAW_COUNTING_VIEWER viewer;
    VIEWER_RUN run;
    ASSERT_TRUE(StartViewer(run, viewer, 160, 120, VIEWER_PASS_3D));
    int requests[4] = {};
    std::vector<float> ao;
    // The start values differ, so the equality check can't pass unless both rectangles were
    // copied.
    int32_t viewport[4] = {}, ssaoViewport[4] = {-1, -1, -1, -1};
    int32_t width = 0, height = 0;
    std::vector<uint8_t> lit, unlit;
    ASSERT_TRUE(run.RunOnViewer([&] {
        shadow_scene::PlaceCameraAndLight(viewer);
        SceneOf(&viewer)->programSet = 1;
        // With shadows off, they play no part in the difference between the lit and unlit
        // pictures.
        viewer.settings.shadows = 0;
        viewer.OnRender();
        // The counter keeps growing, so a frame's own requests are the difference across one
        // OnRender call.
        auto frame = [&] {
            const int before = viewer.redrawRequests.load();
            viewer.OnRender();
            return viewer.redrawRequests.load() - before;
        };
        // Serves as the baseline: later counts are compared with this one, so requests a frame
        // makes for other reasons cancel out. The order of the four frames matters, since each
        // depends on the camera and occlusion state the previous one left.
        requests[0] = frame(); // occlusion off: no request of its own
        SceneOf(&viewer)->ssao = 1;
        requests[1] = frame(); // the first occlusion frame lit without it
        requests[2] = frame(); // same camera
        SceneOf(&viewer)->currentCamera.eye.x += 0.5;
        requests[3] = frame(); // moved
        // Read before the renders below, so that it holds the result of the frame with the moved
        // camera.
        ao = ReadRed(viewer.device, SceneOf(&viewer)->postprocess.MSSAO.targets[MSSAO::ResultSSAO]);
        std::copy(viewer.device.viewport, viewer.device.viewport + 4, viewport);
        std::copy(viewer.device.ssaoViewport, viewer.device.ssaoViewport + 4, ssaoViewport);
        // The same view lit with and without the occlusion.
        platform::NativeWindowDrawableSize(viewer.window, &width, &height);
        lit = RenderAndReadBack(viewer, width, height);
        SceneOf(&viewer)->ssao = 0;
        unlit = RenderAndReadBack(viewer, width, height);
    }));
    EXPECT_TRUE(std::equal(viewport, viewport + 4, ssaoViewport)) << "the lit programs' rectangle of the result";
    ASSERT_EQ(lit.size(), unlit.size());
    int darker = 0, brighter = 0;
    for (size_t i = 0; i < lit.size(); ++i) {
        // The bytes are promoted to int before 2 is added, so a value near 255 doesn't wrap.
        // Differences of up to two levels count as equal.
        darker += lit[i] + 2 < unlit[i];
        brighter += lit[i] > unlit[i] + 2;
    }
    EXPECT_GT(darker, 0) << "the lit programs darken occluded texels";
    EXPECT_EQ(brighter, 0) << "nothing gets brighter";
    EXPECT_EQ(requests[1], requests[0] + 1);
    EXPECT_EQ(requests[2], requests[0]);
    EXPECT_EQ(requests[3], requests[0] + 1);
    // min_element on an empty range returns its end, which must not be dereferenced.
    ASSERT_FALSE(ao.empty());
    EXPECT_LT(*std::min_element(ao.begin(), ao.end()), 0.9f) << "the frame's occlusion was computed";
    EXPECT_GT(std::count_if(ao.begin(), ao.end(), [](float v) { return v >= 0.9f; }), std::ptrdiff_t(ao.size() / 2))
        << "most of the open ground stays light";
    StopViewer(run, viewer);
}

} // namespace
