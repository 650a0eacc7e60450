// The persona's four pictures: PNG files compiled into the program (drawn by
// tools/persona_pictures, kept in data/language/persona/), decoded into
// textures of the persona's viewer on its first frame. Each persona decodes
// its own, into the GL context of the viewer that shows it.
#include "language/generation/persona.h"

#include "core/resource_blob.h"
#include "shell/gl/png_image.h"
#include "shell/ui/gui_backend.h"

namespace {

// Resource ids of the pictures (type 256).
constexpr uint32_t kPersonaPictureResource = 109; // 77 x 100
constexpr uint32_t kPersonaIconResource = 110;    // 64 x 64
constexpr uint32_t kEyesOpenResource = 111;       // 32 x 39
constexpr uint32_t kEyesClosedResource = 112;     // 32 x 39

PERSONA_PICTURE DecodePicture(GX_DEVICE* device, uint32_t id)
{
    PERSONA_PICTURE picture;
    size_t size = 0;
    const uint8_t* png = FindResourceBlob(GX_PNG_RESOURCE_TYPE, id, &size);
    if (!png)
        return picture;
    const GUI_PNG_TEXTURE& decoded = LoadPngTexture(device, png, size);
    // The decoder answers texture 0 for a picture it could not make.
    if (decoded.texture <= 0)
        return picture;
    picture.texture = decoded.texture;
    picture.width = static_cast<float>(decoded.width);
    picture.height = static_cast<float>(decoded.height);
    return picture;
}

} // namespace

void PEMROD::LoadImages(GX_DEVICE* device)
{
    if (!picturesPending)
        return;
    picturesPending = 0;
    picture = DecodePicture(device, kPersonaPictureResource);
    icon = DecodePicture(device, kPersonaIconResource);
    overlays[0] = DecodePicture(device, kEyesOpenResource);
    overlays[1] = DecodePicture(device, kEyesClosedResource);
}
