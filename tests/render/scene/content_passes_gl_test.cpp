// The 3D content passes under Xvfb (llvmpipe): a recording viewer and
// recording interfaces see the passes in their order with their render kinds,
// the unlighted flag, the depth writes and the outline flag of each pass, and
// an interface whose IsVisible is 0 is never called; the cel outline finds
// the lighting textures on their units whatever the opaque drawing bound.
#include "scene_viewer_fixture.h"

#include "render/scene/viewer_scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace viewer_test;
using namespace scene_test;

class ContentPasses : public SceneFrame {};

// One call: who, which pass (L<kind>, U, T), and the state it saw.
struct CALL {
    std::string what;
    int32_t unlighted, depthWrite, celActive;
};

class RECORDING_VIEWER : public TEST_VIEWER {
public:
    std::vector<CALL> calls;
    void Record(const std::string& what)
    {
        const VIEWER_SCENE* scene = SceneOf(this);
        calls.push_back({what, device.unlighted, device.depthWrite, scene ? scene->celActive : -1});
    }
    void Draw3DLighted(int32_t kind) override { Record("L" + std::to_string(kind)); }
    void Draw3DUnlighted() override { Record("U"); }
    void Draw3DTransparentUnlighted() override { Record("T"); }
    void Draw2D(float aspect) override { Record("2D " + std::to_string(aspect)); }
};

class RECORDING_INTERFACE : public VIEWER_INTERFACE {
public:
    RECORDING_INTERFACE(RECORDING_VIEWER* owner, std::string name, int32_t shown) : owner_(owner), name_(std::move(name))
    {
        visible = shown;
    }
    void GetHelpText(HELP_LINES*) override {}
    void Draw3DLighted(int32_t kind) override { owner_->Record(name_ + ":L" + std::to_string(kind)); }
    void Draw3DUnlighted() override { owner_->Record(name_ + ":U"); }
    void Draw3DTransparentUnlighted() override { owner_->Record(name_ + ":T"); }
    void Render2D(float aspect) override { owner_->Record(name_ + ":2D " + std::to_string(aspect)); }

private:
    RECORDING_VIEWER* owner_;
    std::string name_;
};

TEST_F(ContentPasses, OrderKindsAndState)
{
    RECORDING_VIEWER viewer;
    RECORDING_INTERFACE shown(&viewer, "a", 1), hidden(&viewer, "hidden", 0);
    viewer.AddInterface(&shown);
    viewer.AddInterface(&hidden);
    VIEWER_RUN run;
    ASSERT_TRUE(StartViewer(run, viewer, 64, 64, VIEWER_PASS_3D));
    struct CASE {
        const char* name;
        int32_t celShading, shadowPass;
        std::vector<CALL> expected; // {what, unlighted, depth writes, outline flag}
    } cases[] = {
        {"opaque, unlighted, transparent",
         0,
         0,
         {{"L4", 0, 1, 0},
          {"a:L4", 0, 1, 0},
          {"U", 1, 1, 0},
          {"a:U", 1, 1, 0},
          {"L5", 0, 0, 0},
          {"a:L5", 0, 0, 0},
          {"T", 1, 0, 0},
          {"a:T", 1, 0, 0}}},
        {"with the cel outline",
         1,
         0,
         {{"L4", 0, 1, 0},
          {"a:L4", 0, 1, 0},
          {"L1", 1, 1, 1},
          {"a:L1", 1, 1, 1},
          {"U", 1, 1, 0},
          {"a:U", 1, 1, 0},
          {"L5", 0, 0, 0},
          {"a:L5", 0, 0, 0},
          {"T", 1, 0, 0},
          {"a:T", 1, 0, 0}}},
        {"the shadow map's pass alone", 1, 1, {{"L3", 0, 1, 0}, {"a:L3", 0, 1, 0}}},
    };
    for (const CASE& c : cases) {
        std::vector<CALL> calls;
        int32_t depthWriteAfter = -1;
        ASSERT_TRUE(run.RunOnViewer([&] {
            viewer.calls.clear();
            viewer.device.EnableDepthWrite();
            Render3DContent(&viewer, c.celShading, c.shadowPass);
            calls = viewer.calls;
            depthWriteAfter = viewer.device.depthWrite;
        }));
        ASSERT_EQ(calls.size(), c.expected.size()) << c.name;
        for (size_t i = 0; i < calls.size(); ++i) {
            EXPECT_EQ(calls[i].what, c.expected[i].what) << c.name << ", call " << i;
            EXPECT_EQ(calls[i].unlighted, c.expected[i].unlighted) << c.name << ", " << calls[i].what;
            EXPECT_EQ(calls[i].depthWrite, c.expected[i].depthWrite) << c.name << ", " << calls[i].what;
            EXPECT_EQ(calls[i].celActive, c.expected[i].celActive) << c.name << ", " << calls[i].what;
        }
        EXPECT_EQ(depthWriteAfter, 1) << c.name << ": depth writes on again";
    }
    // A painted frame goes through the same passes (the 3D pass's body).
    ASSERT_TRUE(run.RunOnViewer([&] {
        viewer.calls.clear();
        viewer.OnRender();
    }));
    ASSERT_TRUE(run.RunOnViewer([&] {
        ASSERT_GE(viewer.calls.size(), 2u);
        EXPECT_EQ(viewer.calls[0].what, "L4");
        EXPECT_EQ(viewer.calls.back().what, "a:T");
    }));
    StopViewer(run, viewer);
}

TEST_F(ContentPasses, TwoDPassDrawsViewerThenVisibleInterfaces)
{
    RECORDING_VIEWER viewer;
    RECORDING_INTERFACE first(&viewer, "a", 1), hidden(&viewer, "hidden", 0), last(&viewer, "b", 1);
    viewer.AddInterface(&first);
    viewer.AddInterface(&hidden);
    viewer.AddInterface(&last);
    VIEWER_RUN run;
    ASSERT_TRUE(StartViewer(run, viewer, 80, 40, VIEWER_PASS_2D));
    std::vector<std::string> calls;
    int32_t w = 0, h = 0;
    ASSERT_TRUE(run.RunOnViewer([&] {
        platform::NativeWindowDrawableSize(viewer.window, &w, &h);
        viewer.calls.clear();
        viewer.OnRender();
        for (const CALL& call : viewer.calls)
            calls.push_back(call.what);
    }));
    ASSERT_GT(h, 0);
    const std::string aspect = std::to_string(float(w) / float(h));
    const std::vector<std::string> expected = {"2D " + aspect, "a:2D " + aspect, "b:2D " + aspect};
    EXPECT_EQ(calls, expected) << "the viewer's 2D drawing, then the visible interfaces first to last";
    StopViewer(run, viewer);
}

// The lighting textures on their units (18, 19, 20 cube maps, 21 the BRDF
// table, 17 the occlusion result) as the GL holds them when the cel outline
// draws, after an opaque pass whose drawing bound textures of its own there.
class UNIT_TAKING_VIEWER : public TEST_VIEWER {
public:
    static constexpr int32_t kUnits[5] = {18, 19, 20, 21, 17};
    int32_t ownCube = 0, ownFlat = 0; // the textures the opaque drawing binds
    int32_t seen[5] = {};    // the units' bindings seen by the outline
    int32_t outlineCalls = 0;
    void Draw3DLighted(int32_t kind) override
    {
        if (kind == 4) {
            for (int32_t unit : kUnits) {
                const bool flat = unit == 21 || unit == 17;
                device.BindTextureIfChanged(unit, flat ? ownFlat : ownCube, flat ? GL_TEXTURE_2D : GL_TEXTURE_CUBE_MAP);
            }
        } else if (kind == 1) {
            ++outlineCalls;
            for (int i = 0; i < 5; ++i) {
                const bool flat = kUnits[i] == 21 || kUnits[i] == 17;
                device.textureUnits.ActivateUnit(GLenum(GL_TEXTURE0 + kUnits[i]));
                GLint name = -1;
                glGetIntegerv(flat ? GL_TEXTURE_BINDING_2D : GL_TEXTURE_BINDING_CUBE_MAP, &name);
                seen[i] = name;
            }
        }
    }
};

TEST_F(ContentPasses, TheCelOutlineHasTheLightingTexturesBoundAgain)
{
    UNIT_TAKING_VIEWER viewer;
    VIEWER_RUN run;
    ASSERT_TRUE(StartViewer(run, viewer, 64, 64, VIEWER_PASS_3D));
    int32_t expected[5] = {};
    ASSERT_TRUE(run.RunOnViewer([&] {
        viewer.OnRender(); // the chain builds its maps and targets
        TAV::POSTPROCESS::DATA& chain = SceneOf(&viewer)->postprocess;
        const int32_t names[5] = {chain.ENV_MAP.EnvCubeMap, chain.ENV_MAP.IrradianceMap, chain.ENV_MAP.PrefilteredMap,
                                  chain.ENV_MAP.BRDFLut,
                                  chain.MSSAO.targets[TAV::POSTPROCESS::MSSAO::ResultSSAO].colorTexture};
        std::copy(names, names + 5, expected);
        // A texture of the drawing's own, of each kind the units take.
        GLuint own[2] = {0, 0};
        glGenTextures(2, own);
        viewer.ownCube = int32_t(own[0]);
        viewer.ownFlat = int32_t(own[1]);
        viewer.outlineCalls = 0;
        viewer.device.EnableDepthWrite();
        Render3DContent(&viewer, 1, 0);
        glDeleteTextures(2, own);
    }));
    StopViewer(run, viewer);
    ASSERT_EQ(viewer.outlineCalls, 1);
    const char* what[5] = {"environment cube map on unit 18", "irradiance map on unit 19",
                           "prefiltered map on unit 20", "BRDF table on unit 21", "occlusion result on unit 17"};
    for (int i = 0; i < 5; ++i) {
        EXPECT_GT(expected[i], 0) << what[i] << ": the chain made it";
        EXPECT_EQ(viewer.seen[i], expected[i]) << what[i];
    }
}

} // namespace
