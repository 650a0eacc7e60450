// UI fonts: the per-context font cache (GetFontCache, GetOrLoadFont), the
// font configuration and its glyph range block, TrueType fonts added from a
// file or from the program's resources, and font files found through
// fontconfig under the program's face names. Faces the system does not carry
// are replaced by metric-compatible ones ("Tahoma" -> "DejaVu Sans", "Arial"
// -> "Liberation Sans").
//
// Index of this file:
// [SECTION] Face names and files
// [SECTION] Font configuration
// [SECTION] Loaders
// [SECTION] Font cache
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct ImFont;
struct ImFontAtlas;
struct ImFontBuilderIO;
struct ImGuiContext;
struct GX_DEVICE;

//-------------------------------------------------------------------------
// [SECTION] Face names and files
//-------------------------------------------------------------------------

// Largest font file accepted: 64 MiB.
constexpr int64_t GUI_FONT_MAX_FILE_SIZE = 0x4000000;

// The face looked for in place of a face name of the program; the name itself
// when it has no substitute.
const char* SubstituteFontFamily(const char* family);

// Writes the path of the font file that fontconfig matches best for the
// family (after substitution) into path; false when there is none or it does
// not fit in size bytes.
bool FindFontFile(const char* family, char* path, size_t size);

//-------------------------------------------------------------------------
// [SECTION] Font configuration
//-------------------------------------------------------------------------

// Inline (first, last) pairs of a configuration; further ranges go to the
// configuration's further list.
constexpr int32_t GUI_FONT_INLINE_RANGES = 16;

struct GUI_FONT_CONFIG {
    const void* fontData = nullptr;   // TrueType bytes, or the raster bitmap
    int32_t fontDataSize = 0;
    int32_t fontDataOwned = 0;        // the atlas always ends up with its own copy
    float pixelSize = 0.0f;
    int32_t oversampleH = 3;          // the library's defaults
    int32_t oversampleV = 1;
    uint8_t referenceChar = 0;        // 0: none; else TrueType scaled so its glyph box is pixelSize tall
    int32_t verticalMetrics = 0;      // selector of ascent, descent and line gap: kept, the glyphs keep the library's baseline
    // The two switches the font cache sets: glyphs snapped to whole pixels,
    // and the reference character and vertical-metrics selector applied.
    int32_t pixelSnap = 0;
    int32_t ownMetrics = 0;
    // Glyph ranges: count 0 means the one range 32-255.
    int32_t rangeCount = 0;
    uint16_t ranges[GUI_FONT_INLINE_RANGES][2] = {};
    std::vector<uint16_t> furtherRanges; // (first, last) pairs beyond the 16th
    int32_t trueType = 1;             // 0: a raster font, whose data is a ready-made bitmap
    char name[40] = {};               // empty: "%s, %.0fpx" of the file name and the size
    ImFont* font = nullptr;           // the font made from it
};

// Fills the configuration's range block from (first, last) pairs that end
// with a pair whose first or last is 0; null gives the one range 32-255.
void BuildGlyphRanges(GUI_FONT_CONFIG* config, const uint16_t* ranges);

// The (first, last) pair i of the configuration (inline or further); false
// past the last.
bool GetGlyphRange(const GUI_FONT_CONFIG& config, int32_t i, uint16_t* first, uint16_t* last);

//-------------------------------------------------------------------------
// [SECTION] Loaders
//-------------------------------------------------------------------------

// Fonts held as resources are blobs of this type (core/resource_blob.h).
constexpr uint32_t GUI_FONT_RESOURCE_TYPE = 256;

// Results of mapping a font file: 0 mapped, -1 not opened, -2 larger than
// GUI_FONT_MAX_FILE_SIZE (or not a regular file), -3 not mapped (an empty
// file included).
constexpr int32_t GUI_FONT_MAP_OK = 0;
constexpr int32_t GUI_FONT_MAP_NOT_OPENED = -1;
constexpr int32_t GUI_FONT_MAP_TOO_LARGE = -2;
constexpr int32_t GUI_FONT_MAP_FAILED = -3;

// Adds a font to the atlas: from the resource blob resourceId when it is not
// 0, else from the file (opened read-only). trueType 0 takes the raster-font
// loader (resources only). config may be null (the library's defaults at
// pixelSize). Null when the resource or file is missing, empty, too large, or
// not a font; nothing is kept open. The atlas must be rebuilt afterwards.
ImFont* AddFontFromResourceOrFile(ImFontAtlas* atlas, uint32_t resourceId, const char* fileName, float pixelSize,
                                  const GUI_FONT_CONFIG* config, int32_t trueType);

// The raster font (.FON module) held as resource blob resourceId: parsed into
// a ready-made glyph bitmap whose glyphs the atlas packs at its next build.
// An atlas that holds raster fonts is built with BuildFontAtlas (the
// library's own build leaves their glyphs blank), and ReleaseRasterFonts is
// called before it is destroyed or its fonts are cleared.
ImFont* AddRasterFontFromResource(ImFontAtlas* atlas, uint32_t resourceId, float pixelSize,
                                  const GUI_FONT_CONFIG* config);

// Builds the atlas (when it is not built) with its raster glyphs in place and
// gives its RGBA32 pixels; false when it could not be built.
bool BuildFontAtlas(ImFontAtlas* atlas, unsigned char** pixels, int* width, int* height);

// Uploads the atlas's RGBA32 pixels into its texture on the device: the
// texture name the atlas already holds is reused (a rebuild leaks none), a
// new one is made otherwise, and the atlas takes the name as its texture id.
void UploadFontAtlasPixels(GX_DEVICE* device, ImFontAtlas* atlas, const unsigned char* pixels, int width, int height);
// Whether the texture name of the device's GL context holds a font atlas
// that UploadFontAtlasPixels uploaded; and the count of those uploads so
// far, in every context (it moves whenever an atlas's pixels change).
bool IsFontAtlasTexture(const GX_DEVICE* device, int32_t name);
uint32_t FontAtlasUploadCount();

// The program's atlas build: the library's TrueType build, then the glyphs
// of the atlas's raster fonts and the UI icons (ui_icons.h) painted into
// their rectangles. An atlas with raster fonts or icons is given it.
const ImFontBuilderIO* ProgramFontBuilder();

// Forgets the raster fonts of the atlas (before the atlas is destroyed).
void ReleaseRasterFonts(ImFontAtlas* atlas);

// One glyph of a raster font's bitmap (pixels; texture coordinates of the
// bitmap).
struct GUI_RASTER_GLYPH {
    uint16_t code;
    float advance;
    float x0, y0, x1, y1;
    float u0, v0, u1, v1;
};

// A raster font turned into a bitmap: width x height pixels, 0xFFFFFFFF
// where a glyph bit is set and 0x00FFFFFF elsewhere, a 2 x 2 opaque block at
// the top-left corner, glyph i in cell i + 1 of cellWidth x cellHeight cells.
struct GUI_RASTER_FONT {
    int32_t width = 0, height = 0;
    std::vector<uint32_t> pixels;
    int32_t cellWidth = 0, cellHeight = 0, cellsPerRow = 0;
    int32_t ascent = 0;
    uint8_t firstChar = 0, lastChar = 0, defaultChar = 0;
    std::vector<GUI_RASTER_GLYPH> glyphs;
};

// Parses an NE module holding a fixed-pitch font resource (FNT version 0x200
// or 0x300) into its bitmap, with one glyph for each character of the
// configuration's ranges. False for anything that is not such a module or
// whose tables point outside the data.
bool ParseRasterFont(const uint8_t* module, size_t size, const GUI_FONT_CONFIG& config, GUI_RASTER_FONT* out);

// The TrueType file at pixelSize with the library's defaults (the message box
// and the GL text use it).
ImFont* AddFontFromFile(ImFontAtlas* atlas, const char* path, float pixelSize);

//-------------------------------------------------------------------------
// [SECTION] Font cache
//-------------------------------------------------------------------------

struct GUI_FONT_CACHE_ENTRY {
    ImFont* font;   // null: the load failed, and is not tried again
    uint32_t key;
};

// One per UI context: its own atlas (made on first load) and the fonts
// loaded into it.
struct GUI_FONT_CACHE {
    ImFontAtlas* atlas = nullptr;
    std::vector<GUI_FONT_CACHE_ENTRY> entries;
};

// Crc32 of the 4 bytes of the pixel size (float, little-endian) followed by
// the file name's characters.
uint32_t FontCacheKey(const char* fileName, float pixelSize);

// The context's record, added empty when missing; with create, its atlas is
// made when it has none. Null without a context.
GUI_FONT_CACHE* GetFontCache(ImGuiContext* ctx, bool create);

// The font of (fileName, pixelSize) for the context: from its cache, else
// loaded into the record's atlas (oversampling 1 x 1, reference character 'M',
// vertical metrics 4, the glyph ranges given as for BuildGlyphRanges, null:
// 32-255), the atlas rebuilt and uploaded to its texture through device (when
// given). A relative file name is taken from the program's folder. Null when
// the font cannot be loaded. The cache knows a font by file and size only: the
// first load's ranges are the ones kept.
ImFont* GetOrLoadFont(const char* fileName, ImGuiContext* ctx, float pixelSize, GX_DEVICE* device,
                      const uint16_t* glyphRanges = nullptr);

// Destroys the context's record and its atlas (with the context).
void ReleaseFontCache(ImGuiContext* ctx);
