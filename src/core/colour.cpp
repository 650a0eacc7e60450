// Colours: RGB to HSV and back, and the HSV shift.
#include "core/colour.h"

#include <cmath>

namespace {

constexpr float kByteScale = 1.0f / 255.0f;

// A channel value cut to a byte. Out-of-range values (from a value or a shift
// beyond [0, 1]) are held at the ends: a float outside the byte's range has
// no defined conversion.
uint32_t CutToByte(float x)
{
    if (!(x > 0.0f))
        return 0;
    if (x >= 255.0f)
        return 255;
    return static_cast<uint32_t>(x);
}

uint32_t Pack(uint32_t r, uint32_t g, uint32_t b)
{
    return 0xFF000000u | (b << 16) | (g << 8) | r;
}

// The hue modulo 1 in [0, 1). fmod keeps the sign of a negative hue, which
// would select no sector; it is moved up by one turn instead.
float WrapHue(float hue)
{
    float h = std::fmod(hue, 1.0f);
    if (h < 0.0f)
        h += 1.0f;
    // A tiny negative remainder rounds to exactly 1 when moved up.
    if (!(h < 1.0f))
        h = 0.0f;
    return h;
}

} // namespace

HSV RgbToHsv(uint32_t colour)
{
    float r = static_cast<float>(colour & 0xFF) * kByteScale;
    float g = static_cast<float>((colour >> 8) & 0xFF) * kByteScale;
    float b = static_cast<float>((colour >> 16) & 0xFF) * kByteScale;

    float max = r > g ? (r > b ? r : b) : (g > b ? g : b);
    float min = r < g ? (r < b ? r : b) : (g < b ? g : b);
    if (max == 0.0f)
        return {0.0f, 0.0f, 0.0f};
    HSV hsv;
    hsv.v = max;
    if (max == min)
        return hsv; // grey: hue 0, saturation 0
    hsv.s = 1.0f - min / max;

    // On a tie for the maximum the candidate formulas give the same hue.
    float delta = max - min;
    float h;
    if (r == max) {
        h = (g - b) / delta;
        if (h < 0.0f)
            h += 6.0f;
    } else if (g == max) {
        h = 2.0f + (b - r) / delta;
    } else {
        h = 4.0f + (r - g) / delta;
    }
    hsv.h = h * (1.0f / 6.0f);
    return hsv;
}

uint32_t HsvToRgb(float hue, float saturation, float value)
{
    if (saturation == 0.0f) {
        uint32_t grey = CutToByte(value * 255.0f);
        return Pack(grey, grey, grey);
    }
    float h = WrapHue(hue) * 6.0f;
    int sector = static_cast<int>(h);
    float f = h - static_cast<float>(sector);
    float v = static_cast<float>(CutToByte(value * 255.0f));
    float p = 1.0f - saturation;
    float q = 1.0f - saturation * f;
    float t = 1.0f - saturation * (1.0f - f);
    switch (sector) {
    case 0:
        return Pack(CutToByte(v), CutToByte(v * t), CutToByte(v * p));
    case 1:
        return Pack(CutToByte(v * q), CutToByte(v), CutToByte(v * p));
    case 2:
        return Pack(CutToByte(v * p), CutToByte(v), CutToByte(v * t));
    case 3:
        return Pack(CutToByte(v * p), CutToByte(v * q), CutToByte(v));
    case 4:
        return Pack(CutToByte(v * t), CutToByte(v * p), CutToByte(v));
    default:
        return Pack(CutToByte(v), CutToByte(v * p), CutToByte(v * q));
    }
}

uint32_t ColourShiftHsv(uint32_t colour, float hueShift, float saturationShift, float valueShift)
{
    HSV hsv = RgbToHsv(colour);
    float h = WrapHue(hsv.h + hueShift);
    float s = hsv.s;
    if (s > 0.0f)
        s += saturationShift >= 0.0f ? saturationShift * (1.0f - s) : saturationShift * s;
    float v = hsv.v;
    v += valueShift >= 0.0f ? valueShift * (1.0f - v) : valueShift * v;
    uint32_t rgb = HsvToRgb(h, s, v);
    return (rgb & 0x00FFFFFFu) | (colour & 0xFF000000u);
}
