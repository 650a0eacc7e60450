// PNG decoding: tiny images written in the test with libpng, decoded back into
// 32-bit bottom-up records; bad inputs give null.
#include "shell/gl/png_image.h"

#include "core/crc32.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Each test builds a tiny PNG from a PNG_SOURCE, or starts from a fixed resource, and checks what
// the decoder returns. EncodePng runs libpng's writer over the record and collects the bytes in a
// vector, and PixelAt reads one decoded pixel back as 0xAARRGGBB. Tests that need broken input
// patch the encoded bytes at fixed chunk offsets, so they rely on the signature and header filling
// the first 33 bytes. Every image that comes back non-null belongs to the test and goes to
// FreeImage.
struct PNG_SOURCE {
    int width, height, depth, colorType;
    std::vector<std::vector<uint8_t>> rows; // packed rows as libpng expects them
    std::vector<png_color> palette;
    std::vector<uint8_t> alpha;             // tRNS entries
};

// libpng hands over the output in pieces of varying size; each is appended to the vector
// registered as the io pointer.
void WriteToVector(png_structp png, png_bytep data, png_size_t n)
{
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + n);
}

// The vector needs no flushing, but a callback is passed so that libpng does not fall back to its
// default flush, which treats the io pointer as a FILE.
void NoFlush(png_structp) {}

// Returns the whole file as bytes, or an empty vector when libpng reports an error. Callers that
// check for empty therefore tell an encoder failure from a decoder one.
std::vector<uint8_t> EncodePng(const PNG_SOURCE& s)
{
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by jumping back here, which makes setjmp return non-zero; the write
    // structs are freed on that path too.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, WriteToVector, NoFlush);
    // The header comes before the palette because png_set_PLTE checks the entry count against the
    // colour type and bit depth.
    png_set_IHDR(png, info, s.width, s.height, s.depth, s.colorType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!s.palette.empty())
        png_set_PLTE(png, info, s.palette.data(), int(s.palette.size()));
    if (!s.alpha.empty())
        png_set_tRNS(png, info, s.alpha.data(), int(s.alpha.size()), nullptr);
    // libpng keeps only the row pointers, so both this array and the rows in the source must live
    // until png_write_png returns.
    std::vector<png_bytep> rows;
    for (const auto& r : s.rows)
        rows.push_back(const_cast<png_bytep>(r.data()));
    png_set_rows(png, info, rows.data());
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// recordRow counts rows as stored in memory, not as seen in the image. With a stride of 8, pixel 1
// of record row 1 starts at byte 12. memcpy avoids an unaligned or aliased read.
uint32_t PixelAt(const GX_IMAGE* image, int x, int recordRow)
{
    uint32_t v;
    std::memcpy(&v, image->pixels + size_t(recordRow) * image->stride + 4 * x, 4);
    return v;
}

TEST(PngImage, DecodesEachPixelLayout)
{
    // Packed samples run from the high bits down and are scaled to 8 bits: 0xA0 is 1,0,1, giving
    // white, black, white; 0x1B is 0,1,2,3, giving 00, 55, AA, FF. Palette entries beyond the tRNS
    // list are opaque, so the third entry gets alpha 0xFF. The 16-bit layouts expect an image of
    // zero pixels, not null.
    struct {
        const char* name;
        PNG_SOURCE source;
        std::vector<uint32_t> expected; // image order: row 0 first, left to right
    } cases[] = {
        {"1-bit grey", {3, 1, 1, PNG_COLOR_TYPE_GRAY, {{0xA0}}, {}, {}}, {0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF}},
        {"2-bit grey", {4, 1, 2, PNG_COLOR_TYPE_GRAY, {{0x1B}}, {}, {}}, {0xFF000000, 0xFF555555, 0xFFAAAAAA, 0xFFFFFFFF}},
        {"4-bit grey", {2, 1, 4, PNG_COLOR_TYPE_GRAY, {{0x3F}}, {}, {}}, {0xFF333333, 0xFFFFFFFF}},
        {"8-bit grey", {2, 2, 8, PNG_COLOR_TYPE_GRAY, {{0x10, 0x20}, {0x30, 0x40}}, {}, {}},
         {0xFF101010, 0xFF202020, 0xFF303030, 0xFF404040}},
        {"8-bit palette with 2 tRNS entries",
         {3, 1, 8, PNG_COLOR_TYPE_PALETTE, {{0, 1, 2}}, {{10, 20, 30}, {40, 50, 60}, {70, 80, 90}}, {0x00, 0x80}},
         {0x000A141E, 0x8028323C, 0xFF46505A}},
        {"4-bit palette", {2, 1, 4, PNG_COLOR_TYPE_PALETTE, {{0x10}}, {{1, 2, 3}, {4, 5, 6}}, {}}, {0xFF040506, 0xFF010203}},
        {"grey with alpha", {1, 1, 8, PNG_COLOR_TYPE_GRAY_ALPHA, {{0x40, 0x80}}, {}, {}}, {0x80404040}},
        {"24-bit RGB", {2, 1, 8, PNG_COLOR_TYPE_RGB, {{1, 2, 3, 250, 251, 252}}, {}, {}}, {0xFF010203, 0xFFFAFBFC}},
        {"32-bit RGBA", {1, 1, 8, PNG_COLOR_TYPE_RGBA, {{1, 2, 3, 4}}, {}, {}}, {0x04010203}},
        {"16-bit grey stays zero", {1, 1, 16, PNG_COLOR_TYPE_GRAY, {{0x12, 0x34}}, {}, {}}, {0}},
        {"48-bit RGB stays zero", {1, 1, 16, PNG_COLOR_TYPE_RGB, {{1, 2, 3, 4, 5, 6}}, {}, {}}, {0}},
    };
    for (const auto& c : cases) {
        const std::vector<uint8_t> bytes = EncodePng(c.source);
        ASSERT_FALSE(bytes.empty()) << c.name;
        for (bool flip : {false, true}) {
            GX_IMAGE* image = DecodePngToDib(bytes.data(), bytes.size(), flip);
            ASSERT_NE(image, nullptr) << c.name;
            EXPECT_EQ(image->width, c.source.width) << c.name;
            EXPECT_EQ(image->height, c.source.height) << c.name;
            EXPECT_EQ(image->bitsPerPixel, 32) << c.name;
            for (int y = 0; y < c.source.height; ++y)
                for (int x = 0; x < c.source.width; ++x) {
                    // Without flip the records are bottom-up: in a 2-row image, image row 0 is
                    // record row 1. With flip, image and record rows match.
                    const int recordRow = flip ? y : c.source.height - 1 - y;
                    EXPECT_EQ(PixelAt(image, x, recordRow), c.expected[size_t(y * c.source.width + x)])
                        << c.name << " flip " << flip << " at " << x << "," << y;
                }
            FreeImage(image);
        }
    }
}

TEST(PngImage, BadInputsGiveNull)
{
    PNG_SOURCE source = {2, 2, 8, PNG_COLOR_TYPE_RGB, {{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}}, {}, {}};
    const std::vector<uint8_t> good = EncodePng(source);
    std::vector<uint8_t> noSignature = good;
    // Byte 1 is the 'P' of the 8-byte signature.
    noSignature[1] = 'X';
    std::vector<uint8_t> corrupt = good;
    // The first 33 bytes are the signature (8) and the header chunk (25), and the last 12 are the
    // end chunk. Both stay intact, so the decoder gets past the header before it meets the damage.
    for (size_t i = 33; i < corrupt.size() - 12; ++i)
        corrupt[i] ^= 0x5A; // damages the image data and its checksum
    // The null case has a non-zero size, so the pointer alone must cause the refusal. 7 bytes is
    // one short of a signature, and 40 bytes ends inside the length and type fields of the chunk
    // after the header.
    struct { const char* name; const uint8_t* data; size_t size; } cases[] = {
        {"null", nullptr, 100},
        {"7 bytes", good.data(), 7},
        {"no signature", noSignature.data(), noSignature.size()},
        {"cut after the header (short read)", good.data(), 40},
        {"corrupt data", corrupt.data(), corrupt.size()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DecodePngToDib(c.data, c.size, false), nullptr) << c.name;
}

TEST(PngImage, HugeDeclaredSizeIsRefused)
{
    // A header claiming 100000 x 100000 pixels must not be decoded.
    PNG_SOURCE source = {1, 1, 8, PNG_COLOR_TYPE_GRAY, {{0}}, {}, {}};
    std::vector<uint8_t> bytes = EncodePng(source);
    // 100000 is 0x000186A0, stored high byte first as PNG requires.
    const uint8_t big[4] = {0x00, 0x01, 0x86, 0xA0};
    // Width sits at offset 16, after the signature (8), chunk length (4) and chunk type (4);
    // height follows at 20.
    std::memcpy(&bytes[16], big, 4);
    std::memcpy(&bytes[20], big, 4);
    // A valid checksum, so that only the size is wrong.
    const uint32_t crc = Crc32(&bytes[12], 17);
    // The checksum covers the 4 type bytes and 13 header bytes from offset 12, and is stored high
    // byte first at offset 29.
    const uint8_t crcBytes[4] = {uint8_t(crc >> 24), uint8_t(crc >> 16), uint8_t(crc >> 8), uint8_t(crc)};
    std::memcpy(&bytes[29], crcBytes, 4);
    EXPECT_EQ(DecodePngToDib(bytes.data(), bytes.size(), false), nullptr);
}

TEST(PngImage, ChunkLongerThanAnyImageIsRefused)
{
    // A text-like chunk declaring almost 2 GB right after the header: the
    // decoder must give up instead of allocating what the length says.
    PNG_SOURCE source = {4, 1, 8, PNG_COLOR_TYPE_PALETTE, {{0, 1, 0, 1}}, {{1, 2, 3}, {4, 5, 6}}, {}};
    std::vector<uint8_t> bytes = EncodePng(source);
    ASSERT_GT(bytes.size(), 33u);
    // The length 0x76767676 is 1,987,475,062 bytes, still below the PNG limit of 2^31 - 1. Only 8
    // bytes of content follow the type before the original chunks resume.
    const uint8_t chunk[] = {0x76, 0x76, 0x76, 0x76, 's', 'P', 'L', 'T', 'n', 'a', 'm', 'e', 0, 8, 0, 0};
    bytes.insert(bytes.begin() + 33, std::begin(chunk), std::end(chunk));
    EXPECT_EQ(DecodePngToDib(bytes.data(), bytes.size(), false), nullptr);
    // The same image without the chunk still decodes.
    const std::vector<uint8_t> good = EncodePng(source);
    GX_IMAGE* image = DecodePngToDib(good.data(), good.size(), false);
    ASSERT_NE(image, nullptr);
    // Pixel 1 has index 1, which is palette entry {4, 5, 6}.
    EXPECT_EQ(PixelAt(image, 1, 0), 0xFF040506u);
    FreeImage(image);
}

TEST(PngImage, LoadsFromMemoryAndFiles)
{
    PNG_SOURCE source = {1, 1, 8, PNG_COLOR_TYPE_RGB, {{9, 8, 7}}, {}, {}};
    const std::vector<uint8_t> bytes = EncodePng(source);
    // For the memory form the first argument is the byte count; the file and resource calls below
    // pass 0.
    GX_IMAGE* fromMemory = LoadPngImage(bytes.size(), bytes.data(), GX_PNG_FROM_MEMORY, false);
    ASSERT_NE(fromMemory, nullptr);
    EXPECT_EQ(PixelAt(fromMemory, 0, 0), 0xFF090807u);
    FreeImage(fromMemory);

    // A writable array, because mkstemp replaces the X characters in place; the case table then
    // uses the finished name.
    char path[] = "/tmp/brevanta_png_XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    // The stream takes over the descriptor, so fclose closes both, and it also flushes the bytes
    // before the loader opens the path.
    FILE* f = fdopen(fd, "wb");
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
    // With flags 0 the source is taken as a resource id, so a valid path must still fail.
    struct { const char* name; const char* path; uint32_t flags; bool ok; } cases[] = {
        {"file", path, GX_PNG_FROM_FILE, true},
        {"missing file", "/tmp/brevanta_no_such_png", GX_PNG_FROM_FILE, false},
        {"no source flag", path, 0, false},
    };
    for (const auto& c : cases) {
        GX_IMAGE* image = LoadPngImage(0, c.path, c.flags, false);
        EXPECT_EQ(image != nullptr, c.ok) << c.name;
        if (image) {
            EXPECT_EQ(PixelAt(image, 0, 0), 0xFF090807u) << c.name;
        }
        // Also reached with null for the cases that are meant to fail.
        FreeImage(image);
    }
    std::remove(path);
}

} // namespace

namespace {

// The test program holds tests/shell/data/tiny_rgba_2x2.png as blob 256/9101:
// top row red, green at alpha 0x80; bottom row blue, {1, 2, 3, 4}.
TEST(PngImage, ResourceForm)
{
    // Flags 0 selects the resource form. The last case passes a real string pointer whose text is
    // the id, which must not be parsed as one.
    struct { const char* name; const void* source; bool flip; bool ok; } cases[] = {
        {"resource", GX_PNG_RESOURCE_ID(9101), false, true},
        {"resource flipped", GX_PNG_RESOURCE_ID(9101), true, true},
        {"no such resource", GX_PNG_RESOURCE_ID(9102), false, false},
        {"a name is not an id", "9101", false, false},
    };
    for (const auto& c : cases) {
        GX_IMAGE* image = LoadPngImage(0, c.source, 0, c.flip);
        ASSERT_EQ(image != nullptr, c.ok) << c.name;
        if (!image)
            continue;
        EXPECT_EQ(image->width, 2) << c.name;
        EXPECT_EQ(image->height, 2) << c.name;
        // Bottom-up records: without flip the image's top row is record row 1.
        const int top = c.flip ? 0 : 1, bottom = 1 - top;
        EXPECT_EQ(PixelAt(image, 0, top), 0xFFFF0000u) << c.name;
        // The colour stays at full green beside alpha 0x80, so the decoder does not premultiply.
        EXPECT_EQ(PixelAt(image, 1, top), 0x8000FF00u) << c.name;
        EXPECT_EQ(PixelAt(image, 0, bottom), 0xFF0000FFu) << c.name;
        EXPECT_EQ(PixelAt(image, 1, bottom), 0x04010203u) << c.name;
        FreeImage(image);
    }
}

TEST(PngImage, FileFormRejectsFolders)
{
    // On Linux a folder can be opened for reading and only the read fails, so a successful open is
    // not enough to accept the path.
    EXPECT_EQ(LoadPngImage(0, "/tmp", GX_PNG_FROM_FILE, false), nullptr);
}

} // namespace
