// Glow halos: every glow object's silhouette is written into the stencil of
// a target of its own (so that no other geometry hides it), painted in its
// glow colour, dilated and blurred at half size, cut out where the object
// itself is, and finally blended over the image.
//
// Index of this file:
// [SECTION] Targets
// [SECTION] Halo
#include "render/scene/glow.h"

#include "render/scene/viewer_scene.h"
#include "render/shaders/shader_library.h"

#include <cstring>

//-------------------------------------------------------------------------
// [SECTION] Targets
//-------------------------------------------------------------------------

namespace {

// Storage of one texture at a size, on unit 0, then the unit unbound.
void SpecifyTexture(GX_DEVICE& device, int32_t texture, GLenum format, int32_t width, int32_t height)
{
    device.BindTextureIfChanged(0, texture, GL_TEXTURE_2D);
    device.textureUnits.AllocTexture2D(GL_TEXTURE0, format, width, height);
    device.BindTextureIfChanged(0, 0, GL_TEXTURE_2D);
}

int32_t NewTexture(GX_DEVICE& device, GLenum format, GLint filter, int32_t width, int32_t height)
{
    const int32_t texture = device.NewTextureName();
    SpecifyTexture(device, texture, format, width, height);
    // SpecifyTexture leaves unit 0 unbound, and the parameters go to the texture bound there, so
    // it is bound a second time.
    device.BindTextureIfChanged(0, texture, GL_TEXTURE_2D);
    device.textureUnits.SetTexture2DParameters(GL_TEXTURE0, filter, filter, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE);
    device.BindTextureIfChanged(0, 0, GL_TEXTURE_2D);
    return texture;
}

// Leaves the new framebuffer bound for drawing, so the caller has to put the earlier binding back.
// A depthStencil of 0 or less means colour only, as for the half-size targets.
int32_t NewFramebuffer(GX_DEVICE& device, int32_t colour, int32_t depthStencil)
{
    const int32_t framebuffer = int32_t(device.NewFramebufferName());
    device.gl.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(framebuffer));
    device.textureUnits.FramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, GLuint(colour), 0);
    if (depthStencil > 0)
        device.textureUnits.FramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D,
                                                 GLuint(depthStencil), 0);
    return framebuffer;
}

} // namespace

// Creates the targets at the first call and gives them storage for the current viewport at every
// call. It must run while the full viewport is set, since the half size derives from it, rounded
// down: 1281 becomes 640. A framebuffer of -1 stands for the whole set being absent.
void UpdateGlowTargets(GENERICVIEWER* viewer, VIEWER_SCENE* scene)
{
    GX_DEVICE& device = viewer->device;
    VIEWER_SCENE::GLOW_TARGETS& t = scene->glowTargets;
    const int32_t W = device.viewport[2], H = device.viewport[3], w = W / 2, h = H / 2;
    if (t.framebuffer == -1) {
        // RenderGlowHalos reads the draw binding after this call to restore it at its end; without
        // this save it would pick up the last half-size framebuffer instead.
        GLint previous = 0;
        device.gl11.glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previous);
        t.colourTexture = NewTexture(device, GL_RGBA8, GL_LINEAR, W, H);
        t.depthTexture = NewTexture(device, GL_DEPTH24_STENCIL8, GL_NEAREST, W, H);
        t.framebuffer = NewFramebuffer(device, t.colourTexture, t.depthTexture);
        for (int i = 0; i < 2; ++i) {
            t.halfTexture[i] = NewTexture(device, GL_RGBA8, GL_LINEAR, w, h);
            t.halfFramebuffer[i] = NewFramebuffer(device, t.halfTexture[i], 0);
        }
        device.gl.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(previous));
    }
    // The texture names stay the same when the size changes, so the framebuffers keep their
    // attachments and are not set up again.
    SpecifyTexture(device, t.colourTexture, GL_RGBA8, W, H);
    SpecifyTexture(device, t.depthTexture, GL_DEPTH24_STENCIL8, W, H);
    for (int i = 0; i < 2; ++i)
        SpecifyTexture(device, t.halfTexture[i], GL_RGBA8, w, h);
}

// Each framebuffer goes back to -1, so a second call skips it and the next UpdateGlowTargets
// builds the set anew.
void ReleaseGlowTargets(GENERICVIEWER* viewer, VIEWER_SCENE* scene)
{
    GX_DEVICE& device = viewer->device;
    VIEWER_SCENE::GLOW_TARGETS& t = scene->glowTargets;
    for (int32_t* framebuffer : {&t.framebuffer, &t.halfFramebuffer[0], &t.halfFramebuffer[1]})
        if (*framebuffer != -1) {
            const GLuint name = GLuint(*framebuffer);
            device.gl.glDeleteFramebuffers(1, &name);
            *framebuffer = -1;
        }
    for (int32_t* texture : {&t.colourTexture, &t.depthTexture, &t.halfTexture[0], &t.halfTexture[1]})
        device.textureUnits.DeleteTexture(texture);
}

//-------------------------------------------------------------------------
// [SECTION] Halo
//-------------------------------------------------------------------------

namespace {

const char* const kGlowLabel = "GENERICVIEWER::Render3D_Content";

// A full-screen triangle of the program where the stencil equals reference.
void PaintWhereStencil(GX_DEVICE& device, SHADERS::PaintWithColor* paint, const float colour[4], int32_t reference)
{
    GX_SCOPED_PROGRAM program(&device, paint, kGlowLabel);
    UploadVec4Uniform(&device, &paint->u_GlobalColor, colour);
    // The marks are only read here: GL_KEEP leaves them in place, because the same silhouettes are
    // selected twice, first for their colour and later for the cut-out.
    device.renderState.SetStencilFunc(GL_EQUAL, reference, 255);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    glStencilMask(255);
    device.DrawFullScreenTriangle(true);
}

} // namespace

// Leaves the finished halos in glowTargets.colourTexture for MergeGlowHalos, which has to come
// later with the image's framebuffer bound. An early return leaves that texture as it was.
void RenderGlowHalos(GENERICVIEWER* viewer, VIEWER_SCENE* scene)
{
    SHADER_LIBRARY* library = GetShaderLibrary();
    const int32_t count = int32_t(scene->glowColours.size());
    if (!scene->glow || count <= 0 || !library)
        return;
    GX_DEVICE& device = viewer->device;
    GX_SCOPED_ENABLE blend(&device, GL_BLEND);
    // Enabling GL_BLEND in OpenGL covers every draw buffer, so buffer 2 is switched off after it
    // and not before.
    device.gl.glDisablei(GL_BLEND, 2);
    GX_SCOPED_DEBUG_GROUP group(&device, "Render3D_Glow");
    // The depth clear and the silhouettes' depth need the depth mask on, as glClear obeys it too.
    // The result tells the end of the function whether to switch it off again.
    const int depthWritesWereOff = device.EnableDepthWrite();
    int32_t V[4];
    // A copy is needed because SetViewport is called several times below. The targets start at 0,
    // 0 whatever the origin in V.
    std::memcpy(V, device.viewport, sizeof(V));
    const int32_t full[4] = {0, 0, V[2], V[3]}, half[4] = {0, 0, V[2] / 2, V[3] / 2};
    device.SetViewport(full);
    const bool cullBack = device.cullBack != 0;
    device.SetCullFace(false);
    UpdateGlowTargets(viewer, scene);
    const VIEWER_SCENE::GLOW_TARGETS& t = scene->glowTargets;
    GLint drawFramebuffer = 0;
    device.gl11.glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawFramebuffer);
    GX_SCOPED_BLEND blendState(&device);
    device.renderState.SetBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    // Empty targets: B transparent, the glow target's colour, depth and stencil.
    float clearColour[4];
    std::memcpy(clearColour, device.clearColor, sizeof(clearColour));
    const double clearDepth = device.clearDepth;
    device.SetClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    // B starts transparent because the first blur pass blends into it. The other half-size target
    // needs no clear, as the downward blit covers it completely.
    device.gl.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(t.halfFramebuffer[1]));
    device.gl11.glClear(GL_COLOR_BUFFER_BIT);
    device.gl.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(t.framebuffer));
    // The clear depth is the far end of the convention in effect, 0 when reversed, so that the
    // first silhouette can pass the depth test.
    device.SetClearDepth(device.reversedZ ? 0.0 : 1.0);
    glClearStencil(0);
    device.gl11.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    device.SetClearColor(clearColour[0], clearColour[1], clearColour[2], clearColour[3]);
    device.SetClearDepth(clearDepth);

    // Each object's silhouette marks the stencil with its number + 1.
    device.Enable(GL_STENCIL_TEST);
    const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    for (int32_t i = 0; i < count; ++i) {
        scene->currentGlow = i;
        GX_SCOPED_PROGRAM program(&device, &library->GlobalColorVertex_Unlighted, kGlowLabel);
        UploadVec4Uniform(&device, &library->GlobalColorVertex_Unlighted.u_GlobalColor, black);
        GX_SCOPED_DEBUG_GROUP silhouette(&device, "Draw3DLighted_Glow");
        // Mark 0 is the cleared background, hence i + 1. The eight stencil bits keep marks 1 to
        // 255 apart.
        device.renderState.SetStencilFunc(GL_ALWAYS, i + 1, 255);
        // The mark is written even where the depth test fails, so where objects 0 and 1 overlap
        // the pixel ends with 2, whichever is nearer.
        glStencilOp(GL_REPLACE, GL_REPLACE, GL_REPLACE);
        glStencilMask(255);
        viewer->Draw3DLighted(2);
        // Visible interfaces draw under the same stencil reference, so their part of the object
        // gets the same mark.
        if (viewer->interfaces.count > 0) {
            GX_SCOPED_DEBUG_GROUP faces(&device, "Draw3DLighted_Transparent::INTERFACES");
            for (int32_t f = 0; f < viewer->interfaces.count; ++f)
                if (viewer->interfaces[f]->IsVisible())
                    viewer->interfaces[f]->Draw3DLighted(2);
        }
    }
    scene->currentGlow = -1;

    {
        // The silhouettes' depth is still in the target; the full-screen triangles must be limited
        // by the stencil alone.
        GX_SCOPED_DISABLE depth(&device, GL_DEPTH_TEST);
        GX_SCOPED_DISABLE cull(&device, GL_CULL_FACE);
        // The silhouettes in their glow colours.
        for (int32_t i = 0; i < count; ++i) {
            GX_SCOPED_DEBUG_GROUP paint(&device, "PaintWithColor");
            PaintWhereStencil(device, &library->PaintWithColor, scene->glowColours[size_t(i)].data(), i + 1);
        }
        // Down to half size, dilated into B, blurred back into A, up again.
        device.gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(t.framebuffer));
        device.gl.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(t.halfFramebuffer[0]));
        device.gl.glBlitFramebuffer(0, 0, V[2], V[3], 0, 0, half[2], half[3], GL_COLOR_BUFFER_BIT, GL_LINEAR);
        device.SetViewport(half);
        {
            GX_SCOPED_DISABLE stencil(&device, GL_STENCIL_TEST);
            GX_SCOPED_DEBUG_GROUP blur(&device, "Blur");
            SHADERS::GlowBorder* border = &library->GlowBorder;
            GX_SCOPED_PROGRAM program(&device, border, kGlowLabel);
            device.gl.glDisablei(GL_BLEND, 2);
            for (int pass = 0; pass < 2; ++pass) {
                // Pass 0 reads target 0 and writes 1, pass 1 reads 1 and writes 0. A texture is
                // never read while it is drawn to, and the result ends in target 0, where the
                // upward blit takes it.
                const int target = pass == 0 ? 1 : 0, source = pass == 0 ? 0 : 1;
                if (pass == 0)
                    UploadInt(&device, &border->u_DilateRadius, 2);
                UploadInt(&device, &border->u_Pass, pass);
                device.gl.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(t.halfFramebuffer[target]));
                GX_SCOPED_TEXTURE texture(&device, GL_TEXTURE0, t.halfTexture[source], GL_TEXTURE_2D);
                device.DrawFullScreenTriangle(true);
            }
        }
        device.SetViewport(full);
        device.gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(t.halfFramebuffer[0]));
        device.gl.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(t.framebuffer));
        // This replaces the sharp silhouettes in the colour texture but copies colour only, so the
        // stencil marks survive for the cut-out.
        device.gl.glBlitFramebuffer(0, 0, half[2], half[3], 0, 0, V[2], V[3], GL_COLOR_BUFFER_BIT, GL_LINEAR);
        // The halo is erased over the objects themselves.
        {
            // With blending on, a source alpha of 0 would leave the halo unchanged (0 * source + 1
            // * target); off, the zeros overwrite it.
            GX_SCOPED_DISABLE noBlend(&device, GL_BLEND);
            const float none[4] = {0.0f, 0.0f, 0.0f, 0.0f};
            for (int32_t i = 0; i < count; ++i) {
                GX_SCOPED_DEBUG_GROUP cut(&device, "ReplaceWithColor");
                PaintWhereStencil(device, &library->PaintWithColor, none, i + 1);
            }
        }
    }
    device.Disable(GL_STENCIL_TEST);
    device.SetCullFace(cullBack);
    device.gl.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(drawFramebuffer));
    // Only the draw binding was saved, so both bindings end on that framebuffer.
    device.gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(drawFramebuffer));
    device.SetViewport(V);
    if (depthWritesWereOff)
        device.DisableDepthWrite();
}

// Draws into the framebuffer bound at the call and sets no blend function, so the one in effect
// applies. A colour texture of -1 means that no targets exist, and nothing is drawn.
void MergeGlowHalos(GENERICVIEWER* viewer, VIEWER_SCENE* scene)
{
    SHADER_LIBRARY* library = GetShaderLibrary();
    if (!scene->glow || scene->glowColours.empty() || scene->glowTargets.colourTexture == -1 || !library)
        return;
    GX_DEVICE& device = viewer->device;
    GX_SCOPED_DEBUG_GROUP apply(&device, "Glow apply");
    GX_SCOPED_ENABLE blend(&device, GL_BLEND);
    GX_SCOPED_DISABLE depth(&device, GL_DEPTH_TEST);
    GX_SCOPED_DISABLE cull(&device, GL_CULL_FACE);
    device.gl.glDisablei(GL_BLEND, 2);
    GX_SCOPED_DEBUG_GROUP merge(&device, "Render3D_Glow_Merge");
    GX_SCOPED_TEXTURE texture(&device, GL_TEXTURE0, scene->glowTargets.colourTexture, GL_TEXTURE_2D);
    GX_SCOPED_PROGRAM program(&device, &library->CopyTexture, kGlowLabel);
    device.DrawFullScreenTriangle(true);
}
