// The kept UI picture, drawn again only where the frame changed.
#include "shell/ui/gui_kept_frame.h"

#include "shell/gl/gx_device.h"
#include "shell/ui/gui_backend.h"
#include "shell/ui/gui_font.h"
#include "shell/viewer/shader_program.h"

#include <cstring>

namespace {

// Only font atlases and "no texture": the draw data tells all that they draw.
bool DrawsOnlyKnownTextures(const GX_DEVICE* device, const std::vector<GUI_DRAWN_TRIANGLE>& triangles)
{
    // The last texture that passed the check. Runs of triangles with the same texture then ask
    // IsFontAtlasTexture once, not once per triangle.
    int32_t known = static_cast<int32_t>(GUI_NO_TEXTURE);
    for (const GUI_DRAWN_TRIANGLE& triangle : triangles) {
        if (triangle.texture == known || triangle.texture == static_cast<int32_t>(GUI_NO_TEXTURE))
            continue;
        if (!IsFontAtlasTexture(device, triangle.texture))
            return false;
        known = triangle.texture;
    }
    return true;
}

} // namespace

void GUI_KEPT_FRAME::Release(GX_DEVICE* device)
{
    // GL names mean something only in the context that made them. With another context current the
    // handles are dropped without GL calls, since the same names could belong to other objects
    // there.
    if (device && device->context && device->context == pictureContext)
        picture.Release(device);
    picture = GX_RENDER_TARGET();
    pictureContext = nullptr;
    drawnValid = false;
}

bool GUI_KEPT_FRAME::Draw(GX_DEVICE* device, GUI* gui, int32_t width, int32_t height, const float clearColour[4],
                          uint32_t destination)
{
    if (!device || !device->context || width <= 0 || height <= 0 ||
        !device->HasEntryPoint(GX_ENTRY_glBlitFramebuffer)) {
        drawnValid = false;
        return false;
    }
    if (pictureContext != device->context || picture.width != width || picture.height != height) {
        Release(device);
        picture.Create(device, width, height);
        pictureContext = device->context;
        // Release has already cleared drawnValid, so a failed creation can't leave a later frame
        // trusting old content.
        if (picture.framebuffer == -1)
            return false;
    }
    if (!DrawOver(device, gui, width, height, clearColour, static_cast<uint32_t>(picture.framebuffer)))
        return false;
    // glBlitFramebuffer is clipped by the scissor test, so a leftover box would cut the copy.
    GX_SCOPED_DISABLE scissorTest(device, GL_SCISSOR_TEST);
    device->BlitFromTarget(picture, destination);
    return true;
}

bool GUI_KEPT_FRAME::DrawOver(GX_DEVICE* device, GUI* gui, int32_t width, int32_t height, const float clearColour[4],
                              uint32_t framebuffer)
{
    const ImDrawData* data = gui ? gui->FrameDrawData() : nullptr;
    const GuiShader* shader = GetThreadGuiShader();
    // All refusals come before the first GL drawing call, which leaves the framebuffer as it was.
    // Clearing drawnValid makes the next accepted frame whole, because the plain drawing that
    // follows is not recorded in drawn.
    if (!data || !device || !device->context || width <= 0 || height <= 0 || !shader || gui->fontUploadPending ||
        !CollectDrawnTriangles(data, &next) || !DrawsOnlyKnownTextures(device, next)) {
        drawnValid = false;
        return false;
    }
    // A change in any of these alters pixels without altering a triangle, so comparing the two
    // triangle lists would miss it.
    const bool whole = !drawnValid || drawnContext != device->context || drawnFramebuffer != framebuffer ||
                       drawnSize[0] != width || drawnSize[1] != height ||
                       std::memcmp(drawnClear, clearColour, sizeof drawnClear) != 0 ||
                       drawnFontUploads != FontAtlasUploadCount() || drawnProgram != shader->programId ||
                       data->DisplaySize.x != static_cast<float>(width) ||
                       data->DisplaySize.y != static_cast<float>(height);
    GUI_PIXEL_RECT damage;
    if (whole) {
        damage.x1 = width;
        damage.y1 = height;
    } else {
        damage = DamageBetween(drawn, next, width, height);
    }
    // With a height of 600, damage from y 10 to 30 becomes a box starting at 600 - 30 = 570 and 20
    // high.
    if (!damage.Empty()) {
        // The scissor box counts from the bottom edge.
        const int32_t box[4] = {damage.x0, height - damage.y1, damage.x1 - damage.x0, damage.y1 - damage.y0};
        GX_SCOPED_FRAMEBUFFER bind(device, static_cast<int32_t>(framebuffer));
        {
            // glClear obeys the scissor box, so pixels outside the damage survive. The device's
            // own box is put back before gui->Draw, which gets the damage box as an argument.
            int32_t savedScissor[4];
            std::memcpy(savedScissor, device->scissor, sizeof savedScissor);
            GX_SCOPED_ENABLE scissorTest(device, GL_SCISSOR_TEST);
            device->SetScissor(box);
            device->gl11.glClearColor(clearColour[0], clearColour[1], clearColour[2], clearColour[3]);
            device->gl11.glClear(GL_COLOR_BUFFER_BIT);
            device->SetScissor(savedScissor);
        }
        gui->Draw(device, box);
    }
    (whole ? wholeFrames : partFrames).fetch_add(1);
    lastDamage = damage;
    // Swapping hands the old list's storage to next for the following frame. It happens for empty
    // damage too, when both lists give the same picture.
    drawn.swap(next);
    drawnValid = true;
    drawnContext = device->context;
    drawnFramebuffer = framebuffer;
    drawnSize[0] = width;
    drawnSize[1] = height;
    std::memcpy(drawnClear, clearColour, sizeof drawnClear);
    drawnFontUploads = FontAtlasUploadCount();
    drawnProgram = shader->programId;
    return true;
}
