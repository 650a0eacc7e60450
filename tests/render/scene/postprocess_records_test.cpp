// Post-processing records: construction defaults of the chain and its pass
// records, size updates that run only on a change, the shared depth
// framebuffer of volumetric lighting and the depth read-back buffer read
// after a known clear.
#include "../../shell/gl_test_context.h"

#include "platform/gl_window.h"
#include "render/scene/postprocess_chain.h"

#include <cstring>
#include <memory>

namespace {

using namespace TAV::POSTPROCESS;

// The state of a target before its Create: -1 stands for "not made" in the sizes, texture,
// framebuffer and depth format, because 0 is a meaningful name in OpenGL (framebuffer 0 is the
// default one). The last three fields are settings with working defaults.
bool DefaultTarget(const GX_RENDER_TARGET& t)
{
    return t.width == -1 && t.height == -1 && t.colorTexture == -1 && t.framebuffer == -1 && t.depthFormat == -1 &&
           t.colorFormat == GL_RGBA8 && t.samples == 1 && t.downscaleShift == 0;
}

TEST(PostprocessRecords, ConstructionDefaults)
{
    // The pass records point back into this object, so it has to stay at one address while they
    // are compared with `data.get()`.
    auto data = std::make_unique<DATA>();
    EXPECT_EQ(static_cast<void*>(data.get()), static_cast<void*>(&data->MSSAO)) << "occlusion is the first member";
    EXPECT_EQ(data->MSSAO.chain, data.get());
    EXPECT_EQ(data->MSSAO.RejectionFalloff, 10.0f);
    EXPECT_EQ(data->MSSAO.Intensity, 0.5f);
    // The f suffix matters in these exact comparisons: -7.76 has no exact binary form, so a float
    // member would compare unequal to the double literal.
    EXPECT_EQ(data->MSSAO.BlurTolerance, -7.76f);
    EXPECT_EQ(data->MSSAO.UpsampleTolerance, -12.0f);
    EXPECT_EQ(data->MSSAO.NoiseFilterTolerance, 0.0f);
    EXPECT_EQ(data->MSSAO.bApply, 0);
    EXPECT_EQ(data->MSSAO.CopyFramebuffer, -1);
    EXPECT_EQ(data->MSSAO.SourceFramebuffer, -1);
    EXPECT_TRUE(DefaultTarget(data->MSSAO.targets[TAV::POSTPROCESS::MSSAO::ResultSSAO]));
    EXPECT_EQ(data->GENERIC.chain, data.get());
    EXPECT_EQ(data->GENERIC.bEnabled, 0);
    EXPECT_EQ(data->GENERIC.Program, nullptr) << "the drawing thread's rain";
    EXPECT_EQ(data->Viewer, nullptr);
    EXPECT_EQ(data->bEnabled, 1);
    EXPECT_EQ(data->FrameIndex, 0u);
    EXPECT_EQ(data->VOLUMETRIC_LIGHTING.chain, data.get());
    EXPECT_EQ(data->VOLUMETRIC_LIGHTING.Scattering, 0.6f);
    EXPECT_EQ(data->VOLUMETRIC_LIGHTING.bApply, 1);
    EXPECT_EQ(data->VOLUMETRIC_LIGHTING.DepthFramebuffer, -1);
    EXPECT_EQ(data->VOLUMETRIC_LIGHTING.Width, -1);
    EXPECT_EQ(data->VOLUMETRIC_LIGHTING.Device, nullptr);
    EXPECT_EQ(data->DEPTH_OF_FIELD.DeltaDepthScale, 1.0f);
    EXPECT_EQ(data->DEPTH_OF_FIELD.FocusPoint[1], 0.5f);
    EXPECT_EQ(data->DEPTH_OF_FIELD.chain, data.get());
    EXPECT_EQ(data->DEPTH_STATS.chain, data.get());
    EXPECT_EQ(data->BLOOM.BlendMode, 0);
    EXPECT_EQ(data->BLOOM.chain, data.get());
    EXPECT_EQ(data->BLOOM.BlurLevels, 3);
    EXPECT_EQ(data->BLOOM.BlurOffset, 3.0f);
    EXPECT_EQ(data->BLOOM.Intensity, 0.5f);
    EXPECT_EQ(data->BLOOM.ResultTexture, -1);
    EXPECT_EQ(data->SMAA.chain, data.get());
    EXPECT_EQ(data->SMAA.AreaTexture, -1);
    EXPECT_EQ(data->SMAA.SearchTexture, -1);
    EXPECT_EQ(data->SMAA.bNeighborhoodBlending, 1);
    EXPECT_EQ(data->SMAA.bStencilMask, 1);
    EXPECT_EQ(data->SMAA.bTemporal, 1);
    EXPECT_EQ(data->DEPTH_STATS.StatsBuffer, -1);
    EXPECT_EQ(data->DEPTH_STATS.MappedResult, nullptr);
    EXPECT_EQ(data->DEPTH_STATS.Fence, nullptr);
    // Two conventions for "not made" meet in this record: the cube map starts at 0, the noise
    // texture below at -1. A test for a missing texture has to use the value of its own field.
    EXPECT_EQ(data->ENV_MAP.EnvCubeMap, 0) << "not initialised";
    EXPECT_EQ(data->ENV_MAP.NoiseTexture, -1);
    EXPECT_EQ(data->ENV_MAP.Size, 512);
    EXPECT_EQ(data->ENV_MAP.IrradianceSize, 32);
    EXPECT_EQ(data->ENV_MAP.PrefilteredSize, 512);
    EXPECT_EQ(data->ENV_MAP.BRDFLutSize, 512);
    EXPECT_EQ(data->ENV_MAP.SampleDeltaCoarse, 0.08f);
    EXPECT_EQ(data->ENV_MAP.SampleCountFine, 32);
    EXPECT_EQ(data->ENV_MAP.bDirty, 1);
    EXPECT_EQ(data->ENV_MAP.bDrawBackground, 1);
    EXPECT_EQ(data->ENV_MAP.SunMoveThreshold, 0.034906585f);
    EXPECT_EQ(data->ENV_MAP.PlanetRadius, 6371000.0f);
    EXPECT_EQ(data->ENV_MAP.RayleighScatteringCoeffs[2], 22.4e-6f);
    EXPECT_EQ(data->ENV_MAP.GroundColor[2], 0.216f);
    EXPECT_EQ(data->ENV_MAP.chain, data.get());
    EXPECT_EQ(data->ENV_MAP.FogColor[2], -1.0f);
    EXPECT_EQ(data->ENV_MAP.FogRange[2], 15.0f);
    EXPECT_EQ(data->ENV_MAP.FogPower, 0.99f);
    EXPECT_EQ(data->ENV_MAP.FogRoughness, 0.25f);
    EXPECT_EQ(data->ENV_MAP.bFogFromEnvironment, 1);
    EXPECT_EQ(data->ENV_MAP.FogStencilMask, 128);
    // Pointer and count let single targets and arrays share one loop, 41 targets in all. The
    // counts are written by hand: when an array changes its length, its count must follow, since
    // too large a count reads past the end and too small a one leaves targets unchecked.
    struct { const char* name; const GX_RENDER_TARGET* targets; int count; } sets[] = {
        {"occlusion", data->MSSAO.targets, 20},          {"volumetric light", &data->VOLUMETRIC_LIGHTING.LightTarget, 1},
        {"volumetric depth", &data->VOLUMETRIC_LIGHTING.DepthTarget, 1},
        {"depth of field A", &data->DEPTH_OF_FIELD.BlurA, 1},
        {"depth of field B", &data->DEPTH_OF_FIELD.BlurB, 1}, {"bloom blur", data->BLOOM.DownsampledBlur, 7},
        {"highlight", &data->BLOOM.HighLightExtract, 1}, {"resolved", &data->BLOOM.ResolvedHighlight, 1},
        {"SMAA edges", &data->SMAA.Edges, 1},             {"SMAA weights", &data->SMAA.BlendWeights, 1},
        {"SMAA velocity", &data->SMAA.Velocity, 1},       {"SMAA history", data->SMAA.History, 2},
        {"scene copy", &data->SceneCopy, 1},
        {"composite", &data->Composite, 1},                {"depth copy", &data->DepthCopy, 1},
    };
    for (const auto& s : sets)
        for (int i = 0; i < s.count; ++i)
            EXPECT_TRUE(DefaultTarget(s.targets[i])) << s.name << " target " << i;
}

class PostprocessTargets : public GL_TEST {
protected:
    // The resize and set-up calls tested below are given no size, so the device's viewport decides
    // it and has to be set before each of them.
    void SetViewport(int32_t w, int32_t h)
    {
        const int32_t rect[4] = {0, 0, w, h};
        device.SetViewport(rect);
    }
    // Asks OpenGL itself for the binding. The start value -1 keeps a query that wrote nothing from
    // passing for framebuffer 0.
    GLint BoundFramebuffer()
    {
        GLint bound = -1;
        device.gl11.glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
        return bound;
    }
};

TEST_F(PostprocessTargets, VolumetricLightingResizesOnChangeOnly)
{
    using IS_FRAMEBUFFER = GLboolean (*)(GLuint);
    auto isFramebuffer = reinterpret_cast<IS_FRAMEBUFFER>(platform::GetProcAddress("glIsFramebuffer"));
    ASSERT_NE(isFramebuffer, nullptr);
    GX_RENDER_TARGET main;
    SetViewport(64, 32);
    main.Create(&device, 0, 0);
    const uint32_t mainFramebuffer = uint32_t(main.framebuffer);

    VOLUMETRIC_LIGHTING::DATA data;
    // Has to come before `Device` is assigned, as it covers the call on a record that has none.
    EXPECT_FALSE(data.Resize(mainFramebuffer)) << "no device stored: nothing";
    data.Device = &device;
    // Each size comes twice: the first call has to rebuild and return true, the repeat has to
    // return false. The checks in the loop run for both, so a skipped resize must also leave
    // sizes, format and attachment intact.
    struct { int32_t w, h; bool resized; } steps[] = {{64, 32, true}, {64, 32, false}, {50, 40, true}, {50, 40, false}};
    int32_t previousFramebuffer = -1;
    for (const auto& s : steps) {
        SetViewport(s.w, s.h);
        EXPECT_EQ(data.Resize(mainFramebuffer), s.resized) << s.w << " x " << s.h;
        EXPECT_EQ(data.Width, s.w);
        EXPECT_EQ(data.LightTarget.width, s.w);
        EXPECT_EQ(data.DepthTarget.height, s.h);
        // A depth blit is an error in OpenGL unless both framebuffers have the same depth format.
        EXPECT_EQ(data.DepthTarget.colorFormat, GLenum(GL_DEPTH32F_STENCIL8)) << "the scene depth's format, for the blit";
        EXPECT_EQ(GLuint(BoundFramebuffer()), mainFramebuffer) << "bound back to the main target";
        // The attachment query works on the bound framebuffer, so the record's own is bound for
        // it, after the check of the binding that Resize left.
        device.gl.glBindFramebuffer(GL_FRAMEBUFFER, GLuint(data.DepthFramebuffer));
        GLint attached = -1;
        device.gl.glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT,
                                                        GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &attached);
        EXPECT_EQ(attached, data.DepthTarget.colorTexture) << "the record's framebuffer holds the depth target";
        // Puts the main target back for the next step: when Resize has nothing to do, the binding
        // check sees what was left here.
        device.gl.glBindFramebuffer(GL_FRAMEBUFFER, mainFramebuffer);
        // Reached only at the third step, 50 x 40: at the first there is no earlier framebuffer
        // (-1), and the other two do not resize.
        if (s.resized && previousFramebuffer > 0) {
            EXPECT_FALSE(isFramebuffer(GLuint(previousFramebuffer))) << "the old framebuffer is deleted";
        }
        previousFramebuffer = data.DepthFramebuffer;
    }
    device.gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
    data.Release();
    EXPECT_EQ(data.DepthFramebuffer, -1);
    EXPECT_EQ(data.LightTarget.colorTexture, -1);
    main.Release(&device);
}

TEST_F(PostprocessTargets, DepthOfFieldTargetsAreRgb8AtTheViewport)
{
    using GET_TEX_LEVEL_PARAMETER = void (*)(GLenum, GLint, GLenum, GLint*);
    auto getLevelParameter =
        reinterpret_cast<GET_TEX_LEVEL_PARAMETER>(platform::GetProcAddress("glGetTexLevelParameteriv"));
    ASSERT_NE(getLevelParameter, nullptr);
    DEPTH_OF_FIELD::DATA data;
    // The last step changes the width alone, by one pixel, so a comparison of heights only would
    // miss it.
    struct { int32_t w, h; bool resized; } steps[] = {{40, 30, true}, {40, 30, false}, {41, 30, true}};
    for (const auto& s : steps) {
        SetViewport(s.w, s.h);
        EXPECT_EQ(data.Resize(&device), s.resized) << s.w << " x " << s.h;
        for (const GX_RENDER_TARGET* target : {&data.BlurA, &data.BlurB}) {
            const GX_RENDER_TARGET& t = *target;
            EXPECT_EQ(t.width, s.w);
            EXPECT_EQ(t.height, s.h);
            EXPECT_EQ(t.colorFormat, GLenum(GL_RGB8));
            device.BindTextureIfChanged(0, t.colorTexture, GL_TEXTURE_2D);
            // The level query reads the texture bound to the active unit, so unit 0 is made active
            // explicitly before it.
            device.textureUnits.ActivateUnit(GL_TEXTURE0);
            GLint format = 0;
            // The driver's answer shows the storage really allocated, while `colorFormat` above is
            // only the record's own field.
            getLevelParameter(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
            EXPECT_EQ(format, GL_RGB8);
        }
    }
    data.Release(&device);
}

TEST_F(PostprocessTargets, DepthStatisticsReadsBackAKnownDepth)
{
    DEPTH_STATS::DATA stats;
    SetViewport(16, 8);
    stats.SetUp(&device);
    EXPECT_EQ(stats.Width, 16);
    ASSERT_GT(stats.ReadbackBuffer, 0);
    ASSERT_GT(stats.StatsBuffer, 0);
    ASSERT_NE(stats.MappedResult, nullptr);
    // Kept to show that the second SetUp, at another width, updates the size without replacing the
    // buffer.
    const int32_t buffer = stats.ReadbackBuffer;
    SetViewport(20, 8);
    stats.SetUp(&device);
    EXPECT_EQ(stats.Width, 20) << "the size follows the viewport";
    EXPECT_EQ(stats.ReadbackBuffer, buffer) << "the buffers are made once";

    // A depth target cleared to known values, two texels copied into the
    // mapped buffer as the statistics pass does.
    GX_RENDER_TARGET depth;
    // Set ahead of Create, which allocates the texture; the default would be a GL_RGBA8 colour
    // target.
    depth.colorFormat = GL_DEPTH_COMPONENT32;
    depth.Create(&device, 4, 4);
    const float cleared = 0.25f;
    depth.Clear(&device, &cleared, 0, nullptr);
    // glGetError also resets the error it returns, so a check after each step tells a failed clear
    // from a failed copy.
    EXPECT_EQ(device.gl11.glGetError(), GLenum(GL_NO_ERROR)) << "clear";
    // While a pack buffer is bound, the last argument of the copy is an offset into it, not an
    // address: nullptr means byte 0, where the mapped pointer is read below.
    device.gl.glBindBuffer(GL_PIXEL_PACK_BUFFER, GLuint(stats.ReadbackBuffer));
    // Copies texels (1, 1) and (2, 1) of level 0; the 8 is the room allowed in bytes, two floats
    // of 4.
    device.gl.glGetTextureSubImage(GLuint(depth.colorTexture), 0, 1, 1, 0, 2, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, 8,
                                   nullptr);
    EXPECT_EQ(device.gl11.glGetError(), GLenum(GL_NO_ERROR)) << "copy";
    // Left bound, the buffer would turn the pointers of later pixel reads into offsets as well.
    device.gl.glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    auto finish = reinterpret_cast<void (*)()>(platform::GetProcAddress("glFinish"));
    ASSERT_NE(finish, nullptr);
    finish(); // the mapping is coherent: after the copy completes it is visible
    float values[2] = {};
    std::memcpy(values, stats.MappedResult, sizeof(values));
    // Exact equality holds although 0.25 is not a step of a 32-bit normalised depth: the nearest
    // step is off by about 6e-11, far below a float's spacing there (about 3e-8), so it reads back
    // as 0.25f.
    EXPECT_EQ(values[0], 0.25f);
    EXPECT_EQ(values[1], 0.25f);
    EXPECT_EQ(device.gl11.glGetError(), GLenum(GL_NO_ERROR));
    depth.Release(&device);
    stats.Release(&device);
    EXPECT_EQ(stats.StatsBuffer, -1);
    // Deleting a buffer ends its mapping, so a pointer kept after Release would dangle.
    EXPECT_EQ(stats.MappedResult, nullptr);
}

} // namespace
