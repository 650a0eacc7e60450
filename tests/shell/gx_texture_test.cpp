// The texture side: the unit cache (driver calls counted), deletion, the
// upload-format table and textures made from pixels.
#include "gl_test_context.h"

namespace {

// The hooks are plain function pointers without a context, so their counts live at namespace
// scope. SetUp zeroes them for each test of the fixture.
int g_binds = 0, g_actives = 0, g_deletes = 0;
std::vector<std::pair<GLenum, GLuint>> g_bindLog;
GX_GL11 g_texReal11;
GX_ENTRY_POINTS g_texReal;

// Each hook records its call and then forwards it, so the driver's state stays real and pixels can
// still be read back.
void TBindTexture(GLenum t, GLuint n) { ++g_binds; g_bindLog.push_back({t, n}); g_texReal11.glBindTexture(t, n); }
void TActiveTexture(GLenum u) { ++g_actives; g_texReal.glActiveTexture(u); }
void TDeleteTextures(GLsizei n, const GLuint* t) { ++g_deletes; g_texReal11.glDeleteTextures(n, t); }

class GxTexture : public GL_TEST {
protected:
    void SetUp() override
    {
        GL_TEST::SetUp();
        // A fatal failure inside the base SetUp returns only from that function. Without this
        // check the code below would go on with a device that was not set up.
        if (HasFatalFailure())
            return;
        g_binds = g_actives = g_deletes = 0;
        g_bindLog.clear();
        // The tables are copied before the hooks go in. Copied afterwards, they would hold the
        // hooks themselves, and each forwarded call would recurse without end.
        g_texReal11 = device.gl11;
        g_texReal = device.gl;
        device.gl11.glBindTexture = TBindTexture;
        device.gl11.glDeleteTextures = TDeleteTextures;
        device.gl.glActiveTexture = TActiveTexture;
    }
};

TEST_F(GxTexture, ABindThatChangesNothingIsSkippedWhateverTheTarget)
{
    const int32_t name = device.NewTextureName();
    EXPECT_EQ(device.BindTextureIfChanged(3, name, GL_TEXTURE_2D), 1);
    // Same unit and same name but another target: the result is 0 and the driver sees no second
    // call, so the name alone decides whether a bind counts as a change.
    EXPECT_EQ(device.BindTextureIfChanged(3, name, GL_TEXTURE_3D), 0);
    EXPECT_EQ(g_binds, 1);
    EXPECT_EQ(device.textureUnits.activeUnit, GLenum(GL_TEXTURE3));
    EXPECT_EQ(device.textureUnits.usedUnits, 24u) << "units 22 and 23 hold the fixed textures";
    const int actives = g_actives;
    EXPECT_EQ(device.BindTextureIfChanged(3, 0, GL_TEXTURE_2D), 1);
    EXPECT_EQ(g_actives, actives) << "the active unit did not change";
}

TEST_F(GxTexture, UnknownNameRecordsWithoutACallAndForcesTheNextBind)
{
    const int32_t name = device.NewTextureName();
    device.BindTextureIfChanged(5, name, GL_TEXTURE_2D);
    g_binds = 0;
    // A name of -1 reports a change yet makes no driver call. It replaces the cached name by one
    // that matches no texture, so binding the earlier name again reaches the driver although that
    // texture was last bound there.
    EXPECT_EQ(device.BindTextureIfChanged(5, -1, GL_TEXTURE_2D), 1);
    EXPECT_EQ(g_binds, 0);
    EXPECT_EQ(device.BindTextureIfChanged(5, name, GL_TEXTURE_2D), 1);
    EXPECT_EQ(g_binds, 1);
}

TEST_F(GxTexture, UnitsOutsideTheCacheAreRefused)
{
    struct { int unit; } cases[] = {{-1}, {80}, {1000}};
    for (const auto& c : cases) {
        EXPECT_EQ(device.BindTextureIfChanged(c.unit, 7, GL_TEXTURE_2D), 0) << c.unit;
    }
    EXPECT_EQ(g_binds, 0);
}

TEST_F(GxTexture, DeletingUnbindsEveryUnitFirst)
{
    int32_t name = device.NewTextureName();
    device.BindTextureIfChanged(0, name, GL_TEXTURE_2D);
    device.BindTextureIfChanged(4, name, GL_TEXTURE_2D);
    // Cleared after the two binds, so the log holds only what DeleteTexture does: one bind of name
    // 0 for unit 0 and one for unit 4.
    g_bindLog.clear();
    device.DeleteTexture(&name);
    EXPECT_EQ(name, -1);
    EXPECT_EQ(g_deletes, 1);
    ASSERT_EQ(g_bindLog.size(), 2u);
    for (const auto& b : g_bindLog) {
        EXPECT_EQ(b.first, GLenum(GL_TEXTURE_2D));
        EXPECT_EQ(b.second, 0u);
    }
    EXPECT_EQ(device.textureUnits.units[0].name, 0);
    EXPECT_EQ(device.textureUnits.units[4].name, 0);
    struct { int32_t name; } ignored[] = {{0}, {-1}};
    for (const auto& c : ignored) {
        int32_t n = c.name;
        device.DeleteTexture(&n);
        EXPECT_EQ(n, c.name);
    }
    EXPECT_EQ(g_deletes, 1);
}

TEST_F(GxTexture, ScopedTextureRestoresThePreviousBinding)
{
    const int32_t a = device.NewTextureName(), b = device.NewTextureName();
    device.BindTextureIfChanged(2, a, GL_TEXTURE_2D);
    {
        // The scope takes the unit as an enum, GL_TEXTURE2, where BindTextureIfChanged takes the
        // index 2. The inner braces end its life before the last check.
        GX_SCOPED_TEXTURE scope(&device, GL_TEXTURE2, b, GL_TEXTURE_2D);
        EXPECT_EQ(device.textureUnits.units[2].name, b);
    }
    EXPECT_EQ(device.textureUnits.units[2].name, a);
}

TEST(GxTextureFormats, UploadFormatTable)
{
    // Rows with listed false still expect a format and a type: the function returns false but
    // fills in GL_RGBA and GL_FLOAT, even for the depth format GL_DEPTH_COMPONENT32F. The bare 4
    // is the old OpenGL way to ask for four components.
    struct { GLenum internal; GLenum format; GLenum type; bool listed; } cases[] = {
        {4, GL_BGRA, GL_UNSIGNED_BYTE, true},
        {GL_RGB8, GL_BGR, GL_UNSIGNED_BYTE, true},
        {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, true},
        {GL_DEPTH_COMPONENT32, GL_DEPTH_COMPONENT, GL_FLOAT, true},
        {GL_R16F, GL_RED, GL_HALF_FLOAT, true},
        {GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, true},
        {GL_DEPTH32F_STENCIL8, GL_DEPTH_STENCIL, GL_FLOAT_32_UNSIGNED_INT_24_8_REV, true},
        {GL_RGB32UI, GL_BGR, GL_UNSIGNED_INT, true},
        {GL_RGBA8I, GL_RGBA, GL_BYTE, true},
        {GL_SRGB8_ALPHA8, GL_RGBA, GL_FLOAT, false},
        {GL_DEPTH_COMPONENT32F, GL_RGBA, GL_FLOAT, false},
    };
    for (const auto& c : cases) {
        GLenum format = 0, type = 0;
        EXPECT_EQ(FormatForInternalFormat(c.internal, &format, &type), c.listed) << std::hex << c.internal;
        EXPECT_EQ(format, c.format) << std::hex << c.internal;
        EXPECT_EQ(type, c.type) << std::hex << c.internal;
    }
}

TEST_F(GxTexture, TextureFromBgrPixelsIsMipmappedAndRepeats)
{
    // 2 x 2 BGRA: blue, green, red, white.
    const uint8_t pixels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    const int32_t name = device.TextureFromPixels(pixels, 32, 2, 2, 0, GL_RGBA8);
    ASSERT_GT(name, 0);
    EXPECT_EQ(device.textureUnits.units[0].name, 0) << "unit 0 is left unbound";
    GX_SCOPED_TEXTURE bind(&device, GL_TEXTURE0, name, GL_TEXTURE_2D);
    uint8_t back[16] = {};
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, back);
    // The pixels went in as BGRA and are read as RGBA, so bytes 0 and 2 of each pixel trade
    // places: blue 255, 0, 0, 255 comes back as 0, 0, 255, 255.
    const uint8_t expected[16] = {0, 0, 255, 255, 0, 255, 0, 255, 255, 0, 0, 255, 255, 255, 255, 255};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(back[i], expected[i]) << "byte " << i;
    GLint minFilter = 0, wrap = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap);
    EXPECT_EQ(minFilter, GL_LINEAR_MIPMAP_LINEAR);
    EXPECT_EQ(wrap, GL_REPEAT);
    uint8_t level1[4] = {};
    glGetTexImage(GL_TEXTURE_2D, 1, GL_RGBA, GL_UNSIGNED_BYTE, level1);
    // Red is 0 in the blue and green pixels and 255 in the red and white ones: 510 / 4 gives 127.
    // The tolerance of 2 leaves room for the driver's rounding.
    EXPECT_NEAR(level1[0], (0 + 0 + 255 + 255) / 4, 2) << "the mipmap averages the four pixels";
}

TEST_F(GxTexture, TextureFromImagePacksPaddedRows)
{
    struct { int32_t width, bits; } cases[] = {{3, 24}, {4, 24}, {3, 32}};
    for (const auto& c : cases) {
        GX_IMAGE* image = CreateImage(c.width, 2, c.bits);
        ASSERT_NE(image, nullptr);
        const int bytes = c.bits / 8;
        // Rows are addressed by the image's stride, so padding is skipped. Each byte encodes its
        // place: the pixel at row 1, column 2 gets 12, and 112 in its second byte, so a row read
        // at the wrong offset shows up as wrong values.
        for (int32_t r = 0; r < 2; ++r)
            for (int32_t x = 0; x < c.width; ++x)
                for (int b = 0; b < bytes; ++b)
                    image->pixels[r * image->stride + x * bytes + b] = uint8_t(10 * r + x + 100 * (b == 1));
        int32_t w = 0, h = 0;
        int32_t name = device.TextureFromImage(image, &w, &h);
        ASSERT_GT(name, 0) << c.width << " x " << c.bits;
        EXPECT_EQ(w, c.width);
        EXPECT_EQ(h, 2);
        GX_SCOPED_TEXTURE bind(&device, GL_TEXTURE0, name, GL_TEXTURE_2D);
        std::vector<uint8_t> back(size_t(c.width) * 2 * 4);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_BGRA, GL_UNSIGNED_BYTE, back.data());
        for (int32_t r = 0; r < 2; ++r)
            for (int32_t x = 0; x < c.width; ++x) {
                EXPECT_EQ(back[size_t(r * c.width + x) * 4], 10 * r + x) << c.width << " x " << c.bits << " at " << x << "," << r;
                EXPECT_EQ(back[size_t(r * c.width + x) * 4 + 1], 10 * r + x + 100) << c.width << " x " << c.bits;
            }
        device.DeleteTexture(&name);
    }
    int32_t w = 7, h = 7;
    // 7 is a marker: a null image returns 0 and leaves the width output as it was.
    EXPECT_EQ(device.TextureFromImage(nullptr, &w, &h), 0);
    EXPECT_EQ(w, 7);
}

} // namespace
