// PNG decoding through libpng into 32-bit bottom-up image records.
#include "shell/gl/png_image.h"

#include "core/common_heap.h"
#include "core/resource_blob.h"
#include "platform/file_system.h"
#include "platform/regular_file.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Makes the record and its pixel block as two heap allocations, which FreeImage releases together.
// A depth other than 24 or 32 gives null.
GX_IMAGE* CreateImage(int32_t width, int32_t height, int32_t bitsPerPixel)
{
    if (width <= 0 || height <= 0 || (bitsPerPixel != 24 && bitsPerPixel != 32))
        return nullptr;
    // Rounds the row up to a multiple of 4 bytes: 5 pixels of 24 bits are 15 bytes, and (15 + 3) &
    // ~3 gives 16.
    const int64_t stride = (int64_t(width) * bitsPerPixel / 8 + 3) & ~int64_t(3);
    const int64_t bytes = stride * height;
    // The stride has to fit the record's 32-bit field, and the pixel block may be at most 4 GB.
    if (stride > INT32_MAX || bytes > (int64_t(1) << 32))
        return nullptr;
    auto* image = static_cast<GX_IMAGE*>(CommonHeapAlloc(sizeof(GX_IMAGE)));
    if (!image)
        return nullptr;
    image->pixels = static_cast<uint8_t*>(CommonHeapAlloc(size_t(bytes)));
    if (!image->pixels) {
        CommonHeapFree(image);
        return nullptr;
    }
    // DecodePngToDib depends on the zeroing: pixel layouts it does not convert stay transparent
    // black.
    std::memset(image->pixels, 0, size_t(bytes));
    image->width = width;
    image->height = height;
    image->bitsPerPixel = bitsPerPixel;
    image->stride = int32_t(stride);
    return image;
}

void FreeImage(GX_IMAGE* image)
{
    if (!image)
        return;
    // The pixels go first, since their address is held in the record.
    CommonHeapFree(image->pixels);
    CommonHeapFree(image);
}

namespace {

// The largest side accepted: a hostile header must not make the decoder
// allocate gigabytes.
constexpr png_uint_32 kMaxSide = 16384;
// A chunk's stated length is outside input too, and the decoder allocates a
// chunk's buffer before reading it: no single allocation of the decoder may
// pass this size (rows of the widest image take 128 KB, chunk buffers 8 MB).
constexpr png_alloc_size_t kMaxAllocation = 16u << 20;

// The read cursor over the caller's bytes, which it only borrows. position never passes size, so
// the subtraction in ReadFromMemory cannot wrap.
struct PNG_READER {
    size_t position;
    const uint8_t* data;
    size_t size;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t requested)
{
    auto* reader = static_cast<PNG_READER*>(png_get_io_ptr(png));
    const size_t left = reader->size - reader->position;
    const size_t n = requested < left ? requested : left;
    std::memcpy(out, reader->data + reader->position, n);
    reader->position += n;
    // png_error does not return: it reaches SilentError, which jumps back to the setjmp in
    // DecodePngToDib.
    if (n < requested)
        png_error(png, "Read Error!");
}

// An empty handler is needed because libpng prints warnings to stderr when given none.
void SilentWarning(png_structp, png_const_charp) {}

// A null result is an out-of-memory condition to libpng, so an oversized chunk ends as a failed
// decode.
png_voidp BoundedAlloc(png_structp, png_alloc_size_t bytes)
{
    return bytes <= kMaxAllocation ? std::malloc(bytes) : nullptr;
}

void BoundedFree(png_structp, png_voidp block)
{
    std::free(block);
}

// libpng requires that an error handler never returns; the jump drops the message and resumes at
// the setjmp in DecodePngToDib.
void SilentError(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

} // namespace

GX_IMAGE* DecodePngToDib(const uint8_t* bytes, size_t size, bool flipRows)
{
    if (!bytes || size < 8 || png_sig_cmp(bytes, 0, 8) != 0)
        return nullptr;
    png_structp png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, nullptr, SilentError, SilentWarning, nullptr,
                                               BoundedAlloc, BoundedFree);
    if (!png)
        return nullptr;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return nullptr;
    }
    // Reading starts after the 8 signature bytes checked above; png_set_sig_bytes below tells
    // libpng the same number, and the two must agree.
    PNG_READER reader = {8, bytes, size};
    // Any libpng error up to the end of png_read_png lands here. png, info and reader are set
    // before this point, and the image is created only after the reading, so the jump has nothing
    // else to free.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return nullptr;
    }
    png_set_user_limits(png, kMaxSide, kMaxSide);
    png_set_read_fn(png, &reader, ReadFromMemory);
    png_set_sig_bytes(png, 8);
    // Reads the whole picture into rows owned by png. The only transform puts colour samples in B,
    // G, R order; palette indices and samples below 8 bits stay packed, and the code below expands
    // them.
    png_read_png(png, info, PNG_TRANSFORM_BGR, nullptr);

    // No libpng call below can fail: the jump target above is not needed.
    const int32_t width = int32_t(png_get_image_width(png, info));
    const int32_t height = int32_t(png_get_image_height(png, info));
    const int depth = png_get_bit_depth(png, info);
    const int colorType = png_get_color_type(png, info);
    // Selects the conversion below: a 4-bit palette image gives 4, 8-bit RGBA gives 32 and 16-bit
    // RGB gives 48.
    const int bitsPerPixel = depth * png_get_channels(png, info);
    png_bytepp rows = png_get_rows(png, info);

    GX_IMAGE* image = CreateImage(width, height, 32);
    // FreeImage accepts null, so one exit serves both failures.
    if (!image || !rows) {
        FreeImage(image);
        png_destroy_read_struct(&png, &info, nullptr);
        return nullptr;
    }

    // Maps a sample of up to 8 bits to a finished 0xAARRGGBB word. Entries beyond the palette stay
    // 0, so an index out of the palette's range gives transparent black.
    uint32_t table[256] = {};
    if (bitsPerPixel <= 8) {
        if (colorType == PNG_COLOR_TYPE_PALETTE) {
            png_colorp palette = nullptr;
            int paletteCount = 0;
            png_bytep alpha = nullptr;
            int alphaCount = 0;
            png_get_PLTE(png, info, &palette, &paletteCount);
            if (png_get_valid(png, info, PNG_INFO_tRNS))
                png_get_tRNS(png, info, &alpha, &alphaCount, nullptr);
            for (int i = 0; i < paletteCount && i < 256; ++i) {
                // The tRNS chunk may list fewer entries than the palette; the remaining colours
                // are opaque. Pure red with alpha 128 becomes 0x80FF0000.
                const uint32_t a = (alpha && i < alphaCount) ? alpha[i] : 0xFFu;
                table[i] = a << 24 | uint32_t(palette[i].red) << 16 | uint32_t(palette[i].green) << 8 | palette[i].blue;
            }
        } else {
            const int levels = 1 << bitsPerPixel;
            for (int k = 0; k < levels; ++k) {
                // Spreads the grey levels over 0 to 255: at 2 bits, level 1 of 0 to 3 becomes 85,
                // hence 0xFF555555.
                const uint32_t g = uint32_t(k * 255 / (levels - 1));
                table[k] = 0xFF000000u | g << 16 | g << 8 | g;
            }
        }
    }

    for (int32_t r = height - 1; r >= 0; --r) {
        const uint8_t* in = rows[r];
        // With a height of 3 and no flip, PNG row 0 goes to record row 2, the top of a bottom-up
        // image.
        const int32_t target = flipRows ? r : height - 1 - r;
        uint32_t* out = reinterpret_cast<uint32_t*>(image->pixels + size_t(target) * image->stride);
        switch (bitsPerPixel) {
        case 1:
        case 2:
        case 4:
        case 8: {
            const int perByte = 8 / bitsPerPixel;
            const int mask = (1 << bitsPerPixel) - 1;
            for (int32_t x = 0; x < width; ++x) {
                const int shift = (perByte - 1 - x % perByte) * bitsPerPixel; // most significant bits first
                // At 2 bits per pixel, x = 5 lies in byte 1 with shift (4 - 1 - 1) * 2 = 4, the
                // second pixel from the left in that byte.
                out[x] = table[(in[x / perByte] >> shift) & mask];
            }
            break;
        }
        case 16:
            // 16-bit grey also has 16 bits per pixel; this test keeps it from being read as grey
            // and alpha pairs, and its pixels stay zero.
            if (colorType == PNG_COLOR_TYPE_GRAY_ALPHA && depth == 8)
                for (int32_t x = 0; x < width; ++x) {
                    const uint32_t g = in[2 * x], a = in[2 * x + 1];
                    out[x] = a << 24 | g << 16 | g << 8 | g;
                }
            break;
        case 24:
            // The bytes arrive as B, G, R, so red is the third; the missing alpha is set to
            // opaque.
            for (int32_t x = 0; x < width; ++x)
                out[x] = 0xFF000000u | uint32_t(in[3 * x + 2]) << 16 | uint32_t(in[3 * x + 1]) << 8 | in[3 * x];
            break;
        case 32:
            // After the BGR transform the bytes are already B, G, R, A, which is the record's
            // layout.
            std::memcpy(out, in, size_t(width) * 4);
            break;
        default:
            break; // 48 and 64 bits per pixel stay zero
        }
    }
    // Frees the rows too, so it must come after the conversion loop.
    png_destroy_read_struct(&png, &info, nullptr);
    return image;
}

GX_IMAGE* LoadPngImage(size_t size, const void* source, uint32_t flags, bool flipRows)
{
    if (!source)
        return nullptr;
    // The memory flag is tested first and wins if both flags are set.
    if (flags & GX_PNG_FROM_MEMORY)
        return DecodePngToDib(static_cast<const uint8_t*>(source), size, flipRows);
    if (!(flags & GX_PNG_FROM_FILE)) {
        // Resource form: source carries the blob's id as an integer. Blobs
        // have numeric ids only, so a value that could be a pointer (a name)
        // finds nothing and is never read.
        const uintptr_t id = reinterpret_cast<uintptr_t>(source);
        if (id > 0xFFFF)
            return nullptr;
        size_t length = 0;
        const uint8_t* bytes = FindResourceBlob(GX_PNG_RESOURCE_TYPE, uint32_t(id), &length);
        return bytes ? DecodePngToDib(bytes, length, flipRows) : nullptr;
    }
    // Only regular files: a folder opens as a stream whose "size" is huge,
    // a pipe would wait for a writer.
    FILE* file = platform::OpenRegularFileForReading(static_cast<const char*>(source));
    if (!file)
        return nullptr;
    GX_IMAGE* image = nullptr;
    uint8_t* bytes = nullptr;
    // Stays -1 when the seek fails, and ftell returns -1 on failure, so either case fails the
    // length test below.
    long length = -1;
    if (fseek(file, 0, SEEK_END) == 0)
        length = ftell(file);
    if (length > 8 && fseek(file, 0, SEEK_SET) == 0) {
        bytes = static_cast<uint8_t*>(CommonHeapAlloc(size_t(length)));
        // A file that delivers fewer bytes than its measured length is not decoded.
        if (bytes && fread(bytes, 1, size_t(length), file) == size_t(length) && png_sig_cmp(bytes, 0, 8) == 0)
            image = DecodePngToDib(bytes, size_t(length), flipRows);
    }
    // The decoded image holds its own pixels, so the file's bytes are no longer needed.
    if (bytes)
        CommonHeapFree(bytes);
    fclose(file);
    return image;
}
