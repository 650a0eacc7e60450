// The logo: its texture, where it goes and its drawing; the blocked
// message's position.
#include "render/scene/logo.h"

#include "core/resource_blob.h"
#include "render/shaders/shader_library.h"
#include "shell/gl/gx_device.h"
#include "shell/gl/gx_immediate.h"
#include "shell/gl/png_image.h"

#include <algorithm>
#include <cstring>

namespace LOGO {

// Turns the logo picture into a texture, works out its place in the bottom-right corner and draws
// it there as a textured quad. Load finds the embedded picture and hands it to LoadFromBytes,
// which fills the LOGO_DATA record; Draw2DLogo draws nothing until that has succeeded, then takes
// its rectangle from PlaceLogo. A failed load puts the whole record back to its defaults, so a
// later call tries again. BlockedMessageX stands apart and only centres a text.
int32_t LOGO_DATA::LoadFromBytes(GX_DEVICE* device, const uint8_t* bytes, size_t size)
{
    if (texture == -1) {
        // Rows bottom-up: texture coordinate 1 is the picture's top row, as
        // the 2D pass draws it with y upward.
        GX_IMAGE* image = bytes && size ? LoadPngImage(size, bytes, GX_PNG_FROM_MEMORY, false) : nullptr;
        int32_t w = 0, h = 0;
        if (image && !device) {
            FreeImage(image);
            image = nullptr;
        }
        texture = image ? device->TextureFromImage(image, &w, &h) : -1;
        if (texture == 0)
            texture = -1;
        width = w;
        height = h;
    }
    if (texture < 0 || width * height == 0) {
        *this = LOGO_DATA();
        ShowGlMessageBox("Logo not found", "Logo Error", GX_MB_ICONERROR, GX_MB_WAIT);
        return 0;
    }
    visible = 1;
    return 1;
}

int32_t LOGO_DATA::Load(GX_DEVICE* device)
{
    size_t size = 0;
    // With a texture already made the lookup is skipped; LoadFromBytes then ignores the null bytes
    // and just makes the logo visible again.
    const uint8_t* bytes = texture == -1 ? FindResourceBlob(GX_PNG_RESOURCE_TYPE, kLogoResourceId, &size) : nullptr;
    return LoadFromBytes(device, bytes, size);
}

int32_t LOGO_DATA::Draw2DLogo(GX_DEVICE* device, int32_t viewerWidth, int32_t viewerHeight)
{
    if (texture < 1 || !visible)
        return 0;
    SHADER_LIBRARY* library = GetShaderLibrary();
    if (!library)
        return 0;
    const LOGO_PLACEMENT place = PlaceLogo(*this, viewerWidth, viewerHeight);
    GX_SCOPED_MODEL_MATRIX keep(device);
    // The quad below spans -0.5 to 0.5 about the origin, so it is moved to the logo's centre and
    // scaled by the full width and height.
    device->model.Translate(place.left + place.width / 2.0, place.centreY, 0.0);
    device->model.Scale(place.width, place.height, 1.0);
    GX_SCOPED_COLOR keepColour(device);
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    std::memcpy(device->renderState.currentColor, white, sizeof(white));
    GX_SCOPED_PROGRAM program(device, &library->ColorVertex_Textured, "LOGO::LOGO_DATA::Draw2DLogo");
    GX_SCOPED_TEXTURE bound(device, GL_TEXTURE0, texture, GL_TEXTURE_2D);
    GX_SCOPED_PRIMITIVE triangles(device, GL_TRIANGLES, GX_IM_POSITIONS | GX_IM_COLORS | GX_IM_TEXCOORDS);
    GX_IMMEDIATE_BATCH& batch = device->immediateBatch;
    const float corners[6][2] = {{0.5f, 0.5f}, {-0.5f, 0.5f}, {-0.5f, -0.5f},
                                 {-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}};
    for (const auto& c : corners) {
        // Adding 0.5 maps the corner range -0.5 to 0.5 onto texture coordinates 0 to 1.
        batch.TexCoord2f(c[0] + 0.5f, c[1] + 0.5f);
        batch.Vertex3f(c[0], c[1], 0.0f);
    }
    return 1;
}

// For a 200 x 100 logo at scale 1 without margins in an 800 x 600 window, left is 590, top is 110
// and centreY is 110 - 600 - 50 = -540, so the logo spans y from -590 to -490.
LOGO_PLACEMENT PlaceLogo(const LOGO_DATA& logo, int32_t viewerWidth, int32_t viewerHeight)
{
    const float sw = logo.scale * static_cast<float>(logo.width);
    const float sh = logo.scale * static_cast<float>(logo.height);
    const float W = static_cast<float>(viewerWidth), H = static_cast<float>(viewerHeight);
    const float left = std::max(W - sw - 10.0f - static_cast<float>(logo.rightMargin), 10.0f);
    // The top, measured up from the bottom edge.
    const float top = std::min(sh + static_cast<float>(logo.bottomMargin) + 10.0f, H - 10.0f);
    return {left, top - H - sh / 2.0f, sw, sh};
}

} // namespace LOGO

// The inner halving drops a fraction first: 20 characters of width 9 count as 20 x 4 = 80 pixels,
// which gives x = 360 in a window 800 wide.
int32_t BlockedMessageX(int32_t viewerWidth, int32_t length, int32_t characterWidth)
{
    return (viewerWidth - length * (characterWidth / 2)) / 2;
}
