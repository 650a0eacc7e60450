// GL fonts and text: which faces exist, the atlas record (widths, positions,
// sentinel, space width, '?' for characters without a glyph), the atlas
// pixels, _DrawText end positions and control bytes, and pixel checks of a
// line of text.
#include "gx_draw_test.h"

#include "core/common_heap.h"
#include "shell/gl/gx_font.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(GxFontExists, Faces)
{
    struct {
        const char* face;
        bool exists;
    } cases[] = {
        {"Tahoma", true},       // through the UI's substitute
        {"Arial", true},        // through the UI's substitute
        {"DejaVu Sans", true},
        {"HobTiny", false},     // a bitmap face the system does not carry
        {"", false},
        {nullptr, false},
        // Only 31 characters count: the name below is cut inside "Sans".
        {"DejaVu SansXXXXXXXXXXXXXXXXXXXXXXXXXXXXX", false},
    };
    // A null face is a valid question with the answer false, but it can't be streamed as text, so
    // the message replaces it.
    for (const auto& c : cases)
        EXPECT_EQ(FontExists(c.face), c.exists) << (c.face ? c.face : "(null)");
}

TEST(GxFontFace, OpensOnlyInstalledFacesAndPositiveSizes)
{
    struct {
        const char* face;
        int32_t pixels;
        bool opens;
    } cases[] = {{"DejaVu Sans", 11, true}, {"HobTiny", 11, false}, {"DejaVu Sans", 0, false}};
    for (const auto& c : cases) {
        GX_FONT_FACE* f = OpenFontFace(c.face, c.pixels, false, false);
        EXPECT_EQ(f != nullptr, c.opens) << c.face << " " << c.pixels;
        // Also reached with null for the faces that didn't open, so deleting null has to remain
        // allowed.
        DeleteFontFace(f);
    }
}

// The atlas record without a texture upload.
class GxFontAtlas : public ::testing::Test {
protected:
    // Opens the face, fills the record and hands back the atlas pixels, which the caller frees
    // with CommonHeapFree; null when the face doesn't open or can't be rasterised. Each call
    // overwrites the one record, so a test that compares two atlases must copy what it needs in
    // between.
    uint32_t* Rasterize(const char* face, int32_t pixels, int32_t spaceWidth, bool flip, bool bold = false,
                        bool underline = false)
    {
        GX_FONT_FACE* f = OpenFontFace(face, pixels, bold, underline);
        if (!f)
            return nullptr;
        // This device has no context here, so asking the driver for a texture name has to be
        // avoided; any name other than 0 does that.
        record.texture = 7; // already has a name: no new one is taken
        uint32_t* p = device.RasterizeFont(f, &record, spaceWidth, flip);
        DeleteFontFace(f);
        return p;
    }

    GX_DEVICE device;
    GX_GL_FONT record;
};

TEST_F(GxFontAtlas, GlyphsTileTheAtlasFromLeftToRight)
{
    uint32_t* pixels = Rasterize("DejaVu Sans", 11, -1, false);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(record.texture, 7u);
    EXPECT_EQ(record.firstChar, 32);
    // The characters 32 to 254, so character c is at glyphs[c - 32] and the last glyph is
    // glyphs[222]. Entry 223 is the sentinel after them.
    EXPECT_EQ(record.charCount, 223);
    EXPECT_GT(record.lineHeight, 10);
    EXPECT_LT(record.lineHeight, 20);
    EXPECT_EQ(record.atlasHeight, record.lineHeight);
    EXPECT_GT(record.descent, 0);
    // The sum of the widths so far is where the next glyph must begin: no gap and no overlap.
    // After the loop it is the width of the whole atlas.
    int32_t x = 0;
    for (int i = 0; i < 223; ++i) {
        EXPECT_EQ(record.glyphs[i].x, x) << "glyph " << i;
        EXPECT_FLOAT_EQ(record.glyphs[i].u, float(x) / record.atlasWidth) << "glyph " << i;
        x += record.glyphs[i].width;
    }
    EXPECT_EQ(record.atlasWidth, x);
    // The sentinel's x is the atlas width and its u is 1, so the range from glyphs[i] to glyphs[i
    // + 1] holds for the last character too.
    EXPECT_EQ(record.glyphs[223].x, x) << "sentinel";
    EXPECT_FLOAT_EQ(record.glyphs[223].u, 1.0f) << "sentinel";
    CommonHeapFree(pixels);
}

TEST_F(GxFontAtlas, WidthsCases)
{
    uint32_t* pixels = Rasterize("DejaVu Sans", 11, 4, false);
    ASSERT_NE(pixels, nullptr);
    // Takes the character code as an int, so codes above 127 are written as 0x81 and not as a
    // char, which could be negative. 0x81 is 129 and reads glyph 97.
    auto width = [&](int c) { return int(record.glyphs[c - 32].width); };
    struct {
        const char* name;
        int got, expected;
    } cases[] = {
        {"space width 4", width(' '), 4},
        {"0x81 has no glyph: drawn as '?'", width(0x81), width('?')},
        {"0x7F (DEL) has no glyph: drawn as '?'", width(0x7F), width('?')},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.got, c.expected) << c.name;
    EXPECT_GT(width('W'), width('i'));
    EXPECT_GT(width(0xE9), 0) << "e acute comes from U+00E9";
    EXPECT_GT(width(0x80), 0) << "the euro sign comes from U+20AC";
    EXPECT_FLOAT_EQ(record.glyphs[223].u, 1.0f) << "the space width is part of the layout";
    CommonHeapFree(pixels);
}

TEST_F(GxFontAtlas, PixelsAreWhiteWithCoverageAlphaAndFlipMirrorsRows)
{
    uint32_t* up = Rasterize("DejaVu Sans", 11, -1, false);
    ASSERT_NE(up, nullptr);
    const int32_t w = record.atlasWidth, h = record.atlasHeight;
    // Copied by value, because the second call to Rasterize fills the same record again.
    const GX_GL_GLYPH space = record.glyphs[0], a = record.glyphs['A' - 32], dot = record.glyphs['.' - 32];
    uint32_t* down = Rasterize("DejaVu Sans", 11, -1, true);
    ASSERT_NE(down, nullptr);
    int litA = 0, litSpace = 0;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const uint32_t p = up[size_t(y) * w + x];
            // The colour is white even where nothing is drawn, and only the top byte carries the
            // coverage. Blending therefore can't bring a dark fringe into the edges.
            ASSERT_EQ(p & 0xFFFFFFu, 0xFFFFFFu) << "white at " << x << "," << y;
            // Row 0 of one picture has to equal row h - 1 of the other, pixel by pixel.
            ASSERT_EQ(p, down[size_t(h - 1 - y) * w + x]) << "mirrored at " << x << "," << y;
            if (x >= a.x && x < a.x + a.width && (p >> 24) > 0)
                ++litA;
            if (x >= space.x && x < space.x + space.width && (p >> 24) > 0)
                ++litSpace;
        }
    EXPECT_GT(litA, 10);
    EXPECT_EQ(litSpace, 0);
    // Unflipped rows start from the bottom: the full stop sits low, near row 0.
    int lowest = -1;
    for (int32_t y = 0; y < h && lowest < 0; ++y)
        for (int32_t x = dot.x; x < dot.x + dot.width; ++x)
            if (up[size_t(y) * w + x] >> 24) {
                lowest = y;
                break;
            }
    EXPECT_GE(lowest, 0);
    // The full stop stands on the baseline, which lies descent rows above the bottom of the cell;
    // one more row is allowed for rounding.
    EXPECT_LE(lowest, record.descent + 1);
    CommonHeapFree(up);
    CommonHeapFree(down);
}

TEST_F(GxFontAtlas, BoldWidensAndUnderlineCrossesEveryCell)
{
    uint32_t* plain = Rasterize("DejaVu Sans", 11, -1, true);
    ASSERT_NE(plain, nullptr);
    // The regular widths must be copied before the bold atlas overwrites the record.
    const GX_GL_FONT regular = record;
    uint32_t* bold = Rasterize("DejaVu Sans", 11, -1, true, true, false);
    ASSERT_NE(bold, nullptr);
    // Bold adds one pixel to each of these cells, the space included, so a bold line of n such
    // characters is n pixels longer.
    for (int c : {'A', 'i', ' '})
        EXPECT_EQ(record.glyphs[c - 32].width, regular.glyphs[c - 32].width + 1) << "bold '" << char(c) << "'";
    uint32_t* underlined = Rasterize("DejaVu Sans", 11, -1, true, false, true);
    ASSERT_NE(underlined, nullptr);
    // Some row below the baseline is fully lit across the space's cell.
    const GX_GL_GLYPH space = record.glyphs[0];
    int fullRows = 0;
    for (int32_t y = 0; y < record.atlasHeight; ++y) {
        bool full = true;
        // Every pixel of the row has to be at full coverage: a single one below 255 makes the row
        // fail.
        for (int32_t x = space.x; x < space.x + space.width; ++x)
            full = full && (underlined[size_t(y) * record.atlasWidth + x] >> 24) == 255;
        fullRows += full;
    }
    EXPECT_GE(fullRows, 1);
    CommonHeapFree(plain);
    CommonHeapFree(bold);
    CommonHeapFree(underlined);
}

TEST_F(GxFontAtlas, TooTallOrMissingFacesLeaveTheRecordAlone)
{
    struct {
        const char* name;
        int32_t pixels;
    } cases[] = {{"line height above 255", 300}};
    for (const auto& c : cases) {
        GX_GL_FONT before;
        // The record is put back to its default values, so the zeros checked below show that the
        // failed call wrote neither the atlas size nor the font.
        record = before;
        EXPECT_EQ(Rasterize("DejaVu Sans", c.pixels, -1, false), nullptr) << c.name;
        EXPECT_EQ(record.atlasWidth, 0) << c.name;
        EXPECT_EQ(record.font, 0u) << c.name;
    }
    // A null face gives null as well, and is never drawn with.
    EXPECT_EQ(device.RasterizeFont(nullptr, &record, -1, false), nullptr);
}

//-------------------------------------------------------------------------
// With a context
//-------------------------------------------------------------------------

class GxGlText : public DRAW_GL_TEST {
protected:
    void SetUp() override
    {
        // The base makes the context, programs and target that the font and the text calls need,
        // so it has to run first, and a fatal failure in it ends this function too.
        DRAW_GL_TEST::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_NE(device.CreateGLFont("Tahoma", 8, &font, false, -1, false, false, true), 0);
        // Text is drawn by the 2D pass: its vertices take the current colour.
        device.drawing2D = 1;
    }
    void TearDown() override
    {
        if (device.context) {
            // DeleteTexture takes the address of a signed name while the record keeps an unsigned
            // one, hence the copy. It has to happen before the base TearDown, which ends the
            // context.
            int32_t name = int32_t(font.texture);
            device.DeleteTexture(&name);
        }
        DRAW_GL_TEST::TearDown();
    }
    // Valid for codes 32 to 254 only. Pass high codes as int, such as 0xFE: a char of that value
    // may be negative and index before the array.
    int W(int c) const { return font.glyphs[c - 32].width; }
    // Fixes the font, program and texture unit, so the tests vary only the text and where it goes.
    // The result is the x at which the pen stops, not a width.
    int32_t Text(const char* text, int32_t length, const GX_TEXT_PARAMS* params, bool baseline = false)
    {
        return _DrawText(&font, &device, &textureProgram, GL_TEXTURE0, text, params, length, baseline);
    }
    GX_GL_FONT font;
};

TEST_F(GxGlText, CreateGLFontCases)
{
    GX_GL_FONT missing;
    EXPECT_EQ(device.CreateGLFont("HobTiny", 8, &missing, false, -1, false, false, false), 0);
    // The face is opened before a texture name is taken, so a failure leaves no name behind to be
    // deleted.
    EXPECT_EQ(missing.texture, 0u) << "no name taken for a missing face";
    EXPECT_EQ(missing.atlasWidth, 0);

    GX_GL_FONT compressed;
    const int32_t name = device.CreateGLFont("Arial", 12, &compressed, true, 4, true, false, false);
    ASSERT_NE(name, 0);
    EXPECT_EQ(uint32_t(name), compressed.texture);
    EXPECT_EQ(compressed.glyphs[0].width, 4);
    EXPECT_GT(compressed.lineHeight, font.lineHeight) << "12 points is taller than 8";
    // The deletion writes to its argument, so it gets a copy; the record still holds the old
    // number afterwards and must not be drawn with.
    int32_t n = name;
    device.DeleteTexture(&n);

    // The uncompressed atlas of the fixture has the record's size.
    device.BindTextureIfChanged(0, int32_t(font.texture), GL_TEXTURE_2D);
    GLint w = 0, h = 0;
    // The size is asked of the driver, to show that the upload used the record's width and height.
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
    EXPECT_EQ(w, font.atlasWidth);
    EXPECT_EQ(h, font.atlasHeight);
    EXPECT_EQ(device.gl11.glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(GxGlText, EndPositionsAndControlBytes)
{
    GX_TEXT_PARAMS params;
    params.x = 10;
    params.y = 60;
    struct {
        const char* name;
        const char* text;
        int32_t length;
        // Only the last line counts, because a newline sets the pen back to the starting x:
        // "AB\nCD" from x = 10 ends at 10 + W('C') + W('D'), and "AB\n" ends at 10.
        int32_t expectedWidth;
        // Six for each character drawn, two triangles of three. A newline adds none: "AB\nCD" has
        // four letters, so 24.
        GLsizei vertices;
    } cases[] = {
        {"two lines: the end of the last", "AB\nCD", 0, W('C') + W('D'), 24},
        {"length 0 reads to the NUL", "ABC", 0, W('A') + W('B') + W('C'), 18},
        {"length 1 of a longer text", "ABC", 1, W('A'), 6},
        {"a newline at the end", "AB\n", 0, 0, 12},
        {"a control byte draws '?'", "A\x01", 0, W('A') + W('?'), 12},
        {"a tab draws '?'", "\t", 0, W('?'), 6},
        {"byte 255 draws '?'", "\xFF", 0, W('?'), 6},
        {"a NUL inside the length draws '?'", "A\0B", 3, W('A') + W('?') + W('B'), 18},
        {"byte 254 is the last glyph", "\xFE", 0, W(0xFE), 6},
    };
    for (const auto& c : cases) {
        // The list keeps growing otherwise, and the check for a single draw would fail from the
        // second case on.
        RecordedDraws().clear();
        EXPECT_EQ(Text(c.text, c.length, &params), 10 + c.expectedWidth) << c.name;
        // The whole text goes out in one draw, however many lines it has. Fatal on failure, since
        // the next lines read entry 0.
        ASSERT_EQ(RecordedDraws().size(), 1u) << c.name;
        EXPECT_EQ(RecordedDraws()[0].mode, GLenum(GL_TRIANGLES)) << c.name;
        EXPECT_EQ(RecordedDraws()[0].count, c.vertices) << c.name;
    }
}

TEST_F(GxGlText, StateIsPutBackAndNullInputsAreHarmless)
{
    GX_TEXT_PARAMS params;
    params.x = 3;
    const MAT4D model = device.model;
    // Blending has to be off before the call, or finding it off afterwards would prove nothing.
    EXPECT_FALSE(device.IsEnabledCached(GL_BLEND));
    EXPECT_EQ(Text("Hi", 0, &params), 3 + W('H') + W('i'));
    EXPECT_FALSE(device.IsEnabledCached(GL_BLEND)) << "blend disabled again";
    // Compared byte for byte, so the matrix must be restored from a copy: undoing the move by an
    // opposite one could leave rounding errors.
    EXPECT_EQ(std::memcmp(&model, &device.model, sizeof(model)), 0) << "model matrix put back";
    EXPECT_EQ(device.currentProgram, nullptr) << "program put back";
    EXPECT_EQ(Text("Hi", 0, nullptr), W('H') + W('i')) << "null params start at 0";
    // With no text or no font the pen doesn't move: the result is the starting x, here 3.
    EXPECT_EQ(Text(nullptr, 0, &params), 3);
    EXPECT_EQ(_DrawText(nullptr, &device, &textureProgram, GL_TEXTURE0, "Hi", &params, 0, false), 3);
}

TEST_F(GxGlText, LineOfTextIsDrawnInItsColourAndPlace)
{
    GX_TEXT_PARAMS params;
    params.x = 20;
    params.y = 50;
    SetColor(params.color, 1, 0, 0, 1);
    // The glyph's coverage is its alpha, so the colour is mixed with the black background by
    // coverage, and edge pixels become darker reds. Text leaves the blend function to its caller,
    // so each pixel test sets it.
    device.renderState.SetBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ZERO);
    BeginTarget();
    const int32_t end = Text("Hello", 0, &params);
    ReadBack();
    EXPECT_EQ(end, 20 + W('H') + 2 * W('l') + W('e') + W('o'));
    int red = 0, other = 0;
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x) {
            const uint32_t p = Rgb(x, y);
            if (!p)
                continue;
            // The box goes from the starting x to the returned end and is one line height tall
            // from y = 50 upwards. A lit pixel outside it means that the returned position and the
            // drawn glyphs disagree.
            const bool inside = x >= 20 && x < end && y >= 50 && y < 50 + font.lineHeight;
            // The pixel is 0x00BBGGRR, so the mask picks blue and green; both must be 0, while red
            // may have any strength.
            if (inside && (p & 0xFFFF00u) == 0)
                ++red;
            else
                ++other;
        }
    EXPECT_GT(red, 20) << "glyph pixels in red inside the text box";
    EXPECT_EQ(other, 0) << "nothing outside the box, no other colour";
    // The 'H' has two upright strokes: a row just above the baseline is lit twice.
    const int32_t row = 50 + font.descent + 1;
    int runs = 0;
    bool lit = false;
    for (int32_t x = 20; x < 20 + W('H'); ++x) {
        const bool now = Rgb(x, row) != 0;
        // Counts each change from dark to lit, not each lit pixel: the row 0 1 1 0 0 1 gives 2,
        // however thick the strokes are.
        runs += now && !lit;
        lit = now;
    }
    EXPECT_EQ(runs, 2);
}

TEST_F(GxGlText, ScaleEnlargesTheGlyphsButNotTheReturnedWidth)
{
    device.renderState.SetBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ZERO);
    struct {
        double scale;
    } cases[] = {{1.0}, {2.0}};
    int extent[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
        GX_TEXT_PARAMS params;
        params.x = 10;
        params.y = 10;
        params.scale = cases[i].scale;
        BeginTarget();
        // The result is in unscaled pixels at either scale, so a caller that places something
        // after scaled text must multiply the width itself.
        EXPECT_EQ(Text("MM", 0, &params), 10 + 2 * W('M')) << "scale " << cases[i].scale;
        ReadBack();
        // Columns are visited from left to right, so the last write keeps the rightmost lit one.
        // With x = 33 lit last the extent is 33 + 1 - 10 = 24.
        for (int32_t x = 0; x < kWidth; ++x)
            for (int32_t y = 0; y < kHeight; ++y)
                if (Rgb(x, y))
                    extent[i] = x + 1 - 10;
    }
    EXPECT_GT(extent[0], 0);
    // Two pixels are allowed, because the empty margin beside the glyph and the smoothed edge are
    // enlarged as well.
    EXPECT_NEAR(extent[1], 2 * extent[0], 2) << "scale 2 draws twice as wide";
}

TEST_F(GxGlText, BaselineRaisesThePenByTheDescent)
{
    device.renderState.SetBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ZERO);
    int lowest[2] = {-1, -1};
    // Draws the same letter at the same y twice, first with y as the bottom of the cell and then
    // with the baseline flag set.
    for (int b = 0; b < 2; ++b) {
        GX_TEXT_PARAMS params;
        params.x = 10;
        params.y = 40;
        BeginTarget();
        // 'E' has no part below the baseline, so its lowest lit row follows the pen exactly and
        // the two rows can be subtracted.
        Text("E", 0, &params, b == 1);
        ReadBack();
        for (int32_t y = 0; y < kHeight && lowest[b] < 0; ++y)
            for (int32_t x = 0; x < kWidth; ++x)
                if (Rgb(x, y)) {
                    lowest[b] = y;
                    break;
                }
    }
    ASSERT_GE(lowest[0], 0);
    // Rows count from the bottom, so a positive difference means that the flag moved the text up
    // by the descent.
    EXPECT_EQ(lowest[1] - lowest[0], font.descent);
}

} // namespace
