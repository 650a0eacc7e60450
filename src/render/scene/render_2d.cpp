// The viewer's 2D pass and the viewports' stencil masks and borders.
//
// Index of this file:
// [SECTION] Drawing helpers
// [SECTION] Viewport masks and borders
// [SECTION] Texts
// [SECTION] 2D pass
#include "render/scene/viewer_scene.h"

#include "render/shaders/shader_library.h"
#include "shell/gl/gx_immediate.h"

#include <cstring>

namespace {

//-------------------------------------------------------------------------
// [SECTION] Drawing helpers
//-------------------------------------------------------------------------

SHADER_PROGRAM* ColourProgram()
{
    // Null while there is no shader library, so callers must allow for a null program.
    SHADER_LIBRARY* library = GetShaderLibrary();
    return library ? &library->ColorVertex_Unlighted : nullptr;
}

// Only stores the colour in the device's state. FillRect and DrawText take it from there, so it
// has to be set before they are called.
void SetColour(GX_DEVICE& device, float r, float g, float b, float a)
{
    float* c = device.renderState.currentColor;
    c[0] = r;
    c[1] = g;
    c[2] = b;
    c[3] = a;
}

// The rectangle (x0, y0) - (x1, y1) as two triangles in the current colour.
void FillRect(GX_DEVICE& device, float x0, float y0, float x1, float y1)
{
    // Both triangles run counter-clockwise as long as x0 < x1 and y0 < y1. The 2D pass culls
    // faces, so reordering the vertices of one triangle or swapping one pair of corners would turn
    // it the other way.
    GX_SCOPED_PRIMITIVE triangles(&device, GL_TRIANGLES, GX_IM_POSITIONS | GX_IM_COLORS);
    GX_IMMEDIATE_BATCH& batch = device.immediateBatch;
    batch.Vertex3f(x1, y0, 0.0f);
    batch.Vertex3f(x1, y1, 0.0f);
    batch.Vertex3f(x0, y0, 0.0f);
    batch.Vertex3f(x0, y0, 0.0f);
    batch.Vertex3f(x1, y1, 0.0f);
    batch.Vertex3f(x0, y1, 0.0f);
}

// The disk (or ring with inner > 0) inscribed in the bounds, whose y is
// shifted by yShift (0 for window pixels from the bottom, -H for the 2D
// pass's top-origin space).
void FillEllipse(GX_DEVICE& device, const int32_t bounds[4], double yShift, double inner)
{
    const double halfWidth = (bounds[2] - bounds[0]) / 2.0, halfHeight = (bounds[3] - bounds[1]) / 2.0;
    // Also keeps the division by halfWidth below from dividing by zero.
    if (halfWidth <= 0.0)
        return;
    GX_SCOPED_MODEL_MATRIX keep(&device);
    device.model.Translate(bounds[0] + halfWidth, bounds[1] + halfHeight + yShift, 0.0);
    // A circle of radius halfWidth is squashed in y. Bounds (10, 20) - (110, 70) give half sizes
    // 50 and 25, hence a disk of radius 50 around (60, 45 + yShift) with y scaled by 0.5. The
    // inner radius is squashed alike.
    device.model.Scale(1.0, halfHeight / halfWidth, 1.0);
    device.DrawDisk(halfWidth, 180, inner);
}

bool HasArea(const VIEWPORT& viewport)
{
    // Elements 2 and 3 count as width and height here, whereas those of `bounds` are the far
    // corner.
    return viewport.normalisedRect[2] * viewport.normalisedRect[3] > 0.0f;
}

} // namespace

//-------------------------------------------------------------------------
// [SECTION] Viewport masks and borders
//-------------------------------------------------------------------------

void DrawViewportMasks(GENERICVIEWER* viewer, VIEWER_SCENE* scene)
{
    GX_DEVICE& device = viewer->device;
    // The masks are drawn with whatever program the caller has made current; none is bound here.
    if (scene->viewportCount <= 0 || !device.currentProgram)
        return;
    const double W = scene->passViewport[2], H = scene->passViewport[3];
    GX_SCOPED_MATRICES keepMatrices(&device);
    // (0, 0) bottom-left, one unit per pixel; depth is not tested.
    device.projection.Identity();
    device.view.Identity();
    device.model.Identity();
    // With W = 800, pixel x = 400 lands at -1 + 400 * 2 / 800 = 0, the middle of clip space, and x
    // = 800 at 1.
    device.model.Translate(-1.0, -1.0, 0.0);
    device.model.Scale(2.0 / W, 2.0 / H, 1.0);
    GX_SCOPED_ENABLE blend(&device, GL_BLEND);
    GX_SCOPED_ENABLE stencil(&device, GL_STENCIL_TEST);
    GX_SCOPED_DISABLE depth(&device, GL_DEPTH_TEST);
    GX_SCOPED_COLOR keepColour(&device);
    const int32_t drawing2D = device.drawing2D;
    device.drawing2D = 1;
    device.gl11.glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glClearStencil(0);
    // Pixels outside every viewport keep this 0, so the clear has to come before the shapes are
    // drawn.
    device.gl11.glClear(GL_STENCIL_BUFFER_BIT);
    glStencilOp(GL_REPLACE, GL_REPLACE, GL_REPLACE);
    for (int32_t i = 0; i < scene->viewportCount; ++i) {
        const VIEWPORT& viewport = scene->viewports[i];
        if (!HasArea(viewport))
            continue;
        // Every viewport writes the same value 1, so overlapping viewports merge into one mask and
        // can't be told apart by it.
        device.renderState.SetStencilFunc(GL_ALWAYS, 1, 1);
        // The stencil alone changes: the colour writes are off (an invisible
        // colour of alpha 0 would not do, the colour programs discard it).
        SetColour(device, 1.0f, 0.0f, 0.0f, 1.0f);
        if (viewport.elliptical)
            FillEllipse(device, viewport.bounds, 0.0, 0.0);
        else
            FillRect(device, float(viewport.bounds[0]), float(viewport.bounds[1]), float(viewport.bounds[2]),
                     float(viewport.bounds[3]));
    }
    // Later drawing with the stencil test on then leaves the mask as it is.
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    device.ResetColorMask();
    device.drawing2D = drawing2D;
    glFlush();
}

void DrawViewportBorders(GENERICVIEWER* viewer, VIEWER_SCENE* scene)
{
    GX_DEVICE& device = viewer->device;
    const float H = float(scene->passViewport[3]);
    for (int32_t i = 0; i < scene->viewportCount; ++i) {
        const VIEWPORT& viewport = scene->viewports[i];
        const int32_t b = viewport.borderWidth;
        if (b <= 0 || !HasArea(viewport))
            continue;
        SetColour(device, viewport.borderColor[0], viewport.borderColor[1], viewport.borderColor[2],
                  viewport.borderColor[3]);
        if (viewport.elliptical) {
            const double outer = (viewport.bounds[2] - viewport.bounds[0]) / 2.0;
            // The ring's thickness is squashed with the ellipse: for half sizes 50 and 25 and a
            // border of 4, the inner radius 46 leaves 4 pixels at the sides but 2 at the top and
            // bottom.
            FillEllipse(device, viewport.bounds, -double(H), outer - b);
            continue;
        }
        const float x0 = float(viewport.bounds[0]), x1 = float(viewport.bounds[2]);
        // The bounds count up from the window's bottom, while the 2D pass has its bottom at -H.
        // With H = 600, y = 100 becomes -500.
        const float y0 = float(viewport.bounds[1]) - H, y1 = float(viewport.bounds[3]) - H;
        // The side strips stop short of the top and bottom ones, so no corner is covered twice and
        // a translucent border keeps an even tone.
        FillRect(device, x0, y0, x1, y0 + b);         // bottom
        FillRect(device, x0, y1 - b, x1, y1);         // top
        FillRect(device, x0, y0 + b, x0 + b, y1 - b); // left
        FillRect(device, x1 - b, y0 + b, x1, y1 - b); // right
    }
}

//-------------------------------------------------------------------------
// [SECTION] Texts
//-------------------------------------------------------------------------

namespace {

// The GL font of the pass's texts: the viewer's face and size, else a
// 13-pixel "DejaVu Sans"; false when no face could be opened (the texts are
// then left out).
bool EnsureFont(GENERICVIEWER* viewer, VIEWER_SCENE* scene)
{
    // One attempt per scene: a failure isn't repeated on each frame, and a face or size changed in
    // the viewer afterwards has no effect on the font already made.
    if (scene->fontTried)
        return scene->font.texture != 0;
    scene->fontTried = 1;
    const char* face = viewer->fontFace[0] ? viewer->fontFace : "DejaVu Sans";
    const int32_t pixels = viewer->fontSize > 0 ? viewer->fontSize : 13;
    GX_FONT_FACE* opened = OpenFontFace(face, pixels, false, false);
    // The fallback face keeps the pixel size asked for by the viewer.
    if (!opened)
        opened = OpenFontFace("DejaVu Sans", pixels, false, false);
    if (!opened)
        return false;
    const int32_t made = viewer->device.CreateFontTexture(opened, &scene->font, -1, false, true);
    // Released before the result is checked, so that the failing path frees the face too.
    DeleteFontFace(opened);
    if (!made || scene->font.texture == 0)
        return false;
    // The width of '0' stands in for all characters, both as the margin and in placing the blocked
    // message. The glyph array starts at GX_FONT_FIRST_CHAR, hence the offset.
    scene->characterWidth = scene->font.glyphs['0' - GX_FONT_FIRST_CHAR].width;
    scene->textMargin = scene->characterWidth;
    return true;
}

// The position is in the pass's pixel space, so y is negative inside the window.
void DrawText(GENERICVIEWER* viewer, VIEWER_SCENE* scene, const std::string& text, int32_t x, int32_t y)
{
    GX_TEXT_PARAMS params;
    params.x = x;
    params.y = y;
    std::memcpy(params.color, viewer->device.renderState.currentColor, sizeof(params.color));
    DrawGLText(&scene->font, &viewer->device, &GetShaderLibrary()->ColorVertex_Textured, GL_TEXTURE0, text.c_str(), &params,
               int32_t(text.size()), true);
}

} // namespace


//-------------------------------------------------------------------------
// [SECTION] 2D pass
//-------------------------------------------------------------------------

void SceneRender2D(GENERICVIEWER* viewer)
{
    VIEWER_SCENE* scene = SceneOf(viewer);
    GX_DEVICE& device = viewer->device;
    const int32_t W = scene->passViewport[2], H = scene->passViewport[3];
    // Also guards the aspect ratio and the pixel scale below against division by zero.
    if (W <= 0 || H <= 0)
        return;
    GX_SCOPED_MATRICES keepMatrices(&device);
    device.unlighted = 1;
    device.projection.Identity();
    device.view.Identity();
    device.model.Identity();
    GX_SCOPED_DISABLE depthTest(&device, GL_DEPTH_TEST);
    const GLenum polygonMode = device.renderState.SetPolygonMode(GL_FILL);
    const int32_t depthWrite = device.depthWrite;
    device.DisableDepthWrite();
    GX_SCOPED_ENABLE blend(&device, GL_BLEND);
    GX_SCOPED_ENABLE cull(&device, GL_CULL_FACE);
    const bool cullBack = device.cullBack != 0;
    device.SetCullFace(true);
    GX_SCOPED_BLEND blendState(&device);
    // The GL_ZERO, GL_ONE pair leaves the alpha already in the framebuffer unchanged; only the
    // colour is blended.
    device.renderState.SetBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    GX_SCOPED_COLOR keepColour(&device);
    const int32_t drawing2D = device.drawing2D;
    device.drawing2D = 1;
    {
        GX_SCOPED_PROGRAM program(&device, ColourProgram(), "GENERICVIEWER::Render2D");
        // Drawn with identity matrices, so the viewer and the interfaces work in clip space and
        // get the aspect ratio to correct for it. With the depth test off, whatever is drawn later
        // covers what came before.
        viewer->Draw2D(float(W) / float(H));
        if (viewer->interfaces.count > 0) {
            GX_SCOPED_DEBUG_GROUP group(&device, "Render2D::INTERFACES");
            for (int32_t i = 0; i < viewer->interfaces.count; ++i) {
                VIEWER_INTERFACE* face = viewer->interfaces[i];
                if (face->IsVisible())
                    face->Render2D(float(W) / float(H));
            }
        }

        // Window pixels: (0, 0) top-left, y upward, the window from 0 down to -H.
        device.model.Identity();
        // For W = 800 and H = 600, the point (400, -300) maps to (0, 0) and (0, -600) to the
        // bottom-left corner (-1, -1).
        device.model.Translate(-1.0, 1.0, 0.0);
        device.model.Scale(2.0 / W, 2.0 / H, 1.0);
        DrawViewportBorders(viewer, scene);

        if (viewer->settings.statusBar) {
            const bool font = EnsureFont(viewer, scene);
            // Two text lines high; without a font the height is 0 and the rectangle below covers
            // nothing.
            const float band = font ? 2.0f * scene->font.lineHeight : 0.0f;
            SetColour(device, 1.0f, 1.0f, 1.0f, 0.7f);
            FillRect(device, 0.0f, -float(H), float(W), -float(H) + band);
            if (font && !scene->statusText.empty()) {
                SetColour(device, 0.0f, 0.0f, 0.0f, 1.0f);
                DrawText(viewer, scene, scene->statusText, scene->textMargin, -H + scene->textMargin);
            }
        }
        if (viewer->settings.inputBlocked) {
            SetColour(device, 0.5f, 0.8f, 0.7f, 0.5f);
            FillRect(device, 0.0f, -float(H), float(W), 0.0f);
            std::string message;
            {
                // The message is copied under the lock and drawn after it is let go, so a thread
                // setting it never waits for the drawing.
                std::lock_guard<std::mutex> guard(scene->blockedMessageLock);
                message = scene->blockedMessage;
            }
            if (!message.empty() && EnsureFont(viewer, scene)) {
                SetColour(device, 1.0f, 1.0f, 1.0f, 1.0f);
                DrawText(viewer, scene, message, BlockedMessageX(W, int32_t(message.size()), scene->characterWidth),
                         -(H / 2));
            }
        }
    }
    if (!scene->logoLoadTried) {
        // Set before loading, so that a failed load isn't tried again on every frame.
        scene->logoLoadTried = 1;
        scene->logo.Load(&device);
    }
    if (scene->logo.texture > 0)
        scene->logo.visible = scene->hideLogo ? 0 : 1;
    scene->logo.Draw2DLogo(&device, W, H);
    viewer->Draw2DOverlay();

    // These states have no scoped object and are put back by hand, so a return added between their
    // change and this point would leave them altered.
    device.drawing2D = drawing2D;
    device.SetCullFace(cullBack);
    if (depthWrite)
        device.EnableDepthWrite();
    device.renderState.SetPolygonMode(polygonMode);
}
