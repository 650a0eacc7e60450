// The chain's depth passes under Xvfb (llvmpipe), on depth and colour
// written into the chain's targets: the statistics give the smallest
// non-zero and the largest depth exactly (the starting minimum when every
// depth is 0) and keep the last result while the previous measurement is not
// complete; the depth of field reproduces the picture with a factor of 0,
// keeps pixels at the focus depth sharp and blurs the others within the
// colours around them.
#include "scene_viewer_fixture.h"

#include "render/scene/postprocess_chain.h"
#include "render/scene/viewer_scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

using namespace viewer_test;
using namespace scene_test;

class PostprocessDepth : public SceneFrame {};

uint32_t Bits(float f)
{
    uint32_t u = 0;
    std::memcpy(&u, &f, 4);
    return u;
}

GLenum APIENTRY NeverSignalled(GLsync, GLbitfield, GLuint64)
{
    return GL_TIMEOUT_EXPIRED;
}

TEST_F(PostprocessDepth, StatisticsFindTheSmallestNonZeroAndTheLargestDepth)
{
    TEST_VIEWER viewer;
    VIEWER_RUN run;
    // 70 x 50: groups of 16 that the edges only partly fill.
    ASSERT_TRUE(StartViewer(run, viewer, 70, 50, VIEWER_PASS_3D));
    struct RESULT {
        uint32_t minimum = 0, maximum = 0;
    };
    RESULT zeros, known, skipped, resumed;
    int32_t width = 0, height = 0;
    float knownMin = 2.0f, knownMax = -1.0f;
    ASSERT_TRUE(run.RunOnViewer([&] {
        viewer.OnRender();
        TAV::POSTPROCESS::DATA& chain = SceneOf(&viewer)->postprocess;
        GX_DEVICE& device = viewer.device;
        width = chain.DepthCopy.width;
        height = chain.DepthCopy.height;
        const size_t n = size_t(width) * size_t(height);
        auto measure = [&](const std::vector<float>& depths) {
            WriteTexels(device, chain.DepthCopy, GL_RED, GL_FLOAT, depths.data());
            TAV::POSTPROCESS::DEPTH_STATS::Apply(&device, chain.DEPTH_STATS);
            FinishGl();
            return RESULT{chain.DEPTH_STATS.MappedResult[0], chain.DEPTH_STATS.MappedResult[1]};
        };
        zeros = measure(std::vector<float>(n, 0.0f));
        // Depths that differ everywhere, a zero in every row, the extremes
        // at the last texel (the far corner of a partial group) and inside.
        std::vector<float> depths(n);
        for (size_t i = 0; i < n; ++i)
            depths[i] = (i % size_t(width)) == 3 ? 0.0f : 0.2f + 0.5f * float((i * 7919) % 1000) / 1000.0f;
        depths[n - 1] = 0.0625f;
        depths[size_t(width) * 17 + 33] = 0.96875f;
        for (float d : depths) {
            if (d != 0.0f)
                knownMin = std::min(knownMin, d);
            knownMax = std::max(knownMax, d);
        }
        known = measure(depths);
        // The previous measurement not complete: nothing is measured.
        const auto wait = device.gl.glClientWaitSync;
        device.gl.glClientWaitSync = NeverSignalled;
        skipped = measure(std::vector<float>(n, 0.5f));
        device.gl.glClientWaitSync = wait;
        resumed = measure(std::vector<float>(n, 0.5f));
    }));
    ASSERT_GT(width, 64);
    EXPECT_EQ(zeros.minimum, Bits(100.0f)) << "every group's starting minimum";
    EXPECT_EQ(zeros.maximum, 0u);
    EXPECT_EQ(known.minimum, Bits(knownMin));
    EXPECT_EQ(known.maximum, Bits(knownMax));
    EXPECT_EQ(skipped.minimum, known.minimum) << "an incomplete measurement keeps the last result";
    EXPECT_EQ(skipped.maximum, known.maximum);
    EXPECT_EQ(resumed.minimum, Bits(0.5f));
    EXPECT_EQ(resumed.maximum, Bits(0.5f));
    StopViewer(run, viewer);
}

TEST_F(PostprocessDepth, DepthOfFieldBlursAwayFromTheFocusDepth)
{
    TEST_VIEWER viewer;
    VIEWER_RUN run;
    ASSERT_TRUE(StartViewer(run, viewer, 96, 64, VIEWER_PASS_3D));
    int32_t width = 0, height = 0;
    std::vector<uint8_t> picture, unscaled, focused;
    ASSERT_TRUE(run.RunOnViewer([&] {
        viewer.OnRender();
        TAV::POSTPROCESS::DATA& chain = SceneOf(&viewer)->postprocess;
        GX_DEVICE& device = viewer.device;
        width = chain.Composite.width;
        height = chain.Composite.height;
        const size_t n = size_t(width) * size_t(height);
        // A checkerboard of 2-pixel squares; the left half at the focus
        // depth 0.5, the right half at 0.9.
        picture.resize(n * 4);
        std::vector<float> depths(n);
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x) {
                const size_t i = size_t(y) * size_t(width) + size_t(x);
                const bool light = ((x / 2) + (y / 2)) % 2 == 0;
                const uint8_t c[4] = {uint8_t(light ? 230 : 20), uint8_t(light ? 200 : 40), uint8_t(light ? 40 : 180),
                                      255};
                std::memcpy(&picture[i * 4], c, 4);
                depths[i] = x < width / 2 ? 0.5f : 0.9f;
            }
        const int32_t rect[4] = {0, 0, width, height};
        auto blur = [&](float scale) {
            WriteTexels(device, chain.Composite, GL_RGBA, GL_UNSIGNED_BYTE, picture.data());
            WriteTexels(device, chain.DepthCopy, GL_RED, GL_FLOAT, depths.data());
            chain.DEPTH_OF_FIELD.DeltaDepthScale = scale;
            chain.DEPTH_OF_FIELD.FocusPoint[0] = 0.25f;
            chain.DEPTH_OF_FIELD.FocusPoint[1] = 0.5f;
            device.SetViewport(rect);
            TAV::POSTPROCESS::DEPTH_OF_FIELD::Apply(&device, chain.DEPTH_OF_FIELD);
            std::vector<uint8_t> out(n * 4);
            GX_SCOPED_FRAMEBUFFER read(&device, -1);
            device.gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(chain.Composite.framebuffer));
            glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
            return out;
        };
        unscaled = blur(0.0f);
        focused = blur(1.0f);
        chain.DEPTH_OF_FIELD.DeltaDepthScale = 1.0f;
    }));
    ASSERT_EQ(unscaled.size(), picture.size());
    int unscaledOff = 0, focusOff = 0, changed = 0, outside = 0, far = 0;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            const size_t i = (size_t(y) * size_t(width) + size_t(x)) * 4;
            for (int c = 0; c < 3; ++c) {
                unscaledOff += std::abs(int(unscaled[i + c]) - int(picture[i + c])) > 1;
                if (x < width / 2)
                    focusOff += std::abs(int(focused[i + c]) - int(picture[i + c])) > 1;
            }
            if (x >= width / 2 + 2) {
                ++far;
                // A blur mixes the two colours of the board: every channel
                // stays between them.
                const uint8_t lo[3] = {20, 40, 40}, hi[3] = {230, 200, 180};
                bool differs = false;
                for (int c = 0; c < 3; ++c) {
                    outside += focused[i + c] + 1 < lo[c] || focused[i + c] > hi[c] + 1;
                    differs |= focused[i + c] != picture[i + c];
                }
                changed += differs;
            }
        }
    EXPECT_EQ(unscaledOff, 0) << "a factor of 0 reproduces the picture";
    EXPECT_EQ(focusOff, 0) << "pixels at the focus depth stay sharp";
    EXPECT_EQ(outside, 0) << "a blurred value outside the board's colours";
    EXPECT_GT(changed, far * 3 / 4) << "the pixels away from the focus depth are blurred";
    StopViewer(run, viewer);
}

} // namespace
