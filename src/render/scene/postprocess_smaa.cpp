// Anti-aliasing of the 3D frame with the published SMAA shader and tables
// (smaa_tables.h): colour edges, blending weights from the shapes of the edge
// runs, neighbourhood blending, and in the temporal mode a jitter
// alternating by frame with a resolve against the previous frame.
//
// Stencil: the edge stage marks its pixels with 1 in the stencil texture
// that `Edges` and `BlendWeights` share, and the weight stage runs on the
// marked pixels only. Both textures are cleared at the start of each run.
//
// Index of this file:
// [SECTION] Targets and tables
// [SECTION] Jitter
// [SECTION] Pass
#include "render/scene/postprocess_chain.h"
#include "render/scene/smaa_tables.h"

#include "render/shaders/shader_library.h"
#include "shell/gl/gx_device.h"

#include <GL/gl.h>

namespace TAV::POSTPROCESS::SMAA {

//-------------------------------------------------------------------------
// [SECTION] Targets and tables
//-------------------------------------------------------------------------

namespace {

// The caller sets the target's depth fields beforehand, as InitTargets does for `Edges` and
// `BlendWeights`: this helper fills in only the colour format, filters and samples, and they must
// all be in place when Create runs.
void MakeTarget(GX_DEVICE* device, GX_RENDER_TARGET& target, uint32_t format, const char* name, int32_t width,
                int32_t height, int32_t samples)
{
    target.colorFormat = format;
    target.minFilter = target.magFilter = GL_LINEAR;
    target.downscaleShift = 0;
    target.samples = samples;
    target.Create(device, width, height);
    GX_SCOPED_FRAMEBUFFER keep(device, -1);
    LabelTarget(target, device, name);
}

// Leaves the new texture bound to unit 0; InitTargets unbinds it after each call.
int32_t UploadTable(GX_DEVICE* device, GLenum internalFormat, GLenum format, int32_t width, int32_t height,
                    const uint8_t* bytes)
{
    const int32_t name = device->NewTextureName();
    device->BindTextureIfChanged(0, name, GL_TEXTURE_2D);
    // The table rows are tightly packed. With GL's default alignment of 4, a row of 5 one-byte
    // texels would be read as if it took 8 bytes, and each following row would be skewed.
    device->gl11.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    device->gl11.glTexImage2D(GL_TEXTURE_2D, 0, GLint(internalFormat), width, height, 0, format, GL_UNSIGNED_BYTE,
                              bytes);
    device->gl11.glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // Only level 0 is uploaded, so the filter has to be one without mipmaps, else the texture
    // would be incomplete. Clamping keeps lookups at one border from blending in texels of the
    // opposite one.
    device->textureUnits.SetTexture2DParameters(GL_TEXTURE0, GL_LINEAR, GL_LINEAR, GL_CLAMP_TO_EDGE,
                                                GL_CLAMP_TO_EDGE);
    return name;
}

// The viewport-sized targets, and the velocity too when asked. The shared
// stencil texture goes with `Edges` only.
void ReleaseTargets(DATA& record, GX_DEVICE* device, bool velocity)
{
    // `BlendWeights` only borrows the stencil texture. Dropping the name before the loop leaves
    // `Edges` as the one target that releases it.
    record.BlendWeights.depthTexture = -1;
    for (GX_RENDER_TARGET* t : {&record.Edges, &record.BlendWeights, &record.History[0], &record.History[1],
                                &record.ResolvedVelocity})
        t->Release(device);
    if (velocity)
        record.Velocity.Release(device);
}

// Binds the stage's target with the stencil test's function and operation
// (reference 1, masks 0xFF).
void SetStencilStage(GX_DEVICE* device, const GX_RENDER_TARGET& target, GLenum function, GLenum operation)
{
    device->gl.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(target.framebuffer));
    device->renderState.SetStencilFunc(function, 1, 0xFF);
    // The same operation serves all three outcomes (stencil fail, depth fail, pass), so the result
    // doesn't depend on the depth test. GL_REPLACE writes the reference 1, and a fragment
    // discarded by the program leaves the cleared 0.
    glStencilOp(operation, operation, operation);
    glStencilMask(0xFF);
}

} // namespace

// Runs at the start of every Apply and returns early while nothing has changed. Two sizes are
// involved: the velocity follows the framebuffer size passed in, all other targets follow the
// device's current viewport, which the caller must therefore have set.
void InitTargets(DATA& record, GX_DEVICE* device, int32_t framebufferWidth, int32_t framebufferHeight, int32_t samples)
{
    // The tables don't depend on any size, so they are uploaded once, survive every resize and go
    // only with DATA::Release.
    if (record.AreaTexture == -1) {
        record.AreaTexture =
            UploadTable(device, GL_RG8, GL_RG, kSmaaAreaWidth, kSmaaAreaHeight, SmaaAreaTable().data());
        device->BindTextureIfChanged(0, 0, GL_TEXTURE_2D);
    }
    if (record.SearchTexture == -1) {
        record.SearchTexture =
            UploadTable(device, GL_R8, GL_RED, kSmaaSearchWidth, kSmaaSearchHeight, SmaaSearchTable().data());
        device->BindTextureIfChanged(0, 0, GL_TEXTURE_2D);
    }
    const int32_t w = device->viewport[2], h = device->viewport[3];
    // `Edges` stands for all the viewport-sized targets here, as they are made and released
    // together.
    const bool sameSize = w == record.Width && h == record.Height && record.Edges.colorTexture != -1;
    const bool sameVelocity = record.Velocity.samples == samples && record.Velocity.width == framebufferWidth &&
                              record.Velocity.height == framebufferHeight;
    if (sameSize && sameVelocity && record.Velocity.colorTexture != -1)
        return;
    GX_SCOPED_FRAMEBUFFER keepBindings(device, -1);
    GX_SCOPED_VIEWPORT keepViewport(device);
    // The velocity is the default framebuffer's attachment: only a change of
    // that framebuffer (whose builder attaches it again) replaces it.
    const bool newVelocity = !sameVelocity || record.Velocity.colorTexture == -1;
    // The viewport-sized targets are rebuilt even when only the velocity changed, because a new
    // sample count also decides whether `ResolvedVelocity` is needed.
    ReleaseTargets(record, device, newVelocity);
    if (newVelocity)
        MakeTarget(device, record.Velocity, GL_RG32F, "SMAA_Velocity", framebufferWidth, framebufferHeight, samples);
    record.Width = w;
    record.Height = h;
    // The stencil format and attachment go in before MakeTarget, which creates the texture from
    // them.
    record.Edges.depthFormat = GL_STENCIL_INDEX8;
    record.Edges.depthAttachment = GL_STENCIL_ATTACHMENT;
    MakeTarget(device, record.Edges, GL_RGBA8, "SMAA_Edges", w, h, 1);
    record.BlendWeights.depthFormat = -1;
    // `Edges` has to be made first: the name copied here exists only after its creation. Sharing
    // the texture lets the weight stage test the very marks the edge stage wrote.
    record.BlendWeights.depthTexture = record.Edges.depthTexture;
    record.BlendWeights.depthAttachment = GL_STENCIL_ATTACHMENT;
    MakeTarget(device, record.BlendWeights, GL_RGBA8, "SMAA_BlendWeights", w, h, 1);
    MakeTarget(device, record.History[0], GL_RGBA8, "SMAA_History0", w, h, 1);
    MakeTarget(device, record.History[1], GL_RGBA8, "SMAA_History1", w, h, 1);
    // With a single-sampled velocity this target stays released, and Apply samples `Velocity`
    // directly.
    if (record.Velocity.samples > 1)
        MakeTarget(device, record.ResolvedVelocity, GL_RG32F, "SMAA_ResolvedVelocity", w, h, 1);
}

void DATA::Release(GX_DEVICE* device)
{
    ReleaseTargets(*this, device, true);
    device->DeleteTexture(&AreaTexture);
    device->DeleteTexture(&SearchTexture);
    // No viewport has a size of -1, so the next InitTargets can't take its early return and builds
    // everything again.
    Width = Height = -1;
}

//-------------------------------------------------------------------------
// [SECTION] Jitter
//-------------------------------------------------------------------------

JITTER GetJitter(const DATA& record)
{
    JITTER j;
    if (!record.bTemporal || !record.chain)
        return j;
    // Frame 6 gives (-0.25, 0.25) and frame 7 gives (0.25, -0.25), so the two offsets cancel out
    // over a pair. Apply picks its history target and `u_FrameIndice` by the same parity, so
    // `FrameIndex` must not advance between the jittered drawing and Apply.
    j.x = (record.chain->FrameIndex % 2) ? 0.25 : -0.25;
    j.y = -j.x;
    return j;
}

//-------------------------------------------------------------------------
// [SECTION] Pass
//-------------------------------------------------------------------------

void Apply(GX_DEVICE* device, DATA& record)
{
    SHADER_LIBRARY* library = GetShaderLibrary();
    if (!library || !record.chain)
        return;
    ::TAV::POSTPROCESS::DATA& chain = *record.chain;
    GX_SCOPED_DEBUG_GROUP group(device, "SMAA");
    GX_SCOPED_FRAMEBUFFER keepBindings(device, -1);
    GX_SCOPED_VIEWPORT keepViewport(device);
    GX_SCOPED_BLEND keepBlend(device);
    GX_SCOPED_DISABLE blend(device, GL_BLEND);
    // The velocity's own size and sample count are handed back, so a velocity that already exists
    // compares equal and is kept with the motion drawn into it. The viewport size serves only
    // while it has no size yet.
    InitTargets(record, device, record.Velocity.width > 0 ? record.Velocity.width : device->viewport[2],
                record.Velocity.height > 0 ? record.Velocity.height : device->viewport[3],
                record.Velocity.samples);
    static const float kZero[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    record.Edges.Clear(device, kZero, 0, nullptr);
    // The weight stage skips unmarked pixels, so without this clear they would keep the weights of
    // an earlier frame. GL reads only four bytes of kZero as GL_UNSIGNED_BYTE, which works because
    // a float zero has all its bits zero.
    device->gl.glClearTexImage(GLuint(record.BlendWeights.colorTexture), 0, GL_RGBA, GL_UNSIGNED_BYTE, kZero);
    const int32_t rect[4] = {0, 0, record.Width, record.Height};
    device->SetViewport(rect);

    const bool temporal = record.bTemporal != 0;
    // The programs sample the motion as an ordinary texture: a multisampled
    // one is resolved first (sampled as it is, it would read nothing).
    int32_t velocityTexture = record.Velocity.colorTexture;
    if (temporal && record.Velocity.samples > 1 && record.ResolvedVelocity.framebuffer != -1) {
        GX_SCOPED_DEBUG_GROUP resolve(device, "SMAAVelocityResolve");
        device->gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(record.Velocity.framebuffer));
        device->gl.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(record.ResolvedVelocity.framebuffer));
        // Both rectangles have the same size because GL doesn't scale a blit from a multisampled
        // source.
        device->gl.glBlitFramebuffer(0, 0, record.Width, record.Height, 0, 0, record.Width, record.Height,
                                     GL_COLOR_BUFFER_BIT, GL_NEAREST);
        velocityTexture = record.ResolvedVelocity.colorTexture;
    }
    // The two history targets swap roles each frame: frame 7 writes History[1] and reads
    // History[0], then frame 8 writes History[0] and reads what frame 7 left in History[1].
    const uint64_t c = chain.FrameIndex % 2, p = (chain.FrameIndex + 1) % 2;
    GX_RENDER_TARGET& output = temporal ? record.History[c] : chain.Composite;
    GX_RENDER_TARGET& previous = temporal ? record.History[p] : chain.SceneCopy;

    {
        GX_SCOPED_DEBUG_GROUP stage(device, "SMAAEdgeDetection");
        GX_SCOPED_ENABLE stencil(device, GL_STENCIL_TEST);
        SetStencilStage(device, record.Edges, GL_ALWAYS, GL_REPLACE);
        auto& program = library->SMAAEdgeDetection;
        GX_SCOPED_PROGRAM current(device, &program, "SMAAEdgeDetection");
        GX_SCOPED_TEXTURE colour(device, GL_TEXTURE0, chain.SceneCopy.colorTexture, GL_TEXTURE_2D);
        UploadInt(device, &program.u_ColorTex, 0);
        device->DrawFullScreenTriangle(false);
    }
    {
        GX_SCOPED_DEBUG_GROUP stage(device, "SMAABlendingWeightCalculation");
        GX_SCOPED_ENABLE stencil(device, GL_STENCIL_TEST);
        // Without the mask the weights are computed for every pixel, marked or not.
        if (!record.bStencilMask)
            device->Disable(GL_STENCIL_TEST);
        // GL_EQUAL against the reference 1 lets through only the pixels the edge stage marked, and
        // GL_KEEP leaves those marks as they are.
        SetStencilStage(device, record.BlendWeights, GL_EQUAL, GL_KEEP);
        auto& program = library->SMAABlendingWeightCalculation;
        GX_SCOPED_PROGRAM current(device, &program, "SMAABlendingWeightCalculation");
        GX_SCOPED_TEXTURE edges(device, GL_TEXTURE0, record.Edges.colorTexture, GL_TEXTURE_2D);
        GX_SCOPED_TEXTURE area(device, GL_TEXTURE1, record.AreaTexture, GL_TEXTURE_2D);
        GX_SCOPED_TEXTURE search(device, GL_TEXTURE2, record.SearchTexture, GL_TEXTURE_2D);
        UploadInt(device, &program.u_EdgesTex, 0);
        UploadInt(device, &program.u_AreaTex, 1);
        UploadInt(device, &program.u_SearchTex, 2);
        // The temporal mode passes 0 or 1 by the frame's parity; -1 stands for no temporal mode.
        UploadInt(device, &program.u_FrameIndice, temporal ? int32_t(c) : -1);
        device->DrawFullScreenTriangle(false);
        // Turned on again so that the scoped enable ends in the state it set up.
        if (!record.bStencilMask)
            device->Enable(GL_STENCIL_TEST);
    }
    // With this switched off the pass stops at the weights and writes neither the history nor
    // `Composite`.
    if (record.bNeighborhoodBlending) {
        GX_SCOPED_DEBUG_GROUP stage(device, "SMAANeighborhoodBlending");
        device->gl11.glDepthMask(GL_FALSE);
        device->gl.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(output.framebuffer));
        {
            GX_SCOPED_TEXTURE weights(device, GL_TEXTURE3, record.BlendWeights.colorTexture, GL_TEXTURE_2D);
            GX_SCOPED_TEXTURE colour(device, GL_TEXTURE1, chain.SceneCopy.colorTexture, GL_TEXTURE_2D);
            // A generic lambda because the two blending programs are different types. They share
            // the units: colour on 1, weights on 3 and, for the temporal one, velocity on 2.
            auto blend = [&](auto& program) {
                GX_SCOPED_PROGRAM current(device, &program, "SMAANeighborhoodBlending");
                UploadInt(device, &program.u_BlendTex, 3);
                UploadInt(device, &program.u_ColorTex, 1);
                // Decided at compile time for each program type, so the one without a velocity
                // uniform still compiles.
                if constexpr (requires { program.u_VelocityTex; })
                    UploadInt(device, &program.u_VelocityTex, 2);
                device->DrawFullScreenTriangle(false);
            };
            if (temporal) {
                GX_SCOPED_TEXTURE velocity(device, GL_TEXTURE2, velocityTexture, GL_TEXTURE_2D);
                blend(library->SMAATemporalNeighborhoodBlending);
            } else {
                blend(library->SMAANeighborhoodBlending);
            }
        }
        // The blended picture went to this frame's history target, not to `Composite`. It is
        // combined here with the previous one into `Composite` and stays untouched in its target
        // for the next frame to read.
        if (temporal) {
            GX_SCOPED_DEBUG_GROUP resolve(device, "SMAATemporalResolve");
            device->gl.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(chain.Composite.framebuffer));
            auto& program = library->SMAATemporalResolve;
            GX_SCOPED_PROGRAM current(device, &program, "SMAATemporalResolve");
            GX_SCOPED_TEXTURE now(device, GL_TEXTURE0, output.colorTexture, GL_TEXTURE_2D);
            GX_SCOPED_TEXTURE before(device, GL_TEXTURE1, previous.colorTexture, GL_TEXTURE_2D);
            GX_SCOPED_TEXTURE velocity(device, GL_TEXTURE2, velocityTexture, GL_TEXTURE_2D);
            UploadInt(device, &program.u_ColorTex, 0);
            UploadInt(device, &program.u_PreviousColorTex, 1);
            UploadInt(device, &program.u_VelocityTex, 2);
            device->DrawFullScreenTriangle(false);
        }
        device->gl11.glDepthMask(GL_TRUE);
    }
}

} // namespace TAV::POSTPROCESS::SMAA
