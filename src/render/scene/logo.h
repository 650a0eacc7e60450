// The logo in the viewer's bottom-right corner: its record (one for the
// process, loaded once by the viewer's initialisation) and where it goes in
// the 2D pass's pixel space, where (0, 0) is the window's top-left corner and
// y grows upward (the window spans y from 0 down to -H).
#pragma once

#include <cstddef>
#include <cstdint>

struct GX_DEVICE;

namespace LOGO {

// The logo picture's resource blob (type 256).
constexpr uint32_t kLogoResourceId = 107;

struct LOGO_DATA {
    int32_t texture = -1; // -1: not loaded
    int32_t width = 0, height = 0;
    int32_t rightMargin = 0, bottomMargin = 0; // extra, beyond the 10 pixels
    int32_t visible = 0;
    float scale = 1.0f;

    // Makes the texture from the program's logo picture once (texture -1);
    // 1 when it is available. A picture that does not decode resets the
    // record and shows "Logo not found" (caption "Logo Error"), then 0.
    int32_t Load(GX_DEVICE* device);
    // The same from PNG bytes.
    int32_t LoadFromBytes(GX_DEVICE* device, const uint8_t* bytes, size_t size);
    // Draws the logo (PlaceLogo) in the 2D pass's pixel space with the
    // textured program, white; 1 when drawn, 0 without a texture or when not
    // visible.
    int32_t Draw2DLogo(GX_DEVICE* device, int32_t viewerWidth, int32_t viewerHeight);
};

struct LOGO_PLACEMENT {
    float left;    // x of the left edge
    float centreY; // y of the centre in the pixel space above
    float width, height;
};

// 10 pixels in from the right and bottom edges; on a small window the left
// edge stays at least 10 pixels from the left edge and the top at least 10
// pixels below the top edge (the logo then moves down).
LOGO_PLACEMENT PlaceLogo(const LOGO_DATA& logo, int32_t viewerWidth, int32_t viewerHeight);

} // namespace LOGO

// The blocked message's left edge, centred by the estimate
// (W - length x (character width / 2)) / 2 in integer halvings.
int32_t BlockedMessageX(int32_t viewerWidth, int32_t length, int32_t characterWidth);
