// The memory viewer's font: "Res/MemoryFont.ttf" beside the program, loaded
// at 9 and 13 points into the font cache of the viewer's UI context, with
// every character of Windows-1252 in its glyph ranges (the program's text is
// that code page, shown through its Unicode code points).
#pragma once

#include <cstdint>

struct ImFont;
struct MEMORYGUI;

constexpr const char* kMemoryFontFile = "Res/MemoryFont.ttf";
constexpr float kMemoryFontSmall = 9.0f;
constexpr float kMemoryFontLarge = 13.0f;

// The glyph ranges of the Windows-1252 characters from the space up: pairs
// of code points, ending with a 0 pair.
const uint16_t* Windows1252GlyphRanges();

// Pushes the given font, or the viewer's small font, for the life of the
// scope (the fonts are loaded first when the viewer has none for its UI
// context). Nothing is pushed when no font could be loaded.
class MEMORY_FONT_SCOPE {
public:
    explicit MEMORY_FONT_SCOPE(MEMORYGUI* viewer, ImFont* font = nullptr);
    ~MEMORY_FONT_SCOPE();
    MEMORY_FONT_SCOPE(const MEMORY_FONT_SCOPE&) = delete;
    MEMORY_FONT_SCOPE& operator=(const MEMORY_FONT_SCOPE&) = delete;

private:
    bool pushed_ = false;
};
