// The post-processing chain: its shared targets, the draw buffers around the
// 3D content, the copy of the frame, the passes in their order and the blit
// back; the final overlay pass and the labels of the targets' GL objects.
//
// Index of this file:
// [SECTION] Labels and blits
// [SECTION] Final overlay pass
// [SECTION] Chain entry points
#include "render/scene/postprocess_chain.h"

#include "render/scene/viewer_camera.h"
#include "render/scene/viewer_scene.h"
#include "render/shaders/shader_library.h"
#include "shell/gl/gx_device.h"
#include "shell/viewer/generic_viewer.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

namespace TAV::POSTPROCESS {

//-------------------------------------------------------------------------
// [SECTION] Labels and blits
//-------------------------------------------------------------------------

int32_t LabelTarget(GX_RENDER_TARGET& target, GX_DEVICE* device, const char* name)
{
    char text[520];
    device->gl.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(target.framebuffer));
    std::snprintf(text, sizeof(text), "%s_FBO", name);
    device->gl.glObjectLabel(GL_FRAMEBUFFER, GLuint(target.framebuffer), -1, text);
    device->textureUnits.BindTexture(0, target.colorTexture, target.samples > 1 ? GL_TEXTURE_2D_MULTISAMPLE : GL_TEXTURE_2D);
    std::snprintf(text, sizeof(text), "%s_TEX", name);
    device->gl.glObjectLabel(GL_TEXTURE, GLuint(target.colorTexture), -1, text);
    if (target.depthTexture != -1) {
        std::snprintf(text, sizeof(text), "%s_DEPTHTEX", name);
        device->gl.glObjectLabel(GL_TEXTURE, GLuint(target.depthTexture), -1, text);
    }
    return 0;
}

namespace {

// The viewport's rectangle of the framebuffer into the whole target, colour,
// depth and stencil (a multisampled source is resolved).
void BlitIntoTarget(GX_DEVICE& device, GLuint source, const GX_RENDER_TARGET& target)
{
    GX_SCOPED_DEBUG_GROUP group(&device, "BLIT");
    GX_SCOPED_FRAMEBUFFER keep(&device, -1);
    const int32_t* v = device.viewport;
    device.gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, source);
    device.gl.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(target.framebuffer));
    device.gl.glBlitFramebuffer(v[0], v[1], v[0] + v[2], v[1] + v[3], 0, 0, target.width, target.height,
                                GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT, GL_NEAREST);
}

// The whole target's colour back into the viewport's rectangle.
void BlitFromTarget(GX_DEVICE& device, const GX_RENDER_TARGET& target, GLuint destination)
{
    GX_SCOPED_DEBUG_GROUP group(&device, "BLIT");
    GX_SCOPED_FRAMEBUFFER keep(&device, -1);
    const int32_t* v = device.viewport;
    device.gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(target.framebuffer));
    device.gl.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, destination);
    device.gl.glBlitFramebuffer(0, 0, target.width, target.height, v[0], v[1], v[0] + v[2], v[1] + v[3],
                                GL_COLOR_BUFFER_BIT, GL_NEAREST);
}

void SetDrawBuffers(GX_DEVICE& device, GLsizei count, const GLenum* buffers)
{
    device.gl.glDrawBuffers(count, buffers);
}

} // namespace

//-------------------------------------------------------------------------
// [SECTION] Final overlay pass
//-------------------------------------------------------------------------

namespace GENERIC {

void Apply(GX_DEVICE* device, DATA& record)
{
    if (!record.bEnabled || !record.chain)
        return;
    SHADER_PROGRAM* program = record.Program;
    if (!program) {
        SHADER_LIBRARY* library = GetShaderLibrary();
        if (!library)
            return;
        program = &library->Rain;
    }
    ::TAV::POSTPROCESS::DATA& chain = *record.chain;
    GX_SCOPED_ENABLE blend(device, GL_BLEND);
    GX_SCOPED_BLEND keepBlend(device);
    GX_SCOPED_PROGRAM current(device, program, "TAV::POSTPROCESS::GENERIC::Apply");
    device->renderState.SetBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    device->renderState.SetBlendEquation(GL_FUNC_ADD);
    device->textureUnits.BindTexture(0, chain.SceneCopy.colorTexture, GL_TEXTURE_2D);
    device->gl.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(chain.Composite.framebuffer));
    program->ApplyUniforms(device);
    device->DrawFullScreenTriangle(false);
}

} // namespace GENERIC

//-------------------------------------------------------------------------
// [SECTION] Chain entry points
//-------------------------------------------------------------------------

DATA::DATA()
{
    MSSAO.chain = this;
    ENV_MAP.chain = this;
    VOLUMETRIC_LIGHTING.chain = this;
    BLOOM.chain = this;
    SMAA.chain = this;
    DEPTH_OF_FIELD.chain = this;
    DEPTH_STATS.chain = this;
    GENERIC.chain = this;
}

int32_t DATA::PreRender(GENERICVIEWER* viewer)
{
    Viewer = viewer;
    if (!bEnabled || !viewer)
        return 0;
    GX_DEVICE& device = viewer->device;
    GX_SCOPED_DEBUG_GROUP group(&device, "TAV::POSTPROCESS::DATA::PreRender");
    GX_SCOPED_FRAMEBUFFER keepBindings(&device, -1);
    GX_SCOPED_VIEWPORT keepViewport(&device);
    FrameIndex = uint64_t(viewer->frameCounter);
    const int32_t w = device.viewport[2], h = device.viewport[3];
    if (w != Width || h != Height || SceneCopy.colorTexture == -1) {
        Width = w;
        Height = h;
        struct {
            GX_RENDER_TARGET* target;
            uint32_t colour, filter;
            bool depthStencil;
        } shared[] = {
            {&SceneCopy, GL_RGBA8, GL_LINEAR, true},
            {&Composite, GL_RGBA8, GL_LINEAR, true},
            {&DepthCopy, GL_R32F, GL_NEAREST, false},
        };
        for (const auto& s : shared) {
            s.target->colorFormat = s.colour;
            s.target->minFilter = s.target->magFilter = s.filter;
            s.target->downscaleShift = 0;
            if (s.depthStencil) {
                s.target->depthFormat = GL_DEPTH32F_STENCIL8;
                s.target->depthAttachment = GL_DEPTH_STENCIL_ATTACHMENT;
            }
            s.target->Create(&device, 0, 0);
        }
    }
    ENV_MAP.Init(&device);
    ENV_MAP.Render();
    // Pixels the 3D programs leave alone add no bloom. Only the bloom pass
    // reads the highlight, and only a frame with bloom on writes it: without
    // bloom the clear is left out (the first frame with it clears).
    static const float kZero[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    VIEWER_SCENE* scene = SceneOf(viewer);
    if (scene && scene->bloom)
        BLOOM.HighLightExtract.Clear(&device, kZero, 0, nullptr);
    MSSAO.InitTargets(&device, scene && scene->ssao ? 0 : 1);
    // The lit programs find their texel of the occlusion result through
    // this rectangle: the window rectangle the frame's copies are taken
    // from (left at zero, it divides by zero).
    std::memcpy(device.ssaoViewport, device.viewport, sizeof(device.ssaoViewport));
    // Pixels the 3D programs leave alone have no motion.
    if (scene && scene->smaa) {
        ::TAV::POSTPROCESS::SMAA::InitTargets(SMAA, &device, scene->framebufferSize[0], scene->framebufferSize[1],
                                              scene->samples);
        SMAA.Velocity.Clear(&device, kZero, 0, nullptr);
    }
    return 0;
}

void DATA::BeginDraw3D(GENERICVIEWER* viewer)
{
    if (!bEnabled || !viewer)
        return;
    GX_DEVICE& device = viewer->device;
    GX_SCOPED_DEBUG_GROUP group(&device, "TAV::POSTPROCESS::DATA::BeginDraw3D");
    Viewer = viewer;
    static const GLenum kColour = GL_COLOR_ATTACHMENT0;
    SetDrawBuffers(device, 1, &kColour);
    VIEWER_SCENE* scene = SceneOf(viewer);
    if (scene && scene->envMapBackground) {
        const CAMERA& camera = ViewRecord(scene, ResolveViewIndex(viewer, scene, -2));
        if (!camera.orthographic)
            ENV_MAP.Draw();
    }
    // Draw buffer i takes the programs' output at location i: the highlight
    // is output 1, the motion output 2 (buffer 1 stays empty without bloom).
    GLenum buffers[3] = {GL_COLOR_ATTACHMENT0, GL_NONE, GL_NONE};
    GLsizei count = 1;
    if (scene && scene->bloom) {
        buffers[1] = GL_COLOR_ATTACHMENT1;
        count = 2;
    }
    if (scene && scene->smaa) {
        buffers[2] = GL_COLOR_ATTACHMENT2;
        count = 3;
    }
    SetDrawBuffers(device, count, buffers);
    // This frame is lit with occlusion of another camera position: the next
    // one corrects it.
    if (scene && scene->ssao && std::memcmp(device.view.m, MSSAO.LastView.m, sizeof(MSSAO.LastView.m)) != 0)
        viewer->RequestRedraw();
}

void DATA::EndDraw3D(GENERICVIEWER* viewer)
{
    if (!bEnabled || !viewer)
        return;
    GX_DEVICE& device = viewer->device;
    GX_SCOPED_DEBUG_GROUP group(&device, "TAV::POSTPROCESS::DATA::EndDraw3D");
    Viewer = viewer;
    // The interfaces leave the 3D pass with the standard render's programs.
    VIEWER_SCENE* scene = SceneOf(viewer);
    viewer->SelectShaderSet(scene && scene->programSet ? 1 : 0, 0, 0);
    ENV_MAP.RenderToCubeMap(viewer);
    static const GLenum kColour = GL_COLOR_ATTACHMENT0;
    SetDrawBuffers(device, 1, &kColour);
}

void DATA::PostRender3D(GENERICVIEWER* viewer)
{
    Viewer = viewer;
    if (!bEnabled || !viewer || SceneCopy.framebuffer == -1)
        return;
    GX_DEVICE& device = viewer->device;
    GX_SCOPED_DEBUG_GROUP group(&device, "TAV::POSTPROCESS::DATA::PostRender3D");
    GX_SCOPED_FRAMEBUFFER keepBindings(&device, -1);
    GX_SCOPED_VIEWPORT keepViewport(&device);
    GLint output = 0;
    device.gl11.glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &output);
    VIEWER_SCENE* scene = SceneOf(viewer);
    const bool smaa = scene && scene->smaa && (viewer->settings.passFlags & 3);
    // With no pass on, `Composite` is an exact copy of a single-sample frame:
    // blitting it back would write the same pixels, so it is left out. (A
    // multisampled frame gets its resolved colour back in every sample, as
    // with a pass on.)
    const bool composing = GENERIC.bEnabled || smaa ||
                           (scene && (scene->ssao || scene->volumetricLighting || scene->bloom || scene->fog ||
                                      scene->depthOfField || scene->samples > 1));
    {
        GX_SCOPED_FRAMEBUFFER innerBindings(&device, -1);
        GX_SCOPED_VIEWPORT innerViewport(&device);
        static const GLenum kColour = GL_COLOR_ATTACHMENT0;
        SetDrawBuffers(device, 1, &kColour);
        BlitIntoTarget(device, GLuint(output), SceneCopy);
        BlitIntoTarget(device, GLuint(output), Composite);
        {
            GX_SCOPED_DEBUG_GROUP depthBlit(&device, "DEPTH BLIT");
            const int32_t rect[4] = {0, 0, Width, Height};
            device.SetViewport(rect);
            device.gl.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(DepthCopy.framebuffer));
            device.textureUnits.BindTexture(0, SceneCopy.depthTexture, GL_TEXTURE_2D);
            SHADER_LIBRARY* library = GetShaderLibrary();
            if (library) {
                GX_SCOPED_PROGRAM copy(&device, &library->CopyTexture, "DEPTH BLIT");
                device.DrawFullScreenTriangle(true);
            }
        }
        device.gl.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(Composite.framebuffer));
        ::TAV::POSTPROCESS::DEPTH_STATS::Apply(&device, DEPTH_STATS);
        if (smaa)
            ::TAV::POSTPROCESS::SMAA::Apply(&device, SMAA);
        if (scene && scene->ssao)
            MSSAO.Apply(&device, -1);
        if (scene && scene->volumetricLighting)
            ::TAV::POSTPROCESS::VOLUMETRIC_LIGHTING::Apply(&device, VOLUMETRIC_LIGHTING);
        if (scene && scene->bloom)
            ::TAV::POSTPROCESS::BLOOM::Apply(&device, BLOOM, -1);
        if (scene && scene->fog)
            ENV_MAP.ApplyFog(&device);
        ::TAV::POSTPROCESS::GENERIC::Apply(&device, GENERIC);
        if (scene && scene->depthOfField)
            ::TAV::POSTPROCESS::DEPTH_OF_FIELD::Apply(&device, DEPTH_OF_FIELD);
    }
    if (composing)
        BlitFromTarget(device, Composite, GLuint(output));
}

void DATA::BindLightingTextures(GENERICVIEWER* viewer)
{
    Viewer = viewer;
    if (!bEnabled || !viewer)
        return;
    GX_DEVICE& device = viewer->device;
    device.BindTextureIfChanged(18, ENV_MAP.EnvCubeMap, GL_TEXTURE_CUBE_MAP);
    device.BindTextureIfChanged(19, ENV_MAP.IrradianceMap, GL_TEXTURE_CUBE_MAP);
    device.BindTextureIfChanged(20, ENV_MAP.PrefilteredMap, GL_TEXTURE_CUBE_MAP);
    device.BindTextureIfChanged(21, ENV_MAP.BRDFLut, GL_TEXTURE_2D);
    device.BindTextureIfChanged(17, MSSAO.targets[::TAV::POSTPROCESS::MSSAO::ResultSSAO].colorTexture, GL_TEXTURE_2D);
}

void DATA::Release(GX_DEVICE* device)
{
    for (GX_RENDER_TARGET* t : {&SceneCopy, &Composite, &DepthCopy})
        t->Release(device);
    VOLUMETRIC_LIGHTING.Release();
    DEPTH_OF_FIELD.Release(device);
    DEPTH_STATS.Release(device);
    SMAA.Release(device);
    MSSAO.Release(device);
    Width = Height = 0;
}

} // namespace TAV::POSTPROCESS
