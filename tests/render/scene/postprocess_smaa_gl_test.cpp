// Anti-aliasing under Xvfb (llvmpipe), on pictures written into the chain's
// frame copy: hard edges of slopes +-1/4 and +-3, alone or as the sides of a
// polygon, get intermediate values along the edge and come closer to the
// true coverage, while a flat picture
// and a straight edge through the whole picture come back unchanged; the
// weights follow the frame's sub-sample; two frames of the temporal mode are
// mixed half and half where the motion agrees (the previous frame fetched
// where the pixel was, sideways and vertically) and not at all where it
// changed, also with a multisampled motion target (resolved first); the
// switches leave what they promise; a sample-count change rebuilds the
// targets; in a real frame of the shadow scene the pass changes pixels at
// the edges only, and its motion leaves the jitter out; a camera panning
// over a wall leaves no ghost of a card's outline; diagonal staircases come
// closer to the true coverage.
#include "scene_viewer_fixture.h"
#include "shadow_test_scene.h"

#include "render/scene/postprocess_chain.h"
#include "render/scene/smaa_tables.h"
#include "render/scene/viewer_scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace {

using namespace viewer_test;
using namespace scene_test;

class PostprocessSmaa : public SceneFrame {};

constexpr int32_t kSmaaSide = 64;

using SMAA_PICTURE = std::vector<uint8_t>; // RGBA8, bottom row first

// Grey picture from a coverage function: 0 white, 1 black.
SMAA_PICTURE GreyPicture(const std::function<double(int32_t, int32_t)>& coverage, int32_t side = kSmaaSide)
{
    SMAA_PICTURE p(size_t(side) * side * 4);
    for (int32_t y = 0; y < side; ++y)
        for (int32_t x = 0; x < side; ++x) {
            const uint8_t v = uint8_t(std::lround(255.0 * (1.0 - coverage(x, y))));
            uint8_t* t = &p[(size_t(y) * side + size_t(x)) * 4];
            t[0] = t[1] = t[2] = v;
            t[3] = 255;
        }
    return p;
}

// A hard edge: black where a x + b y + c < 0 at the pixel centre.
struct SMAA_LINE {
    const char* name;
    double a, b, c;
    bool steep; // runs along y

    double Distance(double x, double y) const { return (a * x + b * y + c) / std::sqrt(a * a + b * b); }
    bool Black(int32_t x, int32_t y) const { return a * (x + 0.5) + b * (y + 0.5) + c < 0.0; }
    // The pixel's true share of black, by 16 x 16 sub-samples.
    double Coverage(int32_t x, int32_t y) const
    {
        int inside = 0;
        for (int j = 0; j < 16; ++j)
            for (int i = 0; i < 16; ++i)
                inside += a * (x + (i + 0.5) / 16.0) + b * (y + (j + 0.5) / 16.0) + c < 0.0;
        return inside / 256.0;
    }
};

const SMAA_LINE kSmaaLines[] = {
    {"slope 1/4", -0.25, 1.0, -20.5, false},
    {"slope -1/4", 0.25, 1.0, -40.5, false},
    {"slope 3", 1.0, -1.0 / 3.0, -10.5, true},
    {"slope -3", 1.0, 1.0 / 3.0, -40.5, true},
};

// Starts the chain at the test size, then runs `step` on the viewer thread.
void WithChain(GENERICVIEWER& viewer, VIEWER_RUN& run, const std::function<void(TAV::POSTPROCESS::DATA&, GX_DEVICE&)>& step,
               int32_t side = kSmaaSide)
{
    ASSERT_TRUE(StartViewer(run, viewer, side, side, VIEWER_PASS_3D));
    ASSERT_TRUE(run.RunOnViewer([&] {
        viewer.OnRender();
        TAV::POSTPROCESS::DATA& chain = SceneOf(&viewer)->postprocess;
        GX_DEVICE& device = viewer.device;
        const int32_t rect[4] = {0, 0, side, side};
        device.SetViewport(rect);
        step(chain, device);
    }));
    StopViewer(run, viewer);
}

SMAA_PICTURE ReadTarget(GX_DEVICE& device, const GX_RENDER_TARGET& target)
{
    SMAA_PICTURE out(size_t(target.width) * size_t(target.height) * 4);
    GX_SCOPED_FRAMEBUFFER read(&device, -1);
    device.gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(target.framebuffer));
    glReadPixels(0, 0, target.width, target.height, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
    return out;
}

// One single-frame run of the pass on a picture; the result in `Composite`.
SMAA_PICTURE RunSingleFrame(TAV::POSTPROCESS::DATA& chain, GX_DEVICE& device, const SMAA_PICTURE& picture,
                            int32_t stencilMask = 1)
{
    chain.SMAA.bTemporal = 0;
    chain.SMAA.bStencilMask = stencilMask;
    WriteTexels(device, chain.SceneCopy, GL_RGBA, GL_UNSIGNED_BYTE, picture.data());
    WriteTexels(device, chain.Composite, GL_RGBA, GL_UNSIGNED_BYTE, picture.data());
    TAV::POSTPROCESS::SMAA::Apply(&device, chain.SMAA);
    chain.SMAA.bStencilMask = 1;
    return ReadTarget(device, chain.Composite);
}

TEST_F(PostprocessSmaa, SlopedEdgesAreSmoothedWhileFlatAndStraightPicturesStay)
{
    TEST_VIEWER viewer;
    VIEWER_RUN run;
    std::vector<SMAA_PICTURE> sloped, slopedResults;
    for (const SMAA_LINE& line : kSmaaLines)
        sloped.push_back(GreyPicture([&](int32_t x, int32_t y) { return line.Black(x, y) ? 1.0 : 0.0; }));
    const SMAA_PICTURE flat = GreyPicture([](int32_t, int32_t) { return 0.3; });
    const SMAA_PICTURE straight = GreyPicture([](int32_t x, int32_t) { return x < 29 ? 1.0 : 0.0; });
    const SMAA_PICTURE level = GreyPicture([](int32_t, int32_t y) { return y < 37 ? 1.0 : 0.0; });
    SMAA_PICTURE results[3], unmasked;
    WithChain(viewer, run, [&](TAV::POSTPROCESS::DATA& chain, GX_DEVICE& device) {
        for (const SMAA_PICTURE& p : sloped)
            slopedResults.push_back(RunSingleFrame(chain, device, p));
        results[0] = RunSingleFrame(chain, device, flat);
        results[1] = RunSingleFrame(chain, device, straight);
        results[2] = RunSingleFrame(chain, device, level);
        unmasked = RunSingleFrame(chain, device, sloped[0], 0);
    });
    ASSERT_EQ(slopedResults.size(), sloped.size());

    // Each sloped edge: a blended pixel on most lines across it, pixels
    // away from it untouched, and the mean error against the true coverage
    // at most half of the untreated picture's.
    for (size_t n = 0; n < sloped.size(); ++n) {
        const SMAA_LINE& line = kSmaaLines[n];
        const SMAA_PICTURE& before = sloped[n];
        const SMAA_PICTURE& after = slopedResults[n];
        ASSERT_EQ(after.size(), before.size()) << line.name;
        int blendedLines = 0, farChanged = 0, edgePixels = 0;
        double errorBefore = 0.0, errorAfter = 0.0;
        for (int32_t u = 0; u < kSmaaSide; ++u) {
            bool blended = false;
            for (int32_t v = 0; v < kSmaaSide; ++v) {
                const int32_t x = line.steep ? v : u, y = line.steep ? u : v;
                const size_t i = (size_t(y) * kSmaaSide + size_t(x)) * 4;
                blended |= after[i] > 2 && after[i] < 253;
                const double d = std::fabs(line.Distance(x + 0.5, y + 0.5));
                if (d > 2.5)
                    farChanged += after[i] != before[i];
                if (d < 1.5 && u > 4 && u < kSmaaSide - 5) {
                    const double truth = 255.0 * (1.0 - line.Coverage(x, y));
                    ++edgePixels;
                    errorBefore += std::fabs(before[i] - truth);
                    errorAfter += std::fabs(after[i] - truth);
                }
            }
            blendedLines += blended;
        }
        EXPECT_GE(blendedLines, kSmaaSide * 3 / 4) << line.name << ": lines across the edge with a blended pixel";
        EXPECT_EQ(farChanged, 0) << line.name << ": pixels away from the edge";
        ASSERT_GT(edgePixels, 0) << line.name;
        EXPECT_LE(errorAfter, 0.5 * errorBefore) << line.name << ": mean error " << errorAfter / edgePixels
                                                 << " against " << errorBefore / edgePixels << " untreated";
    }
    EXPECT_EQ(unmasked, slopedResults[0]) << "the weight stage on every pixel gives the same picture";

    const struct {
        const char* name;
        const SMAA_PICTURE* before;
        const SMAA_PICTURE* after;
    } unchanged[] = {{"flat grey", &flat, &results[0]},
                     {"straight vertical edge through the picture", &straight, &results[1]},
                     {"straight horizontal edge through the picture", &level, &results[2]}};
    for (const auto& u : unchanged)
        EXPECT_TRUE(*u.before == *u.after) << u.name;
}

// A black quadrilateral on white, 256 x 256, whose four sides have the slopes
// 1/4 (top), -1/4 (bottom), 3 (left) and -3 (right): along each side, away
// from the corners, the mean error of the pixels against the polygon's true
// coverage is at most half of the untreated picture's; pixels away from every
// side are untouched.
TEST_F(PostprocessSmaa, APolygonsSlopedSidesComeCloseToTheTrueCoverage)
{
    constexpr int32_t side = 256;
    // Inside where a x + b y + c < 0 for all four.
    const SMAA_LINE sides[] = {
        {"top, slope 1/4", -0.25, 1.0, -155.7, false},
        {"bottom, slope -1/4", -0.25, -1.0, 100.3, false},
        {"left, slope 3", -1.0, 1.0 / 3.0, 25.6, true},
        {"right, slope -3", 1.0, 1.0 / 3.0, -230.4, true},
    };
    auto inside = [&](double x, double y) {
        for (const SMAA_LINE& l : sides)
            if (l.a * x + l.b * y + l.c >= 0.0)
                return false;
        return true;
    };
    auto coverage = [&](int32_t x, int32_t y) {
        int in = 0;
        for (int j = 0; j < 16; ++j)
            for (int i = 0; i < 16; ++i)
                in += inside(x + (i + 0.5) / 16.0, y + (j + 0.5) / 16.0);
        return in / 256.0;
    };
    const SMAA_PICTURE before =
        GreyPicture([&](int32_t x, int32_t y) { return inside(x + 0.5, y + 0.5) ? 1.0 : 0.0; }, side);
    SMAA_PICTURE after;
    TEST_VIEWER viewer;
    VIEWER_RUN run;
    WithChain(viewer, run, [&](TAV::POSTPROCESS::DATA& chain, GX_DEVICE& device) {
        after = RunSingleFrame(chain, device, before);
    }, side);
    ASSERT_EQ(after.size(), before.size());
    double errorBefore[4] = {}, errorAfter[4] = {};
    int edgePixels[4] = {}, farChanged = 0;
    for (int32_t y = 0; y < side; ++y)
        for (int32_t x = 0; x < side; ++x) {
            const size_t i = (size_t(y) * side + size_t(x)) * 4;
            double d[4];
            bool far = true;
            for (int k = 0; k < 4; ++k) {
                d[k] = sides[k].Distance(x + 0.5, y + 0.5);
                far &= std::fabs(d[k]) > 2.5;
            }
            if (far) {
                farChanged += after[i] != before[i];
                continue;
            }
            for (int k = 0; k < 4; ++k) {
                bool awayFromCorners = std::fabs(d[k]) < 1.5;
                for (int j = 0; j < 4; ++j)
                    awayFromCorners &= j == k || d[j] < -6.0;
                if (!awayFromCorners)
                    continue;
                const double truth = 255.0 * (1.0 - coverage(x, y));
                ++edgePixels[k];
                errorBefore[k] += std::fabs(before[i] - truth);
                errorAfter[k] += std::fabs(after[i] - truth);
            }
        }
    EXPECT_EQ(farChanged, 0) << "pixels away from every side";
    for (int k = 0; k < 4; ++k) {
        ASSERT_GT(edgePixels[k], 60) << sides[k].name;
        EXPECT_LE(errorAfter[k], 0.5 * errorBefore[k]) << sides[k].name << ": mean error "
                                                        << errorAfter[k] / edgePixels[k] << " against "
                                                        << errorBefore[k] / edgePixels[k] << " untreated";
    }
}

// Staircases of 45 degrees, falling and rising, black on either side, and
// lines of slopes -2/3, -8/9 and 0.9 whose staircases turn into a longer step
// now and then: the mean error of the pixels along the edge against the true
// coverage is at most half of the untreated picture's. A bare 45-degree
// staircase tells nothing of where its line is between the step's outer and
// inner corners (every such line draws the same picture): its truth is the
// coverage averaged over them (5/6 and 1/6 on the two pixels of a step), and
// the published tables take a quarter from each side of a step (0.75 and
// 0.25), so its error is at most three quarters of the untreated picture's
// (measured 0.56 rising, 0.67 falling).
TEST_F(PostprocessSmaa, DiagonalStaircasesComeCloseToTheTrueCoverage)
{
    const SMAA_LINE diagonals[] = {
        {"falling, black below", 1.0, 1.0, -64.5, false},
        {"falling, black above", -1.0, -1.0, 64.5, false},
        {"rising, black above", 1.0, -1.0, -0.5, false},
        {"rising, black below", -1.0, 1.0, 0.5, false},
        {"slope -2/3", 0.6667, 1.0, -53.3, false},
        {"slope -8/9", 0.8889, 1.0, -60.3, false},
        {"slope 0.9", -0.9, 1.0, 3.7, false},
    };
    const int bareStaircases = 4; // the first four: c may move by +-0.5 and draw the same picture
    auto truthOf = [&](size_t n, int32_t x, int32_t y) {
        if (int(n) >= bareStaircases)
            return diagonals[n].Coverage(x, y);
        double sum = 0.0;
        for (int k = 0; k < 32; ++k) {
            SMAA_LINE shifted = diagonals[n];
            shifted.c += (k + 0.5) / 32.0 - 0.5;
            sum += shifted.Coverage(x, y);
        }
        return sum / 32.0;
    };
    TEST_VIEWER viewer;
    VIEWER_RUN run;
    std::vector<SMAA_PICTURE> before, after;
    for (const SMAA_LINE& line : diagonals)
        before.push_back(GreyPicture([&](int32_t x, int32_t y) { return line.Black(x, y) ? 1.0 : 0.0; }));
    WithChain(viewer, run, [&](TAV::POSTPROCESS::DATA& chain, GX_DEVICE& device) {
        for (const SMAA_PICTURE& p : before)
            after.push_back(RunSingleFrame(chain, device, p));
    });
    ASSERT_EQ(after.size(), before.size());
    for (size_t n = 0; n < before.size(); ++n) {
        const SMAA_LINE& line = diagonals[n];
        double errorBefore = 0.0, errorAfter = 0.0;
        int edgePixels = 0, farChanged = 0;
        for (int32_t y = 6; y < kSmaaSide - 6; ++y)
            for (int32_t x = 6; x < kSmaaSide - 6; ++x) {
                const size_t i = (size_t(y) * kSmaaSide + size_t(x)) * 4;
                const double d = std::fabs(line.Distance(x + 0.5, y + 0.5));
                if (d > 2.5)
                    farChanged += after[n][i] != before[n][i];
                if (d < 1.5) {
                    const double truth = 255.0 * (1.0 - truthOf(n, x, y));
                    ++edgePixels;
                    errorBefore += std::fabs(before[n][i] - truth);
                    errorAfter += std::fabs(after[n][i] - truth);
                }
            }
        ASSERT_GT(edgePixels, 0) << line.name;
        EXPECT_EQ(farChanged, 0) << line.name << ": pixels away from the edge";
        const double bound = int(n) < bareStaircases ? 0.75 : 0.5;
        EXPECT_LE(errorAfter, bound * errorBefore) << line.name << ": mean error " << errorAfter / edgePixels
                                                   << " against " << errorBefore / edgePixels << " untreated";
    }
}

// The weights of the slope-1/4 edge's runs (4 pixels; the crossing edges,
// fetched a quarter pixel towards the black side, read 1/4 at the run's start
// and 3/4 past its end) under the three sub-sample indices: single frame,
// even and odd temporal frames. Expected: the area table read as the
// published shader reads it (the 16 x 16 square of crossing codes (1, 3),
// square roots of the distances to the ends, bilinear, the sub-sample's block
// of 80 rows), for the run's row of white pixels; no corner lies next to
// these ends, so no corner rounding applies.
TEST_F(PostprocessSmaa, WeightsFollowTheSubsampleOfTheFrame)
{
    const struct {
        const char* name;
        int32_t temporal;
        uint64_t frame;
        int32_t subsample;
    } cases[] = {{"single frame", 0, 0, 0}, {"even temporal frame", 1, 0, 1}, {"odd temporal frame", 1, 1, 2}};
    const SMAA_LINE& line = kSmaaLines[0];
    const SMAA_PICTURE slope = GreyPicture([&](int32_t x, int32_t y) { return line.Black(x, y) ? 1.0 : 0.0; });
    const std::span<const uint8_t> area = SmaaAreaTable();
    auto areaAt = [&area](double u, double v, int c) {
        const double fx = u - 0.5, fy = v - 0.5;
        const int x0 = int(std::floor(fx)), y0 = int(std::floor(fy));
        const double ax = fx - x0, ay = fy - y0;
        auto t = [&](int x, int y) { return area[(size_t(y) * kSmaaAreaWidth + size_t(x)) * 2 + size_t(c)] / 255.0; };
        return (1 - ay) * ((1 - ax) * t(x0, y0) + ax * t(x0 + 1, y0)) + ay * ((1 - ax) * t(x0, y0 + 1) + ax * t(x0 + 1, y0 + 1));
    };
    std::vector<double> shares[3];
    // One viewer, the cases in turn: the weights of a frame depend on the
    // frame's switches and number alone.
    SMAA_PICTURE caseWeights[std::size(cases)];
    {
        TEST_VIEWER viewer;
        VIEWER_RUN run;
        WithChain(viewer, run, [&](TAV::POSTPROCESS::DATA& chain, GX_DEVICE& device) {
            for (const auto& c : cases) {
                chain.SMAA.bTemporal = c.temporal;
                chain.FrameIndex = c.frame;
                WriteTexels(device, chain.SceneCopy, GL_RGBA, GL_UNSIGNED_BYTE, slope.data());
                TAV::POSTPROCESS::SMAA::Apply(&device, chain.SMAA);
                caseWeights[&c - cases] = ReadTarget(device, chain.SMAA.BlendWeights);
            }
        });
    }
    for (const auto& c : cases) {
        const SMAA_PICTURE& weights = caseWeights[&c - cases];
        ASSERT_EQ(weights.size(), slope.size()) << c.name;
        int checked = 0, off = 0;
        double worst = 0.0;
        for (int32_t x = 8; x < kSmaaSide - 8; ++x) {
            int32_t top = 0; // the highest black row of the column
            while (top + 1 < kSmaaSide && line.Black(x, top + 1))
                ++top;
            // The run of white pixels above the black ones, through x.
            int32_t first = x, last = x;
            auto sameRow = [&](int32_t xx) { return line.Black(xx, top) && !line.Black(xx, top + 1); };
            while (sameRow(first - 1))
                --first;
            while (sameRow(last + 1))
                ++last;
            const double fromStart = x - first, toEnd = last - x;
            const double u = 16.0 * 1 + std::sqrt(fromStart) + 0.5;
            const double v = 16.0 * 3 + std::sqrt(toEnd) + 0.5 + 80.0 * c.subsample;
            const size_t i = (size_t(top + 1) * kSmaaSide + size_t(x)) * 4;
            for (int ch = 0; ch < 2; ++ch) {
                const double expected = 255.0 * areaAt(u, v, ch), d = std::fabs(weights[i + size_t(ch)] - expected);
                worst = std::max(worst, d);
                off += d > 2.0;
                shares[&c - cases].push_back(weights[i + size_t(ch)]);
            }
            ++checked;
        }
        EXPECT_GT(checked, 40) << c.name;
        EXPECT_EQ(off, 0) << c.name << ": largest difference " << worst << " (tolerance 2 of 255)";
    }
    EXPECT_NE(shares[1], shares[0]) << "the even frame's outline is shifted";
    EXPECT_NE(shares[2], shares[1]) << "the two temporal frames shift it opposite ways";
}

// Two frames of the temporal mode: frame 0 writes its history, frame 1
// blends with it. Flat pictures (no edge), motion constant over the frame,
// written as the 3D programs write it: the difference of the clip positions
// premultiplied by (0.5, -0.5), that is texture units with y downwards. A
// surface that moved by (dx, dy) pixels (y upwards) was a frame ago at the
// pixel (x - dx, y - dy).
struct SMAA_TEMPORAL_CASE {
    const char* name;
    int32_t samples;      // of the motion target (4: resolved before use)
    double moved0[2];     // pixels the surface moved (x right, y up) in frame 0
    double moved1[2];     // and in frame 1
    int shiftX, shiftY;   // where the previous frame is fetched, from the pixel
    double weight;        // share of the previous frame
};

// The stored motion of a move of (dx, dy) pixels on a side x side target.
void StoredMotion(const double moved[2], int32_t side, float out[2])
{
    out[0] = float(moved[0] / side);
    out[1] = float(-moved[1] / side);
}

TEST_F(PostprocessSmaa, TheTemporalResolveMixesTwoFramesAlongTheMotion)
{
    const SMAA_TEMPORAL_CASE cases[] = {
        {"still", 1, {0, 0}, {0, 0}, 0, 0, 0.5},
        {"moved two pixels left, same motion both frames", 1, {-2, 0}, {-2, 0}, 2, 0, 0.5},
        {"moved three pixels down, same motion both frames", 1, {0, -3}, {0, -3}, 0, 3, 0.5},
        {"moved two pixels right and one up", 1, {2, 1}, {2, 1}, -2, -1, 0.5},
        {"motion appeared this frame", 1, {0, 0}, {-2, 0}, 2, 0, 0.0},
        {"moved two pixels left, multisampled motion", 4, {-2, 0}, {-2, 0}, 2, 0, 0.5},
        {"moved three pixels up, multisampled motion", 4, {0, 3}, {0, 3}, 0, -3, 0.5},
        {"motion appeared this frame, multisampled motion", 4, {0, 0}, {0, -2}, 0, 2, 0.0},
    };
    // Frame 0: ramps along x (red, green) and y (blue); frame 1: a flat colour.
    SMAA_PICTURE first(size_t(kSmaaSide) * kSmaaSide * 4), second(first.size());
    for (size_t i = 0; i < first.size() / 4; ++i) {
        const int x = int(i % kSmaaSide), y = int(i / kSmaaSide);
        const uint8_t ramp[4] = {uint8_t(x * 4), uint8_t(200 - x), uint8_t(y * 4), 255};
        const uint8_t plain[4] = {40, 160, 220, 255};
        std::copy(ramp, ramp + 4, &first[i * 4]);
        std::copy(plain, plain + 4, &second[i * 4]);
    }
    // One viewer runs the cases in turn: each case writes the history at its
    // frame 0 and reads it at its frame 1, with the motion of its own frames.
    SMAA_PICTURE results[std::size(cases)];
    {
        TEST_VIEWER viewer;
        VIEWER_RUN run;
        WithChain(viewer, run, [&](TAV::POSTPROCESS::DATA& chain, GX_DEVICE& device) {
            chain.SMAA.bTemporal = 1;
            for (const SMAA_TEMPORAL_CASE& c : cases) {
                TAV::POSTPROCESS::SMAA::InitTargets(chain.SMAA, &device, kSmaaSide, kSmaaSide, c.samples);
                const SMAA_PICTURE* pictures[2] = {&first, &second};
                const double* moves[2] = {c.moved0, c.moved1};
                for (uint64_t frame = 0; frame < 2; ++frame) {
                    chain.FrameIndex = frame;
                    float motion[2];
                    StoredMotion(moves[frame], kSmaaSide, motion);
                    device.gl.glClearTexImage(GLuint(chain.SMAA.Velocity.colorTexture), 0, GL_RG, GL_FLOAT, motion);
                    WriteTexels(device, chain.SceneCopy, GL_RGBA, GL_UNSIGNED_BYTE, pictures[frame]->data());
                    TAV::POSTPROCESS::SMAA::Apply(&device, chain.SMAA);
                }
                results[&c - cases] = ReadTarget(device, chain.Composite);
            }
        });
    }
    for (const SMAA_TEMPORAL_CASE& c : cases) {
        const SMAA_PICTURE& result = results[&c - cases];
        ASSERT_EQ(result.size(), first.size()) << c.name;
        int off = 0, checked = 0;
        double worst = 0.0;
        for (int32_t y = 0; y < kSmaaSide; ++y)
            for (int32_t x = 0; x < kSmaaSide; ++x) {
                const int32_t fx = x + c.shiftX, fy = y + c.shiftY;
                if (fx < 0 || fy < 0 || fx >= kSmaaSide || fy >= kSmaaSide)
                    continue;
                for (int ch = 0; ch < 3; ++ch) {
                    const size_t i = (size_t(y) * kSmaaSide + size_t(x)) * 4;
                    const size_t from = (size_t(fy) * kSmaaSide + size_t(fx)) * 4;
                    const double expected = (1.0 - c.weight) * second[i + ch] + c.weight * first[from + ch];
                    const double d = std::fabs(result[i + ch] - expected);
                    worst = std::max(worst, d);
                    off += d > 1.5;
                    ++checked;
                }
            }
        EXPECT_GT(checked, kSmaaSide * kSmaaSide * 2) << c.name;
        EXPECT_EQ(off, 0) << c.name << ": largest difference " << worst << " (tolerance 1.5 of 255)";
    }
}

TEST_F(PostprocessSmaa, SwitchesJitterAndRebuilds)
{
    TEST_VIEWER viewer;
    VIEWER_RUN run;
    const SMAA_PICTURE slope = GreyPicture([](int32_t x, int32_t y) { return kSmaaLines[0].Black(x, y) ? 1.0 : 0.0; });
    SMAA_PICTURE sentinel(slope.size(), 77), afterNoBlend, temporalOff, temporalOffAgain;
    TAV::POSTPROCESS::SMAA::JITTER jitters[3], offJitter;
    int32_t edgesAfter = -1, velocitySamples = 0, resolvedSamples = -1;
    bool velocityKept = false;
    std::vector<int32_t> resized;
    WithChain(viewer, run, [&](TAV::POSTPROCESS::DATA& chain, GX_DEVICE& device) {
        TAV::POSTPROCESS::SMAA::DATA& smaa = chain.SMAA;
        // No third stage: `Composite` keeps what it held.
        smaa.bNeighborhoodBlending = 0;
        smaa.bTemporal = 0;
        WriteTexels(device, chain.SceneCopy, GL_RGBA, GL_UNSIGNED_BYTE, slope.data());
        WriteTexels(device, chain.Composite, GL_RGBA, GL_UNSIGNED_BYTE, sentinel.data());
        TAV::POSTPROCESS::SMAA::Apply(&device, smaa);
        afterNoBlend = ReadTarget(device, chain.Composite);
        smaa.bNeighborhoodBlending = 1;
        // Outside the temporal mode the history and the motion are not read.
        temporalOff = RunSingleFrame(chain, device, slope);
        std::vector<float> wild(size_t(kSmaaSide) * kSmaaSide * 2, 0.3f);
        WriteTexels(device, smaa.Velocity, GL_RG, GL_FLOAT, wild.data());
        for (GX_RENDER_TARGET& h : smaa.History)
            WriteTexels(device, h, GL_RGBA, GL_UNSIGNED_BYTE, sentinel.data());
        temporalOffAgain = RunSingleFrame(chain, device, slope);
        offJitter = TAV::POSTPROCESS::SMAA::GetJitter(smaa);
        smaa.bTemporal = 1;
        for (uint64_t f = 0; f < 3; ++f) {
            chain.FrameIndex = f;
            jitters[f] = TAV::POSTPROCESS::SMAA::GetJitter(smaa);
        }
        // A viewport change alone: edge, weight and history targets at the
        // new size, the framebuffer's velocity attachment left in place.
        const int32_t velocityName = smaa.Velocity.colorTexture;
        const int32_t small[4] = {0, 0, 40, 30}, full[4] = {0, 0, kSmaaSide, kSmaaSide};
        device.SetViewport(small);
        TAV::POSTPROCESS::SMAA::InitTargets(smaa, &device, kSmaaSide, kSmaaSide, 1);
        resized = {smaa.Edges.width, smaa.BlendWeights.height, smaa.History[1].width, smaa.Velocity.width};
        velocityKept = smaa.Velocity.colorTexture == velocityName;
        device.SetViewport(full);
        // A sample-count change alone rebuilds, with a single-sample copy
        // of the multisampled motion.
        TAV::POSTPROCESS::SMAA::InitTargets(smaa, &device, kSmaaSide, kSmaaSide, 4);
        edgesAfter = smaa.Edges.colorTexture;
        velocitySamples = smaa.Velocity.samples;
        resolvedSamples = smaa.ResolvedVelocity.colorTexture == -1 ? 0 : smaa.ResolvedVelocity.samples;
        TAV::POSTPROCESS::SMAA::InitTargets(smaa, &device, kSmaaSide, kSmaaSide, 1);
    });
    EXPECT_TRUE(afterNoBlend == sentinel) << "without the third stage Composite is left alone";
    EXPECT_TRUE(temporalOff == temporalOffAgain) << "history and motion are not read outside the temporal mode";
    EXPECT_FALSE(temporalOff == slope) << "the single-frame pass changed the edge";
    EXPECT_EQ(offJitter.x, 0.0);
    EXPECT_EQ(offJitter.y, 0.0);
    const double expected[3][2] = {{-0.25, 0.25}, {0.25, -0.25}, {-0.25, 0.25}};
    for (int f = 0; f < 3; ++f) {
        EXPECT_EQ(jitters[f].x, expected[f][0]) << "frame " << f;
        EXPECT_EQ(jitters[f].y, expected[f][1]) << "frame " << f;
    }
    EXPECT_EQ(resized, (std::vector<int32_t>{40, 30, 40, kSmaaSide}));
    EXPECT_TRUE(velocityKept);
    EXPECT_NE(edgesAfter, -1);
    EXPECT_EQ(velocitySamples, 4);
    EXPECT_EQ(resolvedSamples, 1);
}

TEST_F(PostprocessSmaa, TheDefaultFramebufferCarriesTheMotion)
{
    TEST_VIEWER viewer;
    VIEWER_RUN run;
    ASSERT_TRUE(StartViewer(run, viewer, 40, 30, VIEWER_PASS_3D));
    GLint attached = -1, status = 0;
    int32_t velocity = -2;
    ASSERT_TRUE(run.RunOnViewer([&] {
        VIEWER_SCENE* scene = SceneOf(&viewer);
        scene->smaa = 1;
        viewer.OnRender();
        viewer.OnRender();
        GX_DEVICE& device = viewer.device;
        GX_SCOPED_FRAMEBUFFER bind(&device, scene->framebuffer.framebuffer);
        device.gl.glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT2,
                                                        GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &attached);
        status = GLint(device.gl.glCheckFramebufferStatus(GL_FRAMEBUFFER));
        velocity = scene->postprocess.SMAA.Velocity.colorTexture;
        scene->smaa = 0;
    }));
    EXPECT_EQ(attached, velocity);
    EXPECT_EQ(status, GLint(GL_FRAMEBUFFER_COMPLETE));
    StopViewer(run, viewer);
}

// The shadow scene's ground and box with the one-light programs, no shadows.
class SMAA_SCENE_VIEWER : public TEST_VIEWER {
public:
    void Draw3DLighted(int32_t kind) override
    {
        if (kind == 4)
            shadow_scene::DrawScene(*this);
    }
};

// The motion of a real frame in the temporal mode (the view jittered every
// frame): a still camera gives no motion anywhere, and the resolve mixes
// each pixel with the same pixel of the previous frame; a camera moved
// sideways gives, at a ground point, the motion of that point between the
// two unjittered views.
std::vector<float> ReadMotion(GX_DEVICE& device, const TAV::POSTPROCESS::SMAA::DATA& smaa)
{
    const GX_RENDER_TARGET& t = smaa.Velocity.samples > 1 ? smaa.ResolvedVelocity : smaa.Velocity;
    std::vector<float> motion(size_t(t.width) * size_t(t.height) * 2);
    device.gl11.glBindTexture(GL_TEXTURE_2D, GLuint(t.colorTexture));
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RG, GL_FLOAT, motion.data());
    device.gl11.glBindTexture(GL_TEXTURE_2D, 0);
    return motion;
}

TEST_F(PostprocessSmaa, MotionLeavesTheJitterOut)
{
    SMAA_SCENE_VIEWER viewer;
    VIEWER_RUN run;
    ASSERT_TRUE(StartViewer(run, viewer, 160, 120, VIEWER_PASS_3D));
    int32_t width = 0, height = 0;
    double stillLargest = -1.0, resolveWorst = -1.0, prevCurrentLargest = 0.0;
    int resolveOff = 0, movedPixels = 0;
    double expected[2] = {0, 0}, measured[2] = {0, 0};
    bool pointInside = false;
    ASSERT_TRUE(run.RunOnViewer([&] {
        shadow_scene::PlaceCameraAndLight(viewer);
        VIEWER_SCENE* scene = SceneOf(&viewer);
        scene->programSet = 1;
        viewer.settings.shadows = 0;
        scene->smaa = 1;
        TAV::POSTPROCESS::SMAA::DATA& smaa = scene->postprocess.SMAA;
        smaa.bTemporal = 1;
        GX_DEVICE& device = viewer.device;
        for (int frame = 0; frame < 3; ++frame) {
            viewer.OnRender();
            const std::vector<float> motion = ReadMotion(device, smaa);
            if (frame == 0)
                continue;
            for (float m : motion)
                stillLargest = std::max(stillLargest, double(std::fabs(m)));
        }
        // The resolve of the last still frame: current and previous output
        // half and half at the same pixel (no motion: weight one half).
        width = smaa.Width;
        height = smaa.Height;
        const uint64_t c = scene->postprocess.FrameIndex % 2;
        const SMAA_PICTURE current = ReadTarget(device, smaa.History[c]);
        const SMAA_PICTURE previous = ReadTarget(device, smaa.History[1 - c]);
        const SMAA_PICTURE resolved = ReadTarget(device, scene->postprocess.Composite);
        for (size_t i = 0; i < resolved.size(); ++i) {
            if (i % 4 == 3)
                continue;
            const double d = std::fabs(resolved[i] - 0.5 * (current[i] + previous[i]));
            resolveWorst = std::max(resolveWorst, d);
            resolveOff += d > 1.0;
            prevCurrentLargest = std::max(prevCurrentLargest, std::fabs(double(current[i]) - previous[i]));
        }
        // The camera moves sideways; a ground point's motion between the
        // unjittered views (the projection is given back unjittered).
        scene->currentCamera.eye.x += 0.3;
        scene->currentCamera.target.x += 0.3;
        viewer.OnRender();
        const std::vector<float> motion = ReadMotion(device, smaa);
        for (size_t i = 0; i < motion.size(); i += 2)
            movedPixels += std::fabs(motion[i]) > 1e-4f;
        const VEC3D ground{-4.0, 0.0, 6.0};
        double now[2], before[2];
        const bool seenNow = ProjectToWindow(device.projection, device.view, width, height, ground, &now[0], &now[1]);
        const bool seenBefore =
            ProjectToWindow(device.projection, device.previousView, width, height, ground, &before[0], &before[1]);
        const int32_t px = int32_t(std::floor(now[0])), py = int32_t(std::floor(now[1]));
        pointInside = seenNow && seenBefore && px >= 0 && py >= 0 && px < width && py < height;
        if (pointInside) {
            // Stored motion: half the difference of normalised device
            // positions, y downwards; a pixel is 2 / size of those.
            expected[0] = (now[0] - before[0]) / width;
            expected[1] = -(now[1] - before[1]) / height;
            const size_t i = (size_t(py) * size_t(width) + size_t(px)) * 2;
            measured[0] = motion[i];
            measured[1] = motion[i + 1];
        }
        scene->smaa = 0;
    }));
    StopViewer(run, viewer);
    // 1e-3 pixel: the jitter difference (half a pixel) would be 500 times it.
    EXPECT_GE(stillLargest, 0.0);
    EXPECT_LE(stillLargest, 1e-3 / std::max(width, 1)) << "largest motion of a still frame";
    EXPECT_GT(prevCurrentLargest, 8.0) << "the two jittered frames differ at the edges";
    EXPECT_EQ(resolveOff, 0) << "resolved pixels off the same-pixel mix (tolerance 1 of 255), largest " << resolveWorst;
    ASSERT_TRUE(pointInside);
    EXPECT_GT(movedPixels, width * height / 2) << "the moved camera's motion is written";
    EXPECT_GT(std::fabs(expected[0]) * width, 0.5) << "the point moves by more than half a pixel";
    // A tenth of a pixel: the point and the pixel's centre differ a little.
    EXPECT_NEAR(measured[0], expected[0], 0.1 / width);
    EXPECT_NEAR(measured[1], expected[1], 0.1 / height);
}

// A dark card on a light wall, both facing the camera (the wall in the
// plane z = 0, the card a hair in front), drawn with the flat colours of
// their materials: every pixel of a camera that pans parallel to the wall
// moves by the same amount, and nothing is uncovered.
class SMAA_WALL_VIEWER : public TEST_VIEWER {
public:
    static constexpr double kCard[4] = {-3.0, 3.0, -2.0, 2.0}; // x0, x1, y0, y1
    void Draw3DLighted(int32_t kind) override
    {
        if (kind != 4)
            return;
        GX_SCOPED_PROGRAM program(&device, shaderSet[2], "SMAA_WALL_VIEWER");
        const int32_t lit = device.unlighted;
        device.unlighted = 1;
        auto quad = [this](float level, float x0, float x1, float y0, float y1, float z) {
            shadow_scene::SetGreyMaterial(device, level);
            GX_SCOPED_PRIMITIVE triangles(&device, GL_TRIANGLES, GX_IM_POSITIONS | GX_IM_NORMALS);
            GX_IMMEDIATE_BATCH& b = device.immediateBatch;
            b.Normal3f(0.0f, 0.0f, 1.0f);
            const float p[4][3] = {{x0, y0, z}, {x1, y0, z}, {x1, y1, z}, {x0, y1, z}};
            for (int i : {0, 1, 2, 0, 2, 3})
                b.Vertex3fv(p[i]);
        };
        quad(0.9f, -100.0f, 100.0f, -100.0f, 100.0f, 0.0f);
        quad(0.15f, float(kCard[0]), float(kCard[1]), float(kCard[2]), float(kCard[3]), 0.01f);
        device.unlighted = lit;
    }
};

// A camera panning at a steady speed in the temporal mode: each frame is
// mixed with the previous one fetched where the wall's point was a frame
// ago, so away from the card's outline every pixel keeps the colour of its
// own surface. A fetch in the wrong place shows, beside the outline, a
// half-strength copy of the other surface (a ghost). The outline is found
// apart: the card's corners seen through a look-at along -z with the
// camera's horizontal half-angle (vertical tangent = horizontal one times
// height / width).
TEST_F(PostprocessSmaa, APanningCameraLeavesNoGhostInTheTemporalResolve)
{
    constexpr int32_t kWidth = 160, kHeight = 120;
    constexpr double kDistance = 20.0;
    const struct {
        const char* name;
        double pixelsPerFrame[2]; // how far the wall moves on the screen, x right, y up
    } cases[] = {
        {"camera panning left (picture moves right)", {8.0, 0.0}},
        {"camera panning right (picture moves left)", {-8.0, 0.0}},
        {"camera panning down (picture moves up)", {0.0, 4.0}},
        {"camera panning up (picture moves down)", {0.0, -4.0}},
        {"camera panning diagonally", {6.0, -5.0}},
    };
    for (const auto& c : cases) {
        SMAA_WALL_VIEWER viewer;
        VIEWER_RUN run;
        ASSERT_TRUE(StartViewer(run, viewer, kWidth, kHeight, VIEWER_PASS_3D)) << c.name;
        std::vector<uint8_t> picture;
        int32_t width = 0, height = 0, temporal = 0;
        double tangent = 0.0, eye[2] = {0.0, 0.0};
        ASSERT_TRUE(run.RunOnViewer([&] {
            VIEWER_SCENE* scene = SceneOf(&viewer);
            scene->programSet = 1;
            viewer.settings.shadows = 0;
            scene->smaa = 1;
            platform::NativeWindowDrawableSize(viewer.window, &width, &height);
            CAMERA& camera = scene->currentCamera;
            camera.eye = {0.0, 0.0, kDistance};
            camera.target = {0.0, 0.0, 0.0};
            camera.flags = 0;
            tangent = camera.tangent;
            // World units per pixel on the wall.
            const double unitX = 2.0 * tangent * kDistance / width;
            const double unitY = 2.0 * tangent * double(height) / width * kDistance / height;
            // Two still frames fill both histories; then four frames at a
            // steady speed: the last one's previous frame moved as it did.
            for (int frame = 0; frame < 6; ++frame) {
                if (frame >= 2) {
                    const double dx = -c.pixelsPerFrame[0] * unitX, dy = -c.pixelsPerFrame[1] * unitY;
                    camera.eye.x += dx;
                    camera.target.x += dx;
                    camera.eye.y += dy;
                    camera.target.y += dy;
                }
                picture = RenderAndReadBack(viewer, width, height);
            }
            eye[0] = camera.eye.x;
            eye[1] = camera.eye.y;
            temporal = scene->postprocess.SMAA.bTemporal;
            scene->smaa = 0;
        }));
        StopViewer(run, viewer);
        ASSERT_EQ(temporal, 1) << "the temporal mode is the default";
        ASSERT_EQ(width, kWidth);
        ASSERT_EQ(height, kHeight);
        ASSERT_EQ(picture.size(), size_t(width) * size_t(height) * 4);
        // The card's outline in window pixels (origin bottom-left).
        const double tangentY = tangent * double(height) / width;
        auto windowX = [&](double x) { return (0.5 + 0.5 * (x - eye[0]) / (kDistance * tangent)) * width; };
        auto windowY = [&](double y) { return (0.5 + 0.5 * (y - eye[1]) / (kDistance * tangentY)) * height; };
        const double left = windowX(SMAA_WALL_VIEWER::kCard[0]), right = windowX(SMAA_WALL_VIEWER::kCard[1]);
        const double bottom = windowY(SMAA_WALL_VIEWER::kCard[2]), top = windowY(SMAA_WALL_VIEWER::kCard[3]);
        ASSERT_GT(left, 8.0) << c.name;
        ASSERT_LT(right, width - 8.0) << c.name;
        ASSERT_GT(bottom, 8.0) << c.name;
        ASSERT_LT(top, height - 8.0) << c.name;
        auto at = [&](int32_t x, int32_t y) { return &picture[(size_t(y) * size_t(width) + size_t(x)) * 4]; };
        // Each surface's colour, read far from the outline: the card's
        // centre and the wall's corner.
        const uint8_t* card = at(int32_t((left + right) / 2), int32_t((bottom + top) / 2));
        const uint8_t* wall = at(2, 2);
        ASSERT_GT(int(wall[0]) - int(card[0]), 100) << c.name << ": the card stands out of the wall";
        // Pixels more than 2.5 pixels from the outline (the anti-aliased
        // band and the jitter lie within it) keep their surface's colour
        // within 6 of 255; a ghost is half the contrast off.
        int ghosts = 0, checked = 0;
        double worst = 0.0;
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x) {
                const double px = x + 0.5, py = y + 0.5;
                const bool inside = px > left && px < right && py > bottom && py < top;
                const double dx = std::max({left - px, px - right, 0.0}), dy = std::max({bottom - py, py - top, 0.0});
                const double outside = std::hypot(dx, dy);
                const double inward = std::min({px - left, right - px, py - bottom, top - py});
                if ((inside ? inward : outside) <= 2.5)
                    continue;
                const uint8_t* want = inside ? card : wall;
                const uint8_t* got = at(x, y);
                double off = 0.0;
                for (int ch = 0; ch < 3; ++ch)
                    off = std::max(off, std::fabs(double(got[ch]) - want[ch]));
                worst = std::max(worst, off);
                ghosts += off > 6.0;
                ++checked;
            }
        EXPECT_GT(checked, width * height * 3 / 4) << c.name;
        EXPECT_EQ(ghosts, 0) << c.name << ": pixels off their surface's colour by more than 6 of 255, largest "
                             << worst;
    }
}

TEST_F(PostprocessSmaa, InARealFrameOnlyEdgePixelsChange)
{
    SMAA_SCENE_VIEWER viewer;
    VIEWER_RUN run;
    ASSERT_TRUE(StartViewer(run, viewer, 160, 120, VIEWER_PASS_3D));
    std::vector<uint8_t> plain, smoothed;
    int32_t width = 0, height = 0;
    ASSERT_TRUE(run.RunOnViewer([&] {
        shadow_scene::PlaceCameraAndLight(viewer);
        VIEWER_SCENE* scene = SceneOf(&viewer);
        scene->programSet = 1;
        viewer.settings.shadows = 0;
        platform::NativeWindowDrawableSize(viewer.window, &width, &height);
        plain = RenderAndReadBack(viewer, width, height);
        scene->smaa = 1;
        scene->postprocess.SMAA.bTemporal = 0; // no jitter: the same geometry
        smoothed = RenderAndReadBack(viewer, width, height);
        scene->smaa = 0;
    }));
    ASSERT_EQ(smoothed.size(), plain.size());
    ASSERT_EQ(plain.size(), size_t(width) * size_t(height) * 4);
    // An edge pixel: a channel differs by the detection threshold or more
    // from a 4-neighbour.
    auto channel = [&](int32_t x, int32_t y, int c) {
        x = std::clamp(x, 0, width - 1);
        y = std::clamp(y, 0, height - 1);
        return int(plain[(size_t(y) * size_t(width) + size_t(x)) * 4 + size_t(c)]);
    };
    int changed = 0, changedAwayFromEdges = 0;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            const size_t i = (size_t(y) * size_t(width) + size_t(x)) * 4;
            bool differs = false;
            for (int c = 0; c < 3; ++c)
                differs |= smoothed[i + size_t(c)] != plain[i + size_t(c)];
            if (!differs)
                continue;
            ++changed;
            bool edge = false;
            for (int32_t dy = -1; dy <= 1 && !edge; ++dy)
                for (int32_t dx = -1; dx <= 1 && !edge; ++dx)
                    for (int c = 0; c < 3 && !edge; ++c) {
                        const int here = channel(x + dx, y + dy, c);
                        edge = std::abs(here - channel(x + dx - 1, y + dy, c)) >= 13 ||
                               std::abs(here - channel(x + dx, y + dy - 1, c)) >= 13;
                    }
            changedAwayFromEdges += !edge;
        }
    EXPECT_GT(changed, 20) << "the box's outline is smoothed";
    EXPECT_EQ(changedAwayFromEdges, 0) << "pixels without an edge next to them";
    StopViewer(run, viewer);
}

} // namespace
