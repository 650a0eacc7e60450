// The frame of a viewer drawn by the scene renderer: the depth convention, the
// offscreen "DefaultFrameBuffer", the passes inside it, the blit to the
// window's back buffer, the start of a frame and the 3D clear.
//
// Index of this file:
// [SECTION] Scene record
// [SECTION] Default framebuffer
// [SECTION] Passes
// [SECTION] Paint
#include "render/scene/viewer_scene.h"

#include "core/log.h"
#include "platform/clock.h"
#include "platform/gl_window.h"
#include "render/scene/clip_control.h"
#include "render/scene/depth_format.h"
#include "render/scene/viewer_navigation.h"
#include "render/shaders/shader_library.h"

#include <cstdio>
#include <cstring>

//-------------------------------------------------------------------------
// [SECTION] Scene record
//-------------------------------------------------------------------------

VIEWER_SCENE::VIEWER_SCENE()
{
    // Must precede the assignment of the flags, which replaces the default ones.
    currentCamera.SetDefaults();
    // The current camera shows the grid and the corner axes.
    currentCamera.flags = CAMERA_SHOW_GRID | CAMERA_SHOW_AXES;
    for (CAMERA& camera : viewportCameras)
        camera.SetDefaults();
    for (VIEWPORT& viewport : viewports)
        viewport.Reset();
    // Gives each view a defined previous matrix for its first frame, before ApplyCurrentViewCamera
    // has stored one.
    for (MAT4D& view : previousViews)
        view.Identity();
}

// Null for a null viewer, for a viewer without a scene and for a scene of another type. The frame
// functions below use the result directly, so they need a viewer whose scene is a VIEWER_SCENE.
VIEWER_SCENE* SceneOf(GENERICVIEWER* viewer)
{
    return viewer ? dynamic_cast<VIEWER_SCENE*>(viewer->scene) : nullptr;
}

namespace {

// The camera of the current view: the main record, or the current viewport's.
const CAMERA& CurrentViewCamera(GENERICVIEWER* viewer, VIEWER_SCENE* scene)
{
    const int32_t i = viewer->currentViewport;
    if (i >= 0 && i < scene->viewportCount)
        return scene->viewports[i];
    return scene->mainCamera;
}

// Copies the current camera into the camera part of the current view's record.
void StoreCurrentCamera(GENERICVIEWER* viewer, VIEWER_SCENE* scene)
{
    const int32_t i = viewer->currentViewport;
    CAMERA& record = i >= 0 && i < scene->viewportCount ? static_cast<CAMERA&>(scene->viewports[i])
                                                         : static_cast<CAMERA&>(scene->mainCamera);
    // Assigns through a CAMERA reference, so just the camera part is replaced; what the record
    // adds to it, such as its rectangle, stays.
    record = scene->currentCamera;
}

} // namespace

//-------------------------------------------------------------------------
// [SECTION] Default framebuffer
//-------------------------------------------------------------------------

void ReleaseDefaultFrameBuffer(GENERICVIEWER* viewer, VIEWER_SCENE* scene)
{
    // A framebuffer name of -1 means none, so a second release skips the GL deletion. The device's
    // context must be current.
    DEFAULT_FRAMEBUFFER_t& record = scene->framebuffer;
    if (record.framebuffer != -1) {
        const GLuint name = GLuint(record.framebuffer);
        viewer->device.gl.glDeleteFramebuffers(1, &name);
        record.framebuffer = -1;
    }
    viewer->device.textureUnits.DeleteTexture(&record.colourTexture);
    viewer->device.textureUnits.DeleteTexture(&record.depthTexture);
    scene->framebufferSize[0] = scene->framebufferSize[1] = 0;
}

void ReleaseSceneObjects(GENERICVIEWER* viewer, VIEWER_SCENE* scene)
{
    ReleaseDefaultFrameBuffer(viewer, scene);
    scene->postprocess.Release(&viewer->device);
    // Entries may be null, for viewports that have no occlusion object.
    for (auto& occlusion : scene->viewportOcclusion)
        if (occlusion)
            occlusion->Release(&viewer->device);
    ReleaseGridXZBuffers(&viewer->device, &scene->grid);
    ReleaseGlowTargets(viewer, scene);
    if (scene->logo.texture > 0)
        viewer->device.textureUnits.DeleteTexture(&scene->logo.texture);
    if (scene->font.texture != 0) {
        // DeleteTexture takes the address of a signed name, so it works on a copy and the font's
        // own field is cleared by hand. Here 0 means no texture, unlike the -1 of the framebuffer
        // record.
        int32_t name = int32_t(scene->font.texture);
        viewer->device.textureUnits.DeleteTexture(&name);
        scene->font.texture = 0;
    }
}

// Brings the offscreen framebuffer in line with the size, formats and effect switches. Returns
// true when it was rebuilt, which tells SceneOnRender that the earlier picture is gone.
bool UpdateDefaultFrameBuffer(GENERICVIEWER* viewer, VIEWER_SCENE* scene, int32_t width, int32_t height,
                              uint32_t colourFormat, uint32_t depthFormat)
{
    DEFAULT_FRAMEBUFFER_t& record = scene->framebuffer;
    // The switches decide the attachments and the sample count, so they are compared as well as
    // the size. The highlight texture's name is part of them because that texture is attached here
    // but owned by the bloom data.
    DEFAULT_FRAMEBUFFER_SWITCHES now;
    now.bloom = scene->bloom;
    now.smaa = scene->smaa;
    now.multisample = scene->multisample;
    now.highlightTexture = uint32_t(scene->postprocess.BLOOM.HighLightExtract.colorTexture);
    const bool rebuild =
        DefaultFrameBufferNeedsRebuild(record, scene->framebufferMemory, scene->framebufferSize[0],
                                       scene->framebufferSize[1], width, height, colourFormat, depthFormat, now);
    // Set before the early return, so the bit counts follow the requested format even when nothing
    // is rebuilt.
    const DEPTH_FORMAT_BITS bits = DepthFormatBits(depthFormat);
    scene->depthBits = bits.depthBits;
    scene->stencilBits = bits.stencilBits;
    if (!rebuild)
        return false;

    GX_DEVICE& device = viewer->device;
    GX_SCOPED_FRAMEBUFFER keepBindings(&device, -1);
    GX_SCOPED_VIEWPORT keepViewport(&device);
    const int32_t samples = scene->multisample ? 4 : 1;
    const GLenum target = samples > 1 ? GL_TEXTURE_2D_MULTISAMPLE : GL_TEXTURE_2D;
    // The old objects go before new names are stored in the same record; afterwards the old names
    // would be lost and their memory with them.
    ReleaseDefaultFrameBuffer(viewer, scene);

    scene->postprocess.SetViewer(viewer);
    record.framebuffer = int32_t(device.NewFramebufferName());
    record.colourTexture = device.NewTextureName();
    // With no depth format no name is made, and the steps below skip a name of -1.
    if (depthFormat != 0)
        record.depthTexture = device.NewTextureName();
    scene->framebufferSize[0] = width;
    scene->framebufferSize[1] = height;

    const struct {
        int32_t name;
        GLenum format;
    } textures[] = {{record.colourTexture, colourFormat}, {record.depthTexture, depthFormat}};
    for (const auto& t : textures) {
        if (t.name == -1)
            continue;
        // Bound to unit 0 first, because the allocation and the parameters act on the texture
        // bound there.
        device.BindTextureIfChanged(0, t.name, target);
        device.textureUnits.AllocTexture(GL_TEXTURE0, t.format, width, height, samples);
        // Multisample textures have no filter or wrap state; setting it on them is a GL error.
        if (samples == 1)
            device.textureUnits.SetTexture2DParameters(GL_TEXTURE0, GL_NEAREST, GL_NEAREST, GL_CLAMP_TO_EDGE,
                                                       GL_CLAMP_TO_EDGE);
    }
    device.gl.glBindFramebuffer(GL_FRAMEBUFFER, GLuint(record.framebuffer));
    device.textureUnits.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, target,
                                             GLuint(record.colourTexture), 0);
    // The combined attachment point needs a format with both depth and stencil. The viewport masks
    // live in that stencil.
    if (record.depthTexture != -1)
        device.textureUnits.FramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, target,
                                                 GLuint(record.depthTexture), 0);
    // Binds the framebuffer again on each use, since creating the effect's targets in between may
    // leave another one bound.
    auto attachOutput = [&](GLenum attachment, int32_t texture) {
        device.gl.glBindFramebuffer(GL_FRAMEBUFFER, GLuint(record.framebuffer));
        device.textureUnits.FramebufferTexture2D(GL_FRAMEBUFFER, attachment, target, GLuint(texture), 0);
    };
    // The lit programs' second output: the highlight that bloom blurs.
    if (scene->bloom) {
        TAV::POSTPROCESS::BLOOM::DATA& bloom = scene->postprocess.BLOOM;
        // Made with the same size and sample count as the colour texture: GL treats a framebuffer
        // whose attachments differ in samples as incomplete.
        TAV::POSTPROCESS::BLOOM::InitHighlightTarget(bloom, &device, width, height, samples);
        attachOutput(GL_COLOR_ATTACHMENT1, bloom.HighLightExtract.colorTexture);
    }
    // The 3D programs' third output: the motion that the temporal
    // anti-aliasing reprojects with.
    if (scene->smaa) {
        TAV::POSTPROCESS::SMAA::DATA& smaa = scene->postprocess.SMAA;
        TAV::POSTPROCESS::SMAA::InitTargets(smaa, &device, width, height, samples);
        attachOutput(GL_COLOR_ATTACHMENT2, smaa.Velocity.colorTexture);
    }
    // Labelled once bound: a name the driver has not seen bound is no object yet.
    const struct {
        GLenum kind;
        int32_t name;
        const char* suffix;
    } labels[] = {{GL_FRAMEBUFFER, record.framebuffer, "FBO"},
                  {GL_TEXTURE, record.colourTexture, "COLOR"},
                  {GL_TEXTURE, record.depthTexture, "DEPTH"}};
    for (const auto& l : labels) {
        if (l.name == -1)
            continue;
        char text[64];
        // Gives names such as DefaultFrameBuffer_COLOR, well within the 64 characters. The length
        // of -1 below tells GL that the text is null-terminated.
        std::snprintf(text, sizeof(text), "%s_%s", "DefaultFrameBuffer", l.suffix);
        device.gl.glObjectLabel(l.kind, GLuint(l.name), -1, text);
    }
    const GLenum status = device.gl.glCheckFramebufferStatus(GL_FRAMEBUFFER);
    // An incomplete framebuffer is logged but not undone: the function still counts the build and
    // returns true.
    if (status != GL_FRAMEBUFFER_COMPLETE)
        LogPrintf("Scene: the default framebuffer of %d x %d is incomplete (0x%X); the frame is drawn into it as it is\n",
                  width, height, unsigned(status));
    scene->samples = samples;
    ++scene->framebufferBuilds;
    return true;
}

//-------------------------------------------------------------------------
// [SECTION] Passes
//-------------------------------------------------------------------------

int32_t SceneBeginFrame(GENERICVIEWER* viewer)
{
    // Runs once per frame, from RenderPasses or earlier from SceneOnRender. A second run would
    // find the taps already cleared and push a second reading into the statistics.
    VIEWER_SCENE* scene = SceneOf(viewer);
    GX_DEVICE& device = viewer->device;
    scene->statusText.clear();
    // The switches are copied to the device at the start, so a change made between frames takes
    // effect for the whole of the next one.
    device.useToneMapping = scene->toneMapping;
    device.useGammaCorrection = scene->gammaCorrection;
    device.useBloom = scene->bloom;
    device.useSSAO = scene->ssao;
    // Held keys joined with taps, so a key pressed and let go between two frames still moves the
    // camera once. Clearing the taps keeps them from counting again. While FlyCamera reports a
    // movement, another redraw is requested.
    const int32_t keyFlags = viewer->flyingCameraFlags | viewer->flyingCameraTaps;
    viewer->flyingCameraTaps = 0;
    if (viewer->settings.passFlags & VIEWER_PASS_3D) {
        if (viewer->settings.turningLights) {
            viewer->lightPresetIndex = -1;
            // The frame counter rises by one per drawn frame, so the argument changes from frame
            // to frame.
            viewer->ApplyLightPreset(viewer->frameCounter);
        }
        // The flying camera's held (or briefly pressed) movement keys.
        if (viewer->settings.flyingCamera && FlyCamera(scene->currentCamera, keyFlags, 0, 0))
            viewer->RequestRedraw();
    }
    // After the flying camera has moved and before the interfaces and PreRender run, so they find
    // this frame's camera in the view's record.
    StoreCurrentCamera(viewer, scene);
    for (int32_t i = 0; i < viewer->interfaces.count; ++i)
        viewer->interfaces[i]->BeginFrame();
    if (viewer->settings.passFlags & VIEWER_PASS_3D)
        scene->postprocess.PreRender(viewer);
    const int64_t frequency = platform::PerformanceFrequency();
    // The render time was measured before this point, so the figures shown describe earlier
    // frames, not the one now starting.
    scene->stats.PushRenderTime(viewer->renderTime, frequency);
    scene->stats.PushFrameReading(platform::PerformanceCounter(), frequency);
    viewer->frameRate = scene->stats.framesPerSecond;
    viewer->renderLoad = scene->stats.renderTime;
    if (viewer->settings.fpsTitle)
        viewer->UpdateTitle();
    return 1;
}

void SceneClear(GENERICVIEWER* viewer)
{
    VIEWER_SCENE* scene = SceneOf(viewer);
    // A one-shot request: it is read, then reset, so it clears the colour for one call.
    const GLbitfield colour = scene->clearColourRequest ? GL_COLOR_BUFFER_BIT : 0;
    scene->clearColourRequest = 0;
    // Colour is kept in a perspective view with the sky dome on, or when either keepColour switch
    // is set.
    const bool keepColour = (!CurrentViewCamera(viewer, scene).orthographic && scene->skyDome) ||
                            scene->keepColour[0] || scene->keepColour[1];
    // When colour is kept, depth alone is cleared unless the one-shot request adds colour back.
    // The stencil is left alone here; SceneOnRender clears it at the start of the frame.
    viewer->device.gl11.glClear(keepColour ? GL_DEPTH_BUFFER_BIT | colour : GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

namespace {

// A zero width or height makes the product 0. RenderViewports skips such a viewport.
bool ViewportHasArea(const VIEWPORT& viewport)
{
    return viewport.normalisedRect[2] * viewport.normalisedRect[3] > 0.0f;
}

// The 3D pass with viewports: the masks in the stencil, the main view where
// they are not (or the active viewport's camera inside its mask), then each
// viewport inside its own mask and rectangle.
void RenderViewports(GENERICVIEWER* viewer, VIEWER_SCENE* scene, const int32_t viewerRect[4])
{
    GX_DEVICE& device = viewer->device;
    // Set for the flat mask drawing alone and put back before the views are drawn.
    device.unlighted = 1;
    {
        SHADER_LIBRARY* library = GetShaderLibrary();
        GX_SCOPED_PROGRAM program(&device, library ? &library->ColorVertex_GL4 : nullptr, "GENERICVIEWER::Render");
        DrawViewportMasks(viewer, scene);
    }
    device.unlighted = 0;
    device.Enable(GL_STENCIL_TEST);
    const int32_t active = scene->activeViewport;
    if (active < 0 || active >= scene->viewportCount) {
        // Compares the lowest stencil bit: a pixel holding 0 passes and one holding 1 fails, so
        // the main view stays out of the masks.
        device.renderState.SetStencilFunc(GL_NOTEQUAL, 1, 1);
        viewer->Render3D();
    } else if (ViewportHasArea(scene->viewports[active])) {
        VIEWPORT& viewport = scene->viewports[active];
        const CAMERA saved = scene->currentCamera;
        // Called before the camera is copied, so what the hook changes is used at once. Its result
        // is ignored here, whereas the loop below skips the viewport on a nonzero one.
        if (viewport.cameraHook)
            viewport.cameraHook(&viewport, viewer, &viewport);
        // The viewport's camera in the main record, with the saved camera's
        // view id, projection, up, standard-view and flag words.
        scene->currentCamera = viewport;
        scene->currentCamera.viewId = saved.viewId;
        scene->currentCamera.orthographic = saved.orthographic;
        scene->currentCamera.yUp = saved.yUp;
        scene->currentCamera.standardView = saved.standardView;
        scene->currentCamera.flags = saved.flags;
        // Render3D runs with currentViewport at -1 and so reads the main record. The composed
        // camera goes there, and currentCamera then gets its saved value back, so the user's
        // camera is not changed by the viewport's.
        static_cast<CAMERA&>(scene->mainCamera) = scene->currentCamera;
        scene->currentCamera = saved;
        device.renderState.SetStencilFunc(GL_EQUAL, 1, 1);
        device.SetViewport(viewport.rect);
        viewer->Render3D();
    }
    for (int32_t i = 0; i < scene->viewportCount; ++i) {
        // Selects viewport i as the current view for whatever resolves its camera during the
        // passes. It must go back to -1 after the loop, or later lookups would use the last
        // viewport.
        viewer->currentViewport = i;
        VIEWPORT& viewport = scene->viewports[i];
        if (!ViewportHasArea(viewport))
            continue;
        // The viewport is its own camera record: what the hook set is kept
        // even when it asks to skip the viewport.
        if (viewport.cameraHook && viewport.cameraHook(&viewport, viewer, &viewport) != 0)
            continue;
        device.renderState.SetStencilFunc(GL_EQUAL, 1, 1);
        device.SetViewport(viewport.rect);
        int32_t scissor[4];
        std::memcpy(scissor, device.scissor, sizeof(scissor));
        // glClear ignores the viewport rectangle and the stencil test but obeys the scissor.
        // Without the scissor the depth clear below would wipe the whole framebuffer instead of
        // this viewport's part. A nonzero result means the test was off and has to be switched off
        // again.
        const int scissorWasOff = device.Enable(GL_SCISSOR_TEST);
        device.SetScissor(viewport.rect);
        viewer->RenderCastShadow();
        // Drops the depth the main view left in this rectangle, which would otherwise hide parts
        // of the viewport's own scene.
        device.gl11.glClear(GL_DEPTH_BUFFER_BIT);
        viewer->Render3D();
        device.SetScissor(scissor);
        if (scissorWasOff)
            device.Disable(GL_SCISSOR_TEST);
    }
    // Off before the post-processing, which would otherwise be confined by the last stencil
    // comparison.
    device.Disable(GL_STENCIL_TEST);
    viewer->currentViewport = -1;
    device.SetViewport(viewerRect);
    // Once for the whole picture, after the last viewport and with the full rectangle back in
    // place.
    scene->postprocess.PostRender3D(viewer);
}

// The passes of one frame inside the default framebuffer (the viewer's
// frame begun already when begun).
void RenderPasses(GENERICVIEWER* viewer, VIEWER_SCENE* scene, bool begun)
{
    GX_DEVICE& device = viewer->device;
    device.SetClearColor(viewer->clearColor[0], viewer->clearColor[1], viewer->clearColor[2],
                         viewer->clearColor[3]);
    const int64_t frequency = platform::PerformanceFrequency();
    // A zero frequency leaves the previous time and avoids a division by zero. A counter of
    // 25,000,000 at 10,000,000 per second gives 2500 ms, so 2.5 seconds.
    if (frequency > 0) {
        const uint64_t ms = uint64_t(platform::PerformanceCounter()) * 1000u / uint64_t(frequency);
        device.time = float(double(ms) * 0.001);
    }
    GX_SCOPED_DEBUG_GROUP group(&device, "Render");
    // The frame starts in the main view, so BeginFrame stores the current camera in the main
    // record.
    viewer->currentViewport = -1;
    if (!begun)
        viewer->BeginFrame();
    const uint32_t passes = viewer->settings.passFlags;
    if (passes & VIEWER_PASS_3D) {
        GX_SCOPED_DEBUG_GROUP group3D(&device, "Render3D");
        viewer->ClearBuffers();
        device.unlighted = 0;
        int32_t viewerRect[4];
        // Kept aside because the passes may set other viewports; it is what gets restored after
        // them.
        std::memcpy(viewerRect, device.viewport, sizeof(viewerRect));
        std::memcpy(scene->passViewport, viewerRect, sizeof(viewerRect));
        viewer->RenderCastShadow();
        // Reset again, as the shadow pass may have changed it.
        device.unlighted = 0;
        if (scene->viewportCount <= 0) {
            viewer->Render3D();
            scene->postprocess.PostRender3D(viewer);
            // Restored only when it differs, which saves a redundant state change.
            if (std::memcmp(device.viewport, viewerRect, sizeof(viewerRect)) != 0)
                device.SetViewport(viewerRect);
        } else {
            RenderViewports(viewer, scene, viewerRect);
        }
    }
    if (passes & VIEWER_PASS_2D) {
        GX_SCOPED_DEBUG_GROUP group2D(&device, "Render2D");
        viewer->Render2D();
    }
    // Outside the tests of the passes, so it also runs for a frame without a 3D pass, and ahead of
    // the UI.
    scene->postprocess.SetViewer(viewer);
    if (passes & VIEWER_PASS_UI) {
        GX_SCOPED_DEBUG_GROUP groupUI(&device, "RenderImGUI");
        viewer->RenderImGUI();
    }
}

} // namespace

//-------------------------------------------------------------------------
// [SECTION] Paint
//-------------------------------------------------------------------------

void SceneOnRender(GENERICVIEWER* viewer)
{
    VIEWER_SCENE* scene = SceneOf(viewer);
    GX_DEVICE& device = viewer->device;
    // The device records what the call returns rather than the switch itself, and the mouse ray at
    // the end relies on that value.
    device.reversedZ = ApplyDepthConvention(device, scene->reversedDepth);
    scene->samples = scene->multisample ? 4 : 1;

    int32_t width = 0, height = 0;
    platform::NativeWindowDrawableSize(viewer->window, &width, &height);
    const int32_t rect[4] = {0, 0, width, height};
    device.SetViewport(rect);
    std::memcpy(scene->passViewport, rect, sizeof(rect));
    // EndFrame is still called on this path, so the frame is closed even though nothing was drawn.
    // The framebuffer keeps its last size.
    if (width <= 0 || height <= 0) {
        // A window without pixels (minimised) has nothing to draw into.
        viewer->EndFrame();
        return;
    }
    UpdateViewportRects(scene->viewports, scene->viewportCount, width, height);
    // A rebuilt framebuffer has new, undefined contents, so there is no earlier picture left to
    // draw over.
    if (UpdateDefaultFrameBuffer(viewer, scene, width, height, GL_RGBA8,
                                 DefaultFrameBufferDepthFormat(viewer->settings.passFlags)))
        viewer->keptUiPicture.Forget();
    // A window of UI alone that keeps its picture draws again only what
    // changed, over what the framebuffer holds from its last frame.
    bool kept = false, begun = false;
    if (viewer->keepUiPicture && viewer->settings.passFlags == VIEWER_PASS_UI && viewer->gui.IsInitialised()) {
        // The frame has to begin before DrawOver can tell what changed. begun carries this to
        // RenderPasses, so a picture that could not be kept does not begin its frame twice.
        viewer->BeginFrame();
        begun = true;
        const GLenum previousMode = viewer->gui.ResetPolygonMode(&device);
        kept = viewer->keptUiPicture.DrawOver(&device, &viewer->gui, scene->framebufferSize[0],
                                              scene->framebufferSize[1], viewer->clearColor,
                                              static_cast<uint32_t>(scene->framebuffer.framebuffer));
        // Put back whether or not the picture was kept, since the full path below may follow.
        device.renderState.SetPolygonMode(previousMode);
        // The full path counts its own frame, so the counter rises once either way.
        if (kept)
            ++viewer->frameCounter;
    }
    if (!kept) {
        viewer->keptUiPicture.Forget(); // drawn over here
        GX_SCOPED_FRAMEBUFFER bind(&device, scene->framebuffer.framebuffer);
        device.SetClearColor(viewer->clearColor[0], viewer->clearColor[1], viewer->clearColor[2],
                             viewer->clearColor[3]);
        // Includes the stencil, so the viewport masks start from a cleared buffer. SceneClear does
        // not touch it.
        device.gl11.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        ++viewer->frameCounter;
        // The frame's program for the 3D and 2D passes' draws that choose
        // none. The UI draws with its own: a frame of UI alone neither binds
        // nor builds it (a program's first use compiles it).
        SHADER_LIBRARY* library = GetShaderLibrary();
        const bool drawsWithFrameProgram = (viewer->settings.passFlags & (VIEWER_PASS_3D | VIEWER_PASS_2D)) != 0;
        // A null program stands for none, either because no library exists or because the frame is
        // UI alone.
        GX_SCOPED_PROGRAM program(&device, library && drawsWithFrameProgram ? &library->DefaultShader : nullptr,
                                  "GENERICVIEWER::OnRender");
        RenderPasses(viewer, scene, begun);
    }

    // From here the window is the draw target and the offscreen framebuffer the read source. The
    // order matters: binding GL_FRAMEBUFFER sets both, so the read binding must come after it.
    device.gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
    device.gl.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    device.gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(scene->framebuffer.framebuffer));
    device.gl11.glDrawBuffer(GL_BACK);
    const int32_t w = scene->framebufferSize[0], h = scene->framebufferSize[1];
    // Source and destination rectangles are equal because a multisampled source is resolved by
    // this blit, and GL does not allow that to scale. Just the colour is copied; depth and stencil
    // stay offscreen.
    device.gl.glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    // Read-backs of the window (the video recorder, the tests) read the back buffer.
    device.gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);

    viewer->EndFrame();
    // Built after the passes from the matrices and viewport they left on the device, so picking
    // matches the picture just drawn.
    BuildMouseRay(viewer->input.x, viewer->input.y, height, device.model, device.view, device.projection,
                  device.viewport, device.reversedZ, CurrentViewCamera(viewer, scene), scene->mouseRay);
}
