// UI fonts: face substitution, font files found through fontconfig, the
// glyph range block, TrueType fonts added from a read-only mapping or a
// resource blob (scaled by a reference character when asked), and the font
// cache of each UI context.
//
// Index of this file:
// [SECTION] Face names and files
// [SECTION] Font configuration
// [SECTION] TrueType loader
// [SECTION] Raster fonts
// [SECTION] Font cache
#include "shell/ui/gui_font.h"

#include "core/ascii_case.h"
#include "core/crc32.h"
#include "core/exe_path.h"
#include "core/resource_blob.h"
#include "platform/file_system.h"
#include "platform/modules.h"
#include "shell/gl/gx_device.h"
#include "shell/ui/ui_icons.h"

#include "imgui.h"
#include "imgui_internal.h"

// A private copy of the library's TrueType reader, for the reference
// character's glyph box and the vertical metrics tables.
#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include "imstb_truetype.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <map>
#include <utility>
#include <mutex>
#include <vector>

//-------------------------------------------------------------------------
// [SECTION] Face names and files
//-------------------------------------------------------------------------

const char* SubstituteFontFamily(const char* family)
{
    static const struct {
        const char* face;
        const char* substitute;
    } kSubstitutes[] = {
        {"Tahoma", "DejaVu Sans"},
        {"Arial", "Liberation Sans"},
    };
    if (!family)
        return "";
    for (const auto& s : kSubstitutes)
        if (AsciiCompareNoCase(family, s.face) == 0)
            return s.substitute;
    return family;
}

namespace {

// fontconfig's configuration is loaded once and released at exit, so that the
// process ends with nothing of it left behind.
bool InitFontconfig()
{
    static const bool ready = [] {
        if (!FcInit())
            return false;
        std::atexit([] { FcFini(); });
        return true;
    }();
    return ready;
}

} // namespace

bool FindFontFile(const char* family, char* path, size_t size)
{
    if (!path || size == 0)
        return false;
    path[0] = 0;
    const char* face = SubstituteFontFamily(family);
    if (!face[0] || !InitFontconfig())
        return false;
    FcPattern* pattern = FcPatternCreate();
    if (!pattern)
        return false;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(face));
    FcPatternAddString(pattern, FC_FONTFORMAT, reinterpret_cast<const FcChar8*>("TrueType"));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    bool found = false;
    if (match) {
        FcChar8* file = nullptr;
        FcChar8* matchedFamily = nullptr;
        // fontconfig always answers with some font: only the asked family counts.
        if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch &&
            FcPatternGetString(match, FC_FAMILY, 0, &matchedFamily) == FcResultMatch &&
            AsciiCompareNoCase(reinterpret_cast<const char*>(matchedFamily), face) == 0) {
            const size_t n = std::strlen(reinterpret_cast<const char*>(file));
            if (n < size) {
                std::memcpy(path, file, n + 1);
                found = true;
            }
        }
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return found;
}

//-------------------------------------------------------------------------
// [SECTION] Font configuration
//-------------------------------------------------------------------------

void BuildGlyphRanges(GUI_FONT_CONFIG* config, const uint16_t* ranges)
{
    if (!config)
        return;
    config->rangeCount = 0;
    config->furtherRanges.clear();
    static const uint16_t kDefault[] = {32, 255, 0, 0};
    if (!ranges)
        ranges = kDefault;
    for (const uint16_t* r = ranges; r[0] != 0 && r[1] != 0; r += 2) {
        if (config->rangeCount < GUI_FONT_INLINE_RANGES) {
            config->ranges[config->rangeCount][0] = r[0];
            config->ranges[config->rangeCount][1] = r[1];
        } else {
            config->furtherRanges.push_back(r[0]);
            config->furtherRanges.push_back(r[1]);
        }
        ++config->rangeCount;
    }
}

bool GetGlyphRange(const GUI_FONT_CONFIG& config, int32_t i, uint16_t* first, uint16_t* last)
{
    if (config.rangeCount == 0 && i == 0) {
        *first = 32;
        *last = 255;
        return true;
    }
    if (i < 0 || i >= config.rangeCount)
        return false;
    if (i < GUI_FONT_INLINE_RANGES) {
        *first = config.ranges[i][0];
        *last = config.ranges[i][1];
        return true;
    }
    const size_t at = static_cast<size_t>(i - GUI_FONT_INLINE_RANGES) * 2;
    if (at + 1 >= config.furtherRanges.size())
        return false;
    *first = config.furtherRanges[at];
    *last = config.furtherRanges[at + 1];
    return true;
}

namespace {

// The library keeps a pointer to a font's range list until the atlas is
// rebuilt, possibly much later: lists are interned for the process.
const ImWchar* InternRanges(const GUI_FONT_CONFIG& config)
{
    static std::mutex lock;
    static std::vector<std::vector<ImWchar>>* lists = new std::vector<std::vector<ImWchar>>; // lives to the end
    std::vector<ImWchar> list;
    uint16_t first, last;
    for (int32_t i = 0; GetGlyphRange(config, i, &first, &last); ++i) {
        if (first > last)
            continue;
        list.push_back(first);
        list.push_back(last);
    }
    list.push_back(0);
    std::lock_guard<std::mutex> guard(lock);
    for (const auto& l : *lists)
        if (l == list)
            return l.data();
    lists->push_back(std::move(list));
    return lists->back().data();
}

//-------------------------------------------------------------------------
// [SECTION] TrueType loader
//-------------------------------------------------------------------------

// Maps the file read-only: a font is data, never written, and an install
// folder may be read-only.
int32_t MapFontFile(const char* path, platform::MAPPED_FILE* view)
{
    const platform::PATH_KIND kind = path ? platform::GetPathKind(path, true) : platform::PATH_KIND::kMissing;
    if (kind == platform::PATH_KIND::kMissing)
        return GUI_FONT_MAP_NOT_OPENED;
    if (kind != platform::PATH_KIND::kFile)
        return GUI_FONT_MAP_TOO_LARGE;
    if (!platform::MapFileReadOnly(path, view))
        return GUI_FONT_MAP_FAILED;
    if (view->size > static_cast<size_t>(GUI_FONT_MAX_FILE_SIZE)) {
        platform::UnmapFile(view);
        return GUI_FONT_MAP_TOO_LARGE;
    }
    return GUI_FONT_MAP_OK;
}

// The library asserts on data that is not a font when it builds the atlas:
// the tables it reads are checked before the data is handed over.
bool IsTrueTypeData(const uint8_t* b, size_t length, stbtt_fontinfo* info)
{
    if (length < 12)
        return false;
    const bool signature = (b[0] == 0 && b[1] == 1 && b[2] == 0 && b[3] == 0) || std::memcmp(b, "true", 4) == 0 ||
                           std::memcmp(b, "OTTO", 4) == 0;
    return signature && stbtt_InitFont(info, b, 0) != 0;
}

// Applies the reference character to the library's configuration. The
// library scales by pixel height over the horizontal header's ascent -
// descent: the size handed to it is the one that gives the reference scale.
// The glyphs keep the library's baseline (no glyph offset): a baseline moved
// below it by another ascent would put the descenders of g, p, q, y under
// the line the library lays out, where a framed widget cuts them off.
void ApplyOwnMetrics(const stbtt_fontinfo& info, const GUI_FONT_CONFIG& config, ImFontConfig* out)
{
    int hAscent, hDescent, hGap;
    stbtt_GetFontVMetrics(&info, &hAscent, &hDescent, &hGap);
    if (hAscent - hDescent <= 0)
        return;
    float scale = 0.0f;
    if (config.referenceChar) {
        int x0, y0, x1, y1;
        const int g = stbtt_FindGlyphIndex(&info, config.referenceChar);
        if (g && stbtt_GetGlyphBox(&info, g, &x0, &y0, &x1, &y1) && y1 - y0 >= 1) {
            scale = config.pixelSize / static_cast<float>(y1 - y0);
        } else {
            // Missing or flat: the tallest box among the listed characters.
            int tallest = 0;
            uint16_t first, last;
            for (int32_t i = 0; GetGlyphRange(config, i, &first, &last); ++i)
                for (uint32_t c = first; c <= last; ++c) {
                    const int gc = stbtt_FindGlyphIndex(&info, static_cast<int>(c));
                    if (gc && stbtt_GetGlyphBox(&info, gc, &x0, &y0, &x1, &y1) && y1 - y0 > tallest)
                        tallest = y1 - y0;
                }
            if (tallest > 0)
                scale = config.pixelSize / static_cast<float>(tallest);
        }
    }
    if (scale <= 0.0f)
        scale = config.pixelSize > 0.0f ? stbtt_ScaleForPixelHeight(&info, config.pixelSize)
                                        : stbtt_ScaleForMappingEmToPixels(&info, -config.pixelSize);
    out->SizePixels = scale * static_cast<float>(hAscent - hDescent);
}

const char* BaseName(const char* path)
{
    const char* base = std::strrchr(path, '/');
    return base ? base + 1 : path;
}

ImFont* AddTrueType(ImFontAtlas* atlas, const uint8_t* bytes, size_t length, const char* fileName, float pixelSize,
                    const GUI_FONT_CONFIG* given)
{
    stbtt_fontinfo info;
    if (!IsTrueTypeData(bytes, length, &info) || length > static_cast<size_t>(GUI_FONT_MAX_FILE_SIZE))
        return nullptr;
    GUI_FONT_CONFIG config;
    if (given) {
        config = *given;
    } else {
        config.pixelSize = pixelSize;
    }
    config.fontDataOwned = 0;
    if (!config.name[0])
        snprintf(config.name, sizeof(config.name), "%s, %.0fpx", fileName ? BaseName(fileName) : "", pixelSize);

    ImFontConfig out;
    out.SizePixels = config.pixelSize;
    out.OversampleH = config.oversampleH;
    out.OversampleV = config.oversampleV;
    out.PixelSnapH = config.pixelSnap != 0;
    out.GlyphRanges = InternRanges(config);
    static_assert(sizeof(out.Name) == sizeof(config.name), "the names are of one size");
    std::memcpy(out.Name, config.name, sizeof(out.Name));
    out.Name[sizeof(out.Name) - 1] = 0;
    if (!(out.SizePixels > 0.0f))
        return nullptr;
    if (config.ownMetrics)
        ApplyOwnMetrics(info, config, &out);
    // The atlas frees its font data with the library's allocator: it gets a
    // copy made with that allocator, and the source is released at once.
    void* copy = IM_ALLOC(length);
    if (!copy)
        return nullptr;
    std::memcpy(copy, bytes, length);
    out.FontData = copy;
    out.FontDataSize = static_cast<int>(length);
    out.FontDataOwnedByAtlas = true;
    ImFont* font = atlas->AddFont(&out);
    if (!font) {
        IM_FREE(copy);
        return nullptr;
    }
    atlas->FontBuilderIO = ProgramFontBuilder(); // fits the line to the descent at each build
    return font;
}

} // namespace

ImFont* AddFontFromResourceOrFile(ImFontAtlas* atlas, uint32_t resourceId, const char* fileName, float pixelSize,
                                  const GUI_FONT_CONFIG* config, int32_t trueType)
{
    if (!atlas)
        return nullptr;
    if (!trueType)
        return AddRasterFontFromResource(atlas, resourceId, pixelSize, config);
    if (resourceId != 0) {
        size_t size = 0;
        const uint8_t* bytes = FindResourceBlob(GUI_FONT_RESOURCE_TYPE, resourceId, &size);
        if (!bytes || size == 0)
            return nullptr;
        return AddTrueType(atlas, bytes, size, fileName, pixelSize, config);
    }
    if (!fileName || !fileName[0])
        return nullptr;
    platform::MAPPED_FILE view;
    if (MapFontFile(fileName, &view) != GUI_FONT_MAP_OK)
        return nullptr;
    ImFont* font = AddTrueType(atlas, view.data, view.size, fileName, pixelSize, config);
    platform::UnmapFile(&view);
    return font;
}

ImFont* AddFontFromFile(ImFontAtlas* atlas, const char* path, float pixelSize)
{
    if (!(pixelSize > 0.0f))
        return nullptr;
    return AddFontFromResourceOrFile(atlas, 0, path, pixelSize, nullptr, 1);
}

//-------------------------------------------------------------------------
// [SECTION] Raster fonts
//-------------------------------------------------------------------------

namespace {

uint16_t U16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t U32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

constexpr uint16_t kFontResourceType = 0x8008;
constexpr uint32_t kGlyphPixel = 0xFFFFFFFFu;  // opaque white
constexpr uint32_t kEmptyPixel = 0x00FFFFFFu;  // white, alpha 0

// File offset of the first font resource of the NE module; 0 for none or a
// table that leaves the data.
size_t FindFontResource(const uint8_t* m, size_t size)
{
    if (size < 0x40 || m[0] != 'M' || m[1] != 'Z')
        return 0;
    const size_t ne = U32(m + 0x3C);
    if (ne > size || size - ne < 0x40 || m[ne] != 'N' || m[ne + 1] != 'E')
        return 0;
    size_t p = ne + U16(m + ne + 0x24);
    if (p + 2 > size)
        return 0;
    const uint16_t shift = U16(m + p);
    if (shift > 16)
        return 0;
    p += 2;
    while (p + 2 <= size) {
        const uint16_t type = U16(m + p);
        if (type == 0)
            return 0;
        if (p + 8 > size)
            return 0;
        const uint16_t count = U16(m + p + 2);
        p += 8;
        if (type == kFontResourceType) {
            if (count == 0 || p + 12 > size)
                return 0;
            const size_t offset = static_cast<size_t>(U16(m + p)) << shift;
            return offset < size ? offset : 0;
        }
        p += static_cast<size_t>(count) * 12;
    }
    return 0;
}

} // namespace

bool ParseRasterFont(const uint8_t* module, size_t size, const GUI_FONT_CONFIG& config, GUI_RASTER_FONT* out)
{
    if (!module || !out)
        return false;
    const size_t at = FindFontResource(module, size);
    if (at == 0 || size - at < 118)
        return false;
    const uint8_t* f = module + at;
    const size_t fntSize = size - at;
    const uint16_t version = U16(f);
    const size_t tableStart = version == 0x300 ? 148 : 118;
    const size_t entrySize = version == 0x300 ? 6 : 4;
    if (version != 0x200 && version != 0x300)
        return false;
    out->ascent = U16(f + 74);
    out->cellWidth = U16(f + 86);
    out->cellHeight = U16(f + 88);
    out->firstChar = f[95];
    out->lastChar = f[96];
    out->defaultChar = f[97];
    // Only fixed-pitch fonts: every cell is the header's width.
    if (out->cellWidth <= 0 || out->cellHeight <= 0 || out->lastChar < out->firstChar)
        return false;
    const size_t entries = static_cast<size_t>(out->lastChar - out->firstChar) + 2; // one past the last
    if (tableStart + entries * entrySize > fntSize)
        return false;
    auto entryOffset = [&](int c) -> size_t {
        const uint8_t* e = f + tableStart + static_cast<size_t>(c - out->firstChar) * entrySize;
        return version == 0x300 ? U32(e + 2) : U16(e + 2);
    };

    // One glyph per character of the ranges, in order.
    std::vector<uint16_t> codes;
    uint16_t first, last;
    for (int32_t i = 0; GetGlyphRange(config, i, &first, &last); ++i)
        for (uint32_t c = first; c <= last; ++c)
            codes.push_back(static_cast<uint16_t>(c));
    const int32_t count = static_cast<int32_t>(codes.size());
    const int32_t pw = out->cellWidth, ph = out->cellHeight;
    const double area = static_cast<double>(pw) * (count + 1) * ph;
    const int32_t side = static_cast<int32_t>(std::sqrt(area)) + 1;
    const int32_t width = side >= 2867.2 ? 4096 : side >= 1433.6 ? 2048 : side >= 716.8 ? 1024 : 512;
    const int32_t perRow = width / pw;
    if (perRow <= 0)
        return false;
    const int32_t height = (perRow + count) / perRow * ph;
    out->width = width;
    out->height = height;
    out->cellsPerRow = perRow;
    out->pixels.assign(static_cast<size_t>(width) * height, kEmptyPixel);
    for (int y = 0; y < 2 && y < height; ++y)
        for (int x = 0; x < 2; ++x)
            out->pixels[static_cast<size_t>(y) * width + x] = kGlyphPixel;
    out->glyphs.clear();
    for (int32_t i = 0; i < count; ++i) {
        const int32_t col = (i + 1) % perRow, row = (i + 1) / perRow;
        GUI_RASTER_GLYPH g;
        g.code = codes[static_cast<size_t>(i)];
        g.advance = static_cast<float>(pw);
        g.x0 = g.y0 = 0.0f;
        g.x1 = static_cast<float>(pw);
        g.y1 = static_cast<float>(ph);
        g.u0 = static_cast<float>(col * pw) / width;
        g.v0 = static_cast<float>(row * ph) / height;
        g.u1 = static_cast<float>((col + 1) * pw) / width;
        g.v1 = static_cast<float>((row + 1) * ph) / height;
        out->glyphs.push_back(g);
        const int c = g.code;
        if (c < out->firstChar || c > out->lastChar)
            continue; // no bits: the cell stays empty
        const size_t begin = entryOffset(c), end = entryOffset(c + 1);
        if (begin >= end || end > fntSize)
            continue;
        for (size_t j = 0; j < end - begin; ++j) {
            const int32_t group = static_cast<int32_t>(j) / ph, y = static_cast<int32_t>(j) % ph;
            const uint8_t bits = f[begin + j];
            for (int b = 0; b < 8; ++b) {
                const int32_t x = group * 8 + b;
                if (x >= pw)
                    break; // the last group is narrower
                if (bits & (0x80 >> b))
                    out->pixels[static_cast<size_t>(row * ph + y) * width + col * pw + x] = kGlyphPixel;
            }
        }
    }
    return true;
}

namespace {

// A raster font of an atlas: its bitmap and the atlas rectangles its glyphs
// were given.
struct RASTER_ENTRY {
    ImFont* font;
    GUI_RASTER_FONT bitmap;
    float pixelSize;
    std::vector<int> rects;
};

struct RASTER_REGISTRY {
    std::mutex lock;
    std::map<ImFontAtlas*, std::vector<RASTER_ENTRY>> atlases;
};

RASTER_REGISTRY& Rasters()
{
    static RASTER_REGISTRY registry;
    return registry;
}

// The font's fields that the library's build clears; set again before each
// build.
void SetRasterFontFields(ImFontAtlas* atlas, RASTER_ENTRY& e)
{
    ImFont* font = e.font;
    font->ClearOutputData();
    font->ContainerAtlas = atlas;
    font->FontSize = e.pixelSize;
    font->Ascent = static_cast<float>(e.bitmap.ascent);
    font->Descent = static_cast<float>(e.bitmap.ascent - e.bitmap.cellHeight);
    font->FallbackChar = static_cast<ImWchar>(e.bitmap.firstChar + e.bitmap.defaultChar);
}

// The raster glyphs of the atlas's raster fonts copied into their
// rectangles (alpha: the atlas is built as 8-bit alpha).
void PaintRasterGlyphs(ImFontAtlas* atlas, const std::vector<RASTER_ENTRY>& entries)
{
    for (const RASTER_ENTRY& e : entries) {
        const GUI_RASTER_FONT& b = e.bitmap;
        for (size_t i = 0; i < e.rects.size() && i < b.glyphs.size(); ++i) {
            const ImFontAtlasCustomRect* rect = atlas->GetCustomRectByIndex(e.rects[i]);
            const int32_t cell = static_cast<int32_t>(i) + 1;
            const int32_t sx = cell % b.cellsPerRow * b.cellWidth, sy = cell / b.cellsPerRow * b.cellHeight;
            for (int32_t y = 0; y < b.cellHeight; ++y)
                for (int32_t x = 0; x < b.cellWidth; ++x) {
                    const uint32_t p = b.pixels[static_cast<size_t>(sy + y) * b.width + sx + x];
                    atlas->TexPixelsAlpha8[(rect->Y + y) * atlas->TexWidth + rect->X + x] =
                        static_cast<unsigned char>(p >> 24);
                }
        }
    }
}

// The library lays a line out as tall as the pixel size it scaled the font
// by, but rounds the baseline up (its ascent is the scaled ascent plus one,
// rounded down): the descent below that baseline can reach past the line,
// and a framed widget (a button, a text box, a menu bar, with no frame
// padding) cuts the descenders off. Each TrueType font's line is made tall
// enough to hold the font's descent under the library's baseline.
void FitLineToDescent(ImFont* font)
{
    const ImFontConfig* config = font->ConfigData;
    if (!config || !config->FontData || config->FontDataSize <= 0 || !(config->SizePixels > 0.0f))
        return;
    stbtt_fontinfo info;
    if (!stbtt_InitFont(&info, static_cast<const unsigned char*>(config->FontData),
                        stbtt_GetFontOffsetForIndex(static_cast<const unsigned char*>(config->FontData),
                                                    config->FontNo)))
        return;
    int ascent, descent, lineGap;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &lineGap);
    const float scale = stbtt_ScaleForPixelHeight(&info, config->SizePixels);
    const float bottom = IM_ROUND(font->Ascent) + config->GlyphOffset.y + std::ceil(-static_cast<float>(descent) * scale);
    if (bottom > font->FontSize)
        font->FontSize = bottom;
}

// The program's build: the library's TrueType build, then what the library
// leaves blank in the texture, the glyphs of the raster fonts and the UI
// icons, and each TrueType font's line fitted to its descent.
bool BuildProgramAtlas(ImFontAtlas* atlas)
{
    RASTER_REGISTRY& r = Rasters();
    std::lock_guard<std::mutex> guard(r.lock);
    auto it = r.atlases.find(atlas);
    if (it != r.atlases.end())
        for (RASTER_ENTRY& e : it->second)
            SetRasterFontFields(atlas, e);
    if (!ImFontAtlasGetBuilderForStbTruetype()->FontBuilder_Build(atlas))
        return false;
    for (ImFont* font : atlas->Fonts)
        if (font->ConfigData && font->ConfigData->FontData)
            FitLineToDescent(font);
    if (!atlas->TexPixelsAlpha8)
        return true;
    if (it != r.atlases.end())
        PaintRasterGlyphs(atlas, it->second);
    PaintUiIconGlyphs(atlas);
    return true;
}

const ImFontBuilderIO kProgramBuilder = {BuildProgramAtlas};

} // namespace

ImFont* AddRasterFontFromResource(ImFontAtlas* atlas, uint32_t resourceId, float pixelSize,
                                  const GUI_FONT_CONFIG* given)
{
    if (!atlas || resourceId == 0)
        return nullptr;
    size_t size = 0;
    const uint8_t* bytes = FindResourceBlob(GUI_FONT_RESOURCE_TYPE, resourceId, &size);
    if (!bytes || size == 0)
        return nullptr;
    GUI_FONT_CONFIG config;
    if (given)
        config = *given;
    RASTER_ENTRY entry;
    if (!ParseRasterFont(bytes, size, config, &entry.bitmap))
        return nullptr;
    entry.pixelSize = pixelSize > 0.0f ? pixelSize : static_cast<float>(entry.bitmap.cellHeight);
    entry.font = IM_NEW(ImFont)();
    atlas->Fonts.push_back(entry.font);
    for (const GUI_RASTER_GLYPH& g : entry.bitmap.glyphs)
        entry.rects.push_back(atlas->AddCustomRectFontGlyph(entry.font, static_cast<ImWchar>(g.code),
                                                            entry.bitmap.cellWidth, entry.bitmap.cellHeight,
                                                            g.advance));
    atlas->FontBuilderIO = &kProgramBuilder;
    atlas->ClearTexData(); // rebuilt at the next use
    ImFont* font = entry.font;
    RASTER_REGISTRY& r = Rasters();
    std::lock_guard<std::mutex> guard(r.lock);
    SetRasterFontFields(atlas, entry);
    r.atlases[atlas].push_back(std::move(entry));
    return font;
}

bool BuildFontAtlas(ImFontAtlas* atlas, unsigned char** pixels, int* width, int* height)
{
    if (!atlas)
        return false;
    unsigned char* p = nullptr;
    int w = 0, h = 0;
    atlas->GetTexDataAsRGBA32(&p, &w, &h);
    if (pixels)
        *pixels = p;
    if (width)
        *width = w;
    if (height)
        *height = h;
    return p != nullptr;
}

const ImFontBuilderIO* ProgramFontBuilder()
{
    return &kProgramBuilder;
}

void ReleaseRasterFonts(ImFontAtlas* atlas)
{
    RASTER_REGISTRY& r = Rasters();
    std::lock_guard<std::mutex> guard(r.lock);
    r.atlases.erase(atlas);
}

//-------------------------------------------------------------------------
// [SECTION] Font cache
//-------------------------------------------------------------------------

namespace {

struct FONT_CACHE_MAP {
    std::mutex lock;
    std::map<ImGuiContext*, GUI_FONT_CACHE*> records;
    ~FONT_CACHE_MAP()
    {
        for (auto& r : records) {
            if (r.second->atlas)
                ReleaseRasterFonts(r.second->atlas);
            IM_DELETE(r.second->atlas);
            delete r.second;
        }
    }
};

FONT_CACHE_MAP& CacheMap()
{
    static FONT_CACHE_MAP map;
    return map;
}

} // namespace

uint32_t FontCacheKey(const char* fileName, float pixelSize)
{
    uint8_t size[4];
    uint32_t bits;
    std::memcpy(&bits, &pixelSize, 4);
    for (int i = 0; i < 4; ++i)
        size[i] = static_cast<uint8_t>(bits >> (8 * i));
    const uint32_t seed = Crc32(size, 4, 0);
    return fileName ? Crc32(fileName, -1, seed) : seed;
}

GUI_FONT_CACHE* GetFontCache(ImGuiContext* ctx, bool create)
{
    if (!ctx)
        return nullptr;
    FONT_CACHE_MAP& map = CacheMap();
    std::lock_guard<std::mutex> guard(map.lock);
    GUI_FONT_CACHE*& record = map.records[ctx];
    if (!record)
        record = new GUI_FONT_CACHE;
    if (create && !record->atlas)
        record->atlas = IM_NEW(ImFontAtlas)();
    return record;
}

ImFont* GetOrLoadFont(const char* fileName, ImGuiContext* ctx, float pixelSize, GX_DEVICE* device,
                      const uint16_t* glyphRanges)
{
    if (!fileName || !ctx)
        return nullptr;
    GUI_FONT_CACHE* record = GetFontCache(ctx, true);
    if (!record || !record->atlas)
        return nullptr;
    const uint32_t key = FontCacheKey(fileName, pixelSize);
    for (const GUI_FONT_CACHE_ENTRY& e : record->entries)
        if (e.key == key)
            return e.font;

    GUI_FONT_CONFIG config;
    config.pixelSize = pixelSize;
    config.oversampleH = 1;
    config.oversampleV = 1;
    config.referenceChar = 'M';
    config.verticalMetrics = 4;
    config.pixelSnap = 1;
    config.ownMetrics = 1;
    BuildGlyphRanges(&config, glyphRanges);
    // Relative names are the program's data files, beside the executable.
    char path[kExeDirectoryCapacity + 260];
    if (fileName[0] == '/')
        snprintf(path, sizeof(path), "%s", fileName);
    else
        MakeExePath(path, sizeof(path), "%s", fileName);
    if (!path[0]) {
        record->entries.push_back({nullptr, key});
        return nullptr;
    }
    if (!config.name[0])
        snprintf(config.name, sizeof(config.name), "%s, %.0fpx", BaseName(fileName), pixelSize);
    ImFontAtlas* atlas = record->atlas;
    // The library's build forgets the texture id: the name is kept from
    // before, so that each rebuild reuses it rather than leaking one.
    const intptr_t previousName = reinterpret_cast<intptr_t>(atlas->TexID);
    ImFont* font = AddFontFromResourceOrFile(atlas, 0, path, pixelSize, &config, 1);
    record->entries.push_back({font, key});
    if (!font)
        return nullptr;

    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    BuildFontAtlas(atlas, &pixels, &width, &height);
    atlas->SetTexID(reinterpret_cast<ImTextureID>(previousName));
    UploadFontAtlasPixels(device, atlas, pixels, width, height);
    return font;
}

namespace {

struct FONT_ATLAS_TEXTURES {
    std::mutex lock;
    std::vector<std::pair<const void*, int32_t>> names; // GL context, texture name
    std::atomic<uint32_t> uploads{0};
};

FONT_ATLAS_TEXTURES& FontAtlasTextures()
{
    static FONT_ATLAS_TEXTURES textures;
    return textures;
}

} // namespace

bool IsFontAtlasTexture(const GX_DEVICE* device, int32_t name)
{
    FONT_ATLAS_TEXTURES& textures = FontAtlasTextures();
    std::lock_guard<std::mutex> guard(textures.lock);
    const std::pair<const void*, int32_t> key(device ? static_cast<const void*>(device->context) : nullptr, name);
    return std::find(textures.names.begin(), textures.names.end(), key) != textures.names.end();
}

uint32_t FontAtlasUploadCount()
{
    return FontAtlasTextures().uploads.load();
}

void UploadFontAtlasPixels(GX_DEVICE* device, ImFontAtlas* atlas, const unsigned char* pixels, int width, int height)
{
    if (!pixels || !atlas || !device || !device->context)
        return;
    int32_t name = static_cast<int32_t>(reinterpret_cast<intptr_t>(atlas->TexID));
    if (name <= 0)
        name = device->NewTextureName();
    {
        FONT_ATLAS_TEXTURES& textures = FontAtlasTextures();
        std::lock_guard<std::mutex> guard(textures.lock);
        const std::pair<const void*, int32_t> key(static_cast<const void*>(device->context), name);
        if (std::find(textures.names.begin(), textures.names.end(), key) == textures.names.end())
            textures.names.push_back(key);
        textures.uploads.fetch_add(1);
    }
    GX_SCOPED_PIXEL_STORE store(device, GX_PIXEL_STORE::Defaults());
    device->BindTextureIfChanged(0, name, GL_TEXTURE_2D);
    device->textureUnits.AllocRGBA8(GL_TEXTURE0, width, height, pixels);
    device->textureUnits.SetTexture2DParameters(GL_TEXTURE0, GL_NEAREST, GL_NEAREST, GL_REPEAT, GL_REPEAT);
    atlas->SetTexID(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(name)));
}

void ReleaseFontCache(ImGuiContext* ctx)
{
    FONT_CACHE_MAP& map = CacheMap();
    GUI_FONT_CACHE* record = nullptr;
    {
        std::lock_guard<std::mutex> guard(map.lock);
        auto it = map.records.find(ctx);
        if (it == map.records.end())
            return;
        record = it->second;
        map.records.erase(it);
    }
    if (record->atlas) {
        ReleaseRasterFonts(record->atlas);
        IM_DELETE(record->atlas);
    }
    delete record;
}
