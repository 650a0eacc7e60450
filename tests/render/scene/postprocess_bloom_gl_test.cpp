// Bloom under Xvfb (llvmpipe), on a highlight written into its target: with
// no blur level the picture gains twice the highlight times the intensity
// and keeps its alpha; a bright block at the centre spreads symmetrically;
// a 1 x 1 viewport gives 1 x 1 blur targets; the viewer's framebuffer
// carries the highlight as its second colour output.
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

// Every test starts a viewer through the fixture, does its GL work inside a RunOnViewer callback
// and copies what it needs into locals that are checked once the callback has returned. Two tests
// go through RunBloom, which overwrites the rendered picture and highlight with arrays of their
// own, so the expected pixels follow from those arrays alone. The other two look at state instead
// of pixels: target sizes, attachments and a build counter.
class PostprocessBloom : public SceneFrame {};

// The caller sets the size to that of Composite and fills base and highlight with four values per
// pixel before calling RunBloom, which sizes result to match base.
struct BLOOM_RUN {
    int32_t width = 0, height = 0;
    std::vector<uint8_t> base, result; // RGBA8, bottom row first
    std::vector<float> highlight;      // RGBA floats
};

// Writes the highlight and the picture, runs the pass into `Composite` and
// reads it back.
void RunBloom(GENERICVIEWER& viewer, BLOOM_RUN& r, int32_t levels)
{
    TAV::POSTPROCESS::DATA& chain = SceneOf(&viewer)->postprocess;
    GX_DEVICE& device = viewer.device;
    TAV::POSTPROCESS::BLOOM::DATA& bloom = chain.BLOOM;
    const int32_t rect[4] = {0, 0, r.width, r.height};
    device.SetViewport(rect);
    device.useBloom = 1;
    // The highlight target has to exist at the full picture size before the write below, which
    // fills all of it from the array.
    TAV::POSTPROCESS::BLOOM::InitHighlightTarget(bloom, &device, r.width, r.height, 1);
    WriteTexels(device, bloom.HighLightExtract, GL_RGBA, GL_FLOAT, r.highlight.data());
    WriteTexels(device, chain.Composite, GL_RGBA, GL_UNSIGNED_BYTE, r.base.data());
    bloom.BlurLevels = levels;
    TAV::POSTPROCESS::BLOOM::Apply(&device, bloom, -1);
    // The level count goes back to 3 so that the value chosen for this run does not carry over
    // into later frames of the same viewer.
    bloom.BlurLevels = 3;
    // glReadPixels writes width x height x 4 bytes straight into this storage, so it must be sized
    // first.
    r.result.resize(r.base.size());
    GX_SCOPED_FRAMEBUFFER read(&device, -1);
    device.gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(chain.Composite.framebuffer));
    glReadPixels(0, 0, r.width, r.height, GL_RGBA, GL_UNSIGNED_BYTE, r.result.data());
}

TEST_F(PostprocessBloom, WithoutBlurTwiceTheHighlightIsAddedAndAlphaKept)
{
    TEST_VIEWER viewer;
    VIEWER_RUN run;
    ASSERT_TRUE(StartViewer(run, viewer, 48, 40, VIEWER_PASS_3D));
    BLOOM_RUN r;
    float intensity = 0.0f;
    ASSERT_TRUE(run.RunOnViewer([&] {
        // One frame is drawn first and the size is then taken from Composite, not from the
        // requested 48 x 40, so the arrays fit the target they are written to.
        viewer.OnRender();
        r.width = SceneOf(&viewer)->postprocess.Composite.width;
        r.height = SceneOf(&viewer)->postprocess.Composite.height;
        const size_t n = size_t(r.width) * size_t(r.height);
        r.base.resize(n * 4);
        r.highlight.resize(n * 4);
        for (size_t i = 0; i < n; ++i) {
            // The three channels repeat with different periods and stay within 0..96, 40..100 and
            // 148..200, so swapped channels or shifted pixels show up as wrong sums. Alpha 128 is
            // neither empty nor full, so a change in either direction is visible.
            const uint8_t c[4] = {uint8_t(i % 97), uint8_t(40 + i % 61), uint8_t(200 - i % 53), 128};
            std::copy(c, c + 4, &r.base[i * 4]);
            const float h[4] = {float(i % 7) * 0.04f, float(i % 5) * 0.05f, float(i % 3) * 0.1f, 1.0f};
            std::copy(h, h + 4, &r.highlight[i * 4]);
        }
        intensity = SceneOf(&viewer)->postprocess.BLOOM.Intensity;
        RunBloom(viewer, r, 0);
    }));
    int off = 0, alphaChanged = 0;
    for (size_t i = 0; i < r.base.size() / 4; ++i) {
        for (int c = 0; c < 3; ++c) {
            // With an intensity of 0.5, a base of 10 and a highlight of 0.04 the sum is 10 + 255 x
            // 0.5 x 2 x 0.04 = 20.2. The minimum follows the 8-bit target, which saturates at 255.
            const double expected =
                std::min(255.0, r.base[i * 4 + c] + 255.0 * intensity * 2.0 * r.highlight[i * 4 + c]);
            // The tolerance covers rounding to whole steps: for 20.2 a result of 19, 20 or 21
            // passes and 22 is counted.
            off += std::abs(r.result[i * 4 + c] - expected) > 1.5;
        }
        // The highlight's own alpha is 1, so a pass that added alpha along with the colour would
        // move 128.
        alphaChanged += r.result[i * 4 + 3] != 128;
    }
    EXPECT_EQ(off, 0) << "picture + intensity x twice the highlight";
    EXPECT_EQ(alphaChanged, 0) << "the additive mode keeps the picture's alpha";
    StopViewer(run, viewer);
}

TEST_F(PostprocessBloom, ABrightBlockSpreadsSymmetrically)
{
    TEST_VIEWER viewer;
    VIEWER_RUN run;
    ASSERT_TRUE(StartViewer(run, viewer, 64, 64, VIEWER_PASS_3D));
    BLOOM_RUN r;
    ASSERT_TRUE(run.RunOnViewer([&] {
        viewer.OnRender();
        r.width = SceneOf(&viewer)->postprocess.Composite.width;
        r.height = SceneOf(&viewer)->postprocess.Composite.height;
        const size_t n = size_t(r.width) * size_t(r.height);
        r.base.assign(n * 4, 0);
        r.highlight.assign(n * 4, 0.0f);
        // Only alpha is filled; the colours stay black, so any colour read back comes from the
        // bloom.
        for (size_t i = 0; i < n; ++i)
            r.base[i * 4 + 3] = 255;
        // An 8 x 8 block at the centre, as bright as a highlight gets
        // (the blur spreads its energy thin: a small or dim one vanishes in
        // 8 bits), symmetric about the centre at every halving.
        for (int32_t y = r.height / 2 - 4; y < r.height / 2 + 4; ++y)
            for (int32_t x = r.width / 2 - 4; x < r.width / 2 + 4; ++x)
                for (int c = 0; c < 4; ++c)
                    r.highlight[(size_t(y) * size_t(r.width) + size_t(x)) * 4 + c] = 16.0f;
        RunBloom(viewer, r, 3);
    }));
    // The probe positions below are fixed for a picture 64 pixels wide, so another width ends the
    // test here.
    ASSERT_EQ(r.width, 64);
    auto at = [&r](int x, int y) { return int(r.result[(size_t(y) * size_t(r.width) + size_t(x)) * 4]); };
    int asymmetric = 0;
    for (int y = 0; y < r.height; ++y)
        for (int x = 0; x < r.width; ++x) {
            // Column x mirrors to width - 1 - x, so 28 pairs with 35 and the block maps onto
            // itself. One step of difference is allowed for rounding.
            asymmetric += std::abs(at(x, y) - at(r.width - 1 - x, y)) > 1;
            asymmetric += std::abs(at(x, y) - at(x, r.height - 1 - y)) > 1;
            // Swapping x and y compares the horizontal spread with the vertical one, which needs a
            // square picture.
            asymmetric += std::abs(at(x, y) - at(y, x)) > 1;
        }
    EXPECT_EQ(asymmetric, 0);
    // Outside the block (x 28..35) the wide blur is nearly flat at first,
    // then falls off towards the edges and the corners.
    EXPECT_EQ(at(32, 32), 255) << "the block itself";
    // Column 38 lies three pixels beyond the block's last column, 35.
    EXPECT_GT(at(38, 32), 20) << "the block spreads beyond itself";
    EXPECT_GT(at(46, 32), at(62, 32)) << "the bloom falls off away from the block";
    EXPECT_GT(at(62, 32), at(62, 62)) << "the corners are the darkest";
    StopViewer(run, viewer);
}

TEST_F(PostprocessBloom, OnePixelViewportGivesOnePixelTargets)
{
    TEST_VIEWER viewer;
    VIEWER_RUN run;
    ASSERT_TRUE(StartViewer(run, viewer, 32, 32, VIEWER_PASS_3D));
    std::vector<std::pair<int32_t, int32_t>> sizes;
    ASSERT_TRUE(run.RunOnViewer([&] {
        GX_DEVICE& device = viewer.device;
        const int32_t rect[4] = {0, 0, 1, 1};
        device.SetViewport(rect);
        TAV::POSTPROCESS::BLOOM::DATA& bloom = SceneOf(&viewer)->postprocess.BLOOM;
        // InitTargets is given no size, so the viewport set above decides it. Halving 1 in
        // integers gives 0, which makes this the size where a lower bound of one pixel matters.
        TAV::POSTPROCESS::BLOOM::InitTargets(bloom, &device);
        sizes.emplace_back(bloom.ResolvedHighlight.width, bloom.ResolvedHighlight.height);
        for (const GX_RENDER_TARGET& t : bloom.DownsampledBlur)
            sizes.emplace_back(t.width, t.height);
    }));
    // One resolved highlight and seven blur targets make eight.
    ASSERT_EQ(sizes.size(), 8u);
    for (size_t i = 0; i < sizes.size(); ++i) {
        EXPECT_EQ(sizes[i].first, 1) << "target " << i;
        EXPECT_EQ(sizes[i].second, 1) << "target " << i;
    }
    StopViewer(run, viewer);
}

TEST_F(PostprocessBloom, TheDefaultFramebufferCarriesTheHighlight)
{
    TEST_VIEWER viewer;
    VIEWER_RUN run;
    ASSERT_TRUE(StartViewer(run, viewer, 40, 30, VIEWER_PASS_3D));
    GLint attached = -1, status = 0;
    // The start values -1 and -2 differ, so the comparison of attachment and highlight cannot pass
    // if the callback fills in neither.
    int32_t highlight = -2, width = 0, samples = 0;
    int64_t builds[2] = {};
    ASSERT_TRUE(run.RunOnViewer([&] {
        VIEWER_SCENE* scene = SceneOf(&viewer);
        scene->bloom = 1;
        viewer.OnRender();
        viewer.OnRender();
        // Two frames after the switch give the framebuffer time to settle with its second output;
        // the counter is then taken before and after a third frame, which should build nothing.
        builds[0] = scene->framebufferBuilds;
        viewer.OnRender();
        builds[1] = scene->framebufferBuilds;
        GX_DEVICE& device = viewer.device;
        GX_SCOPED_FRAMEBUFFER bind(&device, scene->framebuffer.framebuffer);
        // The query answers for the framebuffer bound at that moment, hence the binding above. For
        // a texture attachment the object name is the texture's name, so it can be compared with
        // colorTexture.
        device.gl.glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT1,
                                                        GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &attached);
        status = GLint(device.gl.glCheckFramebufferStatus(GL_FRAMEBUFFER));
        const GX_RENDER_TARGET& h = scene->postprocess.BLOOM.HighLightExtract;
        highlight = h.colorTexture;
        width = h.width;
        samples = h.samples;
        scene->bloom = 0;
    }));
    EXPECT_EQ(attached, highlight);
    EXPECT_EQ(status, GLint(GL_FRAMEBUFFER_COMPLETE));
    EXPECT_EQ(width, 40);
    EXPECT_EQ(samples, 1);
    EXPECT_EQ(builds[1], builds[0]) << "a steady frame does not rebuild the framebuffer";
    StopViewer(run, viewer);
}

} // namespace
