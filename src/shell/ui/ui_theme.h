// Palette, theme and style of the UI: the named colours that panels use for
// highlights, the 51-slot grey theme and the style sizes installed in every UI
// context, the program's own style values kept beside the library's style,
// and the two colour routines that turn a hue position into a packed colour.
//
// Packed colours are 32-bit 0xAABBGGRR values (red in the low byte), the UI
// library's layout; `HsvToPackedRgb` alone answers 0x00RRGGBB.
//
// Index of this file:
// [SECTION] Palette
// [SECTION] Theme slots
// [SECTION] Style
// [SECTION] Colour routines
// [SECTION] Mathematical constants
#pragma once

#include <cstdint>

struct ImGuiContext;
struct ImGuiStyle;

//-------------------------------------------------------------------------
// [SECTION] Palette
//-------------------------------------------------------------------------

// Process-wide constants, 0xAABBGGRR.
extern const uint32_t COLOR_DARK_GREY;   // 0xFF1A1A1A
extern const uint32_t COLOR_SHADOW;      // 0x4D666666
extern const uint32_t COLOR_GREY;        // 0xFF808080
extern const uint32_t COLOR_LIGHT_GREY;  // 0xFFCCCCCC
extern const uint32_t COLOR_WHITE;       // 0xFFFFFFFF
extern const uint32_t COLOR_LIGHT_BLUE;  // 0xFFFFCCCC
extern const uint32_t COLOR_SOFT_BLUE;   // 0xFFFF8080
extern const uint32_t COLOR_BLUE;        // 0xFFFF0000
extern const uint32_t COLOR_DEEP_SKY;    // 0xFFFF4D00
extern const uint32_t COLOR_AZURE;       // 0xFFFF8000
extern const uint32_t COLOR_CYAN;        // 0xFFFFFF00
extern const uint32_t COLOR_GREEN;       // 0xFF00FF00
extern const uint32_t COLOR_LIGHT_GREEN; // 0xFF33FF33
extern const uint32_t COLOR_PALE_GREEN;  // 0xEEEEFFEE
extern const uint32_t COLOR_LIME;        // 0xFF00FFB2
extern const uint32_t COLOR_YELLOW;      // 0xFF00FFFF
extern const uint32_t COLOR_PALE_YELLOW; // 0xEEAAEEFF
extern const uint32_t COLOR_ORANGE;      // 0xFF33B2FF
extern const uint32_t COLOR_SCARLET;     // 0xFF334DFF
extern const uint32_t COLOR_RED;         // 0xFF0000FF
extern const uint32_t COLOR_MAGENTA;     // 0xFFFF00FF

// Given to a widget in place of a colour: "no colour given" (magenta, alpha 0).
constexpr uint32_t COLOR_NONE = 0x00FF00FFu;

//-------------------------------------------------------------------------
// [SECTION] Theme slots
//-------------------------------------------------------------------------

// The theme's 51 slots. The library's colour names map onto them by role; the
// program inserts three slots after the title-bar slots and five after the
// resize-grip slots. The stock library has no place for slots 13-15: they
// live in GUI_STYLE_EXTRA. Slots 36-40 sit where the stock library keeps its
// tab colours, which take them.
enum GUI_THEME_SLOT : int32_t {
    THEME_TEXT = 0,
    THEME_TEXT_DISABLED = 1,
    THEME_WINDOW_BG = 2,
    THEME_CHILD_BG = 3,
    THEME_POPUP_BG = 4,
    THEME_BORDER = 5,
    THEME_BORDER_SHADOW = 6,
    THEME_FRAME_BG = 7,
    THEME_FRAME_BG_HOVERED = 8,
    THEME_FRAME_BG_ACTIVE = 9,
    THEME_TITLE_BG = 10,
    THEME_TITLE_BG_ACTIVE = 11,
    THEME_TITLE_BG_COLLAPSED = 12,
    THEME_TITLE_BAR_A = 13,      // program title-bar colour
    THEME_TITLE_BAR_B = 14,      // program title-bar colour
    THEME_TITLE_TEXT = 15,       // title text of the title-bar buttons' windows
    THEME_MENU_BAR_BG = 16,
    THEME_SCROLLBAR_BG = 17,
    THEME_SCROLLBAR_GRAB = 18,
    THEME_SCROLLBAR_GRAB_HOVERED = 19,
    THEME_SCROLLBAR_GRAB_ACTIVE = 20,
    THEME_CHECK_MARK = 21,
    THEME_SLIDER_GRAB = 22,
    THEME_SLIDER_GRAB_ACTIVE = 23,
    THEME_BUTTON = 24,
    THEME_BUTTON_HOVERED = 25,
    THEME_BUTTON_ACTIVE = 26,
    THEME_HEADER = 27,
    THEME_HEADER_HOVERED = 28,
    THEME_HEADER_ACTIVE = 29,
    THEME_SEPARATOR = 30,
    THEME_SEPARATOR_HOVERED = 31,
    THEME_SEPARATOR_ACTIVE = 32,
    THEME_RESIZE_GRIP = 33,
    THEME_RESIZE_GRIP_HOVERED = 34,
    THEME_RESIZE_GRIP_ACTIVE = 35,
    THEME_PROGRAM_36 = 36,       // program colours 36-40
    THEME_PROGRAM_40 = 40,
    THEME_PLOT_LINES = 41,
    THEME_PLOT_LINES_HOVERED = 42,
    THEME_PLOT_HISTOGRAM = 43,
    THEME_PLOT_HISTOGRAM_HOVERED = 44,
    THEME_TEXT_SELECTED_BG = 45,
    THEME_DRAG_DROP_TARGET = 46,
    THEME_NAV_HIGHLIGHT = 47,
    THEME_NAV_WINDOWING_HIGHLIGHT = 48,
    THEME_NAV_WINDOWING_DIM_BG = 49,
    THEME_MODAL_WINDOW_DIM_BG = 50,
    THEME_SLOT_COUNT = 51,
};

// The theme's colour of each slot; 0 for slot 12, which the theme leaves to
// the library.
extern const uint32_t kThemeColors[THEME_SLOT_COUNT];
// Whether the theme sets the slot (all but 12).
bool ThemeSetsSlot(int32_t slot);
// The library colour (ImGuiCol_) that plays the slot's role, -1 for the
// program's slots 13-15 and out of range.
int32_t ThemeSlotToLibraryColor(int32_t slot);

//-------------------------------------------------------------------------
// [SECTION] Style
//-------------------------------------------------------------------------

// The program's style values beside the library's style, one record per UI
// context (GetGuiStyleExtra).
struct GUI_STYLE_EXTRA {
    float buttonPadding[2] = {4.0f, 3.0f};  // the program's button, and text aligned to button frames
    float comboPadding[2] = {4.0f, 3.0f};   // the combo box frame
    float menuBarPaddingY = 1.0f;           // menu-bar height and buttons inside a menu bar
    float titleBarPaddingY = 1.0f;          // title-bar height = ceil(font size x scale) + 2 x this + 1
    int32_t titleButtonsInsideBorder = 1;   // 1 keeps the title-bar buttons inside the window border
    int32_t checkboxKeepsPopupOpen = 1;     // the program's check box
    int32_t olderSystemFrame = 0;           // 1 on older systems: decorations, title halo, scroll bars
    // Theme slots 13, 14 and 15, which the stock library has no place for.
    uint32_t titleBarColors[2] = {0x80808080u, 0x80A0A0A0u};
    uint32_t titleTextColor = 0xFF000000u;
};

// The record of the current UI context (of ctx when given); null when there
// is no context or the context was not made by the backend (GUI).
GUI_STYLE_EXTRA* GetGuiStyleExtra(ImGuiContext* ctx = nullptr);

// Writes the theme's colour table into style (every slot the theme sets and
// that the library has a place for) and slots 13-15 into extra (may be null).
void InstallTheme(ImGuiStyle* style, GUI_STYLE_EXTRA* extra);

// Writes the style sizes of the program into style and the program's own
// values into extra (may be null). recentSystem picks the window border
// width (1.0, else 4.0) and the older-system frame switch (0, else 1).
void ApplyStyleValues(ImGuiStyle* style, GUI_STYLE_EXTRA* extra, bool recentSystem);

// The colour of a theme slot in the current UI context, its alpha multiplied
// by the style's global alpha (clamped to 255); 0 without a context or for a
// slot out of range.
uint32_t GetThemeColor(int32_t slot);
// The same rule on a given colour: alpha x globalAlpha, rounded, clamped to
// [0, 255].
uint32_t ScaleColorAlpha(uint32_t color, float globalAlpha);

//-------------------------------------------------------------------------
// [SECTION] Colour routines
//-------------------------------------------------------------------------

// 0x00RRGGBB (red in bits 16-23, top byte 0) of an HSV triple. hue x 6 is
// truncated to a sector; a sector outside 0-6 (hue negative or above 7/6)
// gives 0; hue 1.0 exactly is sector 6: (V, L, L).
uint32_t HsvToPackedRgb(float hue, float saturation, float value);

// The perceptual hue curve of DistinctColour: piecewise linear through 13
// points in units of 1/255; above 255/255 it answers 1.0.
float RemapHue(float hue);

// Colour of step `step` of a series of `stepCount` steps: hue from hueStart
// over hueSpan (remapped), saturation and value stepping through their ranges.
// Nothing is written when the arguments are out of range (see the .cpp). The
// result is HsvToPackedRgb's 0x00RRGGBB.
void DistinctColour(uint32_t* out, uint32_t step, uint32_t stepCount, float hueStart, float hueSpan,
                    float saturationMin, float saturationMax, float valueMin, float valueMax);

// DistinctColour's colour as an opaque UI colour (0xAABBGGRR), with red and
// blue in their UI places.
uint32_t DistinctUiColour(uint32_t step, uint32_t stepCount, float hueStart, float hueSpan, float saturationMin,
                          float saturationMax, float valueMin, float valueMax);

// A packed UI colour moved towards white by amount (0..1) per channel, alpha
// kept: the hovered and active colours of the program's buttons (0.17, 0.33).
uint32_t LightenColor(uint32_t color, float amount);

//-------------------------------------------------------------------------
// [SECTION] Mathematical constants
//-------------------------------------------------------------------------

extern const float kInvSqrt2f;          // 1/sqrt(2)
extern const double kInvSqrt2;
extern const double kEpsilon6;          // 1e-6
// The float32 degree-to-radian factor 0.017453293 times 1e-1 ... 1e-6.
extern const double kDegToRadTenths[6];
