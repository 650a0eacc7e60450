// Colours: packed colours and HSV triples, and the shift in HSV space that
// the memory's element colours are derived with.
//
// A packed colour holds red in the lowest byte, then green, blue, and alpha
// in the highest byte (the UI library's layout). HSV: hue in turns [0, 1),
// saturation and value in [0, 1].
#pragma once

#include <cstdint>

struct HSV {
    float h = 0.0f;
    float s = 0.0f;
    float v = 0.0f;
};

// The HSV triple of the colour's red, green and blue (alpha ignored).
HSV RgbToHsv(uint32_t colour);

// The packed colour of an HSV triple, alpha 255. The hue is taken modulo 1
// (a negative hue counts back from 1); channels are cut to bytes within
// [0, 255].
uint32_t HsvToRgb(float hue, float saturation, float value);

// Moves the colour in HSV space: hue + hueShift modulo 1; a non-negative
// saturation or value shift d moves the component by d (1 - it), a negative
// one by d times it. The saturation of a grey stays 0. The alpha is kept.
uint32_t ColourShiftHsv(uint32_t colour, float hueShift, float saturationShift, float valueShift);
