// GL fonts of the viewers' scenes: a TrueType face, found through fontconfig
// under the program's face names, rasterised once into a single-row texture
// atlas of the 223 Windows-1252 characters 32..254 (white, alpha = coverage),
// and texts drawn from it as textured quads through the immediate-mode batch.
// Separate from the UI library's fonts (shell/ui/gui_font.h), whose face
// substitutes it shares.
//
// Index of this file:
// [SECTION] Records
// [SECTION] Font faces
// [SECTION] Text
#pragma once

#include "shell/gl/gx_device.h"

#include <cstdint>

//-------------------------------------------------------------------------
// [SECTION] Records
//-------------------------------------------------------------------------

constexpr int32_t GX_FONT_FIRST_CHAR = 32;
constexpr int32_t GX_FONT_CHAR_COUNT = 223; // characters 32..254

struct GX_GL_GLYPH {
    float u;        // left edge / atlas width
    uint16_t x;     // left edge in pixels
    uint16_t width; // advance width in pixels
};

// Entry GX_FONT_CHAR_COUNT of the glyphs is the end sentinel: u = 1.0 and
// x = atlas width.
struct GX_GL_FONT {
    uint32_t texture = 0;   // 0 until the first rasterisation
    uintptr_t font = 0;     // face of the last rasterisation, kept as a value only
    uint8_t firstChar = GX_FONT_FIRST_CHAR;
    uint8_t charCount = GX_FONT_CHAR_COUNT;
    uint8_t descent = 0;
    uint8_t lineHeight = 0;
    uint16_t atlasHeight = 0;
    uint16_t atlasWidth = 0;
    GX_GL_GLYPH glyphs[GX_FONT_CHAR_COUNT + 1] = {};

    void NewTexture(GX_DEVICE* device);
};

struct GX_TEXT_PARAMS {
    int32_t x = 0, y = 0;  // start, in model units
    double angle = 0.0;    // radians, in the x-y plane
    double scale = 1.0;    // 1.0 = one atlas pixel per screen pixel
    float color[4] = {1, 1, 1, 1};
};

//-------------------------------------------------------------------------
// [SECTION] Font faces
//-------------------------------------------------------------------------

// True when fontconfig finds a TrueType file for the face (after the UI's
// face substitutes). Only the first 31 characters of the name count.
bool FontExists(const char* face);

// A face opened at a pixel size: the file is read (read-only) into memory.
// The stand-in for the system's font object; null when the face is not
// installed or the file cannot be used. pixelHeight is the character height
// (the em square) in pixels.
GX_FONT_FACE* OpenFontFace(const char* face, int32_t pixelHeight, bool bold, bool underline);
void DeleteFontFace(GX_FONT_FACE* font);

// Pixels per inch of the screen, for point sizes.
constexpr int32_t GX_SCREEN_DPI = 96;

// Largest line height: the record keeps it in a byte.
constexpr int32_t GX_FONT_MAX_LINE_HEIGHT = 255;

//-------------------------------------------------------------------------
// [SECTION] Text
//-------------------------------------------------------------------------

// Draws text (Windows-1252 bytes; length < 1: up to the NUL) with the font
// through program, the font texture on textureUnit (GL_TEXTURE0 + i); '\n'
// starts a new line below. Every other byte without a glyph of its own in the
// atlas (controls, 255) is drawn as '?'. With baseline set the pen starts
// the font's descent higher. Null params: start (0, 0), no angle, scale 1, the current
// colour. Returns the x position after the last line: start x plus the
// pixel width of the last line.
int32_t _DrawText(const GX_GL_FONT* font, GX_DEVICE* device, SHADER_PROGRAM* program, GLenum textureUnit,
                  const char* text, const GX_TEXT_PARAMS* params, int32_t length, bool baseline);
// The second entry point of the same operation.
int32_t DrawGLText(const GX_GL_FONT* font, GX_DEVICE* device, SHADER_PROGRAM* program, GLenum textureUnit,
                   const char* text, const GX_TEXT_PARAMS* params, int32_t length, bool baseline);
