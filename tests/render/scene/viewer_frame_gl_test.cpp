// The frame of a viewer drawn by the scene renderer, under Xvfb (llvmpipe):
// the UI pass through "DefaultFrameBuffer" and its blit give the pixels of
// the shell's own frame; the framebuffer is built again only when the size,
// the multisampling or a format changes, and once when the window is
// resized; it has a depth texture, and the frame its program, only with a
// pass that draws in 3D or 2D; the window itself has no depth or stencil;
// the depth conventions, with and without clip control; the view keys on the
// scene's camera. Driver calls are counted through the device's table.
#include "scene_viewer_fixture.h"

#include "render/scene/clip_control.h"
#include "render/scene/view_keys.h"
#include "render/scene/viewer_scene.h"
#include "render/shaders/shader_library.h"
#include "shell/viewer/window_messages.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace viewer_test;
using namespace scene_test;

// Driver calls of one frame, counted through the device's table.
struct CALL_COUNTS {
    int blits = 0;
    int framebuffersMade = 0;
    GLint blitReadBinding = -1;
    GLint blitDrawBinding = -1;
    std::vector<GLbitfield> clears;       // masks of the clears into a framebuffer other than 0
    decltype(GX_ENTRY_POINTS::glBlitFramebuffer) blit = nullptr;
    decltype(GX_ENTRY_POINTS::glGenFramebuffers) gen = nullptr;
    decltype(GX_GL11::glClear) clear = nullptr;
    decltype(GX_GL11::glGetIntegerv) getInteger = nullptr;
};
CALL_COUNTS g_calls;

void APIENTRY CountBlit(GLint a, GLint b, GLint c, GLint d, GLint e, GLint f, GLint g, GLint h, GLbitfield mask,
                        GLenum filter)
{
    ++g_calls.blits;
    g_calls.getInteger(GL_READ_FRAMEBUFFER_BINDING, &g_calls.blitReadBinding);
    g_calls.getInteger(GL_DRAW_FRAMEBUFFER_BINDING, &g_calls.blitDrawBinding);
    g_calls.blit(a, b, c, d, e, f, g, h, mask, filter);
}

void APIENTRY CountGenFramebuffers(GLsizei n, GLuint* names)
{
    g_calls.framebuffersMade += n;
    g_calls.gen(n, names);
}

void APIENTRY CountClear(GLbitfield mask)
{
    GLint draw = 0;
    g_calls.getInteger(GL_DRAW_FRAMEBUFFER_BINDING, &draw);
    if (draw != 0)
        g_calls.clears.push_back(mask);
    g_calls.clear(mask);
}

// Counts the frame's calls while alive (on the viewer's thread).
class COUNTING {
public:
    explicit COUNTING(GX_DEVICE& device) : device_(device)
    {
        g_calls = CALL_COUNTS{};
        g_calls.blit = device.gl.glBlitFramebuffer;
        g_calls.gen = device.gl.glGenFramebuffers;
        g_calls.clear = device.gl11.glClear;
        g_calls.getInteger = device.gl11.glGetIntegerv;
        device.gl.glBlitFramebuffer = CountBlit;
        device.gl.glGenFramebuffers = CountGenFramebuffers;
        device.gl11.glClear = CountClear;
    }
    ~COUNTING()
    {
        device_.gl.glBlitFramebuffer = g_calls.blit;
        device_.gl.glGenFramebuffers = g_calls.gen;
        device_.gl11.glClear = g_calls.clear;
    }

private:
    GX_DEVICE& device_;
};

TEST_F(SceneFrame, UiPassGoesThroughTheDefaultFrameBuffer)
{
    TEST_VIEWER viewer;
    viewer.placeWidth = 96;
    viewer.placeHeight = 64;
    viewer.settings.passFlags = VIEWER_PASS_UI; // the vote window's mask
    viewer.uiContent = 4711;
    ASSERT_NE(SceneOf(&viewer), nullptr) << "the hooks make the scene record with the viewer";
    VIEWER_RUN run;
    ASSERT_TRUE(run.Start(&viewer));
    // The first paints build the UI's frame that the frames below draw.
    ASSERT_TRUE(WaitFor([&] { return viewer.uiFrames.load() > 0; })) << "the viewer built no UI frame";
    ASSERT_TRUE(run.Settle());
    int32_t w = 0, h = 0;
    std::vector<uint8_t> scenePixels, shellPixels;
    int64_t framesBefore = 0, framesAfter = 0;
    ASSERT_TRUE(run.RunOnViewer([&] {
        platform::NativeWindowDrawableSize(viewer.window, &w, &h);
        VIEWER_SCENE* scene = SceneOf(&viewer);
        {
            COUNTING counting(viewer.device);
            framesBefore = viewer.frameCounter;
            scenePixels = RenderAndReadBack(viewer, w, h);
            framesAfter = viewer.frameCounter;
        }
        EXPECT_EQ(g_calls.blits, 1) << "one blit per frame";
        EXPECT_EQ(g_calls.blitReadBinding, scene->framebuffer.framebuffer) << "the blit reads the offscreen buffer";
        EXPECT_EQ(g_calls.blitDrawBinding, 0) << "the blit draws into the window";
        ASSERT_FALSE(g_calls.clears.empty());
        EXPECT_EQ(g_calls.clears[0], GLbitfield(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT))
            << "colour, depth and stencil of the offscreen buffer are cleared";
        // The shell's own frame of the same UI, for comparison.
        RENDER_HOOKS withoutFrame = GetRenderHooks();
        const RENDER_HOOKS* installed = &GetRenderHooks();
        withoutFrame.onRender = nullptr;
        SetRenderHooks(&withoutFrame);
        shellPixels = RenderAndReadBack(viewer, w, h);
        SetRenderHooks(installed);
    }));
    ASSERT_GT(w, 0);
    EXPECT_EQ(framesAfter, framesBefore + 1);
    ASSERT_EQ(scenePixels.size(), shellPixels.size());
    int differing = 0;
    for (size_t i = 0; i < scenePixels.size(); ++i)
        differing += scenePixels[i] != shellPixels[i];
    EXPECT_EQ(differing, 0) << "the blitted frame equals the shell's frame of the same UI";
    // Away from the text the clear colour (0.3, 0.4, 0.5) shows, within one step.
    const uint8_t* corner = &scenePixels[0];
    EXPECT_NEAR(corner[0], 77, 1);
    EXPECT_NEAR(corner[1], 102, 1);
    EXPECT_NEAR(corner[2], 128, 1);
    // The text is there: some pixel is not the clear colour.
    bool text = false;
    for (size_t i = 0; i < scenePixels.size(); i += 4)
        text = text || scenePixels[i] > 200;
    EXPECT_TRUE(text) << "the UI's text reached the window";
    StopViewer(run, viewer);
}

// A window of UI alone that keeps its picture draws again only where the
// UI changed, over what the offscreen buffer holds, and shows what the same
// UI drawn whole shows.
TEST_F(SceneFrame, AWindowThatKeepsItsUiPictureDrawsAgainOnlyWhatChanged)
{
    TEST_VIEWER viewer;
    viewer.placeWidth = 96;
    viewer.placeHeight = 64;
    viewer.settings.passFlags = VIEWER_PASS_UI;
    viewer.keepUiPicture = 1;
    viewer.uiContent = 4711;
    VIEWER_RUN run;
    ASSERT_TRUE(run.Start(&viewer));
    ASSERT_TRUE(WaitFor([&] { return viewer.uiFrames.load() > 0; })) << "the viewer built no UI frame";
    ASSERT_TRUE(run.Settle());
    int32_t w = 0, h = 0;
    std::vector<uint8_t> keptPixels, wholePixels;
    int64_t partBefore = 0, partAfter = 0;
    GUI_PIXEL_RECT damage;
    ASSERT_TRUE(run.RunOnViewer([&] {
        platform::NativeWindowDrawableSize(viewer.window, &w, &h);
        RenderAndReadBack(viewer, w, h);
        // The text changes: "4711" becomes "4718", its last digit only.
        viewer.uiContent = 4718;
        viewer.uiRedrawWanted = 1;
        viewer.DrawGUI(0);
        partBefore = viewer.keptUiPicture.partFrames.load();
        keptPixels = RenderAndReadBack(viewer, w, h);
        partAfter = viewer.keptUiPicture.partFrames.load();
        damage = viewer.keptUiPicture.lastDamage;
        // The same UI drawn whole.
        viewer.keptUiPicture.Forget();
        wholePixels = RenderAndReadBack(viewer, w, h);
    }));
    ASSERT_GT(w, 0);
    EXPECT_EQ(partAfter, partBefore + 1) << "the frame was drawn whole";
    EXPECT_FALSE(damage.Empty());
    EXPECT_LT((damage.x1 - damage.x0) * (damage.y1 - damage.y0), w * h / 4) << "more than the changed digit";
    ASSERT_EQ(keptPixels.size(), wholePixels.size());
    int differing = 0;
    for (size_t i = 0; i < keptPixels.size(); ++i)
        differing += keptPixels[i] != wholePixels[i];
    EXPECT_EQ(differing, 0) << "the kept picture differs from the same UI drawn whole";
    StopViewer(run, viewer);
}

TEST_F(SceneFrame, RebuildsOnlyWhenSizeOrSwitchesChange)
{
    TEST_VIEWER viewer;
    VIEWER_RUN run;
    ASSERT_TRUE(StartViewer(run, viewer, 64, 48));
    ASSERT_TRUE(run.RunOnViewer([&] {
        VIEWER_SCENE* scene = SceneOf(&viewer);
        GX_DEVICE& device = viewer.device;
        COUNTING counting(device);
        struct STEP {
            const char* name;
            int32_t width, height, multisample;
            uint32_t depthFormat;
            bool rebuild;
        } steps[] = {
            {"first call", 40, 30, 0, GL_DEPTH32F_STENCIL8, true},
            {"same size", 40, 30, 0, GL_DEPTH32F_STENCIL8, false},
            {"wider", 50, 30, 0, GL_DEPTH32F_STENCIL8, true},
            {"same again", 50, 30, 0, GL_DEPTH32F_STENCIL8, false},
            {"multisampling on", 50, 30, 1, GL_DEPTH32F_STENCIL8, true},
            {"multisampled, same", 50, 30, 1, GL_DEPTH32F_STENCIL8, false},
            {"multisampling off", 50, 30, 0, GL_DEPTH32F_STENCIL8, true},
            {"other depth format", 50, 30, 0, GL_DEPTH24_STENCIL8, true},
            {"taller", 50, 31, 0, GL_DEPTH24_STENCIL8, true},
            {"no depth", 50, 31, 0, 0, true},
            {"no depth, same", 50, 31, 0, 0, false},
            {"no depth, multisampled", 50, 31, 1, 0, true},
            {"depth again", 50, 31, 0, GL_DEPTH32F_STENCIL8, true},
        };
        for (const STEP& s : steps) {
            scene->multisample = s.multisample;
            const int before = g_calls.framebuffersMade;
            EXPECT_EQ(UpdateDefaultFrameBuffer(&viewer, scene, s.width, s.height, GL_RGBA8, s.depthFormat), s.rebuild)
                << s.name;
            EXPECT_EQ(g_calls.framebuffersMade - before, s.rebuild ? 1 : 0) << s.name;
            EXPECT_EQ(scene->framebufferSize[0], s.width) << s.name;
            EXPECT_EQ(scene->framebufferSize[1], s.height) << s.name;
            EXPECT_EQ(scene->stencilBits, s.depthFormat ? 8 : 0) << s.name;
            EXPECT_EQ(scene->depthBits, !s.depthFormat ? 0 : s.depthFormat == GL_DEPTH24_STENCIL8 ? 24 : 32) << s.name;
            EXPECT_EQ(scene->framebuffer.depthTexture != -1, s.depthFormat != 0) << s.name;
            // The textures: 4 samples, or single-sample NEAREST / CLAMP_TO_EDGE.
            const GLenum target = s.multisample ? GL_TEXTURE_2D_MULTISAMPLE : GL_TEXTURE_2D;
            for (int32_t texture : {scene->framebuffer.colourTexture, scene->framebuffer.depthTexture}) {
                if (texture == -1)
                    continue;
                device.BindTextureIfChanged(0, texture, target);
                device.textureUnits.ActivateUnit(GL_TEXTURE0);
                GLint samples = -1, width = -1;
                glGetTexLevelParameteriv(target, 0, GL_TEXTURE_SAMPLES, &samples);
                glGetTexLevelParameteriv(target, 0, GL_TEXTURE_WIDTH, &width);
                EXPECT_EQ(samples, s.multisample ? 4 : 0) << s.name;
                EXPECT_EQ(width, s.width) << s.name;
                if (!s.multisample) {
                    GLint minFilter = 0, magFilter = 0, wrapS = 0, wrapT = 0;
                    glGetTexParameteriv(target, GL_TEXTURE_MIN_FILTER, &minFilter);
                    glGetTexParameteriv(target, GL_TEXTURE_MAG_FILTER, &magFilter);
                    glGetTexParameteriv(target, GL_TEXTURE_WRAP_S, &wrapS);
                    glGetTexParameteriv(target, GL_TEXTURE_WRAP_T, &wrapT);
                    EXPECT_EQ(minFilter, GL_NEAREST) << s.name;
                    EXPECT_EQ(magFilter, GL_NEAREST) << s.name;
                    EXPECT_EQ(wrapS, GL_CLAMP_TO_EDGE) << s.name;
                    EXPECT_EQ(wrapT, GL_CLAMP_TO_EDGE) << s.name;
                }
            }
            device.gl.glBindFramebuffer(GL_FRAMEBUFFER, GLuint(scene->framebuffer.framebuffer));
            EXPECT_EQ(device.gl.glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE)) << s.name;
            device.gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
        }
        // Frames of an unchanged window never rebuild.
        scene->multisample = 0;
        viewer.OnRender();
        const int afterFirstFrame = g_calls.framebuffersMade;
        viewer.OnRender();
        viewer.OnRender();
        EXPECT_EQ(g_calls.framebuffersMade, afterFirstFrame) << "unchanged frames rebuild nothing";
    }));
    StopViewer(run, viewer);
}

TEST_F(SceneFrame, ResizingTheWindowRebuildsOnce)
{
    TEST_VIEWER viewer;
    VIEWER_RUN run;
    ASSERT_TRUE(StartViewer(run, viewer, 64, 48));
    int64_t builds = -1;
    int32_t size[2] = {0, 0};
    // Paints n frames on the viewer's thread; then the builds and the size so far.
    auto paint = [&](int n) {
        return run.RunOnViewer([&] {
            for (int i = 0; i < n; ++i)
                viewer.OnRender();
            const VIEWER_SCENE* scene = SceneOf(&viewer);
            builds = scene->framebufferBuilds;
            size[0] = scene->framebufferSize[0];
            size[1] = scene->framebufferSize[1];
        });
    };
    ASSERT_TRUE(paint(1));
    const int64_t first = builds;
    EXPECT_GE(first, 1) << "the first frame builds the framebuffer";
    ASSERT_TRUE(paint(3));
    EXPECT_EQ(builds, first) << "frames of an unchanged window build nothing";

    platform::SetNativeWindowSize(viewer.window, 80, 60);
    ASSERT_TRUE(WaitFor([&] {
        int32_t w = 0, h = 0;
        platform::NativeWindowDrawableSize(viewer.window, &w, &h);
        return w == 80 && h == 60;
    })) << "the window took its new size";
    ASSERT_TRUE(paint(3));
    EXPECT_EQ(builds, first + 1) << "one rebuild for the new size, none for the frames after it";
    EXPECT_EQ(size[0], 80);
    EXPECT_EQ(size[1], 60);
    StopViewer(run, viewer);
}

// A window of UI alone draws into a framebuffer without depth and builds no
// frame program (the UI draws with its own); the first frame with the 3D
// pass builds the framebuffer again with its depth and stencil, and the
// program; the first frame of UI alone after it drops the depth.
TEST_F(SceneFrame, TheDepthTextureAndTheFrameProgramComeWithThe3DPass)
{
    TEST_VIEWER viewer;
    VIEWER_RUN run;
    ASSERT_TRUE(StartViewer(run, viewer, 64, 48, VIEWER_PASS_UI));
    struct STEP {
        const char* name;
        uint32_t passes;
        bool depth;
        bool frameProgram;
        int64_t builds; // framebuffers built since the first step
    } steps[] = {
        {"UI alone", VIEWER_PASS_UI, false, false, 0},
        {"the 3D pass on", VIEWER_PASS_3D | VIEWER_PASS_UI, true, true, 1},
        {"the 3D pass still on", VIEWER_PASS_3D | VIEWER_PASS_UI, true, true, 1},
        {"UI alone again", VIEWER_PASS_UI, false, true, 2},
    };
    int64_t first = -1;
    for (const STEP& s : steps) {
        int64_t builds = -1;
        int32_t depthTexture = -2;
        GLint depthFormat = -1;
        GLenum status = 0;
        bool frameProgram = false;
        ASSERT_TRUE(run.RunOnViewer([&] {
            viewer.settings.passFlags = s.passes;
            viewer.OnRender();
            VIEWER_SCENE* scene = SceneOf(&viewer);
            GX_DEVICE& device = viewer.device;
            if (first < 0)
                first = scene->framebufferBuilds;
            builds = scene->framebufferBuilds - first;
            depthTexture = scene->framebuffer.depthTexture;
            if (depthTexture != -1) {
                device.BindTextureIfChanged(0, depthTexture, GL_TEXTURE_2D);
                device.textureUnits.ActivateUnit(GL_TEXTURE0);
                glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &depthFormat);
            }
            SHADER_LIBRARY* library = GetShaderLibrary();
            frameProgram = library && library->DefaultShader.GetProgramId() != -1;
            GX_SCOPED_FRAMEBUFFER keep(&device, -1);
            device.gl.glBindFramebuffer(GL_FRAMEBUFFER, GLuint(scene->framebuffer.framebuffer));
            status = device.gl.glCheckFramebufferStatus(GL_FRAMEBUFFER);
        })) << s.name;
        EXPECT_EQ(depthTexture != -1, s.depth) << s.name;
        if (s.depth) {
            EXPECT_EQ(depthFormat, GLint(GL_DEPTH32F_STENCIL8)) << s.name;
        }
        EXPECT_EQ(frameProgram, s.frameProgram) << s.name;
        EXPECT_EQ(builds, s.builds) << s.name;
        EXPECT_EQ(status, GLenum(GL_FRAMEBUFFER_COMPLETE)) << s.name;
    }
    StopViewer(run, viewer);
}

TEST_F(SceneFrame, DepthConventions)
{
    TEST_VIEWER viewer;
    VIEWER_RUN run;
    ASSERT_TRUE(StartViewer(run, viewer, 32, 32));
    struct CASE {
        const char* name;
        int32_t reversed;
        bool clipControlMissing;
        double clearDepth;
        GLenum depthFunc;
        GLenum clipDepth;
        int32_t reversedInEffect;
    } cases[] = {
        {"reversed", 1, false, 0.0, GL_GREATER, GL_ZERO_TO_ONE, 1},
        {"normal", 0, false, 1.0, GL_LEQUAL, GL_NEGATIVE_ONE_TO_ONE, 0},
        {"reversed again", 1, false, 0.0, GL_GREATER, GL_ZERO_TO_ONE, 1},
        // Without the entry: the normal convention, and the clip depth mode
        // stays as it was (the entry is never called).
        {"reversed without clip control", 1, true, 1.0, GL_LEQUAL, GL_ZERO_TO_ONE, 0},
    };
    for (const CASE& c : cases) {
        ASSERT_TRUE(run.RunOnViewer([&] {
            SetClipControlMissing(c.clipControlMissing);
            VIEWER_SCENE* scene = SceneOf(&viewer);
            scene->reversedDepth = c.reversed;
            viewer.OnRender();
            GLdouble clearDepth = -1;
            GLint depthFunc = 0, clipDepth = 0;
            glGetDoublev(GL_DEPTH_CLEAR_VALUE, &clearDepth);
            glGetIntegerv(GL_DEPTH_FUNC, &depthFunc);
            glGetIntegerv(GL_CLIP_DEPTH_MODE, &clipDepth);
            EXPECT_EQ(clearDepth, c.clearDepth) << c.name;
            EXPECT_EQ(GLenum(depthFunc), c.depthFunc) << c.name;
            EXPECT_EQ(GLenum(clipDepth), c.clipDepth) << c.name;
            EXPECT_EQ(viewer.device.reversedZ, c.reversedInEffect) << c.name;
            // The offscreen depth was cleared to the convention's far value.
            GX_SCOPED_FRAMEBUFFER bind(&viewer.device, scene->framebuffer.framebuffer);
            float depth = -1.0f;
            glReadPixels(4, 4, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
            EXPECT_EQ(depth, float(c.clearDepth)) << c.name;
        }));
    }
    SetClipControlMissing(false);
    StopViewer(run, viewer);
}

TEST_F(SceneFrame, ViewKeysMoveTheScenesCamera)
{
    TEST_VIEWER viewer;
    VIEWER_RUN run;
    ASSERT_TRUE(StartViewer(run, viewer, 32, 32));
    struct CASE {
        const char* name;
        uint32_t keyCode;
        int32_t orthographic, viewId, grid;
        uint32_t viewFlags;
    } cases[] = {
        {"8: the next standard view (top)", '8', 1, 0, 1, 0},
        {"keypad 8: the bottom view", 0x68, 1, 1, 1, 0},
        {"9: back to perspective", '9', 0, 5, 1, 0},
        {"keypad /: top view", 0x6F, 1, 0, 1, 0},
        {"G: the grid off (the current camera starts with it), the shell's flag untouched", 'G', 1, 0, 0, 0},
        {"G again: on", 'G', 1, 0, 1, 0},
        {"4: a shell key still acts", '4', 1, 0, 1, 0x1},
    };
    const uint32_t shellFlags = viewer.viewFlags;
    for (const CASE& c : cases) {
        ASSERT_TRUE(run.RunOnViewer([&] {
            int32_t handled = 0;
            viewer.ViewportOnKey(WM_KEYDOWN, c.keyCode, 0, c.keyCode, &handled);
            EXPECT_EQ(handled, 1) << c.name;
            const CAMERA& camera = SceneOf(&viewer)->currentCamera;
            EXPECT_EQ(camera.orthographic, c.orthographic) << c.name;
            EXPECT_EQ(camera.viewId, c.viewId) << c.name;
            EXPECT_EQ((camera.flags & CAMERA_SHOW_GRID) != 0, c.grid != 0) << c.name;
            EXPECT_EQ(viewer.viewFlags, shellFlags ^ c.viewFlags) << c.name;
        }));
    }
    // Shift+A puts the camera at the grid point.
    ASSERT_TRUE(run.RunOnViewer([&] {
        int32_t handled = 0;
        viewer.ViewportOnKey(WM_KEYDOWN, 'A', 0, VIEW_KEY_SHIFT_A, &handled);
        const CAMERA& camera = SceneOf(&viewer)->currentCamera;
        EXPECT_EQ(handled, 1);
        EXPECT_EQ(camera.eye.x, -10.0);
        EXPECT_EQ(camera.eye.y, -10.0);
    }));
    StopViewer(run, viewer);
}

// The scene renderer blits only the colour of its frame into the window: a
// window of its viewers has no depth or stencil of its own, while a viewer
// that draws its own frame into the window keeps them.
TEST_F(SceneFrame, OnlyAViewerDrawingIntoItsWindowGivesItDepthAndStencil)
{
    const struct {
        const char* name;
        bool sceneHooks;
    } cases[] = {{"the scene renderer's frame", true}, {"the shell's own frame", false}};
    for (const auto& c : cases) {
        if (!c.sceneHooks)
            SetRenderHooks(nullptr);
        TEST_VIEWER viewer;
        VIEWER_RUN run;
        ASSERT_TRUE(StartViewer(run, viewer, 64, 48)) << c.name;
        const platform::GL_PIXEL_FORMAT got = platform::WindowPixelFormat(viewer.window);
        GLint depthBits = -1, stencilBits = -1;
        ASSERT_TRUE(run.RunOnViewer([&] {
            GX_SCOPED_FRAMEBUFFER keep(&viewer.device, -1);
            viewer.device.gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
            viewer.device.gl.glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH,
                                                                  GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE, &depthBits);
            viewer.device.gl.glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_STENCIL,
                                                                  GL_FRAMEBUFFER_ATTACHMENT_STENCIL_SIZE, &stencilBits);
        })) << c.name;
        EXPECT_EQ(got.depthBits > 0, !c.sceneHooks) << c.name;
        EXPECT_EQ(got.stencilBits > 0, !c.sceneHooks) << c.name;
        EXPECT_EQ(depthBits > 0, !c.sceneHooks) << c.name << ": " << depthBits << " depth bits";
        EXPECT_EQ(stencilBits > 0, !c.sceneHooks) << c.name << ": " << stencilBits << " stencil bits";
        StopViewer(run, viewer);
    }
}

TEST(SceneFrameWithoutInstaller, ViewerHasNoSceneRecord)
{
    SetRenderHooks(nullptr);
    TEST_VIEWER viewer;
    EXPECT_EQ(viewer.scene, nullptr) << "without the installer the shell's frame runs";
}

} // namespace
