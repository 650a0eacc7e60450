// Title-bar buttons: the minimise, maximise / restore, close and stretch
// buttons drawn at the right end of a UI window's title bar, the title text in
// the theme's title colour, and the maximised state of each window.
//
// The stock library draws only a collapse arrow and a close cross and cannot
// be changed, so a window that wants these buttons is begun with
// BeginTitledWindow: the library's own title buttons and title text are kept
// hidden, and the program draws its title and buttons over the title bar once
// the library's Begin has run. The maximised flag and the saved placement live
// in the window's own state storage: they die with the window, and the
// library never writes them to its settings file.
//
// Index of this file:
// [SECTION] Maximised state
// [SECTION] Buttons
// [SECTION] Title-bar layout
#pragma once

#include "imgui.h"
#include "imgui_internal.h"

#include <cstdint>

//-------------------------------------------------------------------------
// [SECTION] Maximised state
//-------------------------------------------------------------------------

struct TITLE_BAR_STATE_t {
    int32_t maximised = 0;
    float savedPos[2] = {0.0f, 0.0f};  // taken when the window is maximised
    float savedSize[2] = {0.0f, 0.0f};
};

// The state kept with window (all zero for a window never maximised or null).
TITLE_BAR_STATE_t GetTitleBarState(ImGuiWindow* window);
bool IsWindowMaximised(ImGuiWindow* window);

// Not maximised: saves the position and size, then fills the display
// (position (0, 0), size displaySize). Maximised: puts the saved position
// and size back. A later change of the display size leaves a maximised window
// as it is.
void ToggleMaximise(ImGuiWindow* window, ImVec2 displaySize);

//-------------------------------------------------------------------------
// [SECTION] Buttons
//-------------------------------------------------------------------------

enum TITLE_BUTTON_KIND : int32_t {
    TITLE_BUTTON_MINIMISE = 0,
    TITLE_BUTTON_MAXIMISE = 1,
    TITLE_BUTTON_CLOSE = 2,
    TITLE_BUTTON_STRETCH = 3,
};

// Hit box of a button: the square of half-size ceil(radius) around the centre
// truncated to whole pixels; the maximise box then moves 1 px left and 1 px
// down, and the minimise box reaches 1 px further down.
ImRect TitleButtonHitBox(TITLE_BUTTON_KIND kind, ImVec2 centre, float radius);

// Each button is an item of the current window with the given ID, hit-tested
// with the library's button behaviour, drawn in the style's ButtonActive
// colour while hovered, else in Text. True on the frame of a press.
bool MinimiseButton(ImGuiContext* ctx, ImGuiID id, ImVec2 centre, float radius);
bool MaximiseButton(ImGuiContext* ctx, ImGuiID id, ImVec2 centre, float radius, bool maximised);
// Drawn at half the colour's alpha: the timeline tracks place it themselves.
bool StretchButton(ImGuiContext* ctx, ImGuiID id, ImVec2 centre, float radius);

//-------------------------------------------------------------------------
// [SECTION] Title-bar layout
//-------------------------------------------------------------------------

// Where the buttons of a window's title bar go (r = half the font size; the
// bar's vertical centre is the window top + r + 1).
struct TITLE_BAR_LAYOUT_t {
    int32_t showClose = 0;    // the window has an open flag
    int32_t showMaximise = 0; // resizable and not sized to its content
    int32_t showMinimise = 0; // may collapse and is not maximised
    ImVec2 closeCentre, maximiseCentre, minimiseCentre;
    float closeRadius = 0.0f;  // r - 1
    float buttonRadius = 0.0f; // r - 2, of maximise and minimise
};

// The layout for a window of the given flags, outer rectangle and border
// width. insideBorder is the program's style switch: 0 moves every centre
// left and down by the border width.
TITLE_BAR_LAYOUT_t ComputeTitleBarLayout(ImGuiWindowFlags flags, ImVec2 windowPos, ImVec2 windowSize,
                                         bool hasOpenFlag, bool maximised, float fontSize, float borderWidth,
                                         int32_t insideBorder);

// Bits of the buttons pressed in a frame.
constexpr uint32_t TITLE_PRESSED_MINIMISE = 0x1;
constexpr uint32_t TITLE_PRESSED_MAXIMISE = 0x2;
constexpr uint32_t TITLE_PRESSED_CLOSE = 0x4;

// Draws the buttons over the current window's title bar and acts on their
// presses: close toggles *open, maximise uncollapses and toggles maximise,
// minimise toggles the collapsed state (from the next frame, as the library's
// own collapse does). Returns the TITLE_PRESSED_* bits. Nothing for a window
// without a title bar.
uint32_t DrawTitleBarButtons(ImGuiContext* ctx, bool* open);

// Draws the current window's title in theme slot 15, with the older-system
// halo (four white copies at alpha 0x40 offset by one pixel) on a titled
// top-level window, not maximised, whose border is at least 3 px wide.
void DrawTitleText(ImGuiContext* ctx, const char* title);

// The library's Begin with its title buttons and title text hidden, then the
// program's title and buttons. Called as Begin: End must follow whatever it
// returns. open may be null (no close button).
bool BeginTitledWindow(const char* name, bool* open, ImGuiWindowFlags flags = 0);
