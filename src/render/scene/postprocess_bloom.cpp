// Bloom: the highlight output of the 3D pass resolved, blurred by the dual
// Kawase filter (half-resolution down passes, then up passes) and blended
// into the chain's picture.
//
// Index of this file:
// [SECTION] Targets
// [SECTION] Dual Kawase blur
// [SECTION] Bloom pass
#include "render/scene/postprocess_chain.h"

#include "render/shaders/shader_library.h"
#include "shell/gl/gx_device.h"

#include <cstdio>
#include <initializer_list>

namespace TAV::POSTPROCESS {

//-------------------------------------------------------------------------
// [SECTION] Targets
//-------------------------------------------------------------------------

namespace BLOOM {

namespace {

// Sets format, filters, wrap, shift and sample count before Create, so the GL objects are built
// from them. Linear filtering lets blur taps fall between texels, and edge clamping keeps taps
// past the border from picking up the opposite side.
void MakeTarget(GX_DEVICE* device, GX_RENDER_TARGET& target, const char* name, int32_t width, int32_t height,
                int32_t shift, int32_t samples)
{
    target.colorFormat = GL_RGBA16F;
    target.minFilter = target.magFilter = GL_LINEAR;
    target.wrapS = target.wrapT = GL_CLAMP_TO_EDGE;
    target.downscaleShift = shift;
    target.samples = samples;
    target.Create(device, width, height);
    // LabelTarget leaves the target bound as draw framebuffer; this scope gives the caller its
    // binding back.
    GX_SCOPED_FRAMEBUFFER keep(device, -1);
    LabelTarget(target, device, name);
}

} // namespace

void InitHighlightTarget(DATA& record, GX_DEVICE* device, int32_t width, int32_t height, int32_t samples)
{
    GX_RENDER_TARGET& t = record.HighLightExtract;
    // A colour texture of -1 means not built yet. A changed sample count alone, say 1 to 4, also
    // forces a rebuild.
    if (t.colorTexture != -1 && t.samples == samples && t.width == width && t.height == height)
        return;
    MakeTarget(device, t, "HighLightExtract", width, height, 0, samples);
}

void InitTargets(DATA& record, GX_DEVICE* device)
{
    // Taken from the device's current viewport, so this must run before a pass sets a viewport of
    // its own.
    const int32_t w = device->viewport[2], h = device->viewport[3];
    if (w == record.Width && h == record.Height)
        return;
    record.Width = w;
    record.Height = h;
    MakeTarget(device, record.ResolvedHighlight, "ResolvedHighlight", w, h, 0, 1);
    // The index doubles as the downscale shift: for a 1920 wide viewport, target 0 stays at 1920
    // and target 3 gets 240. Target 0 is full size because it takes the blit and later holds the
    // result.
    for (int32_t i = 0; i < 7; ++i) {
        char name[32];
        std::snprintf(name, sizeof(name), "DownsampledBlur_%d", int(i));
        MakeTarget(device, record.DownsampledBlur[i], name, w, h, i, 1);
    }
}

} // namespace BLOOM

//-------------------------------------------------------------------------
// [SECTION] Dual Kawase blur
//-------------------------------------------------------------------------

namespace {

// A template because the down and up programs are separate types sharing these uniform names.
// Source and target must differ, since sampling a texture while drawing into it is undefined in
// GL.
template <typename PROGRAM>
void BlurPass(GX_DEVICE* device, PROGRAM* program, const GX_RENDER_TARGET& source, const GX_RENDER_TARGET& target,
              float offset)
{
    GX_SCOPED_PROGRAM current(device, program, "ApplyDualKawaseBlur");
    GX_SCOPED_TEXTURE texture(device, GL_TEXTURE0, source.colorTexture, GL_TEXTURE_2D);
    device->gl.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(target.framebuffer));
    // Each level has its own size, so the viewport follows the target; it is left changed for the
    // caller to restore.
    const int32_t rect[4] = {0, 0, target.width, target.height};
    device->SetViewport(rect);
    UploadInt(device, &program->u_Texture, 0);
    UploadFloat(device, &program->u_BlurOffset, offset);
    device->DrawFullScreenTriangle(true);
}

} // namespace

// Needs count + 1 targets. A count of 0 runs neither loop and leaves target 0 as it was.
void ApplyDualKawaseBlur(GX_DEVICE* device, GX_RENDER_TARGET* targets, int32_t count, float offset)
{
    SHADER_LIBRARY* library = GetShaderLibrary();
    if (!library)
        return;
    GX_SCOPED_DEBUG_GROUP group(device, "BLUR");
    // Each pass overwrites its target.
    GX_SCOPED_DISABLE blend(device, GL_BLEND);
    // With count 3 the passes go 0 to 1, 1 to 2, 2 to 3, then back 3 to 2, 2 to 1, 1 to 0. The up
    // passes overwrite the down results.
    for (int32_t i = 0; i < count; ++i)
        BlurPass(device, &library->DualKawaseBlurDown, targets[i], targets[i + 1], offset);
    for (int32_t i = count; i >= 1; --i)
        BlurPass(device, &library->DualKawaseBlurUp, targets[i], targets[i - 1], offset);
}

//-------------------------------------------------------------------------
// [SECTION] Bloom pass
//-------------------------------------------------------------------------

namespace BLOOM {

void Apply(GX_DEVICE* device, DATA& record, int32_t output)
{
    SHADER_LIBRARY* library = GetShaderLibrary();
    if (!record.chain || !library)
        return;
    GX_SCOPED_DEBUG_GROUP group(device, "BLOOM");
    GX_SCOPED_FRAMEBUFFER keepBindings(device, -1);
    GX_SCOPED_VIEWPORT keepViewport(device);
    InitTargets(record, device);
    {
        // Resolves a multisampled highlight.
        GX_SCOPED_DEBUG_GROUP blit(device, "BLIT");
        // Points at the device's own viewport, so both blits come before SetViewport below.
        const int32_t* v = device->viewport;
        device->gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(record.HighLightExtract.framebuffer));
        // Two copies are needed: the blur overwrites the first, while the second stays sharp for
        // the add further down.
        for (const GX_RENDER_TARGET* target : {&record.DownsampledBlur[0], &record.ResolvedHighlight}) {
            device->gl.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(target->framebuffer));
            // A viewport of {100, 50, 800, 600} reads from (100, 50) to (900, 650) and writes from
            // (0, 0) to (800, 600). The sizes match, as GL demands when resolving samples.
            device->gl.glBlitFramebuffer(v[0], v[1], v[0] + v[2], v[1] + v[3], 0, 0, record.Width, record.Height,
                                         GL_COLOR_BUFFER_BIT, GL_NEAREST);
        }
    }
    const int32_t full[4] = {0, 0, record.Width, record.Height};
    device->SetViewport(full);
    // Level n writes target n, and the last of the seven is index 6, so 9 becomes 6 and -2 becomes
    // 0.
    const int32_t levels = record.BlurLevels < 0 ? 0 : record.BlurLevels > 6 ? 6 : record.BlurLevels;
    ApplyDualKawaseBlur(device, record.DownsampledBlur, levels, record.BlurOffset);
    device->SetViewport(full);
    {
        // The sharp highlight added back onto the blurred one.
        GX_SCOPED_ENABLE blend(device, GL_BLEND);
        GX_SCOPED_BLEND keepBlend(device);
        // Colours add up while the destination alpha stays. The half-float target keeps sums above
        // 1: 0.8 blurred plus 0.7 sharp is stored as 1.5.
        device->renderState.SetBlendFuncSeparate(GL_ONE, GL_ONE, GL_ZERO, GL_ONE);
        device->renderState.SetBlendEquation(GL_FUNC_ADD);
        device->gl.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(record.DownsampledBlur[0].framebuffer));
        SHADERS::CopyTexture* copy = &library->CopyTexture;
        GX_SCOPED_PROGRAM current(device, copy, "TAV::POSTPROCESS::BLOOM::Apply");
        GX_SCOPED_TEXTURE texture(device, GL_TEXTURE0, record.ResolvedHighlight.colorTexture, GL_TEXTURE_2D);
        UploadInt(device, &copy->u_NoLowAlphaDiscard, 1);
        device->DrawFullScreenTriangle(true);
        // Uniform values stay with the program, and the chain's depth copy draws with CopyTexture
        // too, so the value goes back to 0.
        UploadInt(device, &copy->u_NoLowAlphaDiscard, 0);
    }
    record.ResultTexture = record.DownsampledBlur[0].colorTexture;
    {
        GX_SCOPED_DEBUG_GROUP blend(device, "BLEND");
        device->SetViewport(full);
        // The marker is -1 because 0 is a valid name, the default framebuffer.
        const int32_t target = output == -1 ? record.chain->Composite.framebuffer : output;
        device->gl.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(target));
        GX_SCOPED_ENABLE blending(device, GL_BLEND);
        GX_SCOPED_BLEND keepBlend(device);
        const int depthWrites = device->DisableDepthWrite();
        // Mode 0 adds the bloom. Mode 1 mixes by source alpha: at 0.25, a quarter of the program's
        // output plus three quarters of the picture. Other values draw with the blend function
        // already in effect. Both modes keep the destination alpha.
        if (record.BlendMode == 0 || record.BlendMode == 1) {
            const GLenum source = record.BlendMode == 0 ? GL_ONE : GL_SRC_ALPHA;
            const GLenum destination = record.BlendMode == 0 ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA;
            device->renderState.SetBlendFuncSeparate(source, destination, GL_ZERO, GL_ONE);
            device->renderState.SetBlendEquation(GL_FUNC_ADD);
        }
        SHADERS::BloomToneMap* tone = &library->BloomToneMap;
        GX_SCOPED_PROGRAM current(device, tone, "TAV::POSTPROCESS::BLOOM::Apply");
        GX_SCOPED_TEXTURE bloom(device, GL_TEXTURE1, record.ResultTexture, GL_TEXTURE_2D);
        UploadInt(device, &tone->u_Bloom, 1);
        UploadFloat(device, &tone->u_BloomIntensity, record.Intensity);
        device->DrawFullScreenTriangle(true);
        // Depth writes come back on only if DisableDepthWrite returned non-zero.
        if (depthWrites)
            device->EnableDepthWrite();
    }
}

} // namespace BLOOM

} // namespace TAV::POSTPROCESS
