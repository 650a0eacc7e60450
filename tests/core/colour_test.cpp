// Colours: RGB to HSV on the primaries and mixtures, HSV to RGB by sector,
// round trips over a grid of colours, and the HSV shift (grey stays grey,
// alpha kept, hue taken modulo 1 in both directions).
#include "core/colour.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Packed as the UI library packs it: red lowest, alpha highest.
constexpr uint32_t Rgba(uint32_t r, uint32_t g, uint32_t b, uint32_t a = 255)
{
    // The channels are not masked, so each must be at most 255 or it spills into the next one.
    // Rgba(255, 0, 0) is 0xFF0000FF.
    return (a << 24) | (b << 16) | (g << 8) | r;
}

std::string Hex(uint32_t c)
{
    // Ten characters and the NUL fit. Colours are compared as this text so that a failure shows
    // their channels in hexadecimal.
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", c);
    return text;
}

TEST(Colour, RgbToHsv)
{
    // Hue is a fraction of a whole turn. The ties give one hue whichever channel counts as the
    // maximum: for yellow, red gives sixth 1 and green gives 2 - 1 = 1. The dark mixture has
    // channels 0.2, 0.8 and 0.4, so its hue is (2 + 0.2 / 0.6) / 6, about 0.389, and its
    // saturation 0.6 / 0.8 = 0.75.
    struct Case {
        const char* what;
        uint32_t colour;
        HSV expected;
    } cases[] = {
        {"red", Rgba(255, 0, 0), {0, 1, 1}},
        {"green", Rgba(0, 255, 0), {1.0f / 3, 1, 1}},
        {"blue", Rgba(0, 0, 255), {2.0f / 3, 1, 1}},
        {"yellow (red and green tie)", Rgba(255, 255, 0), {1.0f / 6, 1, 1}},
        {"cyan (green and blue tie)", Rgba(0, 255, 255), {0.5f, 1, 1}},
        {"magenta (red and blue tie)", Rgba(255, 0, 255), {5.0f / 6, 1, 1}},
        {"black", Rgba(0, 0, 0), {0, 0, 0}},
        {"white", Rgba(255, 255, 255), {0, 0, 1}},
        {"grey", Rgba(128, 128, 128), {0, 0, 128.0f / 255}},
        {"alpha is ignored", Rgba(255, 0, 0, 0), {0, 1, 1}},
        // Red maximum with blue above green: the negative sixth moves up by 6.
        {"red over blue", Rgba(255, 0, 128), {(6 - 128.0f / 255) / 6, 1, 1}},
        // Green maximum: 2 + (b - r) / (max - min), with min = 0.2 and max = 0.8.
        {"dark mixture", Rgba(51, 204, 102), {(2 + (0.4f - 0.2f) / 0.6f) / 6, 0.75f, 0.8f}},
    };
    for (const Case& c : cases) {
        HSV hsv = RgbToHsv(c.colour);
        EXPECT_NEAR(hsv.h, c.expected.h, 1e-6) << c.what;
        EXPECT_NEAR(hsv.s, c.expected.s, 1e-6) << c.what;
        EXPECT_NEAR(hsv.v, c.expected.v, 1e-6) << c.what;
    }
}

TEST(Colour, HsvToRgb)
{
    // Hue times 6 gives the sector and the position in it. Hue 0.25 is 1.5: half-way through
    // sector 1, red has fallen to 127.5 and is cut to 127. Hue 0.1 at value 0.5 puts green at 0.5
    // * 0.6 * 255 = 76.5, cut to 76. The expected colours are opaque, as HsvToRgb is given no
    // alpha.
    struct Case {
        const char* what;
        float h, s, v;
        uint32_t expected;
    } cases[] = {
        {"hue 0.5 is cyan", 0.5f, 1, 1, Rgba(0, 255, 255)},
        {"red", 0, 1, 1, Rgba(255, 0, 0)},
        {"sector 1 half-way", 0.25f, 1, 1, Rgba(127, 255, 0)},
        {"sector 2", 0.4f, 1, 1, Rgba(0, 255, 102)},
        {"sector 4 half-way", 0.75f, 1, 1, Rgba(127, 0, 255)},
        {"sector 5", 0.9f, 1, 1, Rgba(255, 0, 153)},
        {"sector 0 at half value", 0.1f, 1, 0.5f, Rgba(127, 76, 0)},
        {"half saturation", 0, 0.5f, 1, Rgba(255, 127, 127)},
        {"grey: value times 255 cut", 0.3f, 0, 0.5f, Rgba(127, 127, 127)},
        {"black", 0.7f, 1, 0, Rgba(0, 0, 0)},
        {"hue 1.25 is hue 0.25", 1.25f, 1, 1, Rgba(127, 255, 0)},
        {"hue -0.25 is hue 0.75", -0.25f, 1, 1, Rgba(127, 0, 255)},
        {"hue -1 is hue 0", -1.0f, 1, 1, Rgba(255, 0, 0)},
        {"value above 1 is held at 255", 0, 1, 1.5f, Rgba(255, 0, 0)},
        {"negative value is held at 0", 0, 1, -0.5f, Rgba(0, 0, 0)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Hex(HsvToRgb(c.h, c.s, c.v)), Hex(c.expected)) << c.what;
}

TEST(Colour, RoundTripStaysWithinOneStep)
{
    // Every channel value 0, 15, 30, ..., 255 in every combination: the trip
    // back cuts (never rounds), so a channel may lose one step, never more.
    for (uint32_t r = 0; r < 256; r += 15) {
        // 255 is 17 * 15, so each channel takes 18 values with both ends included, 5,832 colours
        // in all.
        for (uint32_t g = 0; g < 256; g += 15) {
            for (uint32_t b = 0; b < 256; b += 15) {
                uint32_t colour = Rgba(r, g, b);
                HSV hsv = RgbToHsv(colour);
                // ASSERT ends the test at the first bad colour instead of reporting thousands.
                ASSERT_GE(hsv.h, 0.0f) << Hex(colour);
                // Hue 1 would be a second name for hue 0, so the range leaves it out.
                ASSERT_LT(hsv.h, 1.0f) << Hex(colour);
                uint32_t back = HsvToRgb(hsv.h, hsv.s, hsv.v);
                ASSERT_EQ(back >> 24, 255u) << Hex(colour);
                // Shifts 0, 8 and 16 visit red, green and blue; alpha was checked on its own
                // above.
                for (int shift = 0; shift < 24; shift += 8) {
                    int before = static_cast<int>((colour >> shift) & 0xFF);
                    int after = static_cast<int>((back >> shift) & 0xFF);
                    ASSERT_LE(std::abs(before - after), 1) << Hex(colour) << " came back as " << Hex(back);
                }
            }
        }
    }
}

TEST(Colour, RoundTripIsExactForGreysAndFullColours)
{
    std::vector<uint32_t> colours = {Rgba(255, 0, 0), Rgba(0, 255, 0), Rgba(0, 0, 255), Rgba(255, 255, 0),
                                     Rgba(0, 255, 255), Rgba(255, 0, 255)};
    // The quotient grey / 255 may be rounded, and if the product with 255 then fell just below
    // grey, the cut would lose a step. All 256 greys are tried because such a loss could strike
    // single values.
    for (uint32_t grey = 0; grey < 256; ++grey)
        colours.push_back(Rgba(grey, grey, grey));
    for (uint32_t colour : colours) {
        HSV hsv = RgbToHsv(colour);
        EXPECT_EQ(Hex(HsvToRgb(hsv.h, hsv.s, hsv.v)), Hex(colour));
    }
}

TEST(Colour, ColourShiftHsv)
{
    // A positive saturation or value shift moves that fraction of the way to 1; a negative one
    // scales down. Value 128 / 255 is about 0.502, so +0.5 gives 0.751, or 191.5, cut to 191. A
    // grey has no hue of its own: raising its saturation would tint it, so it stays 0.
    struct Case {
        const char* what;
        uint32_t colour;
        float dh, ds, dv;
        uint32_t expected;
    } cases[] = {
        {"no shift", Rgba(255, 0, 0, 0x40), 0, 0, 0, Rgba(255, 0, 0, 0x40)},
        {"grey stays grey under a saturation shift", Rgba(100, 100, 100, 0x80), 0.3f, 0.9f, 0,
         Rgba(100, 100, 100, 0x80)},
        {"hue shift 1/3: red to green, alpha kept", Rgba(255, 0, 0, 0x12), 1.0f / 3, 0, 0, Rgba(0, 255, 0, 0x12)},
        {"hue shift 1.25 equals 0.25", Rgba(255, 0, 0), 1.25f, 0, 0, Rgba(127, 255, 0)},
        {"hue shift -0.25 goes back to 0.75", Rgba(255, 0, 0), -0.25f, 0, 0, Rgba(127, 0, 255)},
        {"value +0.5 moves half-way up", Rgba(128, 0, 0), 0, 0, 0.5f, Rgba(191, 0, 0)},
        {"value -0.5 halves", Rgba(255, 0, 0), 0, 0, -0.5f, Rgba(127, 0, 0)},
        {"saturation -0.5 halves", Rgba(255, 0, 0), 0, -0.5f, 0, Rgba(255, 127, 127)},
        {"saturation +0.5 moves half-way to 1", Rgba(255, 127, 127), 0, 0.5f, 0, Rgba(255, 63, 63)},
        {"black gets lighter: a value shift applies to greys", Rgba(0, 0, 0, 0), 0, 0, 0.5f, Rgba(127, 127, 127, 0)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Hex(ColourShiftHsv(c.colour, c.dh, c.ds, c.dv)), Hex(c.expected)) << c.what;

    // Equal shifts modulo a whole turn give the same colour.
    uint32_t mixture = Rgba(40, 180, 90, 0x77);
    // 1.25, 0.25 and -0.75 are exact in binary, so the shifts themselves bring no rounding. The
    // two results are compared with each other, alpha included, not with a fixed colour.
    EXPECT_EQ(ColourShiftHsv(mixture, 1.25f, 0, 0), ColourShiftHsv(mixture, 0.25f, 0, 0));
    EXPECT_EQ(ColourShiftHsv(mixture, -0.75f, 0, 0), ColourShiftHsv(mixture, 0.25f, 0, 0));
}

} // namespace
