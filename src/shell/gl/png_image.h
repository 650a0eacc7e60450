// Images decoded from PNG data (through libpng) into 32-bit bottom-up pixel
// records, the stand-in for the device-independent bitmaps of the system.
//
// A GX_IMAGE holds rows bottom-up (row 0 is the last row shown) of
// little-endian 32-bit words 0xAARRGGBB (bytes B, G, R, A), as a 32-bit
// bitmap with the masks red 0x00FF0000, green 0x0000FF00, blue 0x000000FF,
// alpha 0xFF000000.
#pragma once

#include <cstddef>
#include <cstdint>

struct GX_IMAGE {
    int32_t width;
    int32_t height;
    int32_t bitsPerPixel;  // 32 for every decoded image
    int32_t stride;        // bytes per row
    uint8_t* pixels;       // owned, zeroed at creation
};

// A zeroed image of the given size and depth (24 or 32 bits; rows padded to
// 4 bytes); null for a size of 0 or less or when memory fails.
GX_IMAGE* CreateImage(int32_t width, int32_t height, int32_t bitsPerPixel);
void FreeImage(GX_IMAGE* image);

// Flags of LoadPngImage.
constexpr uint32_t GX_PNG_FROM_FILE = 0x10;
constexpr uint32_t GX_PNG_FROM_MEMORY = 0x20000;

// Decodes PNG bytes; null for fewer than 8 bytes, a missing signature, data
// libpng rejects or a short read. Without flip, image row r becomes image
// record row height-1-r (upright in a bottom-up record); with flip, row r.
GX_IMAGE* DecodePngToDib(const uint8_t* bytes, size_t size, bool flipRows);

// Resource blobs holding PNG images are of this type (see core/resource_blob.h).
constexpr uint32_t GX_PNG_RESOURCE_TYPE = 256;

// GX_PNG_FROM_MEMORY: source points to size PNG bytes. GX_PNG_FROM_FILE:
// source is a path (size unused) of a regular file that must be longer than 8
// bytes and start with the PNG signature. Neither: a resource blob of type
// GX_PNG_RESOURCE_TYPE whose id is the integer value of source (ids up to
// 0xFFFF, as GX_PNG_RESOURCE_ID makes them; size unused), decoded in place.
GX_IMAGE* LoadPngImage(size_t size, const void* source, uint32_t flags, bool flipRows);

// The source argument of LoadPngImage's resource form.
inline const void* GX_PNG_RESOURCE_ID(uint16_t id)
{
    return reinterpret_cast<const void*>(uintptr_t(id));
}
