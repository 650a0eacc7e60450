// The post-processing chain in a viewer's frame under Xvfb (llvmpipe): with
// no pass on the frame comes back exactly as drawn while the shared targets
// hold its copy and its depth and the depth statistics measure it; a pass
// switched on starts from the frame's copy; a chain switched off makes no GL call; the
// shared targets follow the viewport; the draw buffers of the 3D content
// follow bloom and SMAA; the final overlay's rain adds white of bounded alpha.
#include "scene_viewer_fixture.h"
#include "shadow_test_scene.h"

#include "render/scene/postprocess_chain.h"
#include "render/scene/viewer_scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

namespace {

using namespace viewer_test;
using namespace scene_test;

// The tests drive the chain in two ways: some draw whole frames through Frame and compare the
// pixels, others call PreRender, BeginDraw3D, EndDraw3D, PostRender3D or BindLightingTextures
// directly and look at the state left behind. All GL work runs inside RunOnViewer callbacks. The
// shared state is the set of switches in the scene and the chain, which a test changes around the
// call it examines. For the test of a disabled chain, the device's two GL tables are swapped for
// counters and put back afterwards.
class PostprocessChain : public SceneFrame {};

// A viewer drawing the shadow scene's ground and box with the standard
// render's one-light programs, shadows off.
class CHAIN_VIEWER : public TEST_VIEWER {
public:
    // Only kind 4 draws; without the condition the ground and box would be drawn again for any
    // other kind the frame asks for.
    void Draw3DLighted(int32_t kind) override
    {
        if (kind == 4)
            shadow_scene::DrawScene(*this);
    }
};

// Called inside the callback before a test's first frame, so that the camera, light and program
// set are in place when something is drawn.
void SetUpScene(CHAIN_VIEWER& viewer)
{
    shadow_scene::PlaceCameraAndLight(viewer);
    SceneOf(&viewer)->programSet = 1;
    viewer.settings.shadows = 0;
}

TAV::POSTPROCESS::DATA& Chain(GENERICVIEWER& viewer)
{
    return SceneOf(&viewer)->postprocess;
}

// The drawable size is asked for on each call and handed back through the pointers, so callers
// size their own buffers from the frame they actually got. Both pointers must be valid.
std::vector<uint8_t> Frame(GENERICVIEWER& viewer, int32_t* width, int32_t* height)
{
    platform::NativeWindowDrawableSize(viewer.window, width, height);
    return RenderAndReadBack(viewer, *width, *height);
}

TEST_F(PostprocessChain, WithNoPassOnTheFrameIsUnchangedAndCopied)
{
    CHAIN_VIEWER viewer;
    VIEWER_RUN run;
    ASSERT_TRUE(StartViewer(run, viewer, 200, 150, VIEWER_PASS_3D));
    std::vector<uint8_t> without, with;
    std::vector<float> sceneDepth, depthCopy;
    int32_t width = 0, height = 0, copyWidth = 0;
    // Depths lie in 0..1, so a value still at -1 after the callback means nothing was copied.
    float statistics[2] = {-1.0f, -1.0f}; // the frame's smallest non-zero and largest depth
    ASSERT_TRUE(run.RunOnViewer([&] {
        SetUpScene(viewer);
        TAV::POSTPROCESS::DATA& chain = Chain(viewer);
        // The chain builds and binds the environment light of the lit
        // programs; switched off it binds nothing, and a viewer whose chain was
        // never on lights its frame without it. This call may come before the
        // viewer's first paint: a frame with the chain on first gives the
        // frame without it the same light.
        Frame(viewer, &width, &height);
        chain.bEnabled = 0;
        without = Frame(viewer, &width, &height);
        chain.bEnabled = 1;
        with = Frame(viewer, &width, &height);
        copyWidth = chain.SceneCopy.width;
        // The frame's depth as the depth buffer holds it and as the copy
        // pass wrote it into the float target.
        const size_t n = size_t(width) * size_t(height);
        // One float per pixel in each array, sized before glReadPixels writes into them.
        sceneDepth.resize(n);
        depthCopy.resize(n);
        GX_DEVICE& device = viewer.device;
        GX_SCOPED_FRAMEBUFFER keep(&device, -1);
        // A depth read takes the depth attachment of the read framebuffer, which is SceneCopy's;
        // DepthCopy holds the same values as a colour, so the second read asks for red.
        device.gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(chain.SceneCopy.framebuffer));
        glReadPixels(0, 0, width, height, GL_DEPTH_COMPONENT, GL_FLOAT, sceneDepth.data());
        device.gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(chain.DepthCopy.framebuffer));
        glReadPixels(0, 0, width, height, GL_RED, GL_FLOAT, depthCopy.data());
        // The statistics are read through a mapped pointer, so the GL work that writes them has to
        // be complete before the CPU looks.
        FinishGl();
        // Inside the callback a failed assertion returns from the callback only; the test then
        // goes on with the statistics still at -1.
        ASSERT_NE(chain.DEPTH_STATS.MappedResult, nullptr) << "the statistics ran";
        std::memcpy(statistics, chain.DEPTH_STATS.MappedResult, sizeof(statistics));
    }));
    EXPECT_EQ(copyWidth, width);
    ASSERT_EQ(with.size(), without.size());
    EXPECT_TRUE(with == without) << "the chain changed the frame with no pass on";
    int nearer = 0;
    for (size_t i = 0; i < sceneDepth.size(); ++i) {
        // The values are compared exactly, since a copy from float to float should lose nothing.
        // The assertion stops at the first wrong texel instead of reporting up to 30000 of them
        // for a 200 x 150 view.
        ASSERT_EQ(depthCopy[i], sceneDepth[i]) << "depth texel " << i;
        // A cleared depth is 1, so anything below it was covered by the scene. Requiring more than
        // a quarter of the view keeps the texel comparison from passing on two empty buffers.
        nearer += sceneDepth[i] < 1.0f;
    }
    EXPECT_GT(nearer, int(sceneDepth.size() / 4)) << "the scene covers the view: its depth is copied";
    // Both start values lie outside 0..1, so the first usable depth replaces them. Zero is left
    // out of the minimum but not of the maximum: depths 0, 0.4 and 1 give 0.4 and 1.
    float smallest = 2.0f, largest = -1.0f;
    for (float d : sceneDepth) {
        if (d != 0.0f)
            smallest = std::min(smallest, d);
        largest = std::max(largest, d);
    }
    // The minimum and maximum pick an existing value and do no arithmetic on it, so exact equality
    // can be asked for.
    EXPECT_EQ(statistics[0], smallest);
    EXPECT_EQ(statistics[1], largest);
    StopViewer(run, viewer);
}

// With no pass on, `Composite` (the frame's exact copy) is not blitted back;
// a pass switched on after such frames starts from this frame's copy
// (`Composite`, filled with magenta before the frame, holds none of it
// afterwards) and its result reaches the frame.
TEST_F(PostprocessChain, APassSwitchedOnStartsFromThisFramesCopy)
{
    CHAIN_VIEWER viewer;
    VIEWER_RUN run;
    ASSERT_TRUE(StartViewer(run, viewer, 160, 120, VIEWER_PASS_3D));
    // visible: the pass at its defaults changes the frame (the occlusion's
    // own darkening step is off by default).
    const struct {
        const char* name;
        // The lambdas capture nothing and so convert to plain function pointers; taking the value
        // as a parameter lets one entry switch its pass both on and off.
        void (*set)(VIEWER_SCENE&, int32_t);
        bool visible;
    } switches[] = {
        {"anti-aliasing", [](VIEWER_SCENE& s, int32_t on) { s.smaa = on; }, true},
        {"ambient occlusion", [](VIEWER_SCENE& s, int32_t on) { s.ssao = on; }, false},
        {"volumetric light", [](VIEWER_SCENE& s, int32_t on) { s.volumetricLighting = on; }, true},
        {"bloom", [](VIEWER_SCENE& s, int32_t on) { s.bloom = on; }, true},
        {"fog", [](VIEWER_SCENE& s, int32_t on) { s.fog = on; }, true},
        {"depth of field", [](VIEWER_SCENE& s, int32_t on) { s.depthOfField = on; }, true},
        {"overlay", [](VIEWER_SCENE& s, int32_t on) { s.postprocess.GENERIC.bEnabled = on; }, true},
    };
    std::vector<int> magentaLeft, framesChanged;
    ASSERT_TRUE(run.RunOnViewer([&] {
        SetUpScene(viewer);
        VIEWER_SCENE& scene = *SceneOf(&viewer);
        TAV::POSTPROCESS::DATA& chain = scene.postprocess;
        GX_DEVICE& device = viewer.device;
        int32_t width = 0, height = 0;
        for (const auto& s : switches) {
            // Taken with the switches of this table off, as the previous round put its own back,
            // so it is the reference for this round.
            const std::vector<uint8_t> before = Frame(viewer, &width, &height);
            const GX_RENDER_TARGET& composite = chain.Composite;
            std::vector<uint8_t> texels(size_t(composite.width) * size_t(composite.height) * 4);
            // Each texel becomes 255, 0, 255, 255, a colour used to recognise leftovers in the
            // read below.
            for (size_t i = 0; i < texels.size(); i += 4) {
                texels[i] = texels[i + 2] = texels[i + 3] = 255;
                texels[i + 1] = 0;
            }
            WriteTexels(device, composite, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
            // The switch is flipped after the magenta is written and before the next frame, so
            // that frame is the first to run the pass and the only one that can replace the
            // magenta.
            s.set(scene, 1);
            const std::vector<uint8_t> after = Frame(viewer, &width, &height);
            s.set(scene, 0);
            int changed = 0;
            // This counts differing bytes, not pixels; the second bound keeps the index inside
            // both pictures if their sizes differ.
            for (size_t i = 0; i < after.size() && i < before.size(); ++i)
                changed += after[i] != before[i];
            framesChanged.push_back(changed);
            GX_SCOPED_FRAMEBUFFER keep(&device, -1);
            // The pass is already off again, but no frame has been drawn since, so Composite still
            // holds what the last frame left. The magenta array is reused as the destination.
            device.gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(composite.framebuffer));
            glReadPixels(0, 0, composite.width, composite.height, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
            int magenta = 0;
            // The limits are loose because a pass may blend or shift an old texel a little: 230,
            // 30, 240 still counts as left over.
            for (size_t i = 0; i < texels.size(); i += 4)
                magenta += texels[i] > 200 && texels[i + 1] < 60 && texels[i + 2] > 200;
            magentaLeft.push_back(magenta);
        }
    }));
    // The loop below uses one index for the results and the table, so the counts must agree first.
    ASSERT_EQ(magentaLeft.size(), std::size(switches));
    ASSERT_EQ(framesChanged.size(), std::size(switches));
    for (size_t i = 0; i < magentaLeft.size(); ++i) {
        EXPECT_EQ(magentaLeft[i], 0) << switches[i].name << ": pixels of an older content in Composite";
        // A pass that is not visible at its defaults is still checked for magenta above, but not
        // for a changed frame.
        if (switches[i].visible) {
            EXPECT_GT(framesChanged[i], 0) << switches[i].name << ": the pass's result reaches the frame";
        }
    }
    StopViewer(run, viewer);
}

// Every entry point of both GL tables replaced by a counter that calls
// nothing: a chain switched off must never reach one.
int g_glCalls = 0;
// The general template has no body, so a table entry that is not a plain function pointer fails to
// compile instead of going uncounted.
template <typename F>
struct COUNT_ONLY;
template <typename R, typename... A>
struct COUNT_ONLY<R (*)(A...)> {
    // Entry points with the same signature share one instance, so the counter gives a total and
    // not which function was called. A non-void call returns a zero value or null pointer, so the
    // caller continues with something defined.
    static R Call(A...)
    {
        ++g_glCalls;
        if constexpr (!std::is_void_v<R>)
            return R{};
    }
};

// Overwrites both tables in place; the caller has to save them beforehand, as no GL call through
// the device works until they are restored.
void CountEveryGlCall(GX_DEVICE& device)
{
#define COUNTED_ENTRY(name, ret, params) device.gl.name = &COUNT_ONLY<decltype(device.gl.name)>::Call;
    // The list macro applies COUNTED_ENTRY to its entries, and decltype takes each signature from
    // the table itself, which is why the ret and params arguments go unused.
    GX_GL_ENTRY_POINT_LIST(COUNTED_ENTRY)
#undef COUNTED_ENTRY
#define COUNTED_GL11(name) device.gl11.name = &COUNT_ONLY<decltype(device.gl11.name)>::Call;
    GX_GL11_LIST(COUNTED_GL11)
#undef COUNTED_GL11
}

TEST_F(PostprocessChain, SwitchedOffItMakesNoGlCall)
{
    CHAIN_VIEWER viewer;
    VIEWER_RUN run;
    ASSERT_TRUE(StartViewer(run, viewer, 64, 48, VIEWER_PASS_3D));
    GENERICVIEWER* stored[2] = {};
    ASSERT_TRUE(run.RunOnViewer([&] {
        SetUpScene(viewer);
        viewer.OnRender();
        TAV::POSTPROCESS::DATA& chain = Chain(viewer);
        chain.bEnabled = 0;
        // The overlay is switched on while the chain is off, to show that the chain's own switch
        // takes precedence over that of a pass.
        chain.GENERIC.bEnabled = 1;
        GX_DEVICE& device = viewer.device;
        // Both tables are copied by value and put back before the callback ends, since stopping
        // the viewer comes after it.
        const GX_ENTRY_POINTS savedGl = device.gl;
        const GX_GL11 savedGl11 = device.gl11;
        CountEveryGlCall(device);
        g_glCalls = 0;
        // The pointer is cleared so that the value read after PreRender can only have been stored
        // by that call; the same is done again before PostRender3D.
        chain.Viewer = nullptr;
        chain.PreRender(&viewer);
        stored[0] = chain.Viewer;
        chain.BeginDraw3D(&viewer);
        chain.EndDraw3D(&viewer);
        chain.BindLightingTextures(&viewer);
        chain.Viewer = nullptr;
        chain.PostRender3D(&viewer);
        stored[1] = chain.Viewer;
        device.gl = savedGl;
        device.gl11 = savedGl11;
        chain.bEnabled = 1;
        chain.GENERIC.bEnabled = 0;
    }));
    EXPECT_EQ(g_glCalls, 0);
    EXPECT_EQ(stored[0], &viewer) << "PreRender stores its viewer while off";
    EXPECT_EQ(stored[1], &viewer) << "PostRender3D stores its viewer while off";
    StopViewer(run, viewer);
}

TEST_F(PostprocessChain, SharedTargetsFollowTheViewport)
{
    CHAIN_VIEWER viewer;
    VIEWER_RUN run;
    ASSERT_TRUE(StartViewer(run, viewer, 64, 48, VIEWER_PASS_3D));
    // The steps change the height, repeat the size, change both sides, change the width by a
    // single pixel, and repeat again. A repeated size must keep the targets.
    struct {
        int32_t w, h;
        bool rebuilt;
    } steps[] = {{64, 32, true}, {64, 32, false}, {50, 40, true}, {51, 40, true}, {51, 40, false}};
    ASSERT_TRUE(run.RunOnViewer([&] {
        TAV::POSTPROCESS::DATA& chain = Chain(viewer);
        GX_DEVICE& device = viewer.device;
        int32_t previous = -1;
        for (const auto& s : steps) {
            const int32_t rect[4] = {0, 0, s.w, s.h};
            device.SetViewport(rect);
            chain.PreRender(&viewer);
            // The texture name stands for the target: a different name means it was created anew.
            // The first step compares with -1 and so always counts as rebuilt.
            EXPECT_EQ(chain.SceneCopy.colorTexture != previous, s.rebuilt) << s.w << " x " << s.h;
            previous = chain.SceneCopy.colorTexture;
            EXPECT_EQ(chain.Width, s.w);
            EXPECT_EQ(chain.Height, s.h);
            const struct {
                const char* name;
                const GX_RENDER_TARGET& t;
                uint32_t format;
                // DepthCopy keeps the depth in its red colour channel and has no depth attachment
                // of its own, which the -1 stands for.
                int32_t depth;
            } targets[] = {{"SceneCopy", chain.SceneCopy, GL_RGBA8, GL_DEPTH32F_STENCIL8},
                           {"Composite", chain.Composite, GL_RGBA8, GL_DEPTH32F_STENCIL8},
                           {"DepthCopy", chain.DepthCopy, GL_R32F, -1}};
            for (const auto& t : targets) {
                EXPECT_EQ(t.t.width, s.w) << t.name;
                EXPECT_EQ(t.t.height, s.h) << t.name;
                EXPECT_EQ(t.t.colorFormat, t.format) << t.name;
                EXPECT_EQ(t.t.depthFormat, t.depth) << t.name;
                // The completeness check looks at the bound framebuffer, so each target is bound
                // in turn.
                GX_SCOPED_FRAMEBUFFER bind(&device, t.t.framebuffer);
                EXPECT_EQ(device.gl.glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE))
                    << t.name << " at " << s.w << " x " << s.h;
            }
            EXPECT_EQ(chain.FrameIndex, uint64_t(viewer.frameCounter));
        }
    }));
    StopViewer(run, viewer);
}

TEST_F(PostprocessChain, DrawBuffersFollowBloomAndSmaa)
{
    CHAIN_VIEWER viewer;
    VIEWER_RUN run;
    ASSERT_TRUE(StartViewer(run, viewer, 64, 48, VIEWER_PASS_3D));
    // The position in a list is the shader output and the value its attachment. With SMAA alone,
    // output 1 is GL_NONE so that output 2 still lands in attachment 2 and the programs need no
    // other numbering.
    struct {
        const char* name;
        int32_t bloom, smaa;
        std::vector<GLenum> buffers;
    } cases[] = {
        {"neither", 0, 0, {GL_COLOR_ATTACHMENT0}},
        {"bloom", 1, 0, {GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1}},
        {"SMAA", 0, 1, {GL_COLOR_ATTACHMENT0, GL_NONE, GL_COLOR_ATTACHMENT2}},
        {"both", 1, 1, {GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1, GL_COLOR_ATTACHMENT2}},
    };
    for (const auto& c : cases) {
        std::vector<GLenum> during, after;
        ASSERT_TRUE(run.RunOnViewer([&] {
            GX_DEVICE& device = viewer.device;
            GX_RENDER_TARGET target;
            target.Create(&device, 8, 8);
            // Draw buffers are state of the bound framebuffer, and colour attachments can only be
            // named on one that is not the default, so a small target of the test's own is bound.
            // Nothing is drawn into it.
            GX_SCOPED_FRAMEBUFFER bind(&device, target.framebuffer);
            VIEWER_SCENE* scene = SceneOf(&viewer);
            scene->bloom = c.bloom;
            scene->smaa = c.smaa;
            auto read = [&device] {
                std::vector<GLenum> list;
                // Four outputs are read, one more than the longest expected list, so an extra
                // buffer would be noticed.
                for (GLenum i = 0; i < 4; ++i) {
                    GLint b = GL_NONE;
                    device.gl11.glGetIntegerv(GL_DRAW_BUFFER0 + i, &b);
                    list.push_back(GLenum(b));
                }
                // By index (output i lands in buffer i), trailing empty ones dropped.
                while (!list.empty() && list.back() == GL_NONE)
                    list.pop_back();
                // For SMAA the four values are attachment 0, none, attachment 2, none; only the
                // last is dropped, as the inner gap is part of the expected list.
                return list;
            };
            Chain(viewer).BeginDraw3D(&viewer);
            during = read();
            Chain(viewer).EndDraw3D(&viewer);
            after = read();
            scene->bloom = scene->smaa = 0;
            // The target is unbound before it is released, so the framebuffer being deleted is not
            // the current one.
            device.gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
            target.Release(&device);
        }));
        EXPECT_EQ(during, c.buffers) << c.name;
        EXPECT_EQ(after, std::vector<GLenum>{GL_COLOR_ATTACHMENT0}) << c.name;
    }
    StopViewer(run, viewer);
}

TEST_F(PostprocessChain, RainAddsWhiteOfAlphaBoundedByHeight)
{
    TEST_VIEWER viewer;
    VIEWER_RUN run;
    ASSERT_TRUE(StartViewer(run, viewer, 256, 200, VIEWER_PASS_3D));
    std::vector<uint8_t> pixels;
    int32_t width = 0, height = 0;
    ASSERT_TRUE(run.RunOnViewer([&] {
        // A black frame: the result is the rain's alpha in white.
        for (float& c : viewer.clearColor)
            c = 0.0f;
        viewer.clearColor[3] = 1.0f;
        SceneOf(&viewer)->currentCamera.flags = 0;
        Chain(viewer).GENERIC.bEnabled = 1;
        pixels = Frame(viewer, &width, &height);
        Chain(viewer).GENERIC.bEnabled = 0;
    }));
    int lit = 0, over = 0, coloured = 0;
    for (int32_t y = 0; y < height; ++y) {
        // alpha <= 0.14 q.y with q.y at the pixel's centre, one step of
        // rounding allowed.
        const double limit = 255.0 * 0.14 * (y + 0.5) / height + 1.0;
        for (int32_t x = 0; x < width; ++x) {
            const uint8_t* p = &pixels[(size_t(y) * size_t(width) + size_t(x)) * 4];
            coloured += p[0] != p[1] || p[1] != p[2];
            // In a frame 200 high, row 99 has the limit 255 x 0.14 x 99.5 / 200 + 1 = 18.8, so 18
            // passes and 19 is counted. Over black, a white streak's channel value is its alpha
            // times 255, so one channel is enough.
            over += p[0] > limit;
            // Without a count of lit pixels an entirely black frame would satisfy the other two
            // checks.
            lit += p[0] > 0;
        }
    }
    EXPECT_EQ(coloured, 0) << "the rain is white";
    EXPECT_EQ(over, 0) << "an alpha above 0.14 of the height";
    EXPECT_GT(lit, 0) << "no streak at all";
    StopViewer(run, viewer);
}

TEST_F(PostprocessChain, LightingTexturesOnTheFixedUnits)
{
    CHAIN_VIEWER viewer;
    VIEWER_RUN run;
    ASSERT_TRUE(StartViewer(run, viewer, 64, 48, VIEWER_PASS_3D));
    struct {
        int unit;
        int32_t name;
        GLenum target, binding;
        int32_t bound;
    } cases[5] = {};
    int32_t unchanged17 = 0, before17 = 0;
    ASSERT_TRUE(run.RunOnViewer([&] {
        GX_DEVICE& device = viewer.device;
        TAV::POSTPROCESS::DATA& chain = Chain(viewer);
        TAV::POSTPROCESS::ENV_MAP::DATA& env = chain.ENV_MAP;
        // Fresh names make the four textures distinct from each other, so a texture bound to the
        // wrong unit cannot match by chance.
        for (int32_t* name : {&env.EnvCubeMap, &env.IrradianceMap, &env.PrefilteredMap, &env.BRDFLut})
            *name = device.NewTextureName();
        // The occlusion target is created by hand, so the test does not rely on that pass having
        // run.
        chain.MSSAO.targets[19].Create(&device, 8, 8);
        // The disabled call comes first and is compared with the unit's earlier name; after the
        // enabled call the unit would already hold the expected texture.
        before17 = device.textureUnits.units[17].name;
        chain.bEnabled = 0;
        chain.BindLightingTextures(&viewer);
        unchanged17 = device.textureUnits.units[17].name;
        chain.bEnabled = 1;
        chain.BindLightingTextures(&viewer);
        const GLenum cube = GL_TEXTURE_CUBE_MAP, flat = GL_TEXTURE_2D;
        const GLenum cubeBinding = GL_TEXTURE_BINDING_CUBE_MAP, flatBinding = GL_TEXTURE_BINDING_2D;
        const int32_t names[5] = {chain.MSSAO.targets[19].colorTexture, env.EnvCubeMap, env.IrradianceMap,
                                  env.PrefilteredMap, env.BRDFLut};
        for (int i = 0; i < 5; ++i) {
            // Index i maps to unit 17 + i: the occlusion target is a flat texture on 17, the three
            // environment maps are cubes on 18 to 20, and the lookup table is flat again on 21.
            const bool isCube = i >= 1 && i <= 3;
            cases[i] = {17 + i, names[i], isCube ? cube : flat, isCube ? cubeBinding : flatBinding, -1};
            // GL reports the binding of the active unit only, so the unit has to be selected
            // before each query. Asking GL itself checks the real binding and not just the
            // device's record of it.
            device.textureUnits.ActivateUnit(GLenum(GL_TEXTURE0 + cases[i].unit));
            GLint bound = -1;
            device.gl11.glGetIntegerv(cases[i].binding, &bound);
            cases[i].bound = bound;
        }
        // Unit 0 is made active again so that the loop's last unit does not stay selected for what
        // follows.
        device.textureUnits.ActivateUnit(GL_TEXTURE0);
    }));
    EXPECT_EQ(unchanged17, before17) << "a chain switched off binds nothing";
    for (const auto& c : cases)
        EXPECT_EQ(c.bound, c.name) << "unit " << c.unit;
    StopViewer(run, viewer);
}

} // namespace
