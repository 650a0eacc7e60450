// GL fonts: TrueType faces found through fontconfig and rasterised with
// stb_truetype into a one-row atlas of the Windows-1252 characters 32..254,
// and texts drawn from the atlas as textured quads.
//
// Index of this file:
// [SECTION] stb_truetype
// [SECTION] Font faces
// [SECTION] Rasterisation and texture
// [SECTION] Text
#include "shell/gl/gx_font.h"

#include "core/common_heap.h"
#include "core/text_encoding.h"
#include "platform/regular_file.h"
#include "platform/stream_size.h"
#include "shell/gl/gx_immediate.h"
#include "shell/ui/gui_font.h"
#include "shell/viewer/shader_program.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

//-------------------------------------------------------------------------
// [SECTION] stb_truetype
//-------------------------------------------------------------------------

// The only implementation of the library in the program; static, so that it
// never meets the UI library's own copy at link time.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>
#pragma GCC diagnostic pop

//-------------------------------------------------------------------------
// [SECTION] Font faces
//-------------------------------------------------------------------------

struct GX_FONT_FACE {
    uint8_t* data = nullptr;
    stbtt_fontinfo info = {};
    float scale = 0.0f;       // font units to pixels
    int32_t ascent = 0;       // pixels above the baseline
    int32_t descent = 0;      // pixels below the baseline
    int32_t underlineRow = 0; // from the top of the cell
    int32_t underlineThickness = 1;
    bool bold = false;
    bool underline = false;
};

namespace {

constexpr int kFaceNameLimit = 31; // the longest face name the program passes on

uint16_t ReadU16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }
int16_t ReadS16(const uint8_t* p) { return int16_t(ReadU16(p)); }

// The whole file, read-only, on the common heap; null when it cannot be read
// or is empty or too large.
uint8_t* ReadFontFile(const char* path)
{
    std::FILE* file = platform::OpenRegularFileForReading(path);
    if (!file)
        return nullptr;
    const int64_t size = platform::StreamFileSize(file);
    uint8_t* data = nullptr;
    if (size > 0 && size <= GUI_FONT_MAX_FILE_SIZE) {
        data = static_cast<uint8_t*>(CommonHeapAlloc(static_cast<size_t>(size)));
        if (data && std::fread(data, 1, static_cast<size_t>(size), file) != static_cast<size_t>(size)) {
            CommonHeapFree(data);
            data = nullptr;
        }
    }
    std::fclose(file);
    return data;
}

void CopyFaceName(const char* face, char out[kFaceNameLimit + 1])
{
    size_t n = face ? std::strlen(face) : 0;
    if (n > size_t(kFaceNameLimit))
        n = kFaceNameLimit;
    if (n)
        std::memcpy(out, face, n);
    out[n] = 0;
}

} // namespace

bool FontExists(const char* face)
{
    char name[kFaceNameLimit + 1];
    CopyFaceName(face, name);
    if (!name[0])
        return false;
    char path[1024];
    return FindFontFile(name, path, sizeof(path));
}

GX_FONT_FACE* OpenFontFace(const char* face, int32_t pixelHeight, bool bold, bool underline)
{
    char name[kFaceNameLimit + 1];
    CopyFaceName(face, name);
    char path[1024];
    if (pixelHeight < 1 || !name[0] || !FindFontFile(name, path, sizeof(path)))
        return nullptr;
    uint8_t* data = ReadFontFile(path);
    if (!data)
        return nullptr;
    GX_FONT_FACE* f = new (std::nothrow) GX_FONT_FACE;
    const int offset = f ? stbtt_GetFontOffsetForIndex(data, 0) : -1;
    if (!f || offset < 0 || !stbtt_InitFont(&f->info, data, offset)) {
        delete f;
        CommonHeapFree(data);
        return nullptr;
    }
    f->data = data;
    f->bold = bold;
    f->underline = underline;
    f->scale = stbtt_ScaleForMappingEmToPixels(&f->info, float(pixelHeight));
    // The cell spans the Windows ascent and descent of the OS/2 table, as the
    // system's text metrics do; the horizontal header stands in without it.
    float ascent, descent;
    const uint32_t os2 = stbtt__find_table(data, uint32_t(offset), "OS/2");
    if (os2 && ReadU16(data + os2 + 74) + ReadU16(data + os2 + 76) > 0) {
        ascent = ReadU16(data + os2 + 74);
        descent = ReadU16(data + os2 + 76);
    } else {
        int a, d, gap;
        stbtt_GetFontVMetrics(&f->info, &a, &d, &gap);
        ascent = float(a);
        descent = float(-d);
    }
    f->ascent = int32_t(std::lround(ascent * f->scale));
    f->descent = int32_t(std::lround(descent * f->scale));
    const uint32_t post = stbtt__find_table(data, uint32_t(offset), "post");
    float position = -0.1f * float(pixelHeight) / f->scale, thickness = 0.0f;
    if (post) {
        position = ReadS16(data + post + 8);
        thickness = ReadS16(data + post + 10);
    }
    f->underlineRow = f->ascent - int32_t(std::lround(position * f->scale));
    f->underlineThickness = std::max(1, int32_t(std::lround(thickness * f->scale)));
    return f;
}

void DeleteFontFace(GX_FONT_FACE* font)
{
    if (!font)
        return;
    CommonHeapFree(font->data);
    delete font;
}

//-------------------------------------------------------------------------
// [SECTION] Rasterisation and texture
//-------------------------------------------------------------------------

void GX_GL_FONT::NewTexture(GX_DEVICE* device)
{
    texture = uint32_t(device->NewTextureName());
}

namespace {

// Glyph of a Windows-1252 byte; a character the face has no glyph for is
// drawn as '?'.
int GlyphOfByte(const GX_FONT_FACE* f, int byte)
{
    const int glyph = stbtt_FindGlyphIndex(&f->info, kWindows1252CodePoints[byte & 0xFF]);
    return glyph ? glyph : stbtt_FindGlyphIndex(&f->info, '?');
}

// Coverage of glyph, its origin at column x on the baseline, into the cell
// {x0, 0, x1, height} of the top-down coverage image; pixels outside the
// cell are clipped as the system's text drawing clips to its rectangle.
void DrawGlyph(const GX_FONT_FACE* f, int glyph, int32_t x, int32_t x0, int32_t x1, uint8_t* cover, int32_t width,
               int32_t height, uint8_t* scratch)
{
    int ix0, iy0, ix1, iy1;
    stbtt_GetGlyphBitmapBox(&f->info, glyph, f->scale, f->scale, &ix0, &iy0, &ix1, &iy1);
    const int bw = ix1 - ix0, bh = iy1 - iy0;
    if (bw <= 0 || bh <= 0 || bw > 4096 || bh > 4096)
        return;
    stbtt_MakeGlyphBitmap(&f->info, scratch, bw, bh, bw, f->scale, f->scale, glyph);
    for (int pass = 0; pass < (f->bold ? 2 : 1); ++pass) {
        // Bold is the regular outline drawn twice, one pixel apart.
        for (int row = 0; row < bh; ++row) {
            const int32_t y = f->ascent + iy0 + row;
            if (y < 0 || y >= height)
                continue;
            for (int col = 0; col < bw; ++col) {
                const int32_t px = x + ix0 + col + pass;
                if (px < x0 || px >= x1 || px >= width)
                    continue;
                uint8_t& c = cover[size_t(y) * width + px];
                const uint8_t v = scratch[row * bw + col];
                if (v > c)
                    c = v;
            }
        }
    }
}

} // namespace

uint32_t* GX_DEVICE::RasterizeFont(GX_FONT_FACE* f, GX_GL_FONT* record, int32_t spaceWidth, bool flipRows)
{
    if (!f || !record)
        return nullptr;
    const int32_t height = f->ascent + f->descent;
    // The record keeps the heights in a byte: a taller font would be cut.
    if (height < 1 || height > GX_FONT_MAX_LINE_HEIGHT)
        return nullptr;
    int glyphs[GX_FONT_CHAR_COUNT];
    int32_t widths[GX_FONT_CHAR_COUNT];
    int32_t sum = 0;
    for (int i = 0; i < GX_FONT_CHAR_COUNT; ++i) {
        glyphs[i] = GlyphOfByte(f, GX_FONT_FIRST_CHAR + i);
        int advance = 0, lsb = 0;
        stbtt_GetGlyphHMetrics(&f->info, glyphs[i], &advance, &lsb);
        widths[i] = int32_t(std::lround(advance * f->scale)) + (f->bold ? 1 : 0);
        // The space width replaces the advance of character 32, and the atlas
        // is laid out with it: a wider space would otherwise push the last
        // characters out of the atlas.
        if (i == 0 && spaceWidth >= 0)
            widths[i] = spaceWidth;
        if (widths[i] > 0xFFFF)
            return nullptr;
        sum += widths[i];
    }
    const int32_t maxSize = textureUnits.maxTextureSize > 0 ? textureUnits.maxTextureSize : 0xFFFF;
    if (sum < 1 || sum > 0xFFFF || sum > maxSize)
        return nullptr;

    uint8_t* cover = static_cast<uint8_t*>(CommonHeapAlloc(size_t(sum) * size_t(height)));
    uint8_t* scratch = static_cast<uint8_t*>(CommonHeapAlloc(4096 * 64));
    auto* pixels = static_cast<uint32_t*>(CommonHeapAlloc(size_t(sum) * size_t(height) * 4));
    if (!cover || !scratch || !pixels) {
        CommonHeapFree(cover);
        CommonHeapFree(scratch);
        CommonHeapFree(pixels);
        return nullptr;
    }
    std::memset(cover, 0, size_t(sum) * size_t(height));

    if (record->texture == 0)
        record->NewTexture(this);
    record->font = reinterpret_cast<uintptr_t>(f);
    record->firstChar = GX_FONT_FIRST_CHAR;
    record->charCount = GX_FONT_CHAR_COUNT;
    record->descent = uint8_t(f->descent);
    record->lineHeight = uint8_t(height);
    record->atlasHeight = uint16_t(height);
    record->atlasWidth = uint16_t(sum);

    int32_t x = 0;
    for (int i = 0; i < GX_FONT_CHAR_COUNT; ++i) {
        GX_GL_GLYPH& g = record->glyphs[i];
        g.u = float(x) / float(sum);
        g.x = uint16_t(x);
        g.width = uint16_t(widths[i]);
        int ix0, iy0, ix1, iy1;
        stbtt_GetGlyphBitmapBox(&f->info, glyphs[i], f->scale, f->scale, &ix0, &iy0, &ix1, &iy1);
        // The scratch holds 256 K coverage bytes: larger glyphs are skipped.
        if (int64_t(ix1 - ix0) * (iy1 - iy0) <= 4096 * 64)
            DrawGlyph(f, glyphs[i], x, x, x + widths[i], cover, sum, height, scratch);
        if (f->underline)
            for (int32_t t = 0; t < f->underlineThickness; ++t) {
                const int32_t row = f->underlineRow + t;
                if (row >= 0 && row < height)
                    std::memset(cover + size_t(row) * sum + x, 255, size_t(widths[i]));
            }
        x += widths[i];
    }
    record->glyphs[GX_FONT_CHAR_COUNT].u = float(x) / float(sum);
    record->glyphs[GX_FONT_CHAR_COUNT].x = uint16_t(x);
    record->glyphs[GX_FONT_CHAR_COUNT].width = 0;

    // White with alpha = coverage. Rows run from the bottom (texture row 0 is
    // the bottom of the glyphs) unless flipped to run from the top.
    for (int32_t row = 0; row < height; ++row) {
        const uint8_t* src = cover + size_t(flipRows ? row : height - 1 - row) * sum;
        uint32_t* dst = pixels + size_t(row) * sum;
        for (int32_t col = 0; col < sum; ++col)
            dst[col] = uint32_t(src[col]) << 24 | 0xFFFFFFu;
    }
    CommonHeapFree(scratch);
    CommonHeapFree(cover);
    return pixels;
}

int32_t GX_DEVICE::CreateFontTexture(GX_FONT_FACE* font, GX_GL_FONT* record, int32_t spaceWidth, bool flipRows,
                                     bool uncompressed)
{
    uint32_t* pixels = RasterizeFont(font, record, spaceWidth, flipRows);
    if (!pixels)
        return 0;
    textureUnits.BindTextureIfChanged(0, int32_t(record->texture), GL_TEXTURE_2D);
    if (uncompressed)
        textureUnits.AllocRGBA8WithData(GL_TEXTURE0, record->atlasWidth, record->atlasHeight, pixels);
    else
        textureUnits.AllocCompressedRGBA(GL_TEXTURE0, record->atlasWidth, record->atlasHeight, pixels);
    textureUnits.SetTexture2DParameters(GL_TEXTURE0, GL_NEAREST, GL_NEAREST, GL_REPEAT, GL_REPEAT);
    CommonHeapFree(pixels);
    return int32_t(record->texture);
}

int32_t GX_DEVICE::CreateGLFont(const char* face, int32_t points, GX_GL_FONT* font, bool bold, int32_t spaceWidth,
                                bool underline, bool flipRows, bool uncompressed)
{
    if (!font || points < 1 || !FontExists(face))
        return 0;
    // The character height of the point size on the screen, rounded as the
    // system's MulDiv rounds.
    const int32_t pixels = int32_t((int64_t(points) * GX_SCREEN_DPI + 36) / 72);
    GX_FONT_FACE* f = OpenFontFace(face, pixels, bold, underline);
    if (!f)
        return 0;
    const int32_t texture = CreateFontTexture(f, font, spaceWidth, flipRows, uncompressed);
    DeleteFontFace(f);
    return texture;
}

//-------------------------------------------------------------------------
// [SECTION] Text
//-------------------------------------------------------------------------

int32_t _DrawText(const GX_GL_FONT* font, GX_DEVICE* device, SHADER_PROGRAM* program, GLenum textureUnit,
                  const char* text, const GX_TEXT_PARAMS* params, int32_t length, bool baseline)
{
    const GX_TEXT_PARAMS defaults;
    const GX_TEXT_PARAMS& p = params ? *params : defaults;
    if (!font || !device || !text || font->atlasHeight == 0)
        return p.x;
    if (length < 1)
        length = int32_t(std::strlen(text));

    const VEC3D start = device->model.TransformPoint(VEC3D{double(p.x), double(p.y), 0.0});
    GX_SCOPED_MODEL_MATRIX keepModel(device);
    device->model.Translation(start.x, start.y, start.z);
    if (p.angle != 0.0)
        device->model.RotateByCosSin(std::cos(p.angle), std::sin(p.angle));

    // Screen pixels per model unit along x and y, divided by the scale.
    if (!(p.scale > 0.0))
        return p.x;
    const double k = 0.5 / p.scale;
    const double sx = k * device->viewport[2], sy = k * device->viewport[3];
    MAT4D pv;
    MAT4D::Multiply(device->projection, device->view, pv);
    const double w0 = pv.m[15];
    const double w1 = pv.m[3] + pv.m[7] + pv.m[11] + pv.m[15];
    if (w0 == 0.0 || w1 == 0.0)
        return p.x;
    const double dx = (pv.m[0] + pv.m[4] + pv.m[8] + pv.m[12]) / w1 - pv.m[12] / w0;
    const double dy = (pv.m[1] + pv.m[5] + pv.m[9] + pv.m[13]) / w1 - pv.m[13] / w0;
    const double unitX = std::fabs(dx) * sx, unitY = std::fabs(dy) * sy;
    // A projection that flattens x or y leaves no size to draw at.
    if (!(unitX > 0.0) || !(unitY > 0.0) || !std::isfinite(unitX) || !std::isfinite(unitY))
        return p.x;

    double x = 0.0;
    {
        GX_SCOPED_PROGRAM useProgram(device, program, "Text");
        if (program)
            program->ApplyUniforms(device);
        device->BindTextureIfChanged(int(textureUnit) - GL_TEXTURE0, int32_t(font->texture), GL_TEXTURE_2D);
        const int blendChanged = device->Enable(GL_BLEND);
        double y = baseline ? font->descent / unitY : 0.0;
        if (params)
            std::memcpy(device->renderState.currentColor, p.color, sizeof(p.color));
        {
            GX_SCOPED_PRIMITIVE triangles(device, GL_TRIANGLES, GX_IM_POSITIONS | GX_IM_COLORS | GX_IM_TEXCOORDS);
            GX_IMMEDIATE_BATCH& b = device->immediateBatch;
            const double h = font->atlasHeight / unitY;
            for (int32_t i = 0; i < length; ++i) {
                int c = uint8_t(text[i]);
                if (c == '\n') {
                    x = 0.0;
                    y -= font->lineHeight / unitY;
                    continue;
                }
                // Controls and 255 have no place among the 223 glyphs.
                if (c < GX_FONT_FIRST_CHAR || c >= GX_FONT_FIRST_CHAR + GX_FONT_CHAR_COUNT)
                    c = '?';
                const int g = c - GX_FONT_FIRST_CHAR;
                const double w = font->glyphs[g].width / unitX;
                const float u0 = font->glyphs[g].u, u1 = font->glyphs[g + 1].u;
                const float x0 = float(x), x1 = float(x + w), y0 = float(y), y1 = float(y + h);
                b.TexCoord2f(u0, 0.0f);
                b.Vertex3f(x0, y0, 0.0f);
                b.TexCoord2f(u1, 0.0f);
                b.Vertex3f(x1, y0, 0.0f);
                b.TexCoord2f(u1, 1.0f);
                b.Vertex3f(x1, y1, 0.0f);
                b.TexCoord2f(u0, 0.0f);
                b.Vertex3f(x0, y0, 0.0f);
                b.TexCoord2f(u1, 1.0f);
                b.Vertex3f(x1, y1, 0.0f);
                b.TexCoord2f(u0, 1.0f);
                b.Vertex3f(x0, y1, 0.0f);
                x += w;
            }
        }
        if (blendChanged)
            device->Disable(GL_BLEND);
    }
    // x x unit x is a whole number of atlas pixels: rounding keeps a sum of
    // quotients that lands just below it from losing a pixel.
    return p.x + int32_t(std::lround(x * unitX));
}

int32_t DrawGLText(const GX_GL_FONT* font, GX_DEVICE* device, SHADER_PROGRAM* program, GLenum textureUnit,
                   const char* text, const GX_TEXT_PARAMS* params, int32_t length, bool baseline)
{
    return _DrawText(font, device, program, textureUnit, text, params, length, baseline);
}
