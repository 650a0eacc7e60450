// The kept UI picture: a window whose frames draw the UI alone keeps its last
// picture in a texture of its own and draws again only where the new frame
// differs from the last one (gui_damage.h), then copies the picture to the
// window. A caret's blink redraws the caret's few pixels, not the window.
//
// The whole picture is drawn again at the first frame, after a change of
// size, clear colour, GL context or UI program, after any font atlas's
// pixels changed, and whenever either frame draws a texture other than a
// font atlas (whose pixels the draw data does not tell) or through a
// callback. Then, and when the GL context cannot hold the picture, the frame
// is left to the plain drawing (Draw answers false). A window that already
// draws into a framebuffer of its own and copies it to the window (the scene
// renderer's) keeps the picture there (DrawOver).
#pragma once

#include "shell/gl/render_target.h"
#include "shell/ui/gui_damage.h"

#include <atomic>
#include <cstdint>
#include <vector>

struct GUI;
struct GX_DEVICE;

struct GUI_KEPT_FRAME {
    // Draws the GUI's last ended frame into the kept picture (width x height,
    // cleared to clearColour under the UI) and copies it to the destination
    // framebuffer (the window's by default) over the device's viewport;
    // false when the frame must be drawn the plain way.
    bool Draw(GX_DEVICE* device, GUI* gui, int32_t width, int32_t height, const float clearColour[4],
              uint32_t destination = 0);
    // The same over a framebuffer of the caller's (width x height) that holds
    // what the last DrawOver drew into it, untouched since: only what changed
    // is drawn again there. Nothing is copied; false when the frame must be
    // drawn the plain way (the framebuffer is left as it was).
    bool DrawOver(GX_DEVICE* device, GUI* gui, int32_t width, int32_t height, const float clearColour[4],
                  uint32_t framebuffer);
    // The caller's framebuffer no longer holds what DrawOver drew (it was
    // made again): the next frame is drawn whole.
    void Forget() { drawnValid = false; }
    // Lets the picture go, with the device's context current; it is made
    // again at the next Draw.
    void Release(GX_DEVICE* device);

    // Frames drawn whole, frames drawn only inside their damage (tests and
    // benchmarks read them, from any thread), and the last frame's damage.
    std::atomic<int64_t> wholeFrames{0};
    std::atomic<int64_t> partFrames{0};
    GUI_PIXEL_RECT lastDamage;

private:
    GX_RENDER_TARGET picture;
    const void* pictureContext = nullptr; // the GL context the picture belongs to
    const void* drawnContext = nullptr;   // the GL context and framebuffer DrawOver drew last into
    uint32_t drawnFramebuffer = 0;
    int32_t drawnSize[2] = {0, 0};
    std::vector<GUI_DRAWN_TRIANGLE> drawn; // what the picture shows
    std::vector<GUI_DRAWN_TRIANGLE> next;
    bool drawnValid = false;
    float drawnClear[4] = {};
    uint32_t drawnFontUploads = 0;
    int32_t drawnProgram = -1;
};
