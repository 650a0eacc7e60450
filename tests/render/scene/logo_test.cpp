// Where the logo and the blocked message go.
#include "render/scene/logo.h"

#include <gtest/gtest.h>

namespace {

// Checks two layout calculations by numbers alone, without a GL context: the logo's rectangle for
// a window size, scale and margins, and the x where a message of a given length starts.
TEST(Logo, Placement)
{
    // The logo keeps 10 pixels plus its margins from the right and bottom edges, until a small
    // window makes the left or top limit win. At height 100 the top would be -100 + 122 = 22, so
    // it is held at -10.
    struct {
        const char* name;
        int32_t W, H;
        float scale;
        int32_t rightMargin, bottomMargin;
        float left, top, bottom; // edges in the 2D pass's pixel space (y up from -H)
    } cases[] = {
        {"1280 x 720", 1280, 720, 1.0f, 0, 0, 1280 - 450 - 10, -720 + 10 + 112, -720 + 10},
        {"narrow window keeps the left edge", 300, 720, 1.0f, 0, 0, 10, -720 + 122, -720 + 10},
        {"low window keeps the top 10 below the top", 1280, 100, 1.0f, 0, 0, 820, -10, -10 - 112},
        {"extra margins", 1280, 720, 1.0f, 5, 7, 1280 - 450 - 15, -720 + 129, -720 + 17},
        {"scale 0.5", 1280, 720, 0.5f, 0, 0, 1280 - 225 - 10, -720 + 66, -720 + 10},
    };
    for (const auto& k : cases) {
        LOGO::LOGO_DATA logo;
        logo.width = 450;
        logo.height = 112;
        logo.scale = k.scale;
        logo.rightMargin = k.rightMargin;
        logo.bottomMargin = k.bottomMargin;
        LOGO::LOGO_PLACEMENT p = LOGO::PlaceLogo(logo, k.W, k.H);
        EXPECT_FLOAT_EQ(p.left, k.left) << k.name;
        EXPECT_FLOAT_EQ(p.centreY + p.height / 2, k.top) << k.name;
        EXPECT_FLOAT_EQ(p.centreY - p.height / 2, k.bottom) << k.name;
        EXPECT_FLOAT_EQ(p.width, 450 * k.scale) << k.name;
    }
}

TEST(Logo, BlockedMessageIsCentredByItsEstimate)
{
    // The results fit W / 2 - length x charWidth / 4 in whole numbers: 400 - 27 / 4 = 394. A long
    // message may start left of the window, at -150.
    struct {
        int32_t W, length, charWidth, x;
    } cases[] = {
        {800, 10, 8, 380}, {800, 0, 8, 400}, {801, 3, 9, 394}, {100, 100, 8, -150},
    };
    for (const auto& k : cases)
        EXPECT_EQ(BlockedMessageX(k.W, k.length, k.charWidth), k.x) << k.W << " " << k.length << " " << k.charWidth;
}

} // namespace
