// Loading the corner logo into a texture, and the message of a picture that
// does not decode. Runs under Xvfb (llvmpipe).
#include "../../shell/gl_test_context.h"
#include "logo_file.h"

#include "render/scene/logo.h"

#include <fstream>
#include <iterator>
#include <vector>

namespace {

using LogoGlTest = GL_TEST;

TEST_F(LogoGlTest, LoadsTheLogoUpright)
{
    std::vector<uint8_t> png = ReadLogoFile();
    ASSERT_FALSE(png.empty());
    LOGO::LOGO_DATA logo;
    ASSERT_EQ(logo.LoadFromBytes(&device, png.data(), png.size()), 1);
    EXPECT_GT(logo.texture, 0);
    EXPECT_EQ(logo.width, 450);
    EXPECT_EQ(logo.height, 112);
    EXPECT_EQ(logo.visible, 1);
    EXPECT_TRUE(CapturedBoxes().empty());

    device.BindTextureIfChanged(0, logo.texture, GL_TEXTURE_2D);
    std::vector<uint8_t> texels(450 * 112 * 4);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    auto texel = [&](int x, int row) { return &texels[(static_cast<size_t>(row) * 450 + x) * 4]; };
    // Outside the rounded corners nothing is painted; 5 pixels above the
    // bottom edge, under the letters, is the panel's colour (0.12, 0.22,
    // 0.38, 0.85) within one step of rounding. Row 0 is the bottom row.
    struct {
        const char* name;
        int x, row;
        int r, g, b, a;
    } cases[] = {
        {"bottom-left corner", 0, 0, 0, 0, 0, 0},
        {"top-right corner", 449, 111, 0, 0, 0, 0},
        {"panel under the letters", 225, 5, 31, 56, 97, 217},
        {"panel above the letters", 225, 106, 31, 56, 97, 217},
    };
    for (const auto& k : cases) {
        const uint8_t* t = texel(k.x, k.row);
        EXPECT_EQ(t[3], k.a) << k.name;
        if (k.a == 0)
            continue;
        EXPECT_NEAR(t[0], k.r, 1) << k.name;
        EXPECT_NEAR(t[1], k.g, 1) << k.name;
        EXPECT_NEAR(t[2], k.b, 1) << k.name;
    }
    // Upright: the letters' shadow falls below them (3 pixels down in the
    // picture), so just under the first letter's bottom row the panel is
    // darker, and the mirrored place above the letters is plain panel.
    EXPECT_LT(texel(50, 111 - 85)[0], 31 - 5) << "shadow under the B";
    EXPECT_NEAR(texel(50, 111 - 26)[0], 31, 1) << "plain panel above the B";
    // The letters are white and sit in the middle rows.
    int white = 0;
    for (int x = 0; x < 450; ++x) {
        const uint8_t* t = texel(x, 56);
        white += t[0] == 255 && t[1] == 255 && t[2] == 255 && t[3] == 255;
    }
    EXPECT_GT(white, 40);
    device.DeleteTexture(&logo.texture);
}

TEST_F(LogoGlTest, UndecodablePictureIsToldOnceAndNotDrawn)
{
    const uint8_t junk[] = "not a picture at all";
    LOGO::LOGO_DATA logo;
    logo.rightMargin = 4;
    EXPECT_EQ(logo.LoadFromBytes(&device, junk, sizeof(junk)), 0);
    EXPECT_EQ(logo.texture, -1);
    EXPECT_EQ(logo.rightMargin, 0);
    EXPECT_EQ(logo.visible, 0);
    ASSERT_EQ(CapturedBoxes().size(), 1u);
    EXPECT_EQ(CapturedBoxes()[0].text, "Logo not found");
    EXPECT_EQ(CapturedBoxes()[0].caption, "Logo Error");
    EXPECT_EQ(logo.LoadFromBytes(&device, nullptr, 0), 0) << "no picture at all";
}

} // namespace
