// PNG images under libFuzzer: any bytes decode into an image whose rows and
// pixels lie inside its own buffer, or are refused, without a read or write
// outside the input.
//
// Input: byte 0 bit 0 asks for flipped rows; the rest is the PNG.
#include "../fuzz_support.h"
#include "shell/gl/png_image.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

using fuzz_support::Check;

namespace {

// The decoder takes images up to 16384 pixels a side (1 GB of pixels); the
// fuzzer keeps to 4 megapixels so that every input takes milliseconds.
constexpr uint64_t kMaxPixels = 4u << 20;

uint32_t BigEndian(const uint8_t* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > (1 << 20))
        return 0;
    const bool flip = data[0] & 1;
    const uint8_t* png = data + 1;
    const size_t bytes = size - 1;
    // The header chunk follows the 8-byte signature: width and height.
    if (bytes >= 24 && uint64_t(BigEndian(png + 16)) * BigEndian(png + 20) > kMaxPixels)
        return 0;
    GX_IMAGE* image = DecodePngToDib(png, bytes, flip);
    if (!image)
        return 0;
    Check(image->width > 0 && image->height > 0 && image->bitsPerPixel == 32);
    Check(image->stride >= image->width * 4);
    // Every byte of the image is readable: the sanitizer checks the bounds.
    const size_t imageBytes = size_t(image->stride) * size_t(image->height);
    Check(size_t(std::count(image->pixels, image->pixels + imageBytes, uint8_t{0})) <= imageBytes);
    FreeImage(image);
    return 0;
}
