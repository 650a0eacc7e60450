// The 2D pass and the viewport masks of the scene renderer, read back under
// Xvfb (llvmpipe) and compared with the blend of the pass's colours over the
// clear colour computed here: the status band, the blocked veil and its
// message, the viewport borders, the logo in the corner, the stencil masks
// and the main view drawn only outside them, and a viewport skipped for a
// frame when its camera hook asks.
#include "scene_viewer_fixture.h"
#include "logo_file.h"

#include "render/scene/viewer_scene.h"
#include "render/shaders/shader_library.h"
#include "shell/gl/gx_immediate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

using namespace viewer_test;
using namespace scene_test;

// Tests that each start a viewer in a small window, change its scene inside RunOnViewer, render a
// frame, copy the pixels out and judge them after the callable has returned. Expected colours come
// from OverClear, and PixelIs compares them with a FRAME_2D whose row 0 is the window's bottom
// row. Tests of the 2D pass go through Render; the two viewport tests render for themselves,
// because they also need the stencil or the viewports' eyes from that same frame. Scene state has
// to be set before the frame is rendered, and StopViewer ends each run.
class Scene2D : public SceneFrame {};

// The clear colour of the viewers (0.3, 0.4, 0.5).
constexpr float kClear[3] = {0.3f, 0.4f, 0.5f};

// A colour of alpha a blended over the clear colour, in bytes.
struct RGB {
    // Ints rather than bytes, so the differences taken in Is can go negative before std::abs.
    int r, g, b;
};
// Source-alpha blending, c * a + clear * (1 - a), rounded to a byte. The status band's white at
// alpha 0.7 gives red 0.7 + 0.3 * 0.3 = 0.79, which is 201, and the whole colour is (201, 209,
// 217).
RGB OverClear(float r, float g, float b, float a)
{
    auto mix = [a](float c, float clear) { return int(std::lround((c * a + clear * (1.0f - a)) * 255.0f)); };
    return {mix(r, kClear[0]), mix(g, kClear[1]), mix(b, kClear[2])};
}
// Alpha 0 leaves just the clear colour: (77, 102, 128).
const RGB kClearBytes = OverClear(0, 0, 0, 0);

struct FRAME_2D {
    // Four bytes a pixel, rows packed without gaps from the bottom up; At depends on this layout.
    std::vector<uint8_t> pixels;
    int32_t width = 0, height = 0;
    // There is no range check: x and y must lie inside the frame, which is why tests assert the
    // window size or skip probes past the edge.
    const uint8_t* At(int x, int y) const { return &pixels[(size_t(y) * size_t(width) + size_t(x)) * 4]; }
    // Within 2 steps per channel (the blend's rounding).
    bool Is(int x, int y, RGB want) const
    {
        // The fourth byte, alpha, is left out of the comparison.
        const uint8_t* p = At(x, y);
        return std::abs(p[0] - want.r) <= 2 && std::abs(p[1] - want.g) <= 2 && std::abs(p[2] - want.b) <= 2;
    }
};

::testing::AssertionResult PixelIs(const FRAME_2D& f, int x, int y, RGB want)
{
    // Returns an AssertionResult instead of a bool, so a failed EXPECT_TRUE prints the position
    // with the colour found and the colour wanted.
    if (f.Is(x, y, want))
        return ::testing::AssertionSuccess();
    const uint8_t* p = f.At(x, y);
    return ::testing::AssertionFailure() << "(" << x << ", " << y << ") is " << int(p[0]) << " " << int(p[1]) << " "
                                         << int(p[2]) << ", want " << want.r << " " << want.g << " " << want.b;
}

// One frame of the viewer, read back from the window.
FRAME_2D Render(VIEWER_RUN& run, GENERICVIEWER& viewer, const std::function<void(VIEWER_SCENE*)>& prepare)
{
    // Checked with EXPECT_TRUE below because gtest's ASSERT macros return without a value and this
    // function has to return a frame.
    FRAME_2D frame;
    EXPECT_TRUE(run.RunOnViewer([&] {
        // Runs in the same callable as the render and before it, so the frame shows exactly the
        // state that prepare set.
        prepare(SceneOf(&viewer));
        platform::NativeWindowDrawableSize(viewer.window, &frame.width, &frame.height);
        frame.pixels = RenderAndReadBack(viewer, frame.width, frame.height);
    }));
    return frame;
}

// Four frames of one viewer, each starting from reset so that nothing switched on for one frame
// shows in the next.
TEST_F(Scene2D, StatusBandVeilAndBorders)
{
    TEST_VIEWER viewer;
    VIEWER_RUN run;
    ASSERT_TRUE(StartViewer(run, viewer, 200, 150, VIEWER_PASS_2D));
    // The lock is released when reset returns. The message frame takes the same std::mutex again
    // right afterwards, which would deadlock if reset still held it.
    auto reset = [&](VIEWER_SCENE* scene) {
        scene->logoLoadTried = 1; // no logo in these frames
        viewer.settings.statusBar = 0;
        viewer.settings.inputBlocked = 0;
        scene->viewportCount = 0;
        std::lock_guard<std::mutex> guard(scene->blockedMessageLock);
        scene->blockedMessage.clear();
    };

    // The status band: (1, 1, 1, 0.7) from the bottom edge up to two lines.
    int32_t lineHeight = 0;
    FRAME_2D status = Render(run, viewer, [&](VIEWER_SCENE* scene) {
        reset(scene);
        viewer.settings.statusBar = 1;
    });
    // Read only after the first frame, because the pass is expected to have made its font by then;
    // the later checks reuse the value.
    ASSERT_TRUE(run.RunOnViewer([&] { lineHeight = SceneOf(&viewer)->font.lineHeight; }));
    ASSERT_GT(lineHeight, 0) << "the pass's font was made";
    // Keeps the probe at row 2 * lineHeight + 1 inside the window, with a few rows of clear colour
    // above the band.
    ASSERT_GT(status.height, 2 * lineHeight + 4);
    const RGB band = OverClear(1, 1, 1, 0.7f);
    EXPECT_TRUE(PixelIs(status, 100, 0, band)) << "bottom row";
    // The band covers rows 0 to 2 * lineHeight - 1. Row 2 * lineHeight itself is not probed, so
    // the check does not hang on how that edge is rounded.
    EXPECT_TRUE(PixelIs(status, 100, 2 * lineHeight - 1, band)) << "top row of the band";
    EXPECT_TRUE(PixelIs(status, 100, 2 * lineHeight + 1, kClearBytes)) << "above the band";

    // The veil over everything, without a message.
    FRAME_2D veil = Render(run, viewer, [&](VIEWER_SCENE* scene) {
        reset(scene);
        viewer.settings.inputBlocked = 1;
    });
    const RGB veilColour = OverClear(0.5f, 0.8f, 0.7f, 0.5f);
    int veilPixels = 0;
    for (int y = 0; y < veil.height; ++y)
        for (int x = 0; x < veil.width; ++x)
            veilPixels += veil.Is(x, y, veilColour);
    // Every pixel has to be the veil's (102, 153, 153), so a single stray glyph or border pixel
    // fails the count.
    EXPECT_EQ(veilPixels, veil.width * veil.height) << "an empty message draws only the veil";

    // With a message: text around the middle row, starting near the estimate.
    FRAME_2D message = Render(run, viewer, [&](VIEWER_SCENE* scene) {
        reset(scene);
        viewer.settings.inputBlocked = 1;
        // Held only until this lambda returns, so the lock is free again before the frame is
        // rendered.
        std::lock_guard<std::mutex> guard(scene->blockedMessageLock);
        scene->blockedMessage = "Counting the votes";
    });
    // Starts at the width, one past the last column, so the first text pixel found always lowers
    // it. A pixel counts as text when it differs from the veil by more than 2 in some channel.
    int textLeft = message.width, textRows = 0;
    for (int y = 0; y < message.height; ++y) {
        bool row = false;
        for (int x = 0; x < message.width; ++x)
            if (!message.Is(x, y, veilColour)) {
                row = true;
                textLeft = std::min(textLeft, x);
            }
        if (row) {
            ++textRows;
            EXPECT_NEAR(y, message.height / 2, lineHeight + 2) << "text row " << y;
        }
    }
    EXPECT_GT(textRows, 0) << "the message was drawn";
    int32_t characterWidth = 0;
    ASSERT_TRUE(run.RunOnViewer([&] { characterWidth = SceneOf(&viewer)->characterWidth; }));
    // 18 is the length of "Counting the votes". The real left edge may be one character width off,
    // since the estimate works from a single width for all characters.
    EXPECT_NEAR(textLeft, BlockedMessageX(message.width, 18, characterWidth), characterWidth);

    // Borders: 3 red pixels along the inside of a viewport's bounds; a
    // viewport of no area gets none.
    FRAME_2D borders = Render(run, viewer, [&](VIEWER_SCENE* scene) {
        reset(scene);
        scene->viewportCount = 2;
        for (VIEWPORT& v : scene->viewports)
            v.Reset();
        // Each row is x, y, width, height as fractions of the window. The second has width 0 and
        // full height, so a border wrongly drawn for it would show in column 0.
        const float rects[2][4] = {{0.25f, 0.25f, 0.5f, 0.5f}, {0.0f, 0.0f, 0.0f, 1.0f}};
        for (int i = 0; i < 2; ++i) {
            VIEWPORT& v = scene->viewports[i];
            std::copy(rects[i], rects[i] + 4, v.normalisedRect);
            v.borderWidth = 3;
            const float red[4] = {1, 0, 0, 1};
            std::copy(red, red + 4, v.borderColor);
        }
        // Has to follow the loop that fills the normalised rects. 0.25 of 150 is 37.5 and 0.75 is
        // 112.5; the checks below take these as 37 and 112.
        UpdateViewportRects(scene->viewports, 2, 200, 150);
    });
    const RGB red = OverClear(1, 0, 0, 1);
    // Bounds (50, 37) - (150, 112), origin bottom-left.
    struct {
        const char* name;
        int x, y;
        RGB want;
    } cases[] = {
        {"left border, outer column", 50, 60, red},   {"left border, inner column", 52, 60, red},
        {"inside the border", 53, 60, kClearBytes},   {"outside the bounds", 49, 60, kClearBytes},
        {"bottom border", 100, 37, red},              {"above the bottom border", 100, 40, kClearBytes},
        {"top border", 100, 111, red},                {"right border", 149, 60, red},
        {"no border for no area", 0, 60, kClearBytes},
    };
    // The upper bounds are exclusive, so the last red column is 149 and the last red row 111. On
    // the left, columns 50 to 52 are red and 53 is clear; at the bottom, rows 37 to 39 are red and
    // 40 is clear.
    for (const auto& c : cases)
        EXPECT_TRUE(PixelIs(borders, c.x, c.y, c.want)) << c.name;
    StopViewer(run, viewer);
}

// Compares the window with the texels GL itself holds, so the test needs no PNG decoder and a
// flipped or shifted logo still fails.
TEST_F(Scene2D, LogoInTheBottomRightCorner)
{
    const std::vector<uint8_t> png = ReadLogoFile();
    ASSERT_FALSE(png.empty());
    struct {
        const char* name;
        int32_t width;
        int32_t hide;
        // In the 600 pixel window the logo starts at 140. In the 300 pixel one 300 - 460 is
        // negative, so the left edge is held at 10 and the logo runs off the right side.
        int left; // expected left edge; -1: no logo
    } cases[] = {
        {"wide window", 600, 0, 600 - 450 - 10},
        {"narrow window keeps 10 pixels on the left", 300, 0, 10},
        {"hidden", 600, 1, -1},
    };
    for (const auto& c : cases) {
        TEST_VIEWER viewer;
        VIEWER_RUN run;
        ASSERT_TRUE(StartViewer(run, viewer, c.width, 200, VIEWER_PASS_2D)) << c.name;
        // Room for the whole 450 x 112 logo at four bytes a texel. glGetTexImage writes the full
        // image whatever the buffer's size, so a logo of other dimensions needs this changed.
        std::vector<uint8_t> texels(450 * 112 * 4);
        FRAME_2D frame = Render(run, viewer, [&](VIEWER_SCENE* scene) {
            // Marks the load as already tried, so the pass uses the picture loaded by hand on the
            // next line.
            scene->logoLoadTried = 1;
            ASSERT_EQ(scene->logo.LoadFromBytes(&viewer.device, png.data(), png.size()), 1);
            scene->hideLogo = c.hide;
            viewer.device.BindTextureIfChanged(0, scene->logo.texture, GL_TEXTURE_2D);
            // glGetTexImage reads from the active unit, so unit 0, where the logo was just bound,
            // has to be the active one.
            viewer.device.textureUnits.ActivateUnit(GL_TEXTURE0);
            glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
        });
        ASSERT_EQ(frame.width, c.width) << c.name;
        // Texels against window pixels: the logo's bottom row is 10 pixels up.
        const int probes[][2] = {{225, 5}, {225, 106}, {30, 56}, {420, 56}};
        for (const auto& t : probes) {
            const uint8_t* texel = &texels[(size_t(t[1]) * 450 + size_t(t[0])) * 4];
            const RGB want = c.left < 0 ? kClearBytes
                                        : OverClear(texel[0] / 255.0f, texel[1] / 255.0f, texel[2] / 255.0f,
                                                    texel[3] / 255.0f);
            // A hidden logo is probed where it would have been, from width - 460. In the narrow
            // window texel column 420 lands at 430, past the edge, and is skipped.
            const int x = (c.left < 0 ? c.width - 460 : c.left) + t[0];
            if (x >= frame.width)
                continue;
            EXPECT_TRUE(PixelIs(frame, x, 10 + t[1], want)) << c.name << ", texel " << t[0] << " " << t[1];
        }
        if (c.left > 0) {
            EXPECT_TRUE(PixelIs(frame, c.left - 2, 60, kClearBytes)) << c.name << ": left of the logo";
        }
        // Row 5 lies in the 10 pixel margin under the logo, so it stays clear in all three cases.
        EXPECT_TRUE(PixelIs(frame, c.width / 2, 5, kClearBytes)) << c.name << ": below the logo";
        StopViewer(run, viewer);
    }
}

// Leaves logoLoadTried alone, unlike the other 2D tests, so the pass makes its own attempt to load
// the logo.
TEST_F(Scene2D, MissingLogoIsToldOnceAndNotDrawn)
{
    TEST_VIEWER viewer;
    VIEWER_RUN run;
    ASSERT_TRUE(StartViewer(run, viewer, 600, 200, VIEWER_PASS_2D));
    // The test program holds no logo picture.
    FRAME_2D first = Render(run, viewer, [](VIEWER_SCENE*) {});
    // The second frame is what proves "once": another attempt would add a second box and break the
    // size check below.
    FRAME_2D second = Render(run, viewer, [](VIEWER_SCENE*) {});
    // This is window pixel (365, 15), where texel (225, 5) of a 600 pixel window's logo would be.
    EXPECT_TRUE(PixelIs(second, 600 - 10 - 225, 15, kClearBytes)) << "nothing where the logo goes";
    {
        // The boxes are shared with the viewer's side, so they are read under their lock.
        std::lock_guard<std::mutex> guard(g_boxLock);
        ASSERT_EQ(g_boxes.size(), 1u);
        EXPECT_EQ(g_boxes[0], "Logo Error: Logo not found");
    }
    StopViewer(run, viewer);
}

// Draws a full-view quad in a colour per view: green for the main view, blue
// for viewport 0, red for viewport 1.
class VIEWPORT_VIEWER : public TEST_VIEWER {
public:
    // Called for each view that is drawn, so the colour of a pixel tells which view reached it.
    void Draw3DUnlighted() override
    {
        static const float colours[3][4] = {{0, 1, 0, 1}, {0, 0, 1, 1}, {1, 0, 0, 1}};
        // The main view has currentViewport -1, which becomes index 0; viewports 0 and 1 become 1
        // and 2. A third viewport would need another row in colours.
        const int32_t view = currentViewport + 1;
        GX_SCOPED_MATRICES keep(&device);
        // With all three matrices at identity the corners are clip coordinates, so -1 to 1 fills
        // the whole view and only the masks can limit it.
        device.projection.Identity();
        device.view.Identity();
        device.model.Identity();
        GX_SCOPED_PROGRAM program(&device, &GetShaderLibrary()->ColorVertex_Unlighted, "test");
        // Without the depth test, nothing already drawn in the frame can hide part of the quad.
        GX_SCOPED_DISABLE depth(&device, GL_DEPTH_TEST);
        GX_SCOPED_COLOR colour(&device);
        std::copy(colours[view], colours[view] + 4, device.renderState.currentColor);
        device.drawing2D = 1;
        // Declared last and so destroyed first, while the program, matrices, colour and depth
        // state set above are still in force.
        GX_SCOPED_PRIMITIVE triangles(&device, GL_TRIANGLES, GX_IM_POSITIONS | GX_IM_COLORS);
        // Two triangles, both counter-clockwise, which is front-facing by GL's default.
        const float corners[6][2] = {{1, -1}, {1, 1}, {-1, -1}, {-1, -1}, {1, 1}, {-1, 1}};
        for (const auto& c : corners)
            device.immediateBatch.Vertex3f(c[0], c[1], 0.0f);
    }
};

// Checks each probe twice, by stencil value and by colour, so a wrong mask can be told from a view
// drawn in the wrong place.
TEST_F(Scene2D, ViewportMasksAndTheMainViewOutsideThem)
{
    VIEWPORT_VIEWER viewer;
    VIEWER_RUN run;
    ASSERT_TRUE(StartViewer(run, viewer, 200, 100, VIEWER_PASS_3D));
    std::vector<uint8_t> stencil;
    FRAME_2D frame;
    ASSERT_TRUE(run.RunOnViewer([&] {
        VIEWER_SCENE* scene = SceneOf(&viewer);
        // The 3D pass draws the reference grid over the pixels checked here.
        scene->currentCamera.flags &= ~CAMERA_SHOW_GRID;
        scene->viewportCount = 2;
        scene->activeViewport = 7; // no such viewport: the main view goes outside the masks
        const float rects[2][4] = {{0.0f, 0.0f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f, 0.5f}};
        for (int i = 0; i < 2; ++i) {
            scene->viewports[i].Reset();
            std::copy(rects[i], rects[i] + 4, scene->viewports[i].normalisedRect);
        }
        scene->viewports[1].elliptical = 1;
        platform::NativeWindowDrawableSize(viewer.window, &frame.width, &frame.height);
        frame.pixels = RenderAndReadBack(viewer, frame.width, frame.height);
        stencil.resize(size_t(frame.width) * size_t(frame.height));
        // The stencil is read from the scene's own framebuffer, after the frame and in the same
        // callable, so it holds the masks that frame was drawn with.
        GX_SCOPED_FRAMEBUFFER bind(&viewer.device, scene->framebuffer.framebuffer);
        // One byte a pixel. With GL's default pack alignment of 4 a row of 200 bytes needs no
        // padding; a width of 201 would be padded to 204 and no longer fit the buffer or the
        // indexing.
        glReadPixels(0, 0, frame.width, frame.height, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, stencil.data());
    }));
    // The stencil indexing and the probes below are written for exactly 200 x 100.
    ASSERT_EQ(frame.width, 200);
    ASSERT_EQ(frame.height, 100);
    const RGB green = OverClear(0, 1, 0, 1), blue = OverClear(0, 0, 1, 1), redColour = OverClear(1, 0, 0, 1);
    // Rectangle (0, 0) - (100, 50); ellipse inscribed in (100, 50) - (200, 100).
    struct {
        const char* name;
        int x, y;
        int stencil;
        RGB colour;
    } cases[] = {
        {"inside the rectangle", 50, 25, 1, blue},
        {"rectangle's corner", 99, 49, 1, blue},
        {"just outside the rectangle", 101, 25, 0, green},
        {"ellipse's centre", 150, 75, 1, redColour},
        {"ellipse's right end", 197, 75, 1, redColour},
        {"corner of the ellipse's box", 198, 98, 0, green},
        {"corner of the ellipse's box, lower left", 102, 52, 0, green},
        {"top left of the window", 5, 95, 0, green},
    };
    // The ellipse has centre (150, 75) and half-axes 50 and 25. Pixel (197, 75) gives (47.5 / 50)²
    // = 0.90, inside; (198, 98) gives about 0.94 + 0.88 = 1.82, outside, though still within the
    // box.
    for (const auto& c : cases) {
        EXPECT_EQ(stencil[size_t(c.y) * 200 + size_t(c.x)], c.stencil) << c.name;
        EXPECT_TRUE(PixelIs(frame, c.x, c.y, c.colour)) << c.name;
    }
    // The ellipse's area: pi a b within a pixel's width of its outline.
    int inside = 0;
    // Mask pixels hold 1 and the others 0, so the sum is the number of pixels covered.
    for (int y = 50; y < 100; ++y)
        for (int x = 100; x < 200; ++x)
            inside += stencil[size_t(y) * 200 + size_t(x)];
    // The area is about 3927 pixels. The tolerance of 314 is the circumference of a circle of
    // radius 50, a little more than the ellipse's own outline.
    EXPECT_NEAR(inside, 3.14159265 * 50 * 25, 2 * 3.14159265 * 50);
    StopViewer(run, viewer);
}

// Camera hooks of two viewports: each is called once a frame with the
// viewport's camera; the one that returns non-zero is skipped for the frame
// (nothing is drawn inside its mask) but keeps the camera it set, the other
// is drawn.
struct CAMERA_HOOK_CALLS {
    // Index 0 belongs to DrawnCameraHook and index 1 to SkippingCameraHook, matching the viewports
    // they are set on.
    int32_t calls[2] = {};
    // Kept only to compare addresses after the run; the test never reads through them.
    CAMERA* cameras[2] = {};
};
// Global so that the plain hook functions can reach it. The test resets it before its frame, or
// counts from an earlier run would add up.
CAMERA_HOOK_CALLS g_cameraHookCalls;

// Writes the eye through the viewport, while the other hook writes through the camera. Both end up
// in the viewport's own eye, since the camera passed in is the viewport's CAMERA base.
int32_t DrawnCameraHook(VIEWPORT* viewport, void*, CAMERA* camera)
{
    ++g_cameraHookCalls.calls[0];
    g_cameraHookCalls.cameras[0] = camera;
    viewport->eye = {1.0, 2.0, 3.0};
    return 0;
}

// Sets the camera and then asks to be skipped, so the test can see that a skip does not undo the
// change.
int32_t SkippingCameraHook(VIEWPORT* viewport, void*, CAMERA* camera)
{
    ++g_cameraHookCalls.calls[1];
    g_cameraHookCalls.cameras[1] = camera;
    camera->eye = {4.0, 5.0, 6.0};
    (void)viewport;
    return 1;
}

TEST_F(Scene2D, AViewportWhoseCameraHookAsksIsSkippedButKeepsItsCamera)
{
    VIEWPORT_VIEWER viewer;
    VIEWER_RUN run;
    ASSERT_TRUE(StartViewer(run, viewer, 200, 100, VIEWER_PASS_3D));
    g_cameraHookCalls = CAMERA_HOOK_CALLS{};
    FRAME_2D frame;
    VIEWPORT* viewports[2] = {};
    VEC3D eyes[2];
    ASSERT_TRUE(run.RunOnViewer([&] {
        VIEWER_SCENE* scene = SceneOf(&viewer);
        scene->currentCamera.flags &= ~CAMERA_SHOW_GRID;
        scene->viewportCount = 2;
        scene->activeViewport = 7; // the main view outside the masks
        const float rects[2][4] = {{0.0f, 0.0f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f, 0.5f}};
        for (int i = 0; i < 2; ++i) {
            scene->viewports[i].Reset();
            std::copy(rects[i], rects[i] + 4, scene->viewports[i].normalisedRect);
            viewports[i] = &scene->viewports[i];
        }
        scene->viewports[0].cameraHook = DrawnCameraHook;
        scene->viewports[1].cameraHook = SkippingCameraHook;
        platform::NativeWindowDrawableSize(viewer.window, &frame.width, &frame.height);
        frame.pixels = RenderAndReadBack(viewer, frame.width, frame.height);
        // Copied while the scene is still at hand, because the checks run after StopViewer.
        eyes[0] = scene->viewports[0].eye;
        eyes[1] = scene->viewports[1].eye;
        // Taking the hooks off and dropping the viewports keeps any later frame from calling them,
        // which would push the counts past one.
        for (VIEWPORT& v : scene->viewports)
            v.cameraHook = nullptr;
        scene->viewportCount = 0;
    }));
    // Stops the viewer before the first ASSERT on the frame, so a failure there cannot return with
    // it still running.
    StopViewer(run, viewer);
    ASSERT_EQ(frame.width, 200);
    ASSERT_EQ(frame.height, 100);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(g_cameraHookCalls.calls[i], 1) << "viewport " << i << ": one call a frame";
        // The cast gives the address of the viewport's CAMERA base, which is what the hook
        // received.
        EXPECT_EQ(g_cameraHookCalls.cameras[i], static_cast<CAMERA*>(viewports[i])) << "viewport " << i << "'s own camera";
    }
    EXPECT_EQ(eyes[0].x, 1.0);
    EXPECT_EQ(eyes[1].x, 4.0) << "the skipped viewport keeps the camera its hook set";
    EXPECT_EQ(eyes[1].z, 6.0);
    const RGB green = OverClear(0, 1, 0, 1), blue = OverClear(0, 0, 1, 1), redColour = OverClear(1, 0, 0, 1);
    struct {
        const char* name;
        int x, y;
        RGB colour;
    } cases[] = {
        {"inside the drawn viewport", 50, 25, blue},
        {"inside the skipped viewport: only the clear", 150, 75, kClearBytes},
        {"the skipped viewport's corner", 198, 98, kClearBytes},
        {"outside both masks: the main view", 150, 25, green},
    };
    // Viewport 1 is a plain rectangle here, so (198, 98) is inside its mask; under the ellipse of
    // the test above it was outside and green. Clear colour there shows that the main view stays
    // out of a skipped viewport's mask too.
    for (const auto& c : cases)
        EXPECT_TRUE(PixelIs(frame, c.x, c.y, c.colour)) << c.name;
    EXPECT_FALSE(PixelIs(frame, 150, 75, redColour)) << "the skipped viewport is not drawn";
}

} // namespace
