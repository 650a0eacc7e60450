// UI fonts: face substitution, font files found through fontconfig, and the
// file loader's limits (missing, empty, not a font, 64 MiB and one byte more).
#include "shell/ui/gui_font.h"

#include "core/temp_file.h"

#include "imgui.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Tests the way from a face name to a drawable font: name to file, file to atlas, and a cache of
// loaded fonts for each ImGui context. A second half covers glyph ranges and bitmap fonts taken
// from an NE module, which is built byte by byte in memory so that each expected pixel is known.
// The tests need fontconfig and the DejaVu and Liberation fonts installed, but no GL context,
// since the cache is given a null device. Contexts and atlases are made inside each test; only the
// module and its resource blob are shared, as statics that are not changed.
TEST(GuiFont, FacesAreReplacedByMetricCompatibleOnes)
{
    struct {
        const char* face;
        const char* substitute;
        const char* fileHas; // part of the file name fontconfig finds
    } cases[] = {
        {"Tahoma", "DejaVu Sans", "DejaVuSans"},
        {"Arial", "Liberation Sans", "LiberationSans"},
        {"arial", "Liberation Sans", "LiberationSans"},
        {"DejaVu Sans", "DejaVu Sans", "DejaVuSans"},
    };
    for (const auto& c : cases) {
        EXPECT_STREQ(SubstituteFontFamily(c.face), c.substitute) << c.face;
        char path[512];
        ASSERT_TRUE(FindFontFile(c.face, path, sizeof(path))) << c.face << ": is fonts-dejavu-core / "
                                                                 "fonts-liberation2 installed?";
        EXPECT_NE(std::strstr(path, c.fileHas), nullptr) << c.face << ": " << path;
    }
    // The buffer starts with text so that the empty string checked below proves a failed search
    // clears it. fontconfig's matcher offers its nearest font even for an unknown family, so
    // getting some file back is not enough to call the face found.
    char path[512] = "untouched";
    EXPECT_FALSE(FindFontFile("No Such Face Anywhere", path, sizeof(path))) << "another family is no match";
    EXPECT_STREQ(path, "");
    char tiny[4];
    EXPECT_FALSE(FindFontFile("Tahoma", tiny, sizeof(tiny))) << "a path that does not fit";
    EXPECT_FALSE(FindFontFile(nullptr, path, sizeof(path)));
}

TEST(GuiFont, AFoundFontBuildsIntoAnAtlas)
{
    char path[512];
    ASSERT_TRUE(FindFontFile("Tahoma", path, sizeof(path)));
    ImFontAtlas atlas;
    ImFont* font = AddFontFromFile(&atlas, path, 13.0f);
    ASSERT_NE(font, nullptr);
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    // Asking for the pixels builds the atlas if it is not built yet. The size and glyph checks
    // below need that build, because glyphs exist only after it.
    atlas.GetTexDataAsRGBA32(&pixels, &w, &h);
    ASSERT_NE(pixels, nullptr);
    // Tahoma is DejaVu Sans here (ascent 1901, descent -483 units): at 13
    // pixels the library puts the baseline at floor(13 x 1901 / 2384 + 1) =
    // 11 rows and the descent takes ceil(13 x 483 / 2384) = 3 rows under it,
    // so the line is 14 rows tall, one more than the pixel size.
    EXPECT_FLOAT_EQ(font->FontSize, 14.0f);
    EXPECT_NE(font->FindGlyphNoFallback(0xE9), nullptr) << "e acute is in the font";
    // The label carries the 13 that was asked for, not the 14 rows the built line takes.
    EXPECT_NE(std::strstr(font->ConfigData->Name, ", 13px"), nullptr) << font->ConfigData->Name;
}

// A file of the given size that starts with a real TrueType font's bytes
// (cut to the size when shorter; the rest is a hole).
std::string MakeFile(const char* name, off_t size, bool signature)
{
    std::vector<char> font;
    // Without the signature the vector stays empty and the file is nothing but zero bytes.
    if (signature) {
        char fontPath[512];
        if (!FindFontFile("DejaVu Sans", fontPath, sizeof(fontPath)))
            return "";
        std::FILE* f = std::fopen(fontPath, "rb");
        if (!f)
            return "";
        char buffer[65536];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
            font.insert(font.end(), buffer, buffer + n);
        std::fclose(f);
        if (static_cast<off_t>(font.size()) > size)
            font.resize(static_cast<size_t>(size));
    }
    char reserved[kTempNameCapacity];
    if (!MakeTempFileName("/tmp", name, reserved))
        return "";
    const std::string path = reserved;
    // There is no O_CREAT here: the open relies on MakeTempFileName having already created the
    // file, and fails if it has not.
    const int fd = open(path.c_str(), O_TRUNC | O_WRONLY);
    if (fd < 0)
        return "";
    bool ok = true;
    if (!font.empty())
        ok = write(fd, font.data(), font.size()) == static_cast<ssize_t>(font.size());
    // Sets the exact length. Growing a file this way leaves a hole that reads as zeros, so the 64
    // MiB cases write only the font's own bytes. A size of 0 goes through here too, with nothing
    // written before it.
    ok = ok && ftruncate(fd, size) == 0;
    close(fd);
    return ok ? path : "";
}

TEST(GuiFont, TheLoaderRefusesWhatIsNoFontOrTooLarge)
{
    // Each refusal has its own cause: the 8-byte file has a real font's first bytes but is too
    // short, and the 4096-byte one is long enough but all zeros. The last two rows differ by one
    // byte, which fixes the limit as inclusive.
    struct {
        const char* name;
        off_t size;
        bool signature;
        bool accepted;
    } cases[] = {
        {"empty", 0, false, false},
        {"shorter than a header", 8, true, false},
        {"not a font", 4096, false, false},
        {"exactly 64 MiB", GUI_FONT_MAX_FILE_SIZE, true, true},
        {"one byte more", GUI_FONT_MAX_FILE_SIZE + 1, true, false},
    };
    for (const auto& c : cases) {
        const std::string path = MakeFile("brevanta_font", c.size, c.signature);
        ASSERT_FALSE(path.empty()) << c.name;
        ImFontAtlas atlas; // destroyed unbuilt: the data is never parsed
        EXPECT_EQ(AddFontFromFile(&atlas, path.c_str(), 13.0f) != nullptr, c.accepted) << c.name;
        unlink(path.c_str());
    }
    ImFontAtlas atlas;
    EXPECT_EQ(AddFontFromFile(&atlas, "/nonexistent/brevanta.ttf", 13.0f), nullptr) << "missing file";
    // On Linux a folder can be opened for reading and only the read fails, so a successful open
    // does not show that there is a file to load.
    EXPECT_EQ(AddFontFromFile(&atlas, "/tmp", 13.0f), nullptr) << "a folder";
    EXPECT_EQ(AddFontFromFile(nullptr, "/tmp", 13.0f), nullptr);
    EXPECT_EQ(AddFontFromFile(&atlas, "", 13.0f), nullptr);
    // A refused request must leave no half-made font behind in the atlas.
    EXPECT_EQ(atlas.Fonts.Size, 0);
}

} // namespace

// The font cache, the glyph range block, the reference-character scale and
// the raster-font loader.
#include "core/crc32.h"
#include "core/resource_blob.h"
#include "imgui_internal.h"

#include <vector>

namespace {

TEST(GuiFontCache, KeysAreTheCrcOfTheSizeBytesThenTheFileName)
{
    // 9.0f = 0x41100000, 13.0f = 0x41500000, little-endian.
    struct {
        const char* file;
        float size;
        // The third row's text is split in two because a hex escape takes every hex digit after
        // it: \x41 followed directly by a would be read as one number. The R of Res is no hex
        // digit, so the first rows need no split.
        const char* bytes;
        // Given by hand because the bytes begin with zeros, where strlen would stop at once. It is
        // 4 size bytes plus the name without its terminator: 4 + 18 = 22 for the first row, and 4
        // alone for the empty name.
        int32_t length;
    } cases[] = {
        {"Res/MemoryFont.ttf", 9.0f, "\x00\x00\x10\x41Res/MemoryFont.ttf", 22},
        {"Res/MemoryFont.ttf", 13.0f, "\x00\x00\x50\x41Res/MemoryFont.ttf", 22},
        {"a", 13.0f, "\x00\x00\x50\x41" "a", 5},
        {"", 13.0f, "\x00\x00\x50\x41", 4},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FontCacheKey(c.file, c.size), Crc32(c.bytes, c.length)) << c.file << " " << c.size;
    EXPECT_NE(FontCacheKey("Res/MemoryFont.ttf", 9.0f), FontCacheKey("Res/MemoryFont.ttf", 13.0f));
    EXPECT_NE(FontCacheKey("Res/A.ttf", 13.0f), FontCacheKey("Res/B.ttf", 13.0f));
}

TEST(GuiFontCache, OneRecordAndOneAtlasPerContext)
{
    ImGuiContext* a = ImGui::CreateContext();
    ImGuiContext* b = ImGui::CreateContext();
    // The flag governs only the atlas: a record comes back even with false, and the later call
    // with true adds the atlas to that same record.
    GUI_FONT_CACHE* ra = GetFontCache(a, false);
    ASSERT_NE(ra, nullptr);
    EXPECT_EQ(ra->atlas, nullptr) << "no atlas without create";
    EXPECT_EQ(GetFontCache(a, true), ra) << "the same record again";
    EXPECT_NE(ra->atlas, nullptr);
    EXPECT_NE(ra->atlas, a->IO.Fonts) << "the cache's atlas is its own";
    GUI_FONT_CACHE* rb = GetFontCache(b, true);
    EXPECT_NE(rb, ra);
    EXPECT_NE(rb->atlas, ra->atlas);
    EXPECT_EQ(GetFontCache(nullptr, true), nullptr);
    // The caches are released while their contexts still exist, and the contexts are destroyed
    // after that.
    ReleaseFontCache(a);
    ReleaseFontCache(b);
    ReleaseFontCache(b); // a second release finds nothing
    ImGui::DestroyContext(b);
    ImGui::DestroyContext(a);
}

TEST(GuiFontCache, EachFileAndSizeIsLoadedOnce)
{
    char path[512];
    ASSERT_TRUE(FindFontFile("DejaVu Sans", path, sizeof(path)));
    ImGuiContext* ctx = ImGui::CreateContext();
    ImGuiContext* other = ImGui::CreateContext();
    // The steps run in order on one context, so each count builds on the rows before it. A failed
    // load takes an entry as well, which is why the missing file raises the count to 3 and its
    // repeat leaves it there.
    struct {
        const char* name;
        const char* file;
        float size;
        bool loaded;
        size_t entriesAfter;
    } steps[] = {
        {"9 px", path, 9.0f, true, 1},
        {"13 px: another key", path, 13.0f, true, 2},
        {"9 px again: from the cache", path, 9.0f, true, 2},
        {"a missing file is recorded as no font", "/nonexistent/MemoryFont.ttf", 13.0f, false, 3},
        {"and not tried again", "/nonexistent/MemoryFont.ttf", 13.0f, false, 3},
    };
    ImFont* first9 = nullptr;
    for (const auto& s : steps) {
        ImFont* font = GetOrLoadFont(s.file, ctx, s.size, nullptr);
        EXPECT_EQ(font != nullptr, s.loaded) << s.name;
        GUI_FONT_CACHE* record = GetFontCache(ctx, false);
        EXPECT_EQ(record->entries.size(), s.entriesAfter) << s.name;
        if (font && s.size == 9.0f) {
            // The first 9 px font is kept so that the third step, after a 13 px load has rebuilt
            // the atlas, can be shown to return the very same pointer.
            if (!first9)
                first9 = font;
            EXPECT_EQ(font, first9) << s.name;
        }
        if (font) {
            EXPECT_EQ(font->ContainerAtlas, record->atlas) << s.name;
            EXPECT_TRUE(record->atlas->IsBuilt()) << s.name;
        }
    }
    // Three entries but two fonts: the entry for the missing file has no font in the atlas.
    const int fonts = GetFontCache(ctx, false)->atlas->Fonts.Size;
    EXPECT_EQ(fonts, 2) << "the cached request added nothing to the atlas";
    EXPECT_EQ(ctx->IO.Fonts->Fonts.Size, 0) << "the context's own atlas is not touched";
    ImFont* elsewhere = GetOrLoadFont(path, other, 9.0f, nullptr);
    ASSERT_NE(elsewhere, nullptr);
    EXPECT_NE(elsewhere, first9) << "each context loads its own";

    // Emptying the list keeps the fonts in the atlas: the same key loads again.
    GetFontCache(ctx, false)->entries.clear();
    EXPECT_NE(GetOrLoadFont(path, ctx, 9.0f, nullptr), nullptr);
    // The two earlier fonts plus a second copy of the 9 px one. Clearing the entries forgets the
    // keys but does not take fonts out of the atlas.
    EXPECT_EQ(GetFontCache(ctx, false)->atlas->Fonts.Size, 3);
    ReleaseFontCache(ctx);
    ReleaseFontCache(other);
    ImGui::DestroyContext(other);
    ImGui::DestroyContext(ctx);
}

TEST(GuiFontCache, TheReferenceCharacterIsThePixelSizeTall)
{
    char path[512];
    ASSERT_TRUE(FindFontFile("DejaVu Sans", path, sizeof(path)));
    ImGuiContext* ctx = ImGui::CreateContext();
    for (float size : {9.0f, 13.0f, 24.0f}) {
        ImFont* font = GetOrLoadFont(path, ctx, size, nullptr);
        ASSERT_NE(font, nullptr) << size;
        // Here the size is the height of the letter itself. In a plain load it spans ascent to
        // descent, as in the 13 px atlas test above, which leaves a capital shorter than the size.
        // With the tolerance below, 13 accepts heights from 11.5 to 14.5.
        const ImFontGlyph* m = font->FindGlyphNoFallback('M');
        ASSERT_NE(m, nullptr) << size;
        // The rasterised box may take one more pixel row at its edges.
        EXPECT_NEAR(m->Y1 - m->Y0, size, 1.5f) << size;
        EXPECT_NE(font->FindGlyphNoFallback(0xE9), nullptr) << "range 32-255 at " << size;
        EXPECT_EQ(font->FindGlyphNoFallback(0x100), nullptr) << "nothing past 255 at " << size;
    }
    ReleaseFontCache(ctx);
    ImGui::DestroyContext(ctx);
}

TEST(GuiFontConfig, RangesBeyondTheSixteenthGoToTheFurtherList)
{
    std::vector<uint16_t> list;
    // Twenty separate ranges of eight codes, with gaps between them so that no two touch:
    // 0x100-0x107, 0x110-0x117, and so on up to 0x230-0x237. The two zeros pushed afterwards end
    // the list.
    for (uint16_t i = 0; i < 20; ++i) {
        list.push_back(static_cast<uint16_t>(0x100 + i * 16));
        list.push_back(static_cast<uint16_t>(0x100 + i * 16 + 7));
    }
    list.push_back(0);
    list.push_back(0);
    // A pair with a 0 as its last code ends the list before the pair after it.
    static const uint16_t kCutShort[] = {65, 90, 97, 0, 48, 57};
    struct {
        const char* name;
        const uint16_t* ranges;
        int32_t count;
        // Counts single codes, not ranges: 20 ranges less the 16 held inline leaves 4, at two
        // codes each, so 8.
        size_t further;
        uint16_t lastFirst, lastLast;
    } cases[] = {
        {"none: 32-255", nullptr, 1, 0, 32, 255},
        {"20 ranges", list.data(), 20, 8, 0x100 + 19 * 16, 0x100 + 19 * 16 + 7},
        {"a pair with a 0 ends the list", kCutShort, 1, 0, 65, 90},
    };
    for (const auto& c : cases) {
        GUI_FONT_CONFIG config;
        BuildGlyphRanges(&config, c.ranges);
        EXPECT_EQ(config.rangeCount, c.count) << c.name;
        EXPECT_EQ(config.furtherRanges.size(), c.further) << c.name;
        uint16_t first = 0, last = 0;
        EXPECT_TRUE(GetGlyphRange(config, c.count - 1, &first, &last)) << c.name;
        EXPECT_EQ(first, c.lastFirst) << c.name;
        EXPECT_EQ(last, c.lastLast) << c.name;
        // The count itself is the first index out of range and must be refused, whichever of the
        // two lists the last range sits in.
        EXPECT_FALSE(GetGlyphRange(config, c.count, &first, &last)) << c.name;
    }
    GUI_FONT_CONFIG config;
    BuildGlyphRanges(&config, list.data());
    uint16_t first = 0, last = 0;
    ASSERT_TRUE(GetGlyphRange(config, 15, &first, &last));
    EXPECT_EQ(first, 0x100 + 15 * 16) << "the 16th stays inline";
    EXPECT_EQ(config.ranges[15][0], 0x100 + 15 * 16);
    EXPECT_EQ(config.furtherRanges[0], 0x100 + 16 * 16) << "the 17th is the first further one";
}

// A small NE module holding one fixed-pitch font (FNT 2.0): 8 x 10 cells,
// characters 'A' and 'B'. 'A' has its top row's leftmost pixel and its last
// row's rightmost pixel set; 'B' is a full column 3.
std::vector<uint8_t> MakeRasterFontModule()
{
    // The font starts at 0x100: a 118-byte header, a character table of three 4-byte entries (12),
    // then two glyphs of ten one-byte rows (20). That makes 406 bytes in all, the length the
    // damaged offsets further down are meant to overshoot.
    std::vector<uint8_t> m(0x100 + 118 + 12 + 20, 0);
    auto put16 = [&](size_t at, uint16_t v) {
        m[at] = static_cast<uint8_t>(v);
        m[at + 1] = static_cast<uint8_t>(v >> 8);
    };
    m[0] = 'M';
    m[1] = 'Z';
    m[0x3C] = 0x40;                 // NE header
    m[0x40] = 'N';
    m[0x41] = 'E';
    // The offset counts from the NE header, not from the start of the file: 0x40 + 0x40 = 0x80.
    put16(0x40 + 0x24, 0x40);       // resource table at 0x80
    put16(0x80, 0);                 // alignment shift
    put16(0x82, 0x8008);            // font type, one resource
    put16(0x84, 1);
    // The type entry at 0x82 takes 8 bytes, so its first resource record is at 0x8A. That record
    // is 12 bytes long, which puts the end marker at 0x96.
    put16(0x8A, 0x100);             // its offset (<< 0)
    put16(0x96, 0);                 // end of types
    const size_t f = 0x100;
    put16(f + 0, 0x200);
    put16(f + 74, 7);               // ascent
    put16(f + 86, 8);               // pixel width
    put16(f + 88, 10);              // pixel height
    m[f + 95] = 'A';
    m[f + 96] = 'B';
    m[f + 97] = 0;
    // Offsets from the start of the font: 130, 140 and 150. The table's third entry belongs to no
    // character; it points just past the last glyph.
    const uint16_t bitsA = 118 + 12, bitsB = bitsA + 10, end = bitsB + 10;
    put16(f + 118, 8);
    put16(f + 120, bitsA);
    put16(f + 122, 8);
    put16(f + 124, bitsB);
    put16(f + 126, 8);
    put16(f + 128, end);
    // The highest bit is the leftmost pixel: 0x80 is pixel 0, 0x01 is pixel 7, and 0x10 below is
    // pixel 3.
    m[f + bitsA + 0] = 0x80;        // 'A' row 0, pixel 0
    m[f + bitsA + 9] = 0x01;        // 'A' row 9, pixel 7
    for (int r = 0; r < 10; ++r)
        m[f + bitsB + r] = 0x10;    // 'B' column 3
    return m;
}

const std::vector<uint8_t>& RasterFontModule()
{
    static const std::vector<uint8_t> module = MakeRasterFontModule();
    return module;
}

constexpr uint32_t kRasterFontResource = 9201;

const RESOURCE_BLOB& RasterFontBlob()
{
    // Constructed on the first call, so a test must call this function before it asks for the
    // resource by number. The module is a static that is never resized, which keeps the pointer
    // given here valid.
    static const RESOURCE_BLOB blob(GUI_FONT_RESOURCE_TYPE, kRasterFontResource, RasterFontModule().data(),
                                    RasterFontModule().size());
    return blob;
}

TEST(GuiRasterFont, TheModuleBecomesACellBitmap)
{
    GUI_FONT_CONFIG config;
    const uint16_t ab[] = {'A', 'B', 0, 0};
    BuildGlyphRanges(&config, ab);
    GUI_RASTER_FONT font;
    const std::vector<uint8_t>& m = RasterFontModule();
    ASSERT_TRUE(ParseRasterFont(m.data(), m.size(), config, &font));
    // Area 8 x 3 x 10 = 240: side 16, width 512, 64 cells a row, one row.
    EXPECT_EQ(font.width, 512);
    EXPECT_EQ(font.height, 10);
    EXPECT_EQ(font.cellsPerRow, 64);
    ASSERT_EQ(font.glyphs.size(), 2u);
    EXPECT_EQ(font.glyphs[0].code, 'A');
    // Cell 0 holds the white block, so the glyphs start one 8-pixel cell further on: 'A' at x = 8
    // and 'B' at x = 16.
    EXPECT_FLOAT_EQ(font.glyphs[0].u0, 8.0f / 512.0f) << "glyph 0 in cell 1";
    EXPECT_FLOAT_EQ(font.glyphs[1].u0, 16.0f / 512.0f);
    EXPECT_FLOAT_EQ(font.glyphs[1].v1, 1.0f);
    EXPECT_FLOAT_EQ(font.glyphs[0].advance, 8.0f);
    // Positions are cell start plus pixel: the last pixel of 'A' is 8 + 7 = 15, and column 3 of
    // 'B' is 16 + 3 = 19. An unset pixel is still white but with zero alpha.
    struct {
        const char* name;
        int x, y;
        uint32_t pixel;
    } pixels[] = {
        {"white block", 0, 0, 0xFFFFFFFFu}, {"white block", 1, 1, 0xFFFFFFFFu}, {"past the block", 2, 0, 0x00FFFFFFu},
        {"A top left", 8, 0, 0xFFFFFFFFu},  {"A top, second", 9, 0, 0x00FFFFFFu}, {"A bottom right", 15, 9, 0xFFFFFFFFu},
        {"B column 3", 19, 0, 0xFFFFFFFFu}, {"B column 3", 19, 9, 0xFFFFFFFFu},  {"B column 2", 18, 5, 0x00FFFFFFu},
    };
    for (const auto& p : pixels)
        EXPECT_EQ(font.pixels[static_cast<size_t>(p.y) * font.width + p.x], p.pixel) << p.name << " " << p.x << "," << p.y;
}

TEST(GuiRasterFont, DamagedModulesGiveNoFont)
{
    GUI_FONT_CONFIG config;
    const std::vector<uint8_t>& good = RasterFontModule();
    // The single-byte rows mostly hit the high byte of a little-endian value: 0x7F at 0x3D turns
    // the header offset 0x0040 into 0x7F40, far past the 406 bytes, and 0x00 at 0x83 turns type
    // 0x8008 into 0x0008.
    struct {
        const char* name;
        size_t at;        // byte changed (or the new length when cut)
        int value;        // -1: cut the module at `at`
    } cases[] = {
        {"cut inside the MZ header", 0x20, -1},
        {"cut inside the NE header", 0x50, -1},
        {"cut inside the character table", 0x100 + 120, -1},
        {"no MZ", 0, 'X'},
        {"NE header offset past the end", 0x3D, 0x7F},
        {"resource table past the end", 0x40 + 0x25, 0x7F},
        {"no font resource type", 0x83, 0x00},
        {"unknown FNT version", 0x101, 0x01},
        {"proportional (pixel width 0)", 0x100 + 86, 0},
        {"last before first", 0x100 + 96, 'A' - 1},
    };
    for (const auto& c : cases) {
        // A fresh copy for each case, so one damage cannot hide behind another and the shared
        // module stays whole.
        std::vector<uint8_t> m = good;
        if (c.value < 0)
            m.resize(c.at);
        else
            m[c.at] = static_cast<uint8_t>(c.value);
        GUI_RASTER_FONT font;
        EXPECT_FALSE(ParseRasterFont(m.data(), m.size(), config, &font)) << c.name;
    }
}

TEST(GuiRasterFont, TheAtlasPacksTheGlyphBits)
{
    // This call is what constructs the blob; the request by number below depends on it having run.
    ASSERT_NE(RasterFontBlob().data, nullptr);
    GUI_FONT_CONFIG config;
    const uint16_t ab[] = {'A', 'B', 0, 0};
    BuildGlyphRanges(&config, ab);
    ImFontAtlas atlas;
    ImFont* font = AddFontFromResourceOrFile(&atlas, kRasterFontResource, nullptr, 10.0f, &config, 0);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(AddFontFromResourceOrFile(&atlas, 9299, nullptr, 10.0f, &config, 0), nullptr) << "no such resource";
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    ASSERT_TRUE(BuildFontAtlas(&atlas, &pixels, &w, &h));
    EXPECT_FLOAT_EQ(font->FontSize, 10.0f);
    EXPECT_FLOAT_EQ(font->Ascent, 7.0f);
    // The descent is what the cell has left under the ascent: 7 - 10 = -3.
    EXPECT_FLOAT_EQ(font->Descent, -3.0f);
    const ImFontGlyph* a = font->FindGlyphNoFallback('A');
    const ImFontGlyph* b = font->FindGlyphNoFallback('B');
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_FLOAT_EQ(a->AdvanceX, 8.0f);
    // Turns the glyph's texture coordinates back into whole pixels, the 0.5 rounding to the
    // nearest, and reads the fourth byte of the RGBA pixel. It captures by reference, so after the
    // second build it uses the new pixels and sizes.
    auto alphaAt = [&](const ImFontGlyph* g, int x, int y) {
        const int px = static_cast<int>(g->U0 * w + 0.5f) + x, py = static_cast<int>(g->V0 * h + 0.5f) + y;
        return pixels[(static_cast<size_t>(py) * w + px) * 4 + 3];
    };
    EXPECT_EQ(alphaAt(a, 0, 0), 255);
    EXPECT_EQ(alphaAt(a, 1, 0), 0);
    EXPECT_EQ(alphaAt(a, 7, 9), 255);
    EXPECT_EQ(alphaAt(b, 3, 4), 255);
    EXPECT_EQ(alphaAt(b, 2, 4), 0);
    // A second build (after another font) keeps the bits and one glyph each.
    char path[512];
    ASSERT_TRUE(FindFontFile("DejaVu Sans", path, sizeof(path)));
    ASSERT_NE(AddFontFromFile(&atlas, path, 13.0f), nullptr);
    ASSERT_TRUE(BuildFontAtlas(&atlas, &pixels, &w, &h));
    // A build that added the glyphs again instead of replacing them would give 4 here.
    EXPECT_EQ(font->Glyphs.Size, 2);
    // Looked up again because a rebuild may move both the glyph records and their places in the
    // texture.
    a = font->FindGlyphNoFallback('A');
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(alphaAt(a, 0, 0), 255);
    EXPECT_EQ(alphaAt(a, 7, 9), 255);
    // Must come before the end of the test, where the atlas is destroyed.
    ReleaseRasterFonts(&atlas);
}

} // namespace
